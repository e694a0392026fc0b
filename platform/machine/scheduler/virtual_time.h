// The machine's virtual time. One tick is 1 / 70 447 104 000 s: the smallest rate of which the
// interval timer's two input clocks (2.4576 and 1.9968 MHz), every sampling rate of the 86 board
// (44.1 kHz x 3/32 .. 44.1 kHz) and the millisecond are whole fractions, so their periods are
// whole tick counts and no sum of periods drifts. 64 bits of ticks last about 4 years of
// machine time.
#pragma once
#include <cstdint>

namespace pc98 {

using Ticks = int64_t;

constexpr Ticks ticks_per_second = 70'447'104'000;  // 2^15 x 3^3 x 5^3 x 7^2 x 13

static_assert(ticks_per_second % 2'457'600 == 0);
static_assert(ticks_per_second % 1'996'800 == 0);
static_assert((ticks_per_second * 32) % (44'100 * 3) == 0);  // the board's slowest rate

constexpr Ticks ticks_per_millisecond = ticks_per_second / 1000;
static_assert(ticks_per_second % 1000 == 0);

// Nanoseconds for traces, rounded down.
constexpr uint64_t ticks_to_ns(Ticks t) {
    return uint64_t((static_cast<unsigned __int128>(t) * 1'000'000'000u) / ticks_per_second);
}

// A period of numerator / denominator ticks, for rates that are not whole fractions of the tick
// rate (the 59.94 Hz frame). A periodic event carries the remainder, so it never drifts.
struct Period {
    Ticks numerator = 0;
    Ticks denominator = 1;
};

// The period of a rate of hz_numerator / hz_denominator events a second.
constexpr Period period_of_rate(Ticks hz_numerator, Ticks hz_denominator = 1) {
    return Period{ticks_per_second * hz_denominator, hz_numerator};
}

} // namespace pc98
