// The programs of the build fed what careless hands and scripts feed them: settings they cannot
// honour, their own inputs named as outputs, devices, FIFOs and folders named as files. Every
// case says how the run ends, what it says, and that the files it names come out as they went in.
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/file_state.h"
#include "tests/platform/temp_dir.h"

namespace {

struct Case {
    const char* name;
    const char* command;                // run in a scratch folder holding the fixtures below
    std::vector<const char*> unchanged;  // files that must keep their bytes and their time
    int exit_code;
    const char* message;  // a part of standard error ("" when it must be empty)
    bool prints = false;  // whether standard output may hold anything
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The fixtures: the example sound pack as p.roz, a key script, a picture, a graphics pack, a
// folder and a FIFO.
void make_fixtures(const pc98::test::TempDir& folder)
{
    const std::string setup = "cd '" + folder.path() + "' && cp '" EXAMPLES_DIR "/sounds/example.roz' p.roz && "
                              "cp '" EXAMPLES_DIR "/sounds/beep.wav' beep.wav && "
                              "printf '0.0 0\\n0.1 esc\\n' > keys.txt && printf 'not a sound\\n' > notes.txt && "
                              "mkdir folder && mkfifo fifo";
    ASSERT_EQ(std::system(setup.c_str()), 0);
}

using pc98::test::FileState;
using pc98::test::state_of;

class CarelessInput : public testing::TestWithParam<Case> {};

TEST_P(CarelessInput, EndsAsItShouldAndLosesNothing)
{
    const Case& c = GetParam();
    pc98::test::TempDir folder;
    make_fixtures(folder);
    std::map<std::string, FileState> before;
    for (const char* name : c.unchanged)
        before[name] = state_of(folder / name);
    // A run that waits on a FIFO is stopped after 20 s and fails the case (exit 124).
    const std::string command = "cd '" + folder.path() + "' && PATH='" PROGRAMS_DIR ":'\"$PATH\" PC98_CONSOLE=sjis "
                                "timeout 20 sh -c '" + c.command + "' > run.out 2> run.err < /dev/null";
    const int status = std::system(command.c_str());
    const std::string out = folder.read("run.out"), err = folder.read("run.err");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_code) << err;
    if (*c.message) {
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
        EXPECT_EQ(err, "");
    }
    if (!c.prints) {
        EXPECT_EQ(out, "");
    }
    for (const char* name : c.unchanged)
        EXPECT_TRUE(state_of(folder / name) == before[name]) << name << " was changed";
}

const Case settings_cases[] = {
    {"xms_below_zero", "PC98_XMS_KB=-1 melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_XMS_KB=-1 cannot be honoured: it takes KB from 0 to 65535\npc98: nothing was run\n"},
    {"timer_not_a_number", "PC98_TIMER_MHZ=abc melvar p.roz", {"p.roz"}, 1,
     "pc98: PC98_TIMER_MHZ=abc cannot be honoured: it takes 2.5 or 2.0\n"},
    {"board_setting_past_3", "PC98_BOARD86=188:9 melvar -H p.roz", {"p.roz"}, 1,
     "pc98: PC98_BOARD86=188:9 cannot be honoured: it takes none, or 188:N or 288:N with N from 0 to 3\n"},
    {"console_unknown", "PC98_CONSOLE=latin1 melvar p.roz", {"p.roz"}, 1,
     "pc98: PC98_CONSOLE=latin1 cannot be honoured: it takes sjis, utf8 or auto\n"},
    {"tov_with_a_bad_setting", "PC98_CONV_KB=lots tov t.mak", {}, 1, "pc98: PC98_CONV_KB=lots cannot be honoured"},
    {"audio_kind_unknown", "PC98_AUDIO=mp3:o.mp3 melvar p.roz", {"p.roz"}, 1,
     "pc98: PC98_AUDIO=mp3:o.mp3 cannot be honoured: it takes auto, none, wav:FILE or wav!:FILE\n"},
    // Upper case WAV: is wav:, and writes the file.
    {"audio_upper_case", "PC98_KEYS=keys.txt PC98_AUDIO=WAV:o.wav melvar -S p.roz && test -s o.wav", {"p.roz"}, 0,
     "", true},
    // Empty is the default, as unset.
    {"empty_is_the_default", "PC98_XMS_KB= PC98_TIMER_MHZ= PC98_BOARD86= PC98_CONSOLE= PC98_AUDIO=none melvar p.roz", {"p.roz"}, 0,
     "", true},
};
INSTANTIATE_TEST_SUITE_P(Settings, CarelessInput, testing::ValuesIn(settings_cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Every reader of outside input refuses a device, a FIFO or a folder at once (a FIFO without a
// writer would block it for ever, /dev/zero never ends), and names it.
const Case special_input_cases[] = {
    {"extract_from_a_device", "rozpack --extract /dev/zero d; s=$?; test ! -e d && exit $s", {}, 1,
     "rozpack: /dev/zero: is not a file (a device or a FIFO)\n"},
    {"extract_from_a_fifo", "rozpack --extract fifo d", {}, 1, "rozpack: fifo: is not a file (a device or a FIFO)\n"},
    {"extract_from_a_folder", "rozpack --extract folder d", {}, 1, "rozpack: folder: is a folder\n"},
    {"manifest_a_device", "rozpack --manifest /dev/zero o.roz; s=$?; test ! -e o.roz && exit $s", {}, 1,
     "rozpack: /dev/zero: is not a file (a device or a FIFO)\n"},
    {"manifest_line_links_to_a_device",
     "rozpack --extract p.roz x > /dev/null && ln -sf /dev/zero x/001_chime.wav && rozpack --manifest x/pack.txt p.roz",
     {"p.roz"}, 1, "x/001_chime.wav: is not a file (a device or a FIFO)\n"},
    {"manifest_line_names_a_fifo",
     "rozpack --extract p.roz x > /dev/null && rm x/002_hit.wav && mkfifo x/002_hit.wav && rozpack --manifest x/pack.txt p.roz",
     {"p.roz"}, 1, "x/002_hit.wav: is not a file (a device or a FIFO)\n"},
    // The kept ADPCM bytes are only a shortcut: in a FIFO they are passed by, the sound encoded anew.
    {"kept_adpcm_is_a_fifo",
     "rozpack --extract p.roz x > /dev/null && rm x/003_voice.adpcm && mkfifo x/003_voice.adpcm && "
     "rozpack --manifest x/pack.txt o.roz && test -s o.roz",
     {"p.roz"}, 0, "rozpack: o.roz mixes sample rates (8000 to 11025 Hz)", true},  // the example's rates
    {"sound_input_is_a_fifo", "rozpack p.roz beep.wav fifo", {"p.roz"}, 1, "rozpack: fifo: is not a file (a device or a FIFO)\n"},
    {"sound_input_is_a_device", "rozpack p.roz /dev/zero", {"p.roz"}, 1, "rozpack: /dev/zero: is not a file (a device or a FIFO)\n"},
    {"sound_input_is_a_folder", "rozpack p.roz folder", {"p.roz"}, 1, "rozpack: folder: is a folder\n"},
    {"tovdump_on_a_device", "tovdump /dev/zero", {}, 1, "tovdump: /dev/zero: is not a file (a device or a FIFO)\n"},
    {"tovdump_on_a_fifo", "tovdump fifo", {}, 1, "tovdump: fifo: is not a file (a device or a FIFO)\n"},
    {"tovdump_on_a_folder", "tovdump folder", {}, 1, "tovdump: folder: is a folder\n"},
    {"tovpal_on_a_fifo", "tovpal --out d fifo; s=$?; test ! -e d && exit $s", {}, 1,
     "tovpal: fifo: is not a file (a device or a FIFO); nothing is written\n"},
    {"tovpal_on_a_device", "tovpal --out d /dev/zero; s=$?; test ! -e d && exit $s", {}, 1,
     "tovpal: /dev/zero: is not a file (a device or a FIFO); nothing is written\n"},
    // melvar's pack: a FIFO with a writer that never writes would hold the listing for ever.
    {"pack_is_a_fifo", "{ sleep 3 > fifo & } && melvar ./fifo", {}, 1,
     "melvar: ./fifo: is not a file (a device or a FIFO); it is not read\n", true},
    {"pack_links_to_a_device", "ln -s /dev/zero z.roz && melvar z.roz", {}, 1,
     "melvar: z.roz: is not a file (a device or a FIFO); it is not read\n", true},
    {"keys_from_a_device", "PC98_KEYS=/dev/zero PC98_AUDIO=none melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_KEYS: /dev/zero: is not a file (a device or a FIFO)\n"},
    {"keys_from_a_fifo", "PC98_KEYS=fifo PC98_AUDIO=none melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_KEYS: fifo: is not a file (a device or a FIFO)\n"},
    {"keys_from_the_working_folder", "PC98_KEYS=. PC98_AUDIO=none melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_KEYS: .: is a folder\n"},
    {"keys_from_a_folder", "PC98_KEYS=folder PC98_AUDIO=none melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_KEYS: folder: is a folder\n"},
    {"keys_past_six_hours", "printf \"0 0\\n21600.5 esc\\n\" > long.txt && PC98_KEYS=long.txt PC98_AUDIO=none melvar -S p.roz",
     {"p.roz"}, 1, "pc98: long.txt: key script line 2: 21600.5 s is past the 6 hours (21600 s) a key script may run\n"},
    {"keys_too_long", "truncate -s 2M big.txt && PC98_KEYS=big.txt PC98_AUDIO=none melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_KEYS: big.txt: is 2097152 bytes; a key script has at most 1048576 bytes\n"},
};
INSTANTIATE_TEST_SUITE_P(SpecialInputs, CarelessInput, testing::ValuesIn(special_input_cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The sound file and the trace never replace a file the run reads, nor, unless the setting's !
// form says so, a file of another kind; what stood there is untouched until the run ends.
const Case output_cases[] = {
    {"sound_file_is_the_pack", "PC98_KEYS=keys.txt PC98_AUDIO=wav:p.roz melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_AUDIO: p.roz is one of the run's inputs (p.roz); it is not written over\n"},
    {"sound_file_forced_over_the_pack", "PC98_KEYS=keys.txt PC98_AUDIO=wav!:p.roz melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_AUDIO: p.roz is one of the run's inputs (p.roz); it is not written over\n"},
    {"sound_file_is_the_key_script", "PC98_KEYS=keys.txt PC98_AUDIO=wav:keys.txt melvar -S p.roz", {"p.roz", "keys.txt"},
     1, "pc98: PC98_AUDIO: keys.txt is one of the run's inputs (keys.txt); it is not written over\n"},
    {"sound_file_links_to_the_pack", "ln -s p.roz l.wav && PC98_KEYS=keys.txt PC98_AUDIO=wav:l.wav melvar -S p.roz",
     {"p.roz"}, 1, "pc98: PC98_AUDIO: l.wav is one of the run's inputs (p.roz); it is not written over\n"},
    {"sound_file_is_the_screen", "PC98_SCREEN=s.scr PC98_KEYS=keys.txt PC98_AUDIO=wav:s.scr melvar -S p.roz", {"p.roz"},
     1, "s.scr is one of the run's inputs (s.scr)"},
    // melvar p reads p.roz: the pack is found only when it is opened, and keeps its bytes.
    {"sound_file_is_the_pack_by_its_extension", "PC98_KEYS=keys.txt PC98_AUDIO=wav:p.roz melvar -S p", {"p.roz"}, 1,
     "pc98: PC98_AUDIO: p.roz is not a WAV file, and is not replaced (PC98_AUDIO=wav!:p.roz replaces it)\n"},
    {"sound_file_forced_over_the_pack_by_its_extension", "PC98_KEYS=keys.txt PC98_AUDIO=wav!:p.roz melvar -S p",
     {"p.roz"}, 1, "pc98: PC98_AUDIO: p.roz is a file the run read; it is left as it was\n", true},
    {"sound_file_over_a_text", "PC98_KEYS=keys.txt PC98_AUDIO=wav:notes.txt melvar -S p.roz", {"p.roz", "notes.txt"}, 1,
     "pc98: PC98_AUDIO: notes.txt is not a WAV file, and is not replaced (PC98_AUDIO=wav!:notes.txt replaces it)\n"},
    {"sound_file_forced_over_a_text",
     "PC98_KEYS=keys.txt PC98_AUDIO=wav!:notes.txt melvar -S p.roz && head -c 4 notes.txt | grep -q RIFF", {"p.roz"}, 0,
     "", true},
    {"sound_file_over_a_wav", "PC98_KEYS=keys.txt PC98_AUDIO=wav:beep.wav melvar -S p.roz && ! cmp -s beep.wav '" EXAMPLES_DIR "/sounds/beep.wav'",
     {"p.roz"}, 0, "", true},
    {"sound_file_is_a_folder", "PC98_KEYS=keys.txt PC98_AUDIO=wav:folder melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_AUDIO: folder is a folder\n"},
    {"sound_file_is_a_fifo", "PC98_KEYS=keys.txt PC98_AUDIO=wav:fifo melvar -S p.roz", {"p.roz"}, 1,
     "pc98: PC98_AUDIO: fifo is not a file (a device or a FIFO)\n"},
    // Listing alone sounds nothing: no sound file, and none left behind.
    {"sound_file_of_a_listing", "PC98_AUDIO=wav:o.wav melvar p.roz && test ! -e o.wav && ls | grep -v -q o.wav", {"p.roz"},
     0, "", true},
    {"trace_is_the_pack", "PC98_TRACE=p.roz melvar p.roz", {"p.roz"}, 1,
     "pc98: PC98_TRACE: p.roz is one of the run's inputs (p.roz); it is not written over\n"},
    {"trace_over_the_pack_by_its_extension", "PC98_TRACE=p.roz melvar p", {"p.roz"}, 1,
     "pc98: PC98_TRACE: p.roz is not a port trace, and is not replaced (PC98_TRACE=!p.roz replaces it)\n"},
    {"trace_forced_over_the_pack_by_its_extension", "PC98_KEYS=keys.txt PC98_AUDIO=none PC98_TRACE=!p.roz melvar -S p",
     {"p.roz"}, 1, "pc98: PC98_TRACE: p.roz is a file the run read; it is left as it was\n", true},
    // tov's picvu reads the picture: the trace forced over it is not put in its place.
    {"trace_forced_over_a_picture_tov_loads",
     "cp '" EXAMPLES_DIR "/pictures/sprite.png' . && printf \"TOV\\r\\nt.tov\\r\\nt\\r\\n.\\r\\nnorm0,0,7,7: sprite.png;\\r\\nend\\r\\n\" > t.mak && "
     "cp sprite.png kept.png && PC98_TRACE=!sprite.png tov t.mak; s=$?; cmp sprite.png kept.png && exit $s",
     {"p.roz"}, 1, "pc98: PC98_TRACE: sprite.png is a file the run read; it is left as it was\n", true},
    {"trace_forced_over_a_text",
     "PC98_KEYS=keys.txt PC98_AUDIO=none PC98_TRACE=!notes.txt melvar -S p.roz && grep -q \" out 0008 \" notes.txt",
     {"p.roz"}, 0, "", true},
    // A trace replaces an earlier trace.
    {"trace_over_a_trace",
     "PC98_KEYS=keys.txt PC98_AUDIO=none PC98_TRACE=t.txt melvar -S p.roz && cp t.txt first.txt && "
     "PC98_KEYS=keys.txt PC98_AUDIO=none PC98_TRACE=t.txt melvar -S p.roz && cmp first.txt t.txt",
     {"p.roz"}, 0, "", true},
    {"trace_is_a_device", "PC98_TRACE=/dev/zero melvar p.roz", {"p.roz"}, 1,
     "pc98: PC98_TRACE: /dev/zero is not a file (a device or a FIFO)\n"},
    // Two runs at once: the second stops before it starts, naming the first; the first writes on.
    {"sound_file_of_a_run_at_work",
     "(sleep 2 | PC98_AUDIO=wav:o.wav melvar -S p.roz > /dev/null) & sleep 0.5; "
     "PC98_AUDIO=wav:o.wav melvar -S p.roz; s=$?; wait $! && test -s o.wav && exit $s",
     {"p.roz"}, 1, "pc98: PC98_AUDIO: o.wav is being written by process "},
    {"trace_of_a_run_at_work",
     "(sleep 2 | PC98_AUDIO=none PC98_TRACE=t.txt melvar -S p.roz > /dev/null) & sleep 0.5; "
     "PC98_TRACE=t.txt melvar p.roz; s=$?; wait $! && test -s t.txt && exit $s",
     {"p.roz"}, 1, "pc98: PC98_TRACE: t.txt is being written by process "},
};
INSTANTIATE_TEST_SUITE_P(Outputs, CarelessInput, testing::ValuesIn(output_cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A pack of one sample at 65000 Hz and one at 100 Hz, by hand: the 40-byte header ("ROZ", no
// author), then each record's format, 16-byte name, rate and size, and its 4 bytes of data.
#define ODD_RATES_PACK                                                                                       \
    "{ printf ROZ; head -c 37 /dev/zero; "                                                                 \
    "printf \"\\000hi\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\350\\375\\004\\000\\000\\000\\001\\002\\003\\004\"; " \
    "printf \"\\000lo\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\144\\000\\004\\000\\000\\000\\001\\002\\003\\004\"; } > odd.roz"

// What melvar changes without being asked: a rate it cannot take, one note each on standard
// error naming it and what plays instead, standard output byte for byte as without the note.
const Case note_cases[] = {
    {"rate_options_it_cannot_take",
     "melvar p.roz > plain.txt && melvar -Rabc -R-5 -R -R0 -R99999 p.roz > noted.txt && cmp plain.txt noted.txt",
     {"p.roz"}, 0,
     "melvar: -Rabc: no rate (digits right after -R): ignored; each sample plays at its own rate\n"
     "melvar: -R-5: no rate (digits right after -R): ignored; each sample plays at its own rate\n"
     "melvar: -R: no rate (digits right after -R): ignored; each sample plays at its own rate\n"
     "melvar: -R0: 0 Hz is below the lowest rate, 2000 Hz: plays at 2000 Hz\n"
     "melvar: -R99999: 99999 Hz is above the highest rate, 44100 Hz: plays at 44100 Hz\n"},
    {"pack_rates_the_board_cannot_play", ODD_RATES_PACK " && PC98_KEYS=keys.txt PC98_AUDIO=none melvar -H odd.roz",
     {"p.roz"}, 0,
     "melvar: sample 0 is at 65000 Hz, above the highest rate the 86 board plays: it sounds at 44100 Hz\n"
     "melvar: sample 1 is at 100 Hz, below the lowest rate the 86 board plays: it sounds at 131 Hz\n", true},
    // The beeper plays 100 Hz (its timer counts to 65535) and 65000 Hz.
    {"pack_rates_the_beeper_plays", ODD_RATES_PACK " && PC98_KEYS=keys.txt PC98_AUDIO=none melvar -B odd.roz",
     {"p.roz"}, 0, "", true},
    {"pack_rates_under_a_rate_option", ODD_RATES_PACK " && PC98_KEYS=keys.txt PC98_AUDIO=none melvar -H -R8000 odd.roz",
     {"p.roz"}, 0, "", true},
    // A manifest saved with a byte order mark makes the same pack.
    {"manifest_with_a_byte_order_mark",
     "rozpack --extract p.roz x > /dev/null && printf \"\\357\\273\\277\" | cat - x/pack.txt > x/bom.txt && "
     "rozpack --manifest x/bom.txt o.roz > /dev/null 2> note.txt && cmp o.roz p.roz",
     {"p.roz"}, 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Notes, CarelessInput, testing::ValuesIn(note_cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A signal that ends rozpack leaves no temporary beside the pack, and the old pack as it was;
// the run ends by that signal. (A long input: five minutes of sound, rendered by melvar.)
TEST(CarelessInputSignals, RozpackLeavesNoTemporary)
{
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        pc98::test::TempDir folder;
        make_fixtures(folder);
        const FileState pack = state_of(folder / "p.roz");
        const std::string command =
            "cd '" + folder.path() + "' && PATH='" PROGRAMS_DIR ":'\"$PATH\" && printf '0 0\\n300 esc\\n' > long.txt && "
            "PC98_KEYS=long.txt PC98_AUDIO=wav:long.wav melvar -S p.roz > /dev/null && "
            "{ rozpack p.roz --force --adpcm long.wav > /dev/null 2>&1 & pid=$!; "
            "while ! ls p.roz.* > /dev/null 2>&1; do sleep 0.01; done; kill -" + std::string(signal) + " $pid; wait $pid; "
            "echo $? > status; }; ls > left";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(folder.read("status"), std::string(signal) == "TERM" ? "143\n" : "129\n");
        EXPECT_EQ(folder.read("left").find("p.roz."), std::string::npos) << folder.read("left");
        EXPECT_TRUE(state_of(folder / "p.roz") == pack);
    }
}

} // namespace
