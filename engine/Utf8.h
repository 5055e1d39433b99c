#pragma once

#include <cstddef>
#include <string_view>

// Character positions count Unicode code points of UTF-8 text. A byte that does not
// start a well-formed sequence counts as one character of its own, so names that are
// not valid UTF-8 still have a length and positions.
namespace korvel::utf8 {

// Code points of malformed bytes lie above Unicode, one value per byte, so they never
// compare equal to a real character or to another byte.
inline constexpr char32_t MalformedBase = 0x110000;

struct Decoded {
    char32_t codePoint;  // MalformedBase + byte for a malformed byte
    std::size_t length;  // bytes taken, at least 1
    bool valid;
};

// The character that starts at byte offset pos (pos < text.size()).
Decoded DecodeAt(std::string_view text, std::size_t pos);

// Where a walk over at most `characters` characters from byte offset `offset` ends: its
// byte offset, and how many characters it took before the text ended.
struct Walk {
    std::size_t offset;
    std::size_t characters;
};
Walk WalkCharacters(std::string_view text, std::size_t offset, std::size_t characters);

std::size_t CountCharacters(std::string_view text);

// Byte offset of the character with the given index (from 0); text.size() when the
// text has no such character.
std::size_t OffsetOfCharacter(std::string_view text, std::size_t characterIndex);

}  // namespace korvel::utf8
