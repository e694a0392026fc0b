// Japanese names: Shift-JIS in the volume, UTF-8 on the command line and in listings, agreed
// on with mtools reading and writing them as code page 932. mtools writes only the one-byte
// characters of the code page right (half-width katakana); it reads two-byte ones too.
#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/disk/test_images.h"
#include "tests/platform/temp_dir.h"

namespace {

using namespace disk_test;

const std::string pc98disk = PROGRAMS_DIR "/pc98disk";

TEST(DiskNames, JapaneseNamesAgreeWithMtools)
{
    pc98::test::TempDir scratch;
    const std::string image = scratch / "j.hdm";
    write_file(image, mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe"));
    scratch.write("mtoolsrc", "MTOOLS_SKIP_CHECK=1\nDEFAULT_CODEPAGE=932\n");
    const std::string mtools = "LC_ALL=C.UTF-8 MTOOLSRC=" + shell_quoted(scratch / "mtoolsrc") + " ";
    scratch.write("a.txt", "from mtools");
    scratch.write("b.txt", "from pc98disk");

    ASSERT_EQ(shell(mtools + "mcopy -i " + shell_quoted(image) + " " + shell_quoted(scratch / "a.txt") + " ::/ｱｲｳ.DAT").exit_code, 0);
    const Outcome listing = shell(shell_quoted(pc98disk) + " ls " + shell_quoted(image));
    EXPECT_NE(listing.out.find("ｱｲｳ.DAT"), std::string::npos) << listing.out;
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " get " + shell_quoted(image) + " ｱｲｳ.DAT " + shell_quoted(scratch / "got")).exit_code, 0);
    EXPECT_EQ(scratch.read("got"), "from mtools");

    ASSERT_EQ(shell(shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " + shell_quoted(scratch / "b.txt") + " 音楽.TXT").exit_code, 0);
    const Outcome back = shell(mtools + "mcopy -n -i " + shell_quoted(image) + " ::/音楽.TXT /dev/stdout");
    EXPECT_EQ(back.out, "from pc98disk") << back.err;

    // In columns as a PC-98 shows them: a name takes as many as its Shift-JIS bytes (ｱ one, 音 two).
    const Outcome columns = shell(shell_quoted(pc98disk) + " ls " + shell_quoted(image));
    EXPECT_NE(columns.out.find("ｱｲｳ.DAT" + std::string(14, ' ') + "11  "), std::string::npos) << columns.out;
    EXPECT_NE(columns.out.find("音楽.TXT" + std::string(13, ' ') + "13  "), std::string::npos) << columns.out;
}

// 表 is 95h 5Ch in Shift-JIS: its second byte is "\" and must not split the name.
TEST(DiskNames, ASecondByteOfBackslashStaysInTheName)
{
    pc98::test::TempDir scratch;
    const std::string image = scratch / "k.hdm";
    write_file(image, mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe"));
    scratch.write("c.txt", "table");
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " mkdir " + shell_quoted(image) + " 表").exit_code, 0);
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " + shell_quoted(scratch / "c.txt") + " 表/表.TXT").exit_code, 0);
    const Bytes volume = read_file(image);
    const uint8_t stored[] = {0x95, 0x5C, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_TRUE(std::equal(std::begin(stored), std::end(stored), volume.begin() + 5120)) << "the root folder's entry";
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " get " + shell_quoted(image) + " 表/表.TXT " + shell_quoted(scratch / "got")).exit_code, 0);
    EXPECT_EQ(scratch.read("got"), "table");
}

// get places the file as cp would: at the name given, into a folder given under the file's own
// name (UTF-8), or under that name in the current folder.
TEST(DiskNames, GetPlacesTheFileAsCpWould)
{
    pc98::test::TempDir scratch;
    const std::string image = scratch / "g.hdm";
    write_file(image, mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe"));
    scratch.write("mtoolsrc", "MTOOLS_SKIP_CHECK=1\nDEFAULT_CODEPAGE=932\n");
    scratch.write("a.txt", "katakana");
    ASSERT_EQ(shell("LC_ALL=C.UTF-8 MTOOLSRC=" + shell_quoted(scratch / "mtoolsrc") + " mcopy -i " + shell_quoted(image) +
                    " " + shell_quoted(scratch / "a.txt") + " ::/ｱｲｳ.DAT").exit_code, 0);
    ASSERT_EQ(mkdir((scratch / "out").c_str(), 0755), 0);
    const struct {
        std::string target, lands_at;
    } cases[] = {{"copy.txt", "copy.txt"}, {"out", "out/ｱｲｳ.DAT"}, {"out/", "out/ｱｲｳ.DAT"}, {"", "ｱｲｳ.DAT"}};
    for (const auto& c : cases) {
        const Outcome got = shell("cd " + shell_quoted(scratch.path()) + " && " + shell_quoted(pc98disk) + " get " +
                                  shell_quoted(image) + " ｱｲｳ.DAT" + (c.target.empty() ? "" : " " + shell_quoted(c.target)));
        EXPECT_EQ(got.exit_code, 0) << c.target << ": " << got.err;
        EXPECT_EQ(scratch.read(c.lands_at), "katakana") << c.target;
        std::remove((scratch / c.lands_at).c_str());
    }
}

} // namespace
