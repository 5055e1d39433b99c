#pragma once

#include <string>
#include <string_view>

namespace korvel {

// Unicode full case folding of UTF-8 text ("Straße" and "STRASSE" fold equal).
// Malformed bytes are kept as they are, so different names never fold into one another
// by way of an invalid byte.
std::string FoldCaseFull(std::string_view utf8);

// Unicode simple case folding of one code point (one character stays one character).
// Values above Unicode, which stand for malformed bytes, are returned unchanged.
char32_t FoldCaseSimple(char32_t codePoint);

}  // namespace korvel
