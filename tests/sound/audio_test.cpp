#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/audio/mixer.h"
#include "platform/host/audio/open_audio_sink.h"
#include "platform/host/audio/wav_sink.h"

namespace pc98 {
namespace {

std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "sound_" + name;
}

std::vector<int16_t> read_wav(const std::string& path, SF_INFO& info) {
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    std::vector<int16_t> samples(size_t(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

TEST(WavSink, FileReadsBackWithTheSameSamples) {
    std::string path = temp_path("plain.wav");
    std::vector<int16_t> written{0, 1, -1, 32767, -32768, 1234, -4321, 7};
    {
        auto sink = WavSink::create(path);
        ASSERT_NE(sink, nullptr);
        sink->write(written.data(), written.size() / 2);
    }
    SF_INFO info;
    EXPECT_EQ(read_wav(path, info), written);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::remove(path.c_str());
}

// A file at its size limit keeps every frame up to it and none after, says so once (the run ends
// there), and its header reads back right; later writes are dropped without a word.
TEST(WavSink, StopsAtItsLimitWithTheFileComplete) {
    EXPECT_EQ(WavSink::max_frames * 4 + 36, 0xFFFFFFFFull - 3) << "the RIFF size of a full file fits 32 bits";
    std::string path = temp_path("full.wav");
    const std::vector<int16_t> written{1, 2, 3, 4, 5, 6, 7, 8};  // four frames
    {
        auto sink = WavSink::create(path, 3);
        ASSERT_NE(sink, nullptr);
        sink->write(written.data(), 2);
        EXPECT_THROW(sink->write(written.data() + 4, 2), std::runtime_error);
        sink->write(written.data(), 2);
    }
    SF_INFO info;
    EXPECT_EQ(read_wav(path, info), std::vector<int16_t>(written.begin(), written.begin() + 6));
    std::remove(path.c_str());
}

// All three kinds of source at once, the way the machine drives them.
void render_scene(const std::string& path) {
    Mixer mixer(WavSink::create(path));
    StepChannel& beeper = mixer.add_step_channel(0.5f);
    StepChannel& ssg = mixer.add_step_channel(0.25f);
    StreamChannel& board = mixer.add_stream_channel(0.5f);
    const Ticks ms = ticks_per_millisecond, count = ticks_per_second / 2457600;
    board.begin_run(10 * ms, 16537.5);
    std::vector<float> frames;
    for (int i = 0; i < 8000; ++i) {
        float s = float(std::sin(i * 0.37));
        frames.insert(frames.end(), {s, -s});
    }
    for (uint64_t k = 0; k < 8000; ++k) {
        Ticks t = 10 * ms + Ticks(k) * 148 * count;
        beeper.set_level(t, 0.0f);
        beeper.set_level(t + Ticks(k * 7919 % 148) * count, 1.0f);
        ssg.set_level(t, float(k % 13) / 13.0f);
        if (k % 100 == 99) {
            board.push(&frames[2 * (k - 99)], 100);
            mixer.render_until(t);
        }
    }
    board.end_run(500 * ms);
    mixer.render_until(600 * ms);
    mixer.finish();
}

TEST(Mixer, TwoRendersWriteTheSameBytes) {
    std::string a = temp_path("a.wav"), b = temp_path("b.wav");
    render_scene(a);
    render_scene(b);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::string bytes_a{std::istreambuf_iterator<char>(fa), {}};
    std::string bytes_b{std::istreambuf_iterator<char>(fb), {}};
    EXPECT_EQ(bytes_a, bytes_b);
    SF_INFO info;
    std::vector<int16_t> samples = read_wav(a, info);
    EXPECT_NEAR(double(info.frames), 0.6 * 44100, 500);
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 3000) << "the scene is not silent";
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(Mixer, RemovesAStandingLevel) {
    std::string path = temp_path("dc.wav");
    {
        Mixer mixer(WavSink::create(path));
        StepChannel& ssg = mixer.add_step_channel(0.25f);
        ssg.set_level(0, 3.0f);  // full level on all three channels: 0.75 of full scale
        mixer.render_until(ticks_per_second);
        mixer.finish();
    }
    SF_INFO info;
    std::vector<int16_t> samples = read_wav(path, info);
    ASSERT_GT(samples.size(), 2u * 40000);
    EXPECT_GT(*std::max_element(samples.begin(), samples.begin() + 4000), 20000);  // the onset
    for (size_t i = 2 * 30000; i < 2 * 40000; ++i)
        ASSERT_LT(std::abs(samples[i]), 20) << "frame " << i / 2;
    std::remove(path.c_str());
}

TEST(Mixer, ClampsAnOverloadToFullScaleWithoutWrapping) {
    // Four full-scale sources in step, a 50 Hz square wave between -1 and 1: the sum swings
    // between -4 and 4, and stays beyond full scale through each half even as the DC removal
    // pulls it towards 0 (by some 60 % over 10 ms).
    std::vector<int16_t> out;
    {
        Mixer mixer(std::make_unique<MemorySink>(out));
        std::vector<StepChannel*> voices;
        for (int v = 0; v < 4; ++v)
            voices.push_back(&mixer.add_step_channel(1.0f));
        const Ticks half = 10 * ticks_per_millisecond;  // 441 output samples
        for (int k = 0; k < 20; ++k)
            for (StepChannel* voice : voices)
                voice->set_level(k * half, k % 2 ? -1.0f : 1.0f);
        mixer.render_until(20 * half);
        mixer.finish();
    }
    ASSERT_GE(out.size(), 2u * 20 * 441);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
    // Away from the edges (where the resampler's band limit rounds them) every sample is at
    // full scale on the side of its half.
    for (size_t frame = 0; frame < 20 * 441; ++frame) {
        const size_t into_half = frame % 441;
        if (into_half < 44 || into_half > 441 - 44)
            continue;
        const int16_t full = (frame / 441) % 2 ? -32767 : 32767;
        ASSERT_EQ(out[2 * frame], full) << "frame " << frame;
        ASSERT_EQ(out[2 * frame + 1], full) << "frame " << frame;
    }
}

// A stereo run whose sides are the same for its first half and part then: each side of the
// output must be what that side alone, played on both sides, gives, before the parting and after.
std::vector<int16_t> render_sides(float (*left)(int), float (*right)(int)) {
    std::vector<int16_t> out;
    Mixer mixer(std::make_unique<MemorySink>(out));
    StreamChannel& board = mixer.add_stream_channel(0.5f);
    board.begin_run(0, 44100);
    std::vector<float> frames;
    for (int i = 0; i < 4410; ++i)
        frames.insert(frames.end(), {left(i), right(i)});
    board.push(frames.data(), 4410);
    board.end_run(ticks_per_second / 10);
    mixer.render_until(ticks_per_second / 5);
    mixer.finish();
    return out;
}

TEST(Mixer, FiltersEachSideOnItsOwnOnceTheyPart) {
    auto same = [](int i) { return float(0.8 * std::sin(i * 0.05)); };
    auto parting = [](int i) { return i < 2205 ? float(0.8 * std::sin(i * 0.05)) : float(0.6 * std::cos(i * 0.03)); };
    const std::vector<int16_t> both = render_sides(same, parting);
    const std::vector<int16_t> left_alone = render_sides(same, same);
    const std::vector<int16_t> right_alone = render_sides(parting, parting);
    ASSERT_EQ(both.size(), left_alone.size());
    ASSERT_EQ(both.size(), right_alone.size());
    size_t parted = 0;
    for (size_t frame = 0; frame < both.size() / 2; ++frame) {
        ASSERT_EQ(both[2 * frame], left_alone[2 * frame]) << "frame " << frame;
        ASSERT_EQ(both[2 * frame + 1], right_alone[2 * frame + 1]) << "frame " << frame;
        parted += both[2 * frame] != both[2 * frame + 1];
    }
    EXPECT_GT(parted, 1000u) << "the sides part";
    EXPECT_EQ(both[2 * 1000], both[2 * 1000 + 1]) << "and are the same before";
}

TEST(StreamChannel, ARunStartsAtItsTimeAfterSilence) {
    for (bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "to a file");
        StreamChannel channel(live);
        const Ticks ms = ticks_per_millisecond;
        channel.produce_until(50 * ms);
        channel.begin_run(100 * ms, 16537.5);
        std::vector<float> frames(2 * 3308, 0.0f);
        std::fill(frames.begin() + 2 * 1654, frames.end(), 1.0f);  // a step 1654 frames in
        channel.push(frames.data(), 3308);
        channel.end_run(100 * ms + 3308 * (ticks_per_second * 2 / 33075));
        std::vector<float> out(2 * channel.available(), 0.0f);
        channel.mix_into(out.data(), channel.available(), 1.0f);
        // The step is at 0.1 s + 1654 / 16537.5 s = 0.2000151 s: output sample 8820.67.
        size_t crossing = 0;
        while (crossing < out.size() / 2 && out[2 * crossing] < 0.5f)
            ++crossing;
        EXPECT_NEAR(double(crossing), 8820.67, 1.0);
        EXPECT_NEAR(double(out.size() / 2), 0.3000302 * 44100, 2.0);
        EXPECT_EQ(out[2 * 4000], 0.0f);
    }
}

// Live, a key that starts a run at a new rate must be heard soon: 30 ms of input at any of the
// board's rates already gives output (with the default blocks the lowest rates hold back
// 100 ms and more).
TEST(StreamChannel, ALiveRunHoldsLittleBack) {
    for (int k : {3, 4, 6, 8, 12, 16, 24, 32}) {
        const double rate = 44100.0 * k / 32;
        SCOPED_TRACE(rate);
        StreamChannel channel(true);
        channel.begin_run(0, rate);
        std::vector<float> frames(2 * size_t(rate * 0.030), 0.25f);
        channel.push(frames.data(), frames.size() / 2);
        EXPECT_GT(channel.available(), 0u);
    }
}

TEST(OpenAudioSink, NamedSinksAndFailures) {
    AudioSinkChoice none = open_audio_sink("none");
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.note.empty());
    EXPECT_FALSE(none.sink->live());

    AudioSinkChoice bad = open_audio_sink("wav:/nonexistent-dir/x.wav");
    EXPECT_TRUE(bad.failed);
    EXPECT_EQ(bad.error, "PC98_AUDIO: the sound file /nonexistent-dir/x.wav cannot be created");
    EXPECT_TRUE(bad.note.empty()) << "an error, not a note to run on after";
    ASSERT_NE(bad.sink, nullptr);

    std::string path = temp_path("chosen.wav");
    AudioSinkChoice wav = open_audio_sink("wav:" + path);
    EXPECT_FALSE(wav.failed);
    wav.sink->close();
    std::remove(path.c_str());
}

} // namespace
} // namespace pc98
