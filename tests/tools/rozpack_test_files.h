// Helpers for the rozpack tests: a scratch folder, sound files written with libsndfile,
// packs written out byte by byte, and running the program in-process.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rozpack_test {

// A fresh folder under the system's temporary folder, removed at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    // The names of the files in the folder, sorted.
    std::vector<std::string> list(const std::string& sub = "") const;

private:
    std::filesystem::path root_;
};

// A WAV file of `channels` interleaved 16-bit values; `bits` 8 (unsigned 8-bit) or 16.
void write_wav(const std::string& path, int rate, int channels, int bits, const std::vector<short>& interleaved);

// A mono WAV of 32-bit float values, written as they are (not-a-number and infinities too).
void write_float_wav(const std::string& path, int rate, const std::vector<float>& samples);

// The values of a mono 8-bit WAV file as signed 8-bit samples, and its rate.
struct Wav8 {
    int rate = 0;
    std::vector<int8_t> samples;
};
Wav8 read_wav8(const std::string& path);

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A pack's 40 header bytes: the magic, five zero bytes and an empty author.
std::vector<uint8_t> pack_header();
// `text` padded with zero bytes (or cut) to a field of `field` bytes.
void append_text(std::vector<uint8_t>& bytes, const std::string& text, size_t field);
// One record: format, 16-byte name field, rate, the data's size (`size` when given, for packs
// whose size field lies) and the data.
void append_record(std::vector<uint8_t>& bytes, uint8_t format, const std::string& name, uint16_t rate,
                   const std::vector<uint8_t>& data);
void append_record(std::vector<uint8_t>& bytes, uint8_t format, const std::string& name, uint16_t rate,
                   const std::vector<uint8_t>& data, uint32_t size);

struct RunResult {
    int exit_code;
    std::string out, err;
};
RunResult run_rozpack(const std::vector<std::string>& args);

} // namespace rozpack_test
