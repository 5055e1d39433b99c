/*
 * Splits UTF-8 text into code points, taking each malformed byte as a character of its own.
 * DecodeAt checks one sequence, WalkCharacters repeats that from an offset, and counting and
 * indexing are walks from the start of the text.
 */
#include "engine/Utf8.h"

namespace korvel::utf8 {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length 1 makes a walk resume at the very next byte, so a valid character after a broken lead is
// still found.
Decoded Malformed(unsigned char byte)
{
    return {MalformedBase + byte, 1, false};
}

}  // namespace

Decoded DecodeAt(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms of values below 0x80, F5 and above only values
    // past 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; codePoint = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; codePoint = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; codePoint = lead & 0x07; minimum = 0x10000;
    } else {
        return Malformed(lead);
    }
    if (pos + length > text.size())
        return Malformed(lead);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte))
            return Malformed(lead);
        // The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not well-formed UTF-8.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return Malformed(lead);
    return {codePoint, length, true};
}

// Names are mostly ASCII, so the walk steps over plain bytes without decoding them.
Walk WalkCharacters(std::string_view text, std::size_t offset, std::size_t characters)
{
    std::size_t taken = 0;
    while (taken < characters && offset < text.size()) {
        if (static_cast<unsigned char>(text[offset]) < 0x80)
            ++offset;
        else
            offset += DecodeAt(text, offset).length;
        ++taken;
    }
    return {offset, taken};
}

std::size_t CountCharacters(std::string_view text)
{
    // Each character takes at least one byte, so this limit never stops the walk before the text
    // ends.
    return WalkCharacters(text, 0, text.size()).characters;
}

std::size_t OffsetOfCharacter(std::string_view text, std::size_t characterIndex)
{
    return WalkCharacters(text, 0, characterIndex).offset;
}

}  // namespace korvel::utf8
