// The command loop: the syntax of every command with its messages and exit codes, and the
// image records they write over a known screen.
#include "tests/builder/tov_fixture.h"

namespace builder_test {
namespace {

using namespace std::string_literals;

struct ScriptCase {
    std::string commands;
    std::string out;
    int exit_code;
};

TEST_F(TovTest, CommandSyntaxAndMessages)
{
    const std::string size = sj("サイズの指定が異常です.\n");
    const std::string unknown = sj("存在しない命令を使用しています.\n");
    const std::string no_colour = sj("透明色を指定していません.\n");
    const std::string bad_colour = sj("透明色の指定が異常です.\n");
    const std::string bad_palette = sj("パレットの指定が異常です.\n");
    const std::string unended_list = sj("画像名の並びが;で終わっていません.\n");
    const std::string saving = sj("(0,0)-(319,199)をセーブ中\n");
    const std::string saved = sj("サイズ：839byte\n\n");
    const ScriptCase cases[] = {
        {"end", "", 0},
        {"norm:;end", saving + saved, 0},
        {"norm:;  end", saving + saved, 0},
        {"norm:;endgame", saving + saved, 0},  // "end" is recognised by its bytes alone
        {"norm:;\r\n' a comment ; norm\r\n'another\r\n\tend", saving + saved, 0},
        // Rectangles.
        {"norm 0,0,639,479:;end", size, 1},
        {"norm0,0,640,479:;end", size, 1},
        {"norm0,0,639,480:;end", size, 1},
        {"norm10,0,9,479:;end", size, 1},
        {"norm0,10,639,9:;end", size, 1},
        {"normal:;end", size, 1},
        {"norm0,0,639:;end", size, 1},
        {"norm0,0,639,479;end", size, 1},
        {"norm0,,0,639,479:;end", size, 1},
        {"norm0,0,65535,479:;end", size, 1},  // wraps to -1
        {"norm65535,0,639,479:;end", size, 1},
        {"norm0,65535,639,479:;end", size, 1},
        {"norm0,0,639,479", size, 1},
        {"diff10,0,9,479:;;end", size, 1},
        {"clear5,0,0,640,479:;end", size, 1},
        {"clear5 10,0,9,479:;end", size, 1},
        {"clear5", size, 1},
        // Unknown words, and commands that run out without "end".
        {"fin", unknown, 1},
        {"END", unknown, 1},
        {"", unknown, 1},
        {"' only a comment", unknown, 1},
        {"norm:;", saving + saved + unknown, 1},
        {"norm:;' a comment without line end", saving + saved + unknown, 1},
        // Colours and palette ranges.
        {"clear:;end", no_colour, 1},
        {"clear", no_colour, 1},
        {"clear256:;end", bad_colour, 1},
        {"clear258:;end", bad_colour, 1},
        {"clear65535:;end", bad_colour, 1},
        {"pal:;end", bad_palette, 1},
        {"pal", bad_palette, 1},
        {"pal0", bad_palette, 1},
        {"pal0,", bad_palette, 1},
        {"pal0,x:;end", bad_palette, 1},
        {"pal256,1:;end", bad_palette, 1},
        {"pal0,257:;end", bad_palette, 1},
        {"pal65535,1:;end", bad_palette, 1},
        {"pal0,256:;end", sj("0番-255番のパレットをセーブ中\n\n"), 0},
        {"pal255,2:;end", sj("255番-256番のパレットをセーブ中\n\n"), 0},
        // Name lists that do not end.
        {"norm:", saving + unended_list, 1},
        {"norm:a.pic", saving + unended_list, 1},
        {"norm:a.pic:", saving + unended_list, 1},
        {"norm:a.pic:b.pic  ", saving + unended_list, 1},
        {"diff:;a.pic", sj("(0,0)-(319,199)を差分セーブ中\n") + unended_list, 1},
    };
    for (const ScriptCase& c : cases) {
        TovRun run = run_commands(c.commands);
        EXPECT_EQ(run.out, c.out) << c.commands;
        EXPECT_EQ(run.exit_code, c.exit_code) << c.commands;
    }
}

// The all-zero screen with the rectangle 0,0,319,199: in bands 0 and 1 the first line is a
// twin and a copy of 159 pairs at distance 2, then a skip of 160 pairs; each later line is a
// copy of 160 pairs from the line above, and a skip but for the band's last line.
std::string left_quarter_zero_stream()
{
    std::string band = "\xFB\x00\x0A\x3B\xF3\xA0"s;
    for (int line = 1; line < 99; ++line)
        band += "\x59\x3B\xF3\xA0"s;
    band += "\x59\x3B\xFF"s;
    return nothing_drawn_stream().substr(0, 32) + band + band + "\xFF\xFF\xFF"s;
}

TEST_F(TovTest, NormalRecordOfTheWholeScreen)
{
    TovRun run = run_commands("norm0,0,639,479:5;\r\nnorm:;\r\nend");
    EXPECT_EQ(run.out, sj("(0,0)-(639,479)をセーブ中\nサイズ：64byte\n\n"
                          "(0,0)-(639,479)をセーブ中\nサイズ：64byte\n\n"));
    EXPECT_EQ(run.exit_code, 0);
    // The rectangle carries over to the next command, record_param does not.
    EXPECT_EQ(pack(), pack_start("T") +
                          image_record(1, 0, 0, 639, 479, zeros(1),
                                       whole_zero_screen_stream() + "\x05\x00"s) +
                          image_record(1, 0, 0, 639, 479, zeros(1),
                                       whole_zero_screen_stream() + "\x00\x00"s));
}

TEST_F(TovTest, NormalRecordOfTheStartingRectangle)
{
    run_commands("norm:;end");
    EXPECT_EQ(left_quarter_zero_stream().size(), 837u);
    EXPECT_EQ(pack(), pack_start("T") + image_record(1, 0, 0, 319, 199, zeros(1),
                                                     left_quarter_zero_stream() + zeros(2)));
}

TEST_F(TovTest, NormalRecordOfOnePixel)
{
    // Pair 0 with its right pixel hidden: left_low of table entry 0; nothing else is drawn.
    TovRun run = run_commands("norm0,0,0,0:;end");
    EXPECT_EQ(run.out, sj("(0,0)-(0,0)をセーブ中\nサイズ：41byte\n\n"));
    std::string stream = nothing_drawn_stream().substr(0, 32) + "\xF5\x00"s + std::string(5, '\xFF');
    EXPECT_EQ(pack(), pack_start("T") + image_record(1, 0, 0, 0, 0, zeros(1), stream + zeros(2)));
}

TEST_F(TovTest, RecordParamWrapsAsASixteenBitNumber)
{
    TovRun run = run_commands("norm0,0,639,479:65535;\r\nnorm:70000;\r\nnorm:00065535;\r\nend");
    std::string stream = whole_zero_screen_stream();
    EXPECT_EQ(pack(), pack_start("T") +
                          image_record(1, 0, 0, 639, 479, zeros(1), stream + "\xFF\xFF"s) +
                          image_record(1, 0, 0, 639, 479, zeros(1), stream + "\x70\x11"s) +
                          image_record(1, 0, 0, 639, 479, zeros(1), stream + "\xFF\xFF"s));
    // Only the number that wrapped is warned of (leading zeros change nothing).
    EXPECT_EQ(run.err, "t.mak:6:6: warning: record_param 70000 is more than 65535: the pack stores 4464 "
                       "(the number wraps at 65536)\nnorm:70000;\n     ^\n");
}

TEST_F(TovTest, TransparentRecords)
{
    // Colour 0 is everywhere on the zero screen, so nothing is drawn.
    TovRun run = run_commands("clear0,0,0,639,479:3;end");
    EXPECT_EQ(run.out, sj("(0,0)-(639,479)を透明色0でセーブ中\nサイズ：39byte\n\n"));
    EXPECT_EQ(pack(), pack_start("T") + image_record(2, 0, 0, 639, 479, zeros(1),
                                                     nothing_drawn_stream() + "\x03\x00"s));

    // Any one byte separates colour and rectangle; "clear5:" keeps the rectangle.
    for (const std::string& command : {"clear5,0,0,639,479:;"s, "clear5 0,0,639,479:;"s,
                                       "clear5x0,0,639,479:;"s, "norm0,0,639,479:;clear5:;"s}) {
        run = run_commands(command + "end");
        EXPECT_EQ(run.exit_code, 0) << command;
        std::string file = pack();
        std::string record = image_record(2, 0, 0, 639, 479, zeros(1),
                                          whole_zero_screen_stream() + zeros(2));
        ASSERT_GE(file.size(), record.size()) << command;
        EXPECT_EQ(file.substr(file.size() - record.size()), record) << command;
    }
    run = run_commands("clear5:;end");
    EXPECT_EQ(run.out, sj("(0,0)-(319,199)を透明色5でセーブ中\nサイズ：839byte\n\n"));
    EXPECT_EQ(pack(), pack_start("T") + image_record(2, 0, 0, 319, 199, zeros(1),
                                                     left_quarter_zero_stream() + zeros(2)));
}

TEST_F(TovTest, DifferenceOfAnUnchangedScreenDrawsNothing)
{
    TovRun run = run_commands("diff:7;;end");
    EXPECT_EQ(run.out, sj("(0,0)-(319,199)を差分セーブ中\nサイズ：39byte\n\n"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(pack(), pack_start("T") + image_record(3, 0, 0, 319, 199, zeros(2),
                                                     nothing_drawn_stream() + "\x07\x00"s));
}

TEST_F(TovTest, RefusedConventionalMemoryEndsTheRunWithAMessage)
{
    const std::string refused = sj("コンベンショナルメモリが不足しています.\n");
    pc98::Settings little = settings();
    little.conventional_kb = 200;  // below the 288 KB of a normal capture
    write_file(work_ / "t.mak", script_lines({"TOV", "out.pak", "T", ".", "norm:;end"}));
    TovRun run = TovTest::run({"tov", "t"}, little);
    EXPECT_EQ(run.out, sj("(0,0)-(319,199)をセーブ中\n") + refused);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(pack(), pack_start("T"));

    pc98::Settings no_difference = settings();
    no_difference.conventional_kb = 320;  // a normal capture fits, a difference (352 KB) not
    write_file(work_ / "t.mak",
               script_lines({"TOV", "out.pak", "T", ".", "norm0,0,639,479:;diff:;;end"}));
    run = TovTest::run({"tov", "t"}, no_difference);
    EXPECT_EQ(run.out, sj("(0,0)-(639,479)をセーブ中\nサイズ：64byte\n\n"
                          "(0,0)-(639,479)を差分セーブ中\n") + refused);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(pack(), pack_start("T") + image_record(1, 0, 0, 639, 479, zeros(1),
                                                     whole_zero_screen_stream() + zeros(2)));
}

TEST_F(TovTest, StreamOverSixtyFourKilobytesWritesNoRecord)
{
    fill_screen_with_noise();
    TovRun run = run_commands("norm0,0,639,479:;end");
    EXPECT_EQ(run.out, sj("(0,0)-(639,479)をセーブ中\n６４ｋｂを越えちゃいました。駄目臭いです。"));
    EXPECT_EQ(run.exit_code, 1);
    // Random colours fill the stream long before the screen's last band.
    EXPECT_TRUE(run.err.starts_with("t.mak:5:1: error: the record of (0,0)-(639,479) does not fit in 64 KB: "
                                    "the encoded data passed 65533 bytes in screen lines ")) << run.err;
    EXPECT_NE(run.err.find("a smaller rectangle (split it into several records), fewer colours or a picture without dithering"),
              std::string::npos);
    EXPECT_EQ(pack(), pack_start("T"));
}

} // namespace
} // namespace builder_test
