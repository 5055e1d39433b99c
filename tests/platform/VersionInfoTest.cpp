/*
 * Compares the version texts with values built from the build's own version macros and with fixed
 * product names. The numeric test settles how many parts may be asked for, and the entry table
 * then relies on the same function for its FileVersion row, so a fault in the first shows up in
 * both.
 */
#include "platform/VersionInfo.h"

#include "platform/VersionData.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

// Derived from the macros, so a new version number needs no change in the expected texts.
const std::string kMajor = std::to_string(KORVEL_VERSION_MAJOR);
const std::string kMinor = std::to_string(KORVEL_VERSION_MINOR);
const std::string kPatch = std::to_string(KORVEL_VERSION_PATCH);
const std::string kTweak = std::to_string(KORVEL_VERSION_TWEAK);

TEST(VersionInfoTest, FileVersionGivesTheFirstPartsJoinedByPoints)
{
    struct Case {
        int parts;
        std::string expected;
    };
    // One to four parts are valid; 0, 5 and -1 give an empty text rather than a shortened or
    // padded version.
    const Case cases[] = {
        {1, kMajor},
        {2, kMajor + "." + kMinor},
        {3, kMajor + "." + kMinor + "." + kPatch},
        {4, kMajor + "." + kMinor + "." + kPatch + "." + kTweak},
        {0, ""},
        {5, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileVersionText(c.parts), c.expected) << c.parts << " parts";
}

TEST(VersionInfoTest, StringEntriesByNameWithoutRegardToCase)
{
    struct Case {
        const char* entry;
        std::string expected;
    };
    // ProductNam and ProductNames are one letter short and one too long, so matching by prefix
    // would fail here.
    const Case cases[] = {
        {"ProductName", "Korvel"},
        {"productname", "Korvel"},
        {"FileVersion", GetFileVersionText(4)},
        {"CompanyName", "Tindel Software"},
        {"ProductNam", ""},
        {"ProductNames", ""},
        {"", ""},
        {"Comments", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetVersionString(c.entry), c.expected) << '"' << c.entry << '"';
}

TEST(VersionInfoTest, TheLegalNoticeIsACopyrightOfTheMaker)
{
    const std::string notice = GetVersionString("LegalCopyright");
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(notice.rfind("© ", 0), 0u) << notice;
    EXPECT_NE(notice.find("Tindel Software"), std::string::npos) << notice;
}

}  // namespace
}  // namespace korvel
