// The machine's drives: DOS paths with a letter PC98_DRIVE_x gives reach a host folder or a
// disk image's volume; what a run writes on an image reaches it at the end, and mtools and
// fsck.fat then read exactly that.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "tests/disk/test_images.h"
#include "tests/platform/machine_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

using namespace disk_test;
using pc98::dos::Error;

const std::string pc98disk = PROGRAMS_DIR "/pc98disk";

class DiskDrives : public pc98::test::MachineTest {
protected:
    void SetUp() override
    {
        Bytes volume = mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe");
        write_file(scratch / "v.img", volume);
        scratch.write("A.TXT", "on the floppy");
        const Outcome copied = shell("cd " + shell_quoted(scratch.path()) +
                                     " && MTOOLS_SKIP_CHECK=1 mmd -i v.img ::/SUB && MTOOLS_SKIP_CHECK=1 mcopy -i v.img A.TXT ::/SUB/");
        ASSERT_EQ(copied.exit_code, 0) << copied.err;
        image = wrap_fdi(read_file(scratch / "v.img"), {77, 2, 8, 1024});
        write_file(scratch / "game.fdi", image.bytes);
        scratch.write("folder/HOST.TXT", "in a folder");
        setenv("PC98_DRIVE_B", (scratch / "game.fdi").c_str(), 1);
        setenv("PC98_DRIVE_D", (scratch / "folder").c_str(), 1);
        setenv("PC98_DRIVE_E", (scratch / "game.fdi").c_str(), 1);  // the same image again
        pc98::test::MachineTest::SetUp();  // the machine reads the drives as it starts
    }
    void TearDown() override
    {
        unsetenv("PC98_DRIVE_B");
        unsetenv("PC98_DRIVE_D");
        unsetenv("PC98_DRIVE_E");
    }

    std::string read_all(const char* path)
    {
        auto file = pc98::dos::open(path, pc98::dos::Access::read);
        if (!file)
            return "error " + std::to_string(int(file.error));
        char buffer[64];
        auto got = pc98::dos::read(file.value, buffer, sizeof buffer);
        pc98::dos::close(file.value);
        return std::string(buffer, got.value);
    }

    // The files mtools finds in the image as it is on disk now.
    std::map<std::string, Bytes> files_on_disk()
    {
        write_file(scratch / "check.img", volume_of(image, read_file(scratch / "game.fdi"), 1261568));
        return files_by_mtools(scratch / "check.img");
    }

    pc98::test::TempDir scratch;
    Image image;
};

