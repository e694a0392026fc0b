#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace pc98 {
namespace {

// Expected bytes from the Shift-JIS code table.
TEST(Sjis, ConvertsWithTheCp932Mapping)
{
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"～", "\x81\x60"},                    // U+FF5E: only CP932 maps it to 81 60
        {"\u3000", "\x81\x40"},                 // ideographic space
        {"ＸＭＳ", "\x82\x77\x82\x6C\x82\x72"},  // full-width letters
        {"が", "\x82\xAA"},
        {"ｱ", "\xB1"},                          // half-width katakana: one byte
        {"Usage : tov\n", "Usage : tov\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(sjis(c.utf8)), c.bytes) << c.utf8;
}

TEST(Sjis, SameTextGivesTheSameLastingPointer)
{
    const char* first = sjis("ＥＭＢが確保できません");
    std::string buffer = "ＥＭＢが確保できません";
    EXPECT_EQ(sjis(buffer.c_str()), first);
    buffer = "が";
    EXPECT_STREQ(sjis(buffer.c_str()), "\x82\xAA");
}

TEST(SjisDeathTest, TextWithoutShiftJisFormAborts)
{
    EXPECT_DEATH(sjis("\xF0\x9F\x98\x80"), "no Shift-JIS form");  // an emoji
}

} // namespace
} // namespace pc98
