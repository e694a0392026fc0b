// Name lists: the image loader runs they start and the names stored in the records.
#include "tests/builder/tov_fixture.h"

namespace builder_test {
namespace {

using namespace std::string_literals;
using Runs = std::vector<std::string>;

// The names of the first record behind a pack with an empty description (kind at byte 43).
std::string first_record_names(const std::string& file)
{
    size_t record = 43;
    size_t header = file[record] == 0 ? 7 : 13;
    size_t length = uint8_t(file[record + 1]) | uint8_t(file[record + 2]) << 8;
    return file.substr(record + header, length);
}

TEST_F(TovTest, EachNamedPositionStartsOneLoaderRun)
{
    install_fake_loader();
    struct Case {
        std::string list;
        Runs runs;
        std::string stored;
    };
    const Case cases[] = {
        {"a.pic:b.pic;", {"[-p0][a.pic]", "[-t][-p1][b.pic]"}, "a.pic:b.pic;\0"s},
        {":b.pic;", {"[-p1][b.pic]"}, "b.pic;\0"s},
        {";", {}, "\0"s},
        {"::;", {}, "\0"s},
        {" a.pic ;", {"[-p0][a.pic ]"}, "a.pic ;\0"s},
        {"\r\n\ta b.pic:\r\n c.pic;", {"[-p0][a b.pic]", "[-t][-p1][c.pic]"}, "a b.pic:c.pic;\0"s},
        {"'x.pic;", {"[-p0]['x.pic]"}, "'x.pic;\0"s},  // an apostrophe in a list is a name
        {"*;", {"[-p0][]"}, "*;\0"s},                  // nothing named there yet
        {"a" + std::string(15, ':') + "p.pic;", {"[-p0][a]", "[-t][-p15][p.pic]"}, "a:p.pic;\0"s},
        // A drive is part of its name; a one-letter name before another is not a drive.
        {"B:\\P\\A.PIC:b:/b.pic;", {"[-p0][B:\\P\\A.PIC]", "[-t][-p1][b:/b.pic]"}, "B:\\P\\A.PIC:b:/b.pic;\0"s},
        {"a:b.pic;", {"[-p0][a]", "[-t][-p1][b.pic]"}, "a:b.pic;\0"s},
        {"ab:\\b.pic;", {"[-p0][ab]", "[-t][-p1][\\b.pic]"}, "ab:\\b.pic;\0"s},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(root_ / "picvu.log");
        TovRun run = run_commands("norm:" + c.list + "end");
        EXPECT_EQ(run.exit_code, 0) << c.list;
        EXPECT_EQ(loader_runs(), c.runs) << c.list;
        EXPECT_EQ(first_record_names(pack()), c.stored) << c.list;
    }
}

TEST_F(TovTest, StarRepeatsTheNameLastGivenAtItsPosition)
{
    install_fake_loader();
    TovRun run = run_commands("norm:a.pic:b.pic;\r\nnorm:*:*;\r\nnorm::*;\r\nend");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(loader_runs(), (Runs{"[-p0][a.pic]", "[-t][-p1][b.pic]", "[-p0][a.pic]",
                                   "[-t][-p1][b.pic]", "[-p1][b.pic]"}));
}

TEST_F(TovTest, DifferenceLoadsEachListWithoutCarryingTheTOption)
{
    install_fake_loader();
    TovRun run = run_commands("diff0,0,639,479:a.pic;b.pic;\r\nnorm:*;\r\nend");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(loader_runs(), (Runs{"[-p0][a.pic]", "[-p0][b.pic]", "[-p0][b.pic]"}));
    std::string file = pack();
    EXPECT_EQ(file[43], '\x03');
    EXPECT_EQ(first_record_names(file), "a.pic;\0b.pic;\0"s);
}

TEST_F(TovTest, DigitAfterTheColonIsTheRecordParam)
{
    install_fake_loader();
    run_commands("norm:7a.pic;end");
    EXPECT_EQ(loader_runs(), Runs{"[-p0][a.pic]"});
    std::string file = pack();
    EXPECT_EQ(first_record_names(file), "a.pic;\0"s);
    EXPECT_EQ(file.substr(file.size() - 2), "\x07\x00"s);

    std::filesystem::remove(root_ / "picvu.log");
    run_commands("norm: 7a.pic;end");
    EXPECT_EQ(loader_runs(), Runs{"[-p0][7a.pic]"});
    file = pack();
    EXPECT_EQ(first_record_names(file), "7a.pic;\0"s);
    EXPECT_EQ(file.substr(file.size() - 2), "\x00\x00"s);
}

TEST_F(TovTest, LoaderRunsComeBeforeTheCaptureMemoryIsRequested)
{
    install_fake_loader();
    pc98::Settings little = settings();
    little.conventional_kb = 200;
    write_file(work_ / "t.mak", script_lines({"TOV", "out.pak", "T", ".", "norm:a.pic;end"}));
    TovRun run = TovTest::run({"tov", "t"}, little);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(loader_runs(), Runs{"[-p0][a.pic]"});
}

TEST_F(TovTest, PalTakesTheByteAfterItsCountAsSeparator)
{
    // "pal0,16;" uses its ";" as the second separator: the list then takes in the next line.
    install_fake_loader();
    TovRun run = run_commands("pal0,16;\r\nnorm:a.pic;\r\nend");
    EXPECT_EQ(run.out, sj("0番-15番のパレットをセーブ中\n\n"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(loader_runs(), (Runs{"[-p0][norm]", "[-t][-p1][a.pic]"}));
    EXPECT_EQ(first_record_names(pack()), "norm:a.pic;\0"s);
}

TEST_F(TovTest, ListLimitsAreReportedAndClose)
{
    install_fake_loader();
    const std::string saving = sj("(0,0)-(319,199)をセーブ中\n");
    std::string sixteen, seventeen;
    for (int i = 0; i < 16; ++i)
        sixteen += "p" + std::to_string(i) + ":";
    seventeen = sixteen + "x;";
    sixteen.back() = ';';
    struct Case {
        std::string list, out;
        int exit_code;
    };
    for (const Case& c : {
             Case{sixteen, saving + sj("サイズ：839byte\n\n"), 0},
             Case{seventeen, saving + sj("画像の指定が多すぎます.\n"), 1},
             Case{sixteen.substr(0, sixteen.size() - 1) + ":;", saving + sj("サイズ：839byte\n\n"), 0},
             Case{"fifteen_bytes.p;", saving + sj("サイズ：839byte\n\n"), 0},
             Case{"sixteen_bytes.pi;", saving + sj("画像名が長すぎます.\n"), 1},
         }) {
        std::filesystem::remove(root_ / "picvu.log");
        TovRun run = run_commands("norm:" + c.list + "end");
        EXPECT_EQ(run.out, c.out) << c.list;
        EXPECT_EQ(run.exit_code, c.exit_code) << c.list;
        if (c.list == sixteen) {
            EXPECT_EQ(loader_runs().size(), 16u);
            EXPECT_EQ(loader_runs().back(), "[-t][-p15][p15]");
        }
        if (c.exit_code == 1) {
            EXPECT_EQ(loader_runs(), Runs{}) << c.list;  // refused before any loader run
            EXPECT_EQ(pack(), pack_start("T")) << c.list;
        }
    }
}

} // namespace
} // namespace builder_test
