#include "rozpack_test_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/rozpack/rozpack.h"

namespace rozpack_test {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rozpack_test_XXXXXX").string();
    root_ = mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(root_); }

std::vector<std::string> ScratchFolder::list(const std::string& sub) const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / sub))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void write_wav(const std::string& path, int rate, int channels, int bits, const std::vector<short>& interleaved)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_write_short(file, interleaved.data(), sf_count_t(interleaved.size())), sf_count_t(interleaved.size()));
    sf_close(file);
}

void write_float_wav(const std::string& path, int rate, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_write_float(file, samples.data(), sf_count_t(samples.size())), sf_count_t(samples.size()));
    sf_close(file);
}

Wav8 read_wav8(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    std::vector<short> values(size_t(info.frames));
    sf_readf_short(file, values.data(), info.frames);
    sf_close(file);
    Wav8 wav{info.samplerate, {}};
    for (short value : values)
        wav.samples.push_back(int8_t(value / 256));
    return wav;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> pack_header()
{
    std::vector<uint8_t> bytes = {'R', 'O', 'Z', 0, 0, 0, 0, 0};
    append_text(bytes, "", 32);
    return bytes;
}

void append_text(std::vector<uint8_t>& bytes, const std::string& text, size_t field)
{
    std::string padded = text;
    padded.resize(field, '\0');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
}

void append_record(std::vector<uint8_t>& bytes, uint8_t format, const std::string& name, uint16_t rate,
                   const std::vector<uint8_t>& data)
{
    append_record(bytes, format, name, rate, data, uint32_t(data.size()));
}

void append_record(std::vector<uint8_t>& bytes, uint8_t format, const std::string& name, uint16_t rate,
                   const std::vector<uint8_t>& data, uint32_t size)
{
    bytes.push_back(format);
    append_text(bytes, name, 16);
    bytes.insert(bytes.end(), {uint8_t(rate), uint8_t(rate >> 8)});
    bytes.insert(bytes.end(), {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)});
    bytes.insert(bytes.end(), data.begin(), data.end());
}

RunResult run_rozpack(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = rozpack::run(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace rozpack_test
