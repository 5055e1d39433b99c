#include "platform/CaseFolding.h"

#include "engine/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

bool IsAscii(unsigned char byte)
{
    return byte < 0x80;
}

char AsciiLower(char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
}

void AppendUtf8(std::string& out, UChar32 codePoint)
{
    char buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, codePoint);
    out.append(buffer, static_cast<std::size_t>(length));
}

// Folds one run of well-formed non-ASCII text. Full folding may turn one character
// into several ("ß" into "ss"), so ICU folds the whole run at once.
void FoldRun(std::string_view run, std::string& out)
{
    thread_local std::vector<UChar> source;
    thread_local std::vector<UChar> folded;
    source.clear();
    for (std::size_t pos = 0; pos < run.size();) {
        const utf8::Decoded decoded = utf8::DecodeAt(run, pos);
        UChar units[2];
        std::int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, static_cast<UChar32>(decoded.codePoint));
        source.insert(source.end(), units, units + length);
        pos += decoded.length;
    }
    // Full folding grows a text at most threefold; a second pass takes the size ICU asks for.
    folded.resize(source.size() * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        length = u_strFoldCase(folded.data(), static_cast<std::int32_t>(folded.size()),
                               source.data(), static_cast<std::int32_t>(source.size()),
                               U_FOLD_CASE_DEFAULT, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        folded.resize(static_cast<std::size_t>(length) + 1);
    }
    if (U_FAILURE(status)) {
        out.append(run);
        return;
    }
    for (std::int32_t i = 0; i < length;) {
        UChar32 codePoint;
        U16_NEXT_UNSAFE(folded.data(), i, codePoint);
        AppendUtf8(out, codePoint);
    }
}

}  // namespace

std::string FoldCaseFull(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // A run of ASCII is copied at once and lowered in place.
        std::size_t asciiEnd = pos;
        while (asciiEnd < utf8.size() && IsAscii(static_cast<unsigned char>(utf8[asciiEnd])))
            ++asciiEnd;
        if (asciiEnd > pos) {
            const std::size_t from = out.size();
            out.append(utf8.substr(pos, asciiEnd - pos));
            std::transform(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                           out.begin() + static_cast<std::ptrdiff_t>(from), AsciiLower);
            pos = asciiEnd;
            continue;
        }
        // Gather the well-formed non-ASCII characters up to the next ASCII or malformed byte.
        const std::size_t start = pos;
        while (pos < utf8.size() && !IsAscii(static_cast<unsigned char>(utf8[pos]))) {
            const utf8::Decoded decoded = utf8::DecodeAt(utf8, pos);
            if (!decoded.valid)
                break;
            pos += decoded.length;
        }
        if (pos > start) {
            FoldRun(utf8.substr(start, pos - start), out);
        } else {
            // A malformed byte stays as it is: it has no case, and keeping it keeps two
            // different names from folding into one.
            out.push_back(utf8[pos]);
            ++pos;
        }
    }
    return out;
}

char32_t FoldCaseSimple(char32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return codePoint;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(codePoint), U_FOLD_CASE_DEFAULT));
}

}  // namespace korvel
