#include "tests/builder/tov_fixture.h"

#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "builder/start_up.h"
#include "platform/host/screen_file.h"
#include "platform/program.h"

namespace builder_test {

using namespace std::string_literals;

std::string sj(const std::string& utf8)
{
    iconv_t converter = iconv_open("CP932", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2 + 4, '\0');
    char* from = in.data();
    size_t from_left = in.size();
    char* to = out.data();
    size_t to_left = out.size();
    size_t result = iconv(converter, &from, &from_left, &to, &to_left);
    iconv_close(converter);
    if (result == size_t(-1))
        throw std::runtime_error("not convertible to CP932: " + utf8);
    out.resize(out.size() - to_left);
    return out;
}

std::string le16(uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }

std::string zeros(size_t count) { return std::string(count, '\0'); }

std::string script_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::string pack_start(const std::string& title, const std::string& description)
{
    std::string header = "TOV" + zeros(5) + title.substr(0, 31);
    header += zeros(40 - header.size());
    return header + le16(uint16_t(description.size() + 1)) + description + zeros(1);
}

std::string image_record(int kind, int x1, int y1, int x2, int y2, const std::string& names,
                         const std::string& data)
{
    return char(kind) + le16(uint16_t(names.size())) + le16(uint16_t(data.size())) +
           le16(uint16_t(x1)) + le16(uint16_t(y1)) + le16(uint16_t(x2)) + le16(uint16_t(y2)) +
           names + data;
}

namespace {

std::string colour_table_0_to_31()
{
    std::string table;
    for (int c = 0; c < 32; ++c)
        table += char(c);
    return table;
}

} // namespace

std::string nothing_drawn_stream() { return colour_table_0_to_31() + std::string(5, '\xFF'); }

std::string whole_zero_screen_stream()
{
    // Per band: twin_low entry 0, then one copy at distance 2 of the remaining pairs.
    std::string stream = colour_table_0_to_31();
    for (int band = 0; band < 4; ++band)
        stream += "\xFB\x00\x0C\xFF\x7C\xFF"s;
    return stream + "\xFB\x00\x0C\xFF\x63\xFF"s;
}

void TovTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tov_test_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    work_ = root_ / "work";
    bin_ = root_ / "bin";
    std::filesystem::create_directories(work_);
    std::filesystem::create_directories(bin_);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
    // Only the fake loader can be found: no real picvu ever draws during these runs.
    setenv("PATH", bin_.c_str(), 1);
}

void TovTest::TearDown()
{
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(root_);
}

pc98::Settings TovTest::settings()
{
    pc98::Settings settings;
    settings.screen_path = (root_ / "screen").string();
    settings.audio = "none";
    settings.board86.reset();
    return settings;
}

namespace {

// The note and the two lines after it (the script line and the caret).
void split_palette_note(TovRun& run)
{
    size_t at = run.err.find(": note: ");
    if (at == std::string::npos || run.err.find("set by no palette record before it", at) == std::string::npos)
        return;
    size_t start = run.err.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = start;
    for (int line = 0; line < 3; ++line) {
        size_t line_end = run.err.find('\n', end);
        end = line_end == std::string::npos ? run.err.size() : line_end + 1;
    }
    run.palette_note = run.err.substr(start, end - start);
    run.err.erase(start, end - start);
}

} // namespace

TovRun TovTest::run(const std::vector<std::string>& arguments)
{
    return run(arguments, settings());
}

TovRun TovTest::run(const std::vector<std::string>& arguments, const pc98::Settings& base)
{
    TovRun result;
    pc98::Settings settings = base;
    settings.console_capture = &result.full_out;
    settings.error_capture = &result.err;
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    result.exit_code = pc98::run_program(
        settings, [&] { builder::start_up(int(arguments.size()), argv.data()); });
    split_palette_note(result);
    size_t banner_end = result.full_out.find("\n\n");
    result.out = banner_end == std::string::npos ? result.full_out
                                                 : result.full_out.substr(banner_end + 2);
    return result;
}

TovRun TovTest::run_script(const std::string& text)
{
    write_file(work_ / "t.mak", text);
    return run({"tov", "t"});
}

TovRun TovTest::run_commands(const std::string& commands)
{
    return run_script(script_lines({"TOV", "out.pak", "T", ".", commands}));
}

void TovTest::write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::string TovTest::read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void TovTest::fill_screen_with_noise(uint32_t rows)
{
    auto screen = pc98::ScreenFile::open(settings().screen_path);
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < 640 * 480; ++i) {
        noise = noise * 1103515245u + 12345u;
        screen->vram()[i] = i < 640 * rows ? uint8_t(noise >> 16) : 0;
    }
}

void TovTest::install_fake_loader()
{
    std::string log = (root_ / "picvu.log").string();
    // A name beginning with "missing" fails as the real loader does: a reason, exit code 1.
    write_file(bin_ / "picvu", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + log +
                                   "'\necho >> '" + log +
                                   "'\nfor a; do last=$a; done\ncase $last in missing*) "
                                   "echo \"picvu: $last: no such file\" >&2; exit 1;; esac\n");
    chmod((bin_ / "picvu").c_str(), 0755);
}

std::vector<std::string> TovTest::loader_runs()
{
    std::vector<std::string> runs;
    std::istringstream log(read_file(root_ / "picvu.log"));
    for (std::string line; std::getline(log, line);)
        runs.push_back(line);
    return runs;
}

} // namespace builder_test