TEST_F(DiskDrives, PathsWithALetterReachItsDrive)
{
    struct Case {
        const char* path;
        std::string read;
    } cases[] = {
        {"B:\\SUB\\A.TXT", "on the floppy"},
        {"b:sub/a.txt", "on the floppy"},
        {"B:\\..\\SUB\\.\\A.TXT", "on the floppy"},  // never above the drive's root
        {"B:\\SUB\\NONE.TXT", "error 2"},
        {"B:\\NONE\\A.TXT", "error 3"},
        {"B:\\SUB", "error 5"},
        {"D:\\HOST.TXT", "in a folder"},
        {"d:host.txt", "in a folder"},
        {"D:\\..\\folder\\HOST.TXT", "error 3"},
        {"C:\\A.TXT", "error 21"},  // not given: drive not ready
        {"C:A.TXT", "error 2"},      // a host name with a colon, in the working folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_all(c.path), c.read) << c.path;
}

// A drive whose image cannot be read (missing, not an image, no such partition) is a drive
// with no disk in it, for writing as for reading, and the file it names is left as it was.
class UnreadableDrives : public pc98::test::MachineTest {
protected:
    void SetUp() override
    {
        scratch.write("notes.txt", "not an image");
        write_file(scratch / "game.fdi", wrap_fdi(Bytes(1261568, 0), {77, 2, 8, 1024}).bytes);
        setenv("PC98_DRIVE_F", (scratch / "missing.hdi").c_str(), 1);
        setenv("PC98_DRIVE_G", (scratch / "notes.txt").c_str(), 1);
        setenv("PC98_DRIVE_H", (scratch / "game.fdi:1").c_str(), 1);
        pc98::test::MachineTest::SetUp();
    }
    void TearDown() override
    {
        for (const char* variable : {"PC98_DRIVE_F", "PC98_DRIVE_G", "PC98_DRIVE_H"})
            unsetenv(variable);
    }
    pc98::test::TempDir scratch;
};

TEST_F(UnreadableDrives, AreNotReadyForWritingAsForReading)
{
    for (const char* path : {"F:\\A.TXT", "G:\\A.TXT", "H:\\A.TXT"}) {
        EXPECT_EQ(pc98::dos::open(path, pc98::dos::Access::read).error, Error::drive_not_ready) << path;
        EXPECT_EQ(pc98::dos::create(path).error, Error::drive_not_ready) << path;
    }
    EXPECT_EQ(scratch.read("notes.txt"), "not an image");
}

TEST_F(DiskDrives, WritesReachTheImageAtTheEndAsTheRunLeftThem)
{
    const Bytes before = read_file(scratch / "game.fdi");
    EXPECT_EQ(read_all("B:\\SUB\\A.TXT"), "on the floppy");  // read first: taken for writing later
    auto file = pc98::dos::create("B:\\SUB\\NEW.DAT");
    ASSERT_TRUE(file);
    const Bytes chunk = random_bytes(3000, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(pc98::dos::write(file.value, chunk.data(), 3000).value, 3000);
    ASSERT_EQ(pc98::dos::seek(file.value, 1000, pc98::dos::SeekOrigin::start).value, 1000u);
    ASSERT_EQ(pc98::dos::write(file.value, "XY", 2).value, 2);
    // Past the first clusters (1024 bytes each), which this write leaves as they are.
    ASSERT_EQ(pc98::dos::seek(file.value, 4100, pc98::dos::SeekOrigin::start).value, 4100u);
    ASSERT_EQ(pc98::dos::write(file.value, "Q", 1).value, 1);
    ASSERT_EQ(pc98::dos::seek(file.value, 5000, pc98::dos::SeekOrigin::start).value, 5000u);
    ASSERT_EQ(pc98::dos::write(file.value, "", 0).value, 0);  // the length is now 5000
    pc98::dos::close(file.value);
    EXPECT_EQ(read_all("B:\\SUB\\NEW.DAT").substr(0, 4), std::string(chunk.begin(), chunk.begin() + 4));
    EXPECT_EQ(read_all("E:\\SUB\\NEW.DAT").substr(0, 4), std::string(chunk.begin(), chunk.begin() + 4))
        << "another letter of the same image sees the run's writes";
    EXPECT_TRUE(read_file(scratch / "game.fdi") == before) << "the image changed before the run ended";

    machine().drives().commit();
    Bytes expected(chunk.begin(), chunk.end());
    expected.insert(expected.end(), chunk.begin(), chunk.begin() + 2000);
    expected[1000] = 'X';
    expected[1001] = 'Y';
    expected[4100] = 'Q';
    const auto files = files_on_disk();
    ASSERT_TRUE(files.count("SUB/NEW.DAT"));
    EXPECT_TRUE(files.at("SUB/NEW.DAT") == expected);
    EXPECT_EQ(std::string(files.at("SUB/A.TXT").begin(), files.at("SUB/A.TXT").end()), "on the floppy");
    EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
}

TEST_F(DiskDrives, AFullDiskGivesAShortWrite)
{
    auto file = pc98::dos::create("B:\\BIG.DAT");
    ASSERT_TRUE(file);
    const Bytes chunk(60000, 0x5A);
    uint64_t total = 0;
    for (;;) {
        const auto put = pc98::dos::write(file.value, chunk.data(), uint16_t(chunk.size()));
        ASSERT_TRUE(put);
        total += put.value;
        if (put.value < chunk.size())
            break;
    }
    pc98::dos::close(file.value);
    machine().drives().commit();
    const auto files = files_on_disk();
    EXPECT_EQ(files.at("BIG.DAT").size(), total);
    EXPECT_EQ(total, 1250304u - 2048u) << "every free cluster but the folder's and A.TXT's";
    EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
}

// The README's build, as a user runs it: pictures and pack on B:, an HDI there; the pack is
// the one the same script builds with B: a host folder, and mtools reads it from the image.
TEST(DiskDriveBuild, TovBuildsIntoAHardDiskImage)
{
    pc98::test::TempDir scratch;
    const std::string image = scratch / "game.hdi", pictures = EXAMPLES_DIR "/pictures/";
    write_file(image, wrap_hdi(mformat_volume(scratch.path(), 99 * 69632, 1024, "-h 8 -s 17 -H 136"), {100, 8, 17, 512}).bytes);
    const std::string put = shell_quoted(pc98disk) + " put " + shell_quoted(image) + " ";
    const Outcome filled = shell(shell_quoted(pc98disk) + " mkdir " + shell_quoted(image) + " PIC && " + put +
                                 shell_quoted(pictures + "backdrop.png") + " PIC/BACK.PNG && " + put +
                                 shell_quoted(pictures + "sprite.png") + " PIC/SPR.PNG && mkdir -p " +
                                 shell_quoted(scratch / "folder/PIC") + " && cp " + shell_quoted(pictures + "backdrop.png") +
                                 " " + shell_quoted(scratch / "folder/PIC/BACK.PNG") + " && cp " +
                                 shell_quoted(pictures + "sprite.png") + " " + shell_quoted(scratch / "folder/PIC/SPR.PNG"));
    ASSERT_EQ(filled.exit_code, 0) << filled.err;
    scratch.write("build.mak", "TOV drive\r\nB:\\DEMO.TOV\r\non the game's disk\r\n.\r\n"
                               "pal0 256 B:\\PIC\\BACK.PNG;\r\nnorm0,0,639,479: B:\\PIC\\BACK.PNG;\r\n"
                               "clear255 0,0,63,63: b:/pic/spr.png;\r\nend\r\n");
    auto build = [&](const std::string& drive) {
        return shell("cd " + shell_quoted(scratch.path()) + " && PC98_AUDIO=none PC98_DRIVE_B=" + drive + " " +
                     shell_quoted(PROGRAMS_DIR "/tov") + " build.mak");
    };
    const Outcome into_folder = build("folder");
    ASSERT_EQ(into_folder.exit_code, 0) << into_folder.out << into_folder.err;
    const Outcome into_image = build("game.hdi");
    ASSERT_EQ(into_image.exit_code, 0) << into_image.out << into_image.err;

    const Bytes file = read_file(image);
    const size_t volume_at = 4096 + 69632;  // the header, then cylinder 0
    write_file(scratch / "check.img", Bytes(file.begin() + volume_at, file.begin() + volume_at + 99 * 69632));
    const auto files = files_by_mtools(scratch / "check.img");
    ASSERT_TRUE(files.count("DEMO.TOV"));
    EXPECT_TRUE(files.at("DEMO.TOV") == read_file(scratch / "folder/DEMO.TOV"));
    EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
    const Outcome listing = shell(shell_quoted(pc98disk) + " ls " + shell_quoted(image));
    EXPECT_NE(listing.out.find("DEMO.TOV"), std::string::npos) << listing.out;
}

} // namespace
