// The files a tov run writes against the files it reads and against other runs, with tov as a
// process of its own: every case gives the exit code, what standard output and standard error
// say, and that the files named come out with their bytes and their time.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>

#include "tests/builder/tov_fixture.h"
#include "tests/builder/tov_process.h"

namespace builder_test {
namespace {

// The scripts of the cases: s.mak draws sprite.png into out.tov; the others name as their pack
// (line 2) themselves in several spellings, a picture they draw, or draw their own pack.
void write_scripts(const TovProcesses& tov)
{
    auto script = [&](const std::string& name, const std::string& pack, const std::string& commands) {
        tov.folder().write(name, script_lines({"TOV", pack, "T", ".", commands}));
    };
    script("s.mak", "out.tov", "norm: sprite.png;\r\nend");
    script("self.mak", "self.mak", "end");
    script("dot.mak", ".\\dot.mak", "end");
    script("upper.mak", "UPPER.MAK", "end");
    script("linked.mak", "alias.tov", "end");
    script("drawn.mak", "new.tov", "norm: new.tov;\r\nend");
    script("redrawn.mak", "out.tov", "norm: out.tov;\r\nend");
    // Named in a comment and the description only, then by a command in another case.
    tov.folder().write("over.mak", script_lines({"TOV", "sprite.png", "T", "over sprite.png", ".",
                                                 "' sprite.png", "norm0,0,7,7:3 a.png:SPRITE.PNG;", "end"}));
    script("linkover.mak", "sprite.lnk", "pal0 256 sprite.png;\r\nend");
    // D: is the folder itself (PC98_DRIVE_D=.), its ":" no end of a name.
    script("drive.mak", "D:\\SPRITE.PNG", "norm0,0,7,7: d:\\sprite.png;\r\nend");
    script("image.mak", "GAME.HDI", "end");
    tov.folder().write("game.hdi", "the game's disk");
    tov.folder().write("sprite.png", "picture bytes");
    tov.folder().write("out.tov", "old pack");
    std::filesystem::create_symlink("linked.mak", tov / "alias.tov");
    std::filesystem::create_symlink("sprite.png", tov / "sprite.lnk");
}

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> unchanged;
    std::string out, err_line;  // as expect_refused takes them (a command's rectangle is told
                                // before its pictures are drawn)
    std::vector<std::string> environment = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OutputOverInput : public testing::TestWithParam<Case> {};

TEST_P(OutputOverInput, IsRefusedAndTouchesNothing)
{
    const Case& c = GetParam();
    TovProcesses tov;
    write_scripts(tov);
    std::map<std::string, FileState> before;
    for (const std::string& name : c.unchanged)
        before[name] = state_of(tov / name);

    ProcessRun run = tov.run(c.arguments, c.environment);
    expect_refused(run, c.out, c.err_line);
    for (const std::string& name : c.unchanged)
        EXPECT_TRUE(state_of(tov / name) == before[name]) << name << " was changed";
    EXPECT_FALSE(std::filesystem::exists(tov / "started.sprite.png")) << "a picture was drawn";
}

const Case output_cases[] = {
    {"pack_is_the_script", {"tov", "self.mak"}, {"self.mak"}, "self.mak が作成できません\n",
     "self.mak:2:1: error: the pack file \"self.mak\" (line 2) is the build script itself, which writing the "
     "pack would replace; name another pack file"},
    {"pack_is_the_script_written_dos_style", {"tov", "dot"}, {"dot.mak"}, ".\\dot.mak が作成できません\n",
     "dot.mak:2:1: error: the pack file \".\\dot.mak\" (line 2) is the build script itself, which writing the "
     "pack would replace; name another pack file"},
    {"pack_is_the_script_in_upper_case", {"tov", "upper.mak"}, {"upper.mak"}, "UPPER.MAK が作成できません\n",
     "upper.mak:2:1: error: the pack file \"UPPER.MAK\" (line 2) is the build script itself, which writing the "
     "pack would replace; name another pack file"},
    {"pack_is_the_script_through_a_link", {"tov", "linked.mak"}, {"linked.mak", "alias.tov"},
     "alias.tov が作成できません\n",
     "linked.mak:2:1: error: the pack file \"alias.tov\" (line 2) is the build script itself, which writing the "
     "pack would replace; name another pack file"},
    {"depfile_is_the_script", {"tov", "--depfile", "s.mak", "s.mak"}, {"s.mak", "out.tov"}, "s.mak が作成できません\n",
     "tov: error: the dependency file s.mak is the build script s.mak, which writing it would replace; name "
     "another file after --depfile"},
    {"depfile_is_the_script_written_dos_style", {"tov", "--depfile", ".\\S.MAK", "s"}, {"s.mak", "out.tov"},
     ".\\S.MAK が作成できません\n",
     "tov: error: the dependency file .\\S.MAK is the build script s.mak, which writing it would replace; name "
     "another file after --depfile"},
    // The easy slip in a Makefile: tov --depfile $@ $<.
    {"depfile_is_the_pack", {"tov", "--depfile", "out.tov", "s.mak"}, {"s.mak", "out.tov"}, "out.tov が作成できません\n",
     "s.mak:2:1: error: the dependency file out.tov is the pack file \"out.tov\" (line 2), which it would replace; "
     "name another file after --depfile (in a Makefile: tov --depfile $*.d $<)"},
    {"depfile_is_a_picture", {"tov", "--depfile", "sprite.png", "s.mak"}, {"s.mak", "sprite.png"},
     "(0,0)-(319,199)をセーブ中\n"
     "sprite.png が作成できません\n",
     "s.mak:5:7: error: the dependency file sprite.png is the picture \"sprite.png\", which writing it would "
     "replace; name another file after --depfile"},
    {"depfile_is_a_picture_through_a_link", {"tov", "--depfile", "sprite.lnk", "s.mak"}, {"s.mak", "sprite.png"},
     "(0,0)-(319,199)をセーブ中\n"
     "sprite.lnk が作成できません\n",
     "s.mak:5:7: error: the dependency file sprite.lnk is the picture \"sprite.png\", which writing it would "
     "replace; name another file after --depfile"},
    // Known as soon as the pack line is read, when the picture exists.
    {"pack_is_a_picture_of_a_command", {"tov", "over.mak"}, {"over.mak", "sprite.png"}, "sprite.png が作成できません\n",
     "over.mak:2:1: error: the pack file \"sprite.png\" (line 2) is a picture the commands name (line 7), which "
     "writing the pack would replace; name another pack file"},
    {"pack_is_a_picture_of_a_command_through_a_link", {"tov", "linkover.mak"}, {"linkover.mak", "sprite.png"},
     "sprite.lnk が作成できません\n",
     "linkover.mak:2:1: error: the pack file \"sprite.lnk\" (line 2) is a picture the commands name (line 5), "
     "which writing the pack would replace; name another pack file"},
    {"pack_is_a_picture_on_a_drive", {"tov", "drive.mak"}, {"drive.mak", "sprite.png"}, "D:\\SPRITE.PNG が作成できません\n",
     "drive.mak:2:1: error: the pack file \"D:\\SPRITE.PNG\" (line 2) is a picture the commands name (line 5), "
     "which writing the pack would replace; name another pack file", {"PC98_DRIVE_D=."}},
    // The image of a drive (PC98_DRIVE_B=game.hdi), which a pack or dependency file would replace whole.
    {"pack_is_a_drives_image", {"tov", "image.mak"}, {"image.mak", "game.hdi"}, "GAME.HDI が作成できません\n",
     "image.mak:2:1: error: the pack file \"GAME.HDI\" (line 2) is the disk image of drive B: (PC98_DRIVE_B), "
     "which writing the pack would replace; name another pack file", {"PC98_DRIVE_B=game.hdi"}},
    {"depfile_is_a_drives_image", {"tov", "--depfile", "game.hdi", "s.mak"}, {"s.mak", "out.tov", "game.hdi"},
     "game.hdi が作成できません\n",
     "tov: error: the dependency file game.hdi is the disk image of drive B: (PC98_DRIVE_B), which writing it "
     "would replace; name another file after --depfile", {"PC98_DRIVE_B=game.hdi"}},
    {"pack_of_an_earlier_run_is_a_picture", {"tov", "redrawn.mak"}, {"redrawn.mak", "out.tov"},
     "out.tov が作成できません\n",
     "redrawn.mak:2:1: error: the pack file \"out.tov\" (line 2) is a picture the commands name (line 5), which "
     "writing the pack would replace; name another pack file"},
    // A new pack, which only the command shows to be its picture.
    {"picture_is_the_pack", {"tov", "drawn.mak"}, {"drawn.mak"}, "(0,0)-(319,199)をセーブ中\n画像new.tovが読み込めません.\n",
     "drawn.mak:5:7: error: picture \"new.tov\" is the pack file this run writes (line 2): a pack cannot be "
     "drawn into itself"},
};
INSTANTIATE_TEST_SUITE_P(Tov, OutputOverInput, testing::ValuesIn(output_cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two scripts, a.mak and b.mak, whose packs are `pack_a` and `pack_b`; a.mak's picture waits
// for the file "go", so that its run holds its pack and its screen until then.
void write_two_scripts(const TovProcesses& tov, const std::string& pack_a, const std::string& pack_b)
{
    tov.folder().write("a.mak", script_lines({"TOV", pack_a, "A", ".", "norm: wait.png;\r\nend"}));
    tov.folder().write("b.mak", script_lines({"TOV", pack_b, "B", ".", "norm: b.png;\r\nend"}));
}

TEST(TwoRuns, OfOnePackTheSecondStopsNamingTheFirstAndTouchesNothing)
{
    TovProcesses tov;
    write_two_scripts(tov, "shared.tov", "shared.tov");
    pid_t first = tov.start({"tov", "a.mak"}, "first");
    ASSERT_TRUE(tov.wait_for("started.wait.png"));
    FileState before = state_of(tov / "shared.tov");

    ProcessRun second = tov.run({"tov", "b.mak"});
    expect_refused(second, "shared.tov が作成できません\n",
                   "b.mak:2:1: error: the pack file \"shared.tov\" (line 2) cannot be created: it is being written "
                   "by process " + std::to_string(first) + " (tov a.mak)");
    EXPECT_TRUE(state_of(tov / "shared.tov") == before);
    EXPECT_FALSE(std::filesystem::exists(tov / "started.b.png"));

    tov.folder().write("go", "");
    EXPECT_EQ(tov.finish(first, "first").exit_code, 0);
    // The first run's pack is the pack that run makes alone.
    std::string built = tov.folder().read("shared.tov");
    EXPECT_EQ(tov.run({"tov", "a.mak"}).exit_code, 0);
    EXPECT_EQ(tov.folder().read("shared.tov"), built);
}

TEST(TwoRuns, OnOneScreenTheSecondStopsNamingTheFirstAndTouchesNothing)
{
    TovProcesses tov;
    write_two_scripts(tov, "a.tov", "b.tov");
    pid_t first = tov.start({"tov", "a.mak"}, "first", {"PC98_SCREEN=screen"});
    ASSERT_TRUE(tov.wait_for("started.wait.png"));
    FileState before = state_of(tov / "screen");

    ProcessRun second = tov.run({"tov", "b.mak"}, {"PC98_SCREEN=screen"});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "pc98: screen file screen: in use by process " + std::to_string(first) +
                              " (tov a.mak): runs at the same time need a PC98_SCREEN each\n");
    EXPECT_TRUE(state_of(tov / "screen") == before);
    EXPECT_FALSE(std::filesystem::exists(tov / "b.tov"));

    // The first run's loader shares the screen its run holds; once it is done, the screen is free.
    tov.folder().write("go", "");
    EXPECT_EQ(tov.finish(first, "first").exit_code, 0);
    EXPECT_EQ(tov.run({"tov", "b.mak"}, {"PC98_SCREEN=screen"}).exit_code, 0);
}

// A dependency file that another process holds locked (the flock tool, holding it until it is
// killed) is left alone; the run says who holds it.
TEST(TwoRuns, ADependencyFileHeldElsewhereIsLeftAloneAndTheHolderNamed)
{
    TovProcesses tov;
    write_scripts(tov);
    tov.folder().write("deps.d", "an earlier rule\n");
    pid_t holder = tov.start({"flock", "-o", "deps.d", "sh", "-c", ": > ready; exec sleep 60"}, "holder");
    ASSERT_TRUE(tov.wait_for("ready"));
    FileState before = state_of(tov / "deps.d");

    ProcessRun run = tov.run({"tov", "--depfile", "deps.d", "s.mak"});
    EXPECT_EQ(run.exit_code, 1);
    // After the notes on the pack, the last line.
    EXPECT_TRUE(run.err.ends_with("\ntov: error: the dependency file deps.d cannot be written: it is being written by "
                                  "process " + std::to_string(holder) + " (flock -o deps.d sh -c : > ready; exec sleep 60)\n"))
        << run.err;
    EXPECT_TRUE(state_of(tov / "deps.d") == before);
    kill(holder, SIGKILL);
    tov.finish(holder, "holder");
}

// make -j4 of four packs: each picture's loader waits until all four have started, so the build
// succeeds only when the four runs go at once (no lock stands between runs of different packs).
TEST(MakeJobs, RunsOfDifferentPacksGoAtOnce)
{
    TovProcesses tov;
    for (char n : std::string("1234"))
        tov.folder().write(std::string("p") + n + ".mak",
                           script_lines({"TOV", std::string("p") + n + ".tov", "P", ".",
                                         std::string("norm: meet") + n + ".png;\r\nend"}));
    tov.folder().write("Makefile",
                       "PACKS := p1.tov p2.tov p3.tov p4.tov\n"
                       "all: $(PACKS)\n"
                       "%.tov: %.mak\n"
                       "\ttov --depfile $*.d $<\n"
                       ".DELETE_ON_ERROR:\n"
                       "-include $(PACKS:.tov=.d)\n");
    ProcessRun make = tov.run({"make", "-s", "-j4"});
    EXPECT_EQ(make.exit_code, 0) << make.err;
    for (char n : std::string("1234")) {
        EXPECT_TRUE(std::filesystem::exists(tov / (std::string("p") + n + ".tov"))) << n;
        EXPECT_EQ(tov.folder().read(std::string("p") + n + ".d"),
                  std::string("p") + n + ".tov: p" + n + ".mak meet" + n + ".png\n\nmeet" + n + ".png:\n");
    }
}

} // namespace
} // namespace builder_test
