// The header lines and the description: the pack file's first bytes, and the scripts whose
// header or description does not end.
#include "tests/builder/tov_fixture.h"

namespace builder_test {
namespace {

using namespace std::string_literals;

TEST_F(TovTest, EndFirstGivesHeaderAndDescriptionOnly)
{
    TovRun run = run_script("TOV\r\nout.pak\r\nA title\r\nline one\r\n..\r\n .\r\n\r\n.\r\nend");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exit_code, 0);
    std::string description = "line one\r\n..\r\n .\r\n\r\n"s;  // 20 bytes, then the zero
    std::string expected = "TOV"s + zeros(5) + "A title" + zeros(25) + "\x15\x00"s + description +
                           zeros(1);
    EXPECT_EQ(pack(), expected);
    EXPECT_EQ(pack().size(), 42u + 21u);
}

TEST_F(TovTest, TitleKeepsItsFirst31Bytes)
{
    std::string title = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 characters
    run_script(script_lines({"TOV", "out.pak", title, ".", "end"}));
    std::string file = pack();
    ASSERT_EQ(file.size(), 43u);
    EXPECT_EQ(file.substr(8, 32), "0123456789abcdefghijklmnopqrstu"s + zeros(1));
    EXPECT_EQ(file[39], '\0');
    EXPECT_EQ(file.substr(40), "\x01\x00\x00"s);
}

TEST_F(TovTest, TitleIsCutByBytesEvenInsideACharacter)
{
    // 30 ASCII bytes, then a two-byte character whose second byte would be byte 32.
    std::string title = std::string(30, 'x') + sj("漢") + "yz";
    run_script(script_lines({"TOV", "out.pak", title, ".", "end"}));
    EXPECT_EQ(pack().substr(8, 32), std::string(30, 'x') + sj("漢").substr(0, 1) + zeros(1));
}

// The pack is created under the name a Linux user reads (UTF-8); a file already named by the
// Shift-JIS bytes themselves is found and rewritten.
TEST_F(TovTest, ShiftJisPassesThroughNamesTitleAndDescription)
{
    std::string name = sj("出力") + ".pak";
    std::string title = sj("題名");
    std::string description = sj("説明です") + "\r\n";
    std::string script = "TOV\r\n" + name + "\r\n" + title + "\r\n" + description + ".\r\nend";
    run_script(script);
    EXPECT_EQ(read_file(work_ / "出力.pak"), pack_start(title, description));
    std::filesystem::remove(work_ / "出力.pak");
    write_file(work_ / name, "old");
    run_script(script);
    EXPECT_EQ(read_file(work_ / name), pack_start(title, description));
    EXPECT_FALSE(std::filesystem::exists(work_ / "出力.pak"));
}

TEST_F(TovTest, PackNameKeepsItsBlanks)
{
    run_script(script_lines({"TOV", " out pak ", "T", ".", "end"}));
    EXPECT_EQ(read_file(work_ / " out pak "), pack_start("T"));
}

TEST_F(TovTest, UnendedHeaderLinesStopAtTheScriptEnd)
{
    const std::string unended = sj("ヘッダ行が改行で終わっていません.\n");
    struct Case {
        std::string text;
        bool pack_created;
    };
    for (const Case& c : {Case{"TOV", false}, Case{"TOV\r\nout.pak", false},
                          Case{"TOV\r\nout.pak\r\nTitle", true}}) {
        std::filesystem::remove(work_ / "out.pak");
        TovRun run = run_script(c.text);
        EXPECT_EQ(run.out, unended) << c.text;
        EXPECT_EQ(run.exit_code, 1) << c.text;
        EXPECT_EQ(std::filesystem::exists(work_ / "out.pak"), c.pack_created) << c.text;
        if (c.pack_created) {
            EXPECT_EQ(pack(), "") << c.text;
        }
    }
}

TEST_F(TovTest, DescriptionWithoutItsDotLineStopsAtTheScriptEnd)
{
    const std::string unended = sj("説明文を終える.の行がありません.\n");
    for (const std::string& text :
         {"TOV\r\nout.pak\r\nT\r\n"s, "TOV\r\nout.pak\r\nT\r\nsome text\r\n"s,
          "TOV\r\nout.pak\r\nT\r\n."s, "TOV\r\nout.pak\r\nT\r\n.\r"s, "TOV\r\nout.pak\r\nT\r\nx.\r\nend"s}) {
        TovRun run = run_script(text);
        EXPECT_EQ(run.out, unended) << text;
        EXPECT_EQ(run.exit_code, 1) << text;
        EXPECT_EQ(pack(), "TOV"s + zeros(5) + "T" + zeros(31)) << text;  // the header stays
    }
}

TEST_F(TovTest, DescriptionMustFitTheNameBuffer)
{
    std::string fits = std::string(4093, 'd') + "\r\n";  // 4095 bytes and the zero
    TovRun run = run_script("TOV\r\nout.pak\r\nT\r\n" + fits + ".\r\nend");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(pack(), pack_start("T", fits));

    std::string too_long = std::string(4094, 'd') + "\r\n";
    run = run_script("TOV\r\nout.pak\r\nT\r\n" + too_long + ".\r\nend");
    EXPECT_EQ(run.out, sj("説明文が長すぎます.\n"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(pack(), "TOV"s + zeros(5) + "T" + zeros(31));
}

TEST_F(TovTest, PackFileThatCannotBeCreatedIsReported)
{
    std::filesystem::create_symlink("gone/out.pak", work_ / "dangling.pak");
    std::filesystem::create_directory(work_ / "sub");
    const std::pair<std::string, std::string> cases[] = {
        {"no_such_dir/out.pak", "its folder does not exist"},
        {"dangling.pak", "no file can be made by that name (a link to a folder that does not exist?)"},
        {"sub", "access denied"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        TovRun run = run_script(script_lines({"TOV", name, "T", ".", "end"}));
        EXPECT_EQ(run.out, name + sj(" が作成できません\n"));
        EXPECT_NE(run.err.find("cannot be created: " + reason + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.exit_code, 1);
    }
}

TEST_F(TovTest, FailedWriteIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fill";
    TovRun run = run_script(script_lines({"TOV", "/dev/full", "T", ".", "end"}));
    EXPECT_EQ(run.out, sj("パックファイルに書き込めません.\n"));
    EXPECT_EQ(run.exit_code, 1);
}

} // namespace
} // namespace builder_test
