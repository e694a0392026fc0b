// Shift-JIS console bytes shown on a UTF-8 terminal. Expected UTF-8 worked out from the
// code tables (あ = 82 A0 = U+3042 = E3 81 82).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/console_text.h"
#include "platform/machine/console/console.h"

namespace pc98 {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(ConsoleText, ConvertsShiftJisAndGuardsTheTerminal)
{
    struct Case {
        const char* what;
        std::string sjis, utf8;
    };
    const Case cases[] = {
        {"hiragana", "\x82\xA0", "\xE3\x81\x82"},
        {"wave dash", "\x81\x60", "\xEF\xBD\x9E"},
        {"half-width katakana", "\xB1", "\xEF\xBD\xB1"},
        {"line ends and tab pass", "a\r\nb\tc", "a\r\nb\tc"},
        {"undefined single byte", "\x80", fffd},
        {"lead byte without a trail", "\x82 x", fffd + " x"},
        {"escape sequence shown", "\x1B[2J", "^[[2J"},
        {"bell and backspace shown", "\x07\x08", "^G^H"},
        {"delete shown", "\x7F", "^?"},
        {"unassigned top byte", "\xFD", fffd},
    };
    for (const Case& c : cases) {
        host::Cp932ToUtf8 converter;
        EXPECT_EQ(converter.convert(c.sjis) + converter.finish(), c.utf8) << c.what;
    }
}

TEST(ConsoleText, CharacterSplitAcrossWritesIsJoined)
{
    host::Cp932ToUtf8 converter;
    EXPECT_EQ(converter.convert("x\x82"), "x");
    EXPECT_EQ(converter.convert("\xA0y"), "\xE3\x81\x82y");
    EXPECT_EQ(converter.convert("\x82"), "");
    EXPECT_EQ(converter.finish(), fffd);
}

TEST(ConsoleText, LocaleDecidesAutomaticEncoding)
{
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        bool utf8;
    };
    const Case cases[] = {
        {"", "", "ja_JP.UTF-8", true},
        {"", "", "ja_JP.utf8", true},
        {"", "", "ja_JP.SJIS", false},
        {"C", "", "ja_JP.UTF-8", false},  // LC_ALL wins
        {"", "en_US.UTF-8", "C", true},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lc_all, 1);
        setenv("LC_CTYPE", c.lc_ctype, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(host::locale_is_utf8(), c.utf8) << c.lc_all << "/" << c.lc_ctype << "/" << c.lang;
    }
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
}

std::string drain(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return text;
}

TEST(Console, WritesAreHeldUntilFlushedThenConverted)
{
    for (ConsoleEncoding encoding : {ConsoleEncoding::utf8, ConsoleEncoding::sjis}) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
        {
            Console console(encoding, nullptr, ends[1]);
            console.write("\x82\xA0\x07", 3);
            EXPECT_EQ(drain(ends[0]), "");
            console.write("\x82", 1);
            console.finish();
        }
        close(ends[1]);
        EXPECT_EQ(drain(ends[0]), encoding == ConsoleEncoding::utf8 ? "\xE3\x81\x82^G" + fffd : "\x82\xA0\x07\x82");
        close(ends[0]);
    }
}

TEST(Console, CaptureGetsExactBytesWhateverTheEncoding)
{
    std::string captured;
    Console console(ConsoleEncoding::utf8, &captured);
    console.write("\x82\xA0\x1B", 3);
    console.finish();
    EXPECT_EQ(captured, "\x82\xA0\x1B");
}

} // namespace
} // namespace pc98
