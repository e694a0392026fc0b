// The sound mixer: sums its sources at 44100 Hz stereo, removes DC, and writes 16-bit frames
// to a sink. The machine renders up to its own time; live, it keeps that time at most the
// sink's lead ahead of heard_time(). Everything is computed from the inputs alone, so two offline
// runs write the same bytes.
#pragma once
#include <memory>
#include <vector>

#include "platform/host/audio/audio_sink.h"
#include "platform/host/audio/dc_blocker.h"
#include "platform/host/audio/step_channel.h"
#include "platform/host/audio/stream_channel.h"

namespace pc98 {

class Mixer {
public:
    explicit Mixer(std::unique_ptr<AudioSink> sink);
    ~Mixer();

    // Sources, with the gain each gets in the sum (1.0 = full scale).
    StepChannel& add_step_channel(float gain);
    StreamChannel& add_stream_channel(float gain);

    // Writes every frame up to `time` that all sources can give (their resamplers hold back
    // a few milliseconds).
    void render_until(Ticks time);
    // End of the run: the sources give out what they hold, the sink is closed.
    void finish();

    uint64_t frames_written() const { return written_; }
    // The machine time of the frame the listener hears now.
    Ticks heard_time() const;
    AudioSink& sink() { return *sink_; }
    const AudioSink& sink() const { return *sink_; }

private:
    void render_slice(Ticks time);
    void mix_and_write(size_t frames);

    std::unique_ptr<AudioSink> sink_;
    std::vector<std::unique_ptr<MixerChannel>> channels_;
    std::vector<float> gains_;
    DcBlocker left_, right_;
    // Until the sides first differ, both filters see the same input: the left one runs for both.
    bool same_sides_ = true;
    std::vector<float> mix_;
    std::vector<int16_t> pcm_;
    uint64_t written_ = 0;
    Ticks rendered_ = 0;
    bool finished_ = false;
};

} // namespace pc98
