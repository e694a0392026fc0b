// What tov tells on standard error when a run ends on an error: the place in the script as
// editors read it (SCRIPT:LINE:COLUMN), what was expected, the line and a caret; and the
// loader runs that end a build.
#include "tests/builder/tov_fixture.h"

#include "builder/start_up.h"
#include "platform/program.h"

namespace builder_test {
namespace {

using namespace std::string_literals;

// The first line of standard error.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(TovTest, ErrorsNameTheirLineAndColumn)
{
    install_fake_loader();
    const std::string head = "TOV\r\nout.pak\r\nT\r\n.\r\n";  // commands begin on line 5
    struct Case {
        std::string script;
        std::string place;    // LINE:COLUMN
        std::string phrase;   // a part of TEXT that says what was expected
        std::string stdout_end;
    };
    const Case cases[] = {
        {"TOV\nout.pak\nT\n.\nend\n", "1:4", "ends with LF alone: build scripts end lines with CR LF", "改行がCR LFではありません.\n"},
        {"TOV\r\nout.pak\r\nT\n.\r\nend", "3:2", "LF alone", "改行がCR LFではありません.\n"},
        {"TOV\r\nout.pak\r\nT\r\n.\nend\n", "4:2", "LF alone", "改行がCR LFではありません.\n"},
        {"TOV\r\nout.pak\r\n", "2:8", "the script ends before the title (line 3)", "ヘッダ行が改行で終わっていません.\n"},
        {"TOV\r\nout.pak\r\nT", "3:2", "the title (line 3) does not end with CR LF", "ヘッダ行が改行で終わっていません.\n"},
        {"TOV\r\nout.pak\r\nT\r\ntext\r\n", "4:5", "expected a line that holds exactly \".\"", "説明文を終える.の行がありません.\n"},
        {head + "norm:;\r\n", "5:7", "the script ends without \"end\" (expected a command: norm, diff, clear, pal or end)",
         "存在しない命令を使用しています.\n"},
        {head + "NORM:;end", "5:1", "commands are written in lower case (\"norm\")", "存在しない命令を使用しています.\n"},
        {head + "norm:;End", "5:7", "unknown command \"End\": commands are written in lower case (\"end\")",
         "存在しない命令を使用しています.\n"},
        {head + "norm:;\r\n  fin", "6:3", "unknown command \"fin\" (expected norm, diff, clear, pal or end)",
         "存在しない命令を使用しています.\n"},
        {head + "norm:;\r\n9end", "6:1", "error: expected a command: norm, diff, clear, pal or end", "存在しない命令を使用しています.\n"},
        {head + "norm 0,0,639,479:;end", "5:5", "no blank may stand between \"norm\" and its rectangle", "サイズの指定が異常です.\n"},
        {head + "\tnorm0,0,640,479:;end", "5:10", "x2 is 640; it must be 0 to 639", "サイズの指定が異常です.\n"},
        {head + "norm10,0,9,479:;end", "5:5", "x1 (10) is right of x2 (9)", "サイズの指定が異常です.\n"},
        {head + "norm0,0,639;end", "5:12", "expected \",\" and y2", "サイズの指定が異常です.\n"},
        {head + "clear:;end", "5:6", "transparent colour number", "透明色を指定していません.\n"},
        {head + "clear300:;end", "5:6", "the transparent colour is 300", "透明色の指定が異常です.\n"},
        {head + "pal0,x:;end", "5:6", "the number of palette entries", "パレットの指定が異常です.\n"},
        {head + "pal300 16 a.pic;end", "5:4", "the first palette entry is 300, and the palette's entries are 0 to 255",
         "パレットの指定が異常です.\n"},
        {head + "pal0 300 a.pic;end", "5:6", "pal asks for 300 palette entries, and the palette has 256: write a count "
         "of 0 to 256 (pal0 256 names; takes the whole palette)", "パレットの指定が異常です.\n"},
        {head + "pal0,40000:;end", "5:6", "pal asks for 40000 palette entries", "パレットの指定が異常です.\n"},
        {head + "norm: a.pic:b.pic", "5:7", "the name list is not ended by \";\"", "画像名の並びが;で終わっていません.\n"},
        {head + "diff0,0,9,9: a.pic;\r\nend", "6:1", "expected the second name list of \"diff\"", "画像名の並びが;で終わっていません.\n"},
        {head + "diff0,0,9,9: a.pic;\r\nnorm:missing.pic;\r\nend", "6:6", "is the second name list of \"diff\" missing?",
         "画像missing.picが読み込めません.\n"},
        {head + "norm:a.pic:" + std::string(15, ':') + "b;end", "5:27", "at most 16 positions", "画像の指定が多すぎます.\n"},
        {head + "norm:\r\n  sixteen_bytes_.p;end", "6:3", "at most 15 bytes; this one has 16", "画像名が長すぎます.\n"},
        // A list whose ";" was left out takes in the next line up to its first ":" or ";".
        {head + "pal0 16 title.pi\r\nnorm0,0,639,399: title.pi;\r\nend", "5:17",
         "error: the \";\" that ends the name list is missing: the name \"title.pi\" runs on past the end of its line "
         "into the next; write \"title.pi;\"", "画像名が長すぎます.\n"},
        {head + "norm: missing.pi\r\nend:a.pic;", "5:17", "the name \"missing.pi\" runs on past the end of its line",
         "画像missing.pi\r\nendが読み込めません.\n"},
        {head + "norm:a.pic: missing.pic;end", "5:13", "picture \"missing.pic\" could not be loaded", "画像missing.picが読み込めません.\n"},
        {head + "norm: missing.pic ;end", "5:7", "the name ends with a blank, which is part of it", "画像missing.pic が読み込めません.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TovRun run = run_script(c.script);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.out.ends_with(sj(c.stdout_end))) << run.out;
        std::string line = first_line(run.err);
        EXPECT_TRUE(line.starts_with("t.mak:" + c.place + ": error: ")) << line;
        EXPECT_NE(line.find(c.phrase), std::string::npos) << line;
    }
}

// One blank per byte before the column (a double-byte character is two columns wide), tabs
// kept; the loader's own reason and the folder names are looked for in.
TEST_F(TovTest, TheCaretStandsUnderTheColumn)
{
    install_fake_loader();
    TovRun run = run_commands("\tnorm:" + sj("表") + ": missing.pic;end");
    EXPECT_EQ(run.err, "t.mak:5:11: error: picture \"missing.pic\" could not be loaded (names are looked for in " +
                           std::filesystem::current_path().string() + "): picvu: missing.pic: no such file\n"
                           "\tnorm:" + sj("表") + ": missing.pic;end\n"
                           "\t         ^\n");
    // A line saved as UTF-8 (表 is E8 A1 A8) is shown in Shift-JIS (95 5C), and so is the name
    // in the text; the caret stands under the same character.
    run = run_commands("norm:\xE8\xA1\xA8: missing\xE8\xA1\xA8.pic;end");
    EXPECT_EQ(run.err, "t.mak:5:11: error: picture \"missing\x95\x5C.pic\" could not be loaded (names are looked for in " +
                           std::filesystem::current_path().string() + "): picvu: missing\xE8\xA1\xA8.pic: no such file\n"
                           "norm:\x95\x5C: missing\x95\x5C.pic;end\n"
                           "         ^\n");
}

// A "*" where no list has named a picture gives the loader an empty name; the build ends with
// what the script shows, not the loader's word on an empty name.
TEST_F(TovTest, AStarWithNoNameBeforeItIsExplained)
{
    write_file(bin_ / "picvu", "#!/bin/sh\necho 'picvu: no picture name given' >&2\nexit 1\n");
    chmod((bin_ / "picvu").c_str(), 0755);
    TovRun run = run_commands("norm::*;end");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.ends_with(sj("画像が読み込めません.\n"))) << run.out;
    EXPECT_EQ(first_line(run.err), "t.mak:5:7: error: \"*\" repeats the name last given at position 1, and no list "
                                   "has named a picture there yet: write the picture's name here (\"*\" then "
                                   "repeats it in the lists after)");
}

TEST_F(TovTest, ErrorsWithoutAScriptLine)
{
    pc98::Settings no_xms = settings();
    no_xms.xms_kb = 0;
    TovRun run = TovTest::run({"tov", "t"}, no_xms);
    EXPECT_EQ(first_line(run.err), "tov: error: no XMS driver: tov needs 640 KB of extended memory");
    run = TovTest::run({"tov", "absent"});
    EXPECT_TRUE(first_line(run.err).starts_with("tov: error: absent.mak: no such build script")) << run.err;
}

// A loader run that fails, or a loader that cannot be found, ends the build: the records before
// the command stay, the command's record is not written, the exit code is 1.
TEST_F(TovTest, LoaderFailuresEndTheBuild)
{
    const std::string first = image_record(1, 0, 0, 639, 479, zeros(1), whole_zero_screen_stream() + zeros(2));
    struct Case {
        bool loader_installed;
        std::string out_end;
        std::string phrase;
    };
    const Case cases[] = {
        {true, "画像missing.picが読み込めません.\n", "picvu: missing.pic: no such file"},
        {false, "画像ローダpicvuが見つかりません.\n", "picvu was not found in the working folder, on PATH or beside tov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_end);
        std::filesystem::remove(bin_ / "picvu");
        if (c.loader_installed)
            install_fake_loader();
        TovRun run = run_commands("norm0,0,639,479:;\r\nnorm: missing.pic;\r\nend");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.out.ends_with(sj("(0,0)-(639,479)をセーブ中\n") + sj(c.out_end))) << run.out;
        EXPECT_TRUE(run.err.starts_with("t.mak:6:7: error: ")) << run.err;
        EXPECT_NE(run.err.find(c.phrase), std::string::npos) << run.err;
        EXPECT_EQ(pack(), pack_start("T") + first);
    }
}

// Warnings: the run goes on and its output stays as it was.
TEST_F(TovTest, WarningsLeaveTheRunAsItIs)
{
    const std::string utf8_title = "\xE8\xA1\xA8 title";  // 表 in UTF-8
    struct Case {
        std::string title, description;
        std::string warning;  // the first line of standard error; empty: none
        std::string shown;    // the script line shown under it, in Shift-JIS for the console
    };
    const Case cases[] = {
        {utf8_title, "", "t.mak:3:1: warning: the title is UTF-8 text, but the pack stores Shift-JIS: "
                         "convert the script with iconv -f UTF-8 -t CP932", "\x95\x5C title"},
        {"T", "line one\r\n\xE3\x81\x82\r\n", "t.mak:4:1: warning: the description is UTF-8 text, but the pack stores "
                                              "Shift-JIS: convert the script with iconv -f UTF-8 -t CP932", "line one"},
        {sj("表題"), sj("説明") + "\r\n", "", ""},
        {"plain", "ascii\r\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TovRun run = run_script("TOV\r\nout.pak\r\n" + c.title + "\r\n" + c.description + ".\r\nend");
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(first_line(run.err), c.warning);
        if (!c.shown.empty()) {
            EXPECT_TRUE(run.err.starts_with(c.warning + "\n" + c.shown + "\n^\n")) << run.err;
        }
        EXPECT_EQ(pack(), pack_start(c.title, c.description));
    }
}

// Noise in the top rows of a screen: 60 rows encode to some 56 500 bytes, 66 rows to some
// 62 000, close to the limit but inside it.
TEST_F(TovTest, RecordCloseToTheLimitIsWarnedOf)
{
    for (uint32_t rows : {60u, 66u}) {
        SCOPED_TRACE(rows);
        fill_screen_with_noise(rows);
        TovRun run = run_commands("norm0,0,639,479:;end");
        EXPECT_EQ(run.exit_code, 0);
        size_t size_at = run.out.find(sj("サイズ：")) + sj("サイズ：").size();
        unsigned size = unsigned(std::stoul(run.out.substr(size_at)));
        EXPECT_TRUE(run.out.ends_with(sj("サイズ：") + std::to_string(size) + "byte\n\n"));
        EXPECT_EQ(run.err, size > 60000 ? "t.mak:5:1: warning: the record's data is " + std::to_string(size) +
                                              " bytes, close to the 64 KB limit\nnorm0,0,639,479:;end\n^\n"
                                        : "");
        EXPECT_EQ(size > 60000, rows == 66);
    }
}

// Where standard output and standard error reach one place (a terminal, 2>&1, a make log), a
// diagnostic after text that left its line open begins a line of its own; standard output's
// bytes stay as they are (apart, each stream is as the tests above show it).
TEST_F(TovTest, ADiagnosticBeginsALineWhereBothStreamsMeet)
{
    fill_screen_with_noise();
    write_file(work_ / "t.mak", script_lines({"TOV", "out.pak", "T", ".", "pal0 256 ;norm0,0,639,479:;end"}));
    std::string both;
    pc98::Settings shared = settings();
    shared.console_capture = &both;
    shared.error_capture = &both;
    const char* argv[] = {"tov", "t", nullptr};
    EXPECT_EQ(pc98::run_program(shared, [&] { builder::start_up(2, argv); }), 1);
    const std::string limit = sj("(0,0)-(639,479)をセーブ中\n６４ｋｂを越えちゃいました。駄目臭いです。");
    size_t limit_at = both.find(limit);
    ASSERT_NE(limit_at, std::string::npos) << both;
    std::string after = both.substr(limit_at + limit.size());
    EXPECT_TRUE(after.starts_with("\nt.mak:5:11: error: the record of (0,0)-(639,479) does not fit")) << after;
    EXPECT_EQ(both.find("\n\n", limit_at), std::string::npos) << "a diagnostic after it adds a blank line";
}

} // namespace
} // namespace builder_test
