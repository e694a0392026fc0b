// Running melvar in-process on a fresh machine, in a scratch directory of its own, with sound
// packs built byte by byte by the test (independently of the reader under test).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/settings.h"

namespace inspector_test {

struct TestRecord {
    uint8_t format = 0;
    std::string source_name;             // raw field bytes, at most 16; zero-padded
    uint16_t rate = 16540;
    std::vector<uint8_t> data;
    std::optional<uint32_t> stated_size;  // the size field when it is not data.size()
};

// The 40-byte header ("ROZ", five zero bytes, the author zero-padded to 32) and the records.
std::vector<uint8_t> pack_bytes(const std::string& author, const std::vector<TestRecord>& records);
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> pattern_bytes(size_t count, uint32_t seed);

struct RunResult {
    int exit_code = -1;
    std::string output;
    std::string errors;  // standard error
};

pc98::Settings quiet_settings();  // no sound output (the host's, once PC98_AUDIO names one), no key script
RunResult run_melvar(const std::vector<std::string>& arguments,
                     pc98::Settings settings = quiet_settings());

constexpr const char* banner = "melvar ver 2.0  (C) the melvar developers\n\n";
// The listing's column header, as printed after the "data :" line.
constexpr const char* column_header =
    "No.   format          size    rate   original data\n"
    "---  --------------  ------  ------  ----------------\n";

// Each test runs in a fresh scratch directory.
class MelvarTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path scratch;

private:
    std::filesystem::path previous;
};

} // namespace inspector_test
