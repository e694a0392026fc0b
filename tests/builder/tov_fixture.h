// Runs tov in-process on a fresh machine, in a temporary working directory, with a fake image
// loader on PATH that logs its arguments. Expected bytes are spelt out in the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/settings.h"

namespace builder_test {

struct TovRun {
    int exit_code = -1;
    std::string out;  // standard output after the two-line banner
    std::string full_out;
    std::string err;  // standard error, as Shift-JIS bytes, without the note below
    // tov's note on colour numbers no palette record sets (its place, line and caret): the fake
    // loader sets no palette, so every pack it makes without "pal" gets it.
    std::string palette_note;
};

// Shift-JIS through the C library's CP932 converter, a route of its own.
std::string sj(const std::string& utf8);

std::string le16(uint16_t value);
std::string zeros(size_t count);
// Lines joined with CR LF, no line end after the last.
std::string script_lines(const std::vector<std::string>& lines);

// The header and empty description of a pack titled `title`: 40 + 2 + 1 bytes.
std::string pack_start(const std::string& title, const std::string& description = "");

// An image record: kind, names length, data length, the rectangle, names, data.
std::string image_record(int kind, int x1, int y1, int x2, int y2, const std::string& names,
                         const std::string& data);

// Streams of the all-zero screen, worked out from the stream format:
// the colour table 0..31 with nothing drawn (37 bytes), and the whole screen drawn (62 bytes).
std::string nothing_drawn_stream();
std::string whole_zero_screen_stream();

class TovTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pc98::Settings settings();
    TovRun run(const std::vector<std::string>& arguments);
    TovRun run(const std::vector<std::string>& arguments, const pc98::Settings& settings);
    // Writes `text` to t.mak and runs "tov t".
    TovRun run_script(const std::string& text);
    // A script with pack out.pak, title T and an empty description, then `commands`.
    TovRun run_commands(const std::string& commands);

    void write_file(const std::filesystem::path& path, const std::string& bytes);
    std::string read_file(const std::filesystem::path& path);
    std::string pack() { return read_file(work_ / "out.pak"); }
    // Random colours in the top `rows` lines of the screen, colour 0 below them; the same
    // colours on every run.
    void fill_screen_with_noise(uint32_t rows = 480);

    // Puts a picvu that logs "[arg1][arg2]..." per run on PATH; it fails (exit code 1, a
    // reason on standard error) for names that begin with "missing".
    void install_fake_loader();
    std::vector<std::string> loader_runs();

    std::filesystem::path root_, work_, bin_;

private:
    std::filesystem::path old_cwd_;
    std::string old_path_;
};

} // namespace builder_test
