// The 256-colour graphics as programs reach it: VRAM through the bank windows, the palette
// ports, the mode port, and the screen file that processes share.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/host/screen_file.h"
#include "platform/ports.h"
#include "platform/real_mode.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

class GraphicsTest : public test::MachineTest {
protected:
    uint8_t* vram() { return machine().screen().vram(); }
    void select_banks(uint16_t a, uint16_t b)
    {
        poke16(0xE000, 0x0004, a);
        poke16(0xE000, 0x0006, b);
    }
};

TEST_F(GraphicsTest, WindowsShowTheSelectedBanks)
{
    for (uint32_t i = 0; i < ScreenFile::vram_size; ++i)
        vram()[i] = uint8_t(i / 32768 * 16 + i % 13);  // bank number in the high nibble
    poke8(0xE000, 0x0100, 0);
    struct Case {
        uint16_t bank_a, bank_b;
    };
    for (Case c : {Case{0, 1}, Case{2, 3}, Case{14, 15}, Case{7, 7}}) {
        select_banks(c.bank_a, c.bank_b);
        for (uint16_t offset : {0x0000, 0x0001, 0x4000, 0x7FFF}) {
            EXPECT_EQ(peek8(0xA800, offset), uint8_t(c.bank_a * 16 + (c.bank_a * 32768u + offset) % 13));
            EXPECT_EQ(peek8(0xB000, offset), uint8_t(c.bank_b * 16 + (c.bank_b * 32768u + offset) % 13));
        }
        uint8_t window[32768];
        copy_from_real(0xB000, 0, window, sizeof window);
        EXPECT_EQ(std::memcmp(window, vram() + c.bank_b * 32768u, sizeof window), 0);
    }
    EXPECT_EQ(peek16(0xE000, 0x0004), 7);
}

TEST_F(GraphicsTest, WritesThroughAWindowReachVram)
{
    select_banks(9, 10);
    poke8(0xA800, 0x0010, 0xC3);
    poke16(0xB000, 0x7FFE, 0x1234);
    EXPECT_EQ(vram()[9 * 32768 + 0x10], 0xC3);
    EXPECT_EQ(vram()[10 * 32768 + 0x7FFE], 0x34);
    EXPECT_EQ(vram()[10 * 32768 + 0x7FFF], 0x12);
    // A copy that runs from the A800 window into the B000 window crosses at A800:8000.
    uint8_t pattern[4] = {1, 2, 3, 4};
    copy_to_real(0xA800, 0x7FFE, pattern, 4);
    EXPECT_EQ(vram()[9 * 32768 + 0x7FFF], 2);
    EXPECT_EQ(vram()[10 * 32768 + 0], 3);
}

TEST_F(GraphicsTest, WindowsAnswerOnlyInPackedPixelMode)
{
    vram()[5] = 0x42;
    select_banks(0, 1);
    poke8(0xE000, 0x0100, 1);
    EXPECT_EQ(peek8(0xA800, 5), 0xFF);
    poke8(0xA800, 5, 0x99);
    poke8(0xE000, 0x0100, 0);
    EXPECT_EQ(peek8(0xA800, 5), 0x42);
}

TEST_F(GraphicsTest, PaletteEntriesThroughThePorts)
{
    out8(0xA8, 200);
    out8(0xAA, 0x11);  // green
    out8(0xAC, 0x22);  // red
    out8(0xAE, 0x33);  // blue
    out8(0xA8, 201);
    out8(0xAC, 0x99);
    PaletteEntry* palette = machine().screen().palette();
    EXPECT_EQ(palette[200].green, 0x11);
    EXPECT_EQ(palette[200].red, 0x22);
    EXPECT_EQ(palette[200].blue, 0x33);
    EXPECT_EQ(palette[201].red, 0x99);
    out8(0xA8, 200);
    EXPECT_EQ(in8(0xA8), 200);
    EXPECT_EQ(in8(0xAA), 0x11);
    EXPECT_EQ(in8(0xAC), 0x22);
    EXPECT_EQ(in8(0xAE), 0x33);
}

TEST_F(GraphicsTest, ModePortChangesOnlyWhenUnlocked)
{
    ScreenMode& mode = *machine().screen().mode();
    out8(0x6A, 0x21);
    EXPECT_EQ(mode.colours_256, 0);
    out8(0x6A, 0x07);
    out8(0x6A, 0x21);
    out8(0x6A, 0x69);
    EXPECT_EQ(mode.colours_256, 1);
    EXPECT_EQ(mode.lines_480, 1);
    out8(0x6A, 0x06);
    out8(0x6A, 0x20);
    out8(0x6A, 0x68);
    EXPECT_EQ(mode.colours_256, 1);
    EXPECT_EQ(mode.lines_480, 1);
}

