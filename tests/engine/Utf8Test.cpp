/*
 * Checks decoding, counting and offset lookup on one shared table of well-formed and malformed
 * UTF-8. A row stores just the byte offset at which each character starts, and the expected count
 * is the length of that list, so the counting and offset tests work from the same expectation.
 */
#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace korvel::utf8 {
namespace {

struct TextCase {
    const char* what;
    std::string_view text;
    std::vector<std::size_t> characterOffsets;  // byte offset of each character, in order
};

// Offsets follow from the lengths before them: in the text a, €, a four-byte character, z, the
// lengths 1, 3 and 4 give 0, 1, 4, 8. Some literals are split, as in "a\x80" "b", because b is a
// hex digit and would be read into the escape.
const std::vector<TextCase> Texts = {
    {"empty", "", {}},
    {"ASCII", "abc", {0, 1, 2}},
    {"two-byte characters", "Größe", {0, 1, 2, 4, 6}},
    {"three- and four-byte characters", "a€\xF0\x9F\x98\x80z", {0, 1, 4, 8}},
    {"lone malformed byte", "\xFF", {0}},
    {"continuation byte without a lead", "a\x80" "b", {0, 1, 2}},
    {"sequence cut by the end of the text", "A\xC3", {0, 1}},
    {"sequence cut by an ASCII byte", "\xE2\x82" "a", {0, 1, 2}},
    {"overlong form", "\xC0\xAF", {0, 1}},
    {"surrogate", "\xED\xA0\x80", {0, 1, 2}},
    {"beyond Unicode", "\xF4\x90\x80\x80", {0, 1, 2, 3}},
    {"valid after malformed", "\xFFö", {0, 1}},
};

TEST(Utf8, CountsCodePointsAndMalformedBytes)
{
    for (const TextCase& c : Texts)
        EXPECT_EQ(CountCharacters(c.text), c.characterOffsets.size()) << c.what;
}

TEST(Utf8, OffsetOfEveryCharacterAndBeyondTheEnd)
{
    for (const TextCase& c : Texts) {
        for (std::size_t i = 0; i < c.characterOffsets.size(); ++i)
            EXPECT_EQ(OffsetOfCharacter(c.text, i), c.characterOffsets[i]) << c.what << ", character " << i;
        EXPECT_EQ(OffsetOfCharacter(c.text, c.characterOffsets.size()), c.text.size()) << c.what;
        // Past the end the result stays at the text's size: for "abc", indexes 3 and 8 both give
        // 3.
        EXPECT_EQ(OffsetOfCharacter(c.text, c.characterOffsets.size() + 5), c.text.size()) << c.what;
    }
}

TEST(Utf8, MalformedBytesDecodeToDistinctValuesAboveUnicode)
{
    const Decoded ff = DecodeAt("\xFF", 0);
    const Decoded fe = DecodeAt("\xFE", 0);
    EXPECT_FALSE(ff.valid);
    EXPECT_EQ(ff.length, 1u);
    EXPECT_EQ(ff.codePoint, MalformedBase + 0xFF);
    EXPECT_NE(ff.codePoint, fe.codePoint);
    const Decoded euro = DecodeAt("x€", 1);
    EXPECT_TRUE(euro.valid);
    EXPECT_EQ(euro.codePoint, U'€');
    EXPECT_EQ(euro.length, 3u);
}

}  // namespace
}  // namespace korvel::utf8
