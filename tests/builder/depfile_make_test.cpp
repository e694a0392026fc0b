// The dependency file read by GNU make itself, one case for each character make gives a meaning
// to: the rule tov writes (spelt out by hand), then make, which must find the pack up to date,
// remake it when its picture or its script changes, and not when a file that the name would
// match as a wildcard pattern changes. Names make cannot read are refused before anything is
// written.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/builder/tov_fixture.h"
#include "tests/builder/tov_process.h"

namespace builder_test {
namespace {

struct MakeCase {
    const char* name;
    std::string script, pack, picture;
    std::string rule;   // the dependency file, by hand
    std::string decoy;  // a file the names would match as wildcard patterns ("": none)
};

void PrintTo(const MakeCase& c, std::ostream* out) { *out << c.name; }

class DependencyFileInMake : public testing::TestWithParam<MakeCase> {};

// Sets a file's time `seconds` before now, so that no test waits for the clock (and make sees
// no time in the future).
void set_time(const std::string& path, int seconds)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

TEST_P(DependencyFileInMake, KeepsThePackUpToDate)
{
    const MakeCase& c = GetParam();
    TovProcesses tov;
    tov.folder().write(c.script, script_lines({"TOV", c.pack, "T", ".", "norm: " + c.picture + ";\r\nend"}));
    tov.folder().write(c.picture, "");
    if (!c.decoy.empty())
        tov.folder().write(c.decoy, "");
    // The pack's recipe only notes the name make gives it; $(file) writes it without a shell.
    // The pack is the goal on make's command line, where no character is special.
    tov.folder().write("Makefile", "%.tov:\n\t$(file >>remade.txt,$@)\ninclude deps.d\n");

    for (const std::string& name : {c.script, c.picture, c.decoy})
        if (!name.empty())
            set_time(tov / name, 1000);
    ProcessRun run = tov.run({"tov", "--depfile", "deps.d", c.script});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(tov.folder().read("deps.d"), c.rule);
    set_time(tov / c.pack, 900);

    auto remade_after = [&](const std::string& changed, int seconds) {
        std::filesystem::remove(tov / "remade.txt");
        if (!changed.empty())
            set_time(tov / changed, seconds);
        ProcessRun make = tov.run({"make", "-s", c.pack});
        EXPECT_EQ(make.exit_code, 0) << make.err;
        return tov.folder().read("remade.txt");
    };
    EXPECT_EQ(remade_after("", 0), "");
    EXPECT_EQ(remade_after(c.picture, 800), c.pack + "\n");
    set_time(tov / c.pack, 700);
    EXPECT_EQ(remade_after(c.script, 600), c.pack + "\n");
    set_time(tov / c.pack, 500);
    if (!c.decoy.empty()) {
        EXPECT_EQ(remade_after(c.decoy, 400), "");
    }
}

const MakeCase make_cases[] = {
    {"blank", "s p.mak", "p k.tov", "a b.png", "p\\ k.tov: s\\ p.mak a\\ b.png\n\na\\ b.png:\n"},
    {"hash", "s#.mak", "p#.tov", "a#b.png", "p\\#.tov: s\\#.mak a\\#b.png\n\na\\#b.png:\n"},
    {"dollar", "s$.mak", "p$.tov", "a$b.png", "p$$.tov: s$$.mak a$$b.png\n\na$$b.png:\n"},
    // "%" in a target makes a pattern rule; among the prerequisites it is plain.
    {"percent", "s%.mak", "p%.tov", "a%b.png", "p\\%.tov: s%.mak a%b.png\n\na\\%b.png:\n"},
    // A picture name cannot hold ":", the separator of the name lists.
    {"colon", "s:1.mak", "p:1.tov", "a.png", "p\\:1.tov: s\\:1.mak a.png\n\na.png:\n"},
    // "|" begins the order-only prerequisites; in a target it is plain.
    {"bar", "s|.mak", "p|.tov", "a|b.png", "p|.tov: s\\|.mak a\\|b.png\n\na|b.png:\n"},
    {"star", "s*.mak", "p*.tov", "a*b.png", "p\\*.tov: s\\*.mak a\\*b.png\n\na\\*b.png:\n", "aXb.png"},
    {"question_mark", "s?.mak", "p?.tov", "a?b.png", "p\\?.tov: s\\?.mak a\\?b.png\n\na\\?b.png:\n", "aXb.png"},
    {"brackets", "s[x].mak", "p[x].tov", "[ab].png", "p\\[x\\].tov: s\\[x\\].mak \\[ab\\].png\n\n\\[ab\\].png:\n",
     "a.png"},
    {"opening_bracket", "s[.mak", "p[.tov", "a[b.png", "p\\[.tov: s\\[.mak a\\[b.png\n\na\\[b.png:\n"},
    // Without "[" a word is no pattern, and a backslash would stay part of the name.
    {"closing_bracket", "s].mak", "p].tov", "a]b.png", "p].tov: s].mak a]b.png\n\na]b.png:\n"},
};
INSTANTIATE_TEST_SUITE_P(Tov, DependencyFileInMake, testing::ValuesIn(make_cases),
                         [](const testing::TestParamInfo<MakeCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string script, pack, picture;
    std::string out, err_line;  // as expect_refused takes them
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class NameMakeCannotRead : public testing::TestWithParam<RefusedCase> {};

TEST_P(NameMakeCannotRead, IsRefusedBeforeAnythingIsWritten)
{
    const RefusedCase& c = GetParam();
    TovProcesses tov;
    tov.folder().write(c.script, script_lines({"TOV", c.pack, "T", ".", "norm: " + c.picture + ";\r\nend"}));
    tov.folder().write("deps.d", "an earlier rule\n");
    FileState script = state_of(tov / c.script), rule = state_of(tov / "deps.d");

    ProcessRun run = tov.run({"tov", "--depfile", "deps.d", c.script});
    expect_refused(run, c.out, c.err_line);
    EXPECT_TRUE(state_of(tov / c.script) == script);
    EXPECT_TRUE(state_of(tov / "deps.d") == rule);
    EXPECT_FALSE(std::filesystem::exists(tov / ("started." + c.picture))) << "the picture was drawn";
}

const RefusedCase refused_cases[] = {
    {"newline_in_the_script_name", "s\nt.mak", "p.tov", "a.png", "deps.d が作成できません\n",
     "tov: error: the dependency file deps.d cannot name the build script s\\nt.mak for make: make takes no "
     "newline in a file name"},
    // A name list runs to its ":" or ";", line ends included.
    {"newline_in_a_picture_name", "s.mak", "p.tov", "a\r\nb.png",
     "(0,0)-(319,199)をセーブ中\ndeps.d が作成できません\n",
     "s.mak:5:7: error: the dependency file deps.d cannot name the picture \"a\\r\\nb.png\" for make: make takes "
     "no newline in a file name"},
    {"tab_in_the_pack_name", "s.mak", "p\tk.tov", "a.png", "deps.d が作成できません\n",
     "s.mak:2:1: error: the dependency file deps.d cannot name the pack file \"p\tk.tov\" for make: make takes no "
     "tab in a file name (it reads an escaped one as a blank)"},
    {"semicolon_in_the_pack_name", "s.mak", "p;1.tov", "a.png", "deps.d が作成できません\n",
     "s.mak:2:1: error: the dependency file deps.d cannot name the pack file \"p;1.tov\" for make: make takes no "
     "\";\" in a file name (it begins the rule's recipe)"},
    {"equals_sign_in_a_picture_name", "s.mak", "p.tov", "a=b.png",
     "(0,0)-(319,199)をセーブ中\ndeps.d が作成できません\n",
     "s.mak:5:7: error: the dependency file deps.d cannot name the picture \"a=b.png\" for make: make takes no "
     "\"=\" in a file name (it makes the line a variable's value)"},
};
INSTANTIATE_TEST_SUITE_P(Tov, NameMakeCannotRead, testing::ValuesIn(refused_cases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace builder_test
