#include "melvar_harness.h"

#include <cstdlib>
#include <fstream>

#include "inspector/melvar.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/program.h"

namespace inspector_test {

namespace {
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}
void put_field(std::vector<uint8_t>& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}
} // namespace

std::vector<uint8_t> pack_bytes(const std::string& author, const std::vector<TestRecord>& records)
{
    std::vector<uint8_t> out = {'R', 'O', 'Z', 0, 0, 0, 0, 0};
    put_field(out, author, 32);
    for (const TestRecord& record : records) {
        out.push_back(record.format);
        put_field(out, record.source_name, 16);
        put16(out, record.rate);
        put32(out, record.stated_size.value_or(uint32_t(record.data.size())));
        out.insert(out.end(), record.data.begin(), record.data.end());
    }
    return out;
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> pattern_bytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

pc98::Settings quiet_settings()
{
    pc98::Settings settings;
    settings.audio = "none";
    settings.sound_output = pc98::open_mixed_output;
    settings.console = pc98::ConsoleEncoding::sjis;
    return settings;
}

RunResult run_melvar(const std::vector<std::string>& arguments, pc98::Settings settings)
{
    RunResult result;
    settings.console_capture = &result.output;
    settings.error_capture = &result.errors;
    result.exit_code = pc98::run_program(settings, [&] { inspector::melvar(arguments); });
    return result;
}

void MelvarTest::SetUp()
{
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "melvar-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    std::filesystem::current_path(scratch);
}

void MelvarTest::TearDown()
{
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
}

} // namespace inspector_test
