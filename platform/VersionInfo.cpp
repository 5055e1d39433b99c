/*
 * Answers queries for the version data that the build supplies as macros. GetVersionString looks a
 * name up in a small table whose two version entries come from GetFileVersionText, so both
 * functions draw on the same four numbers.
 */
#include "platform/VersionInfo.h"

#include "platform/VersionData.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvel {

namespace {

// A version number has four 16-bit parts; a larger CMake version component would be
// cut off silently on systems that store it that way, so refuse it here.
constexpr std::array<long, 4> kFileVersion{KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR,
                                           KORVEL_VERSION_PATCH, KORVEL_VERSION_TWEAK};
static_assert(kFileVersion[0] >= 0 && kFileVersion[0] <= UINT16_MAX
                  && kFileVersion[1] >= 0 && kFileVersion[1] <= UINT16_MAX
                  && kFileVersion[2] >= 0 && kFileVersion[2] <= UINT16_MAX
                  && kFileVersion[3] >= 0 && kFileVersion[3] <= UINT16_MAX,
              "each part of the project version must fit in 16 bits");

struct VersionEntry {
    std::string_view name;
    std::string_view value;
};

char LowerAscii(char c)
{
    // Leaves everything but A to Z alone, independent of the locale; bytes of UTF-8 sequences pass
    // unchanged.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameAsciiName(std::string_view a, std::string_view b)
{
    // The form with both ends also compares lengths, so a mere prefix such as "Product" does not
    // match "ProductName".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::string GetVersionString(std::string_view entryName)
{
    // Static because it is built once and the table's views point into it.
    static const std::string fullVersion = GetFileVersionText(4);
    const std::array<VersionEntry, 8> entries{{
        {"ProductName", KORVEL_PRODUCT_NAME},
        {"LegalCopyright", KORVEL_LEGAL_COPYRIGHT},
        {"CompanyName", KORVEL_COMPANY_NAME},
        {"FileDescription", KORVEL_FILE_DESCRIPTION},
        {"FileVersion", fullVersion},
        {"ProductVersion", fullVersion},
        {"InternalName", KORVEL_EXECUTABLE_NAME},
        {"OriginalFilename", KORVEL_EXECUTABLE_NAME},
    }};
    for (const VersionEntry& entry : entries) {
        // The caller gets a copy of its own, independent of the table, which ends with this call.
        if (SameAsciiName(entry.name, entryName))
            return std::string(entry.value);
    }
    return {};
}

std::string GetFileVersionText(int parts)
{
    // Checked before indexing, as the loop below trusts the count.
    if (parts < 1 || parts > static_cast<int>(kFileVersion.size()))
        return {};
    std::string text = std::to_string(kFileVersion[0]);
    // For 3 parts of 1, 2, 3, 4 this appends ".2" and ".3" to "1".
    for (int i = 1; i < parts; ++i)
        text += '.' + std::to_string(kFileVersion[i]);
    return text;
}

}  // namespace korvel
