// The samples of a 16-bit WAV file, read from its chunks: the machine's sound as the file
// holds it, checked without going through an audio library.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pc98::test {

struct Wav {
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
};

// An empty Wav for bytes that are not a RIFF WAVE file.
inline Wav parse_wav(const std::string& bytes)
{
    Wav wav;
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &bytes[at], 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &bytes[at], 2); return v; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            wav.channels = u16(at + 10);
            wav.rate = u32(at + 12);
            wav.bits = u16(at + 22);
        } else if (id == "data") {
            size = std::min<uint32_t>(size, uint32_t(bytes.size() - at - 8));
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), &bytes[at + 8], size);
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

inline Wav read_wav(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return parse_wav(std::string(std::istreambuf_iterator<char>(file), {}));
}

} // namespace pc98::test