// What one machine draws, the next machine on the same screen file sees.
TEST(ScreenFile, IsSharedThroughItsPath)
{
    test::TempDir dir;
    Settings settings = test::quiet_settings();
    settings.screen_path = dir / "screen";
    {
        MachineSession session(settings);
        poke8(0xA800, 3, 0x77);
        out8(0xA8, 9);
        out8(0xAE, 0x55);
        out8(0x6A, 0x07);
        out8(0x6A, 0x21);
    }
    EXPECT_TRUE(std::filesystem::exists(settings.screen_path)) << "a named screen stays";
    auto screen = ScreenFile::open(settings.screen_path);
    EXPECT_EQ(screen->vram()[3], 0x77);
    EXPECT_EQ(screen->palette()[9].blue, 0x55);
    EXPECT_EQ(screen->mode()->colours_256, 1);
    auto second = ScreenFile::open(settings.screen_path);
    second->vram()[ScreenFile::vram_size - 1] = 0xEE;
    EXPECT_EQ(screen->vram()[ScreenFile::vram_size - 1], 0xEE);
}

// A run written through the windows lands in the file, where another mapping of it and a plain
// read of the file find it: the file is a 4 KB header, then the banks in order.
TEST(ScreenFile, RunsThroughTheWindowsReachTheFileAndEveryMapping)
{
    test::TempDir dir;
    Settings settings = test::quiet_settings();
    settings.screen_path = dir / "screen";
    std::vector<uint8_t> run(0x9000);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = uint8_t(i * 7 + 1);
    MachineSession session(settings);
    auto other = ScreenFile::open(settings.screen_path);
    poke16(0xE000, 0x0004, 14);
    poke16(0xE000, 0x0006, 3);
    copy_to_real(0xA800, 0x7000, run.data(), uint32_t(run.size()));  // 4 KB in bank 14, the rest in bank 3
    EXPECT_EQ(std::memcmp(other->vram() + 14 * 32768 + 0x7000, run.data(), 0x1000), 0);
    EXPECT_EQ(std::memcmp(other->vram() + 3 * 32768, run.data() + 0x1000, 0x8000), 0);
    EXPECT_EQ(session.machine().screen().vram()[3 * 32768 + 0x7FFF], run[0x8FFF]);
    std::ifstream file(settings.screen_path, std::ios::binary);
    std::vector<char> stored(0x8000);
    file.seekg(4096 + 3 * 32768);
    file.read(stored.data(), 0x8000);
    EXPECT_EQ(std::memcmp(stored.data(), run.data() + 0x1000, 0x8000), 0);
}

// Only a missing file, an empty one or a screen is taken; whatever else the name holds is left
// as it is, whatever its first bytes, and a FIFO is refused without waiting on it.
TEST(ScreenFile, TakesOnlyAScreenOrNothing)
{
    test::TempDir dir;
    const std::string disk_image = std::string(8, '\0') + "FAT12   boot sector";
    dir.write("notes.txt", "my notes, not a screen");
    dir.write("disk.img", disk_image);
    dir.write("empty", "");
    // Files that begin as a screen does and are not one: another version, and shorter than
    // the magic, down to one byte.
    const std::string other_version = "PC98SCR2" + std::string(100, 'x');
    dir.write("version2", other_version);
    dir.write("short", "PC98SCR");
    dir.write("one", "P");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ScreenFile::open(dir / "screen")->vram()[5] = 77;  // a screen of an earlier run

    struct Case {
        const char* name;
        bool taken;
        std::string content_if_refused;
    } cases[] = {
        {"notes.txt", false, "my notes, not a screen"},
        {"disk.img", false, disk_image},
        {"version2", false, other_version},
        {"short", false, "PC98SCR"},
        {"one", false, "P"},
        {"folder", false, ""},
        {"fifo", false, ""},
        {"missing/screen", false, ""},
        {"new", true, ""},
        {"empty", true, ""},
        {"screen", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.taken) {
            EXPECT_NO_THROW(ScreenFile::open(dir / c.name));
            continue;
        }
        EXPECT_THROW(ScreenFile::open(dir / c.name), std::runtime_error);
        if (!c.content_if_refused.empty()) {
            EXPECT_EQ(dir.read(c.name), c.content_if_refused);
        }
    }
    EXPECT_EQ(ScreenFile::open(dir / "screen")->vram()[5], 77);
}

} // namespace
} // namespace pc98
