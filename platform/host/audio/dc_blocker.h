// A one-pole high-pass at about 15 Hz: takes away the sources' resting levels (the beeper's
// and the SSG's DC) and leaves the audible band untouched.
#pragma once

namespace pc98 {

class DcBlocker {
public:
    // pole = 1 - 2 pi fc / fs for fc = 15 Hz at 44100 Hz.
    static constexpr double pole = 1.0 - 2.0 * 3.14159265358979 * 15.0 / 44100.0;

    float filter(float x) {
        y_ = double(x) - x_ + pole * y_;
        x_ = x;
        return float(y_);
    }

private:
    double x_ = 0.0, y_ = 0.0;
};

} // namespace pc98
