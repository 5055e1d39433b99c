/*
 * Checks how files whose composed names come out equal, such as burst shots taken in the same
 * second, are told apart by " (2)", " (3)" and so on. The tests go from the inside out: first the
 * settings that switch the numbering on, then the numbering of a plain list of names, then its
 * place in a whole batch. There the same rows run through the list composed at once, the names
 * produced row by row, and the batch check against a fake folder, and these must agree. The last
 * tests fix what numbering leaves to the checks: duplicates when it is off, clashes with folder
 * entries, and names that grow too long.
 */
#include "engine/EqualNames.h"
#include "engine/NameChecks.h"
#include "engine/RenameBatch.h"

#include "FakeFolder.h"
#include "common/AsciiFolding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GCC 12 warns about every member a designated initializer leaves out, even those that
// have default values; the tables name only the inputs that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvel {
namespace {

using test::FoldAscii;

// These values go into dateFormatIndex and so must match the order of the program's date formats;
// only the two with a time let equal names be numbered.
constexpr int YearMonthDay = 0;
constexpr int YearMonthDayTime = 2;
constexpr int DayMonthYearTime = 3;
// Marks a photo without a fraction of a second. Zero can't serve for that, since it is a real
// fraction and sorts first.
constexpr std::int32_t None = -1;

// The defaults meet all the conditions for numbering at once, so a test switches it off by
// changing a single argument.
RenameSettings Photographers(std::string mask = "[&] Urlaub", int format = YearMonthDayTime)
{
    RenameSettings settings;
    settings.mask = std::move(mask);
    settings.dateFormatIndex = format;
    settings.recordingDate = true;
    return settings;
}

// Each false row takes away one condition and keeps the others, so a failure points to the
// condition that is no longer looked at.
TEST(NumbersEqualNames, OnlyWithTheRecordingDateATimeAndTheDateInTheMask)
{
    struct Case {
        const char* what;
        RenameSettings settings;
        bool numbers;
    } const cases[] = {
        {"recording date, time, [&]", Photographers(), true},
        {"day first with time", Photographers("[&]", DayMonthYearTime), true},
        {"with [#] as well", Photographers("[&] [#]"), true},
        {"a format without the time", Photographers("[&] Urlaub", YearMonthDay), false},
        {"no [&] in the mask", Photographers("Urlaub [$]"), false},
        {"the modification date", {.mask = "[&] Urlaub", .dateFormatIndex = YearMonthDayTime}, false},
        {"a format index outside the list", Photographers("[&]", 7), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumbersEqualNames(c.settings), c.numbers) << c.what;
}

// An empty list of fractions counts as none known. In the row with 500000000, 0 and 250000000 the
// second photo is earliest and keeps the plain name, the third gets (2) and the first (3). A
// single missing fraction puts the whole group back into row order, because a partial order could
// not place that photo.
TEST(NumberEqualNames, BurstShotsGetNumbersInTheOrderTheyWereTaken)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::int32_t> subseconds;
        std::vector<std::string> expected;
    } const cases[] = {
        {"all different stay", {"a.jpg", "b.jpg"}, {}, {"a.jpg", "b.jpg"}},
        {"without fractions in the batch's order",
         {"2024 Urlaub.JPG", "2024 Urlaub.JPG", "2024 Urlaub.JPG"},
         {None, None, None},
         {"2024 Urlaub.JPG", "2024 Urlaub (2).JPG", "2024 Urlaub (3).JPG"}},
        {"with fractions in their order",
         {"x.JPG", "x.JPG", "x.JPG"},
         {500000000, 0, 250000000},
         {"x (3).JPG", "x.JPG", "x (2).JPG"}},
        {"one without a fraction: the batch's order",
         {"x.JPG", "x.JPG", "x.JPG"},
         {500000000, None, 250000000},
         {"x.JPG", "x (2).JPG", "x (3).JPG"}},
        {"equal fractions keep the batch's order", {"x.JPG", "x.JPG"}, {7, 7}, {"x.JPG", "x (2).JPG"}},
        {"groups apart, each from (2)",
         {"a.JPG", "b.JPG", "a.JPG", "b.JPG", "a.JPG"},
         {},
         {"a.JPG", "b.JPG", "a (2).JPG", "b (2).JPG", "a (3).JPG"}},
        {"letter case: equal, each keeps its own",
         {"Urlaub.JPG", "urlaub.jpg"},
         {},
         {"Urlaub.JPG", "urlaub (2).jpg"}},
        {"a number another name bears is passed over",
         {"x.jpg", "x.jpg", "x (2).jpg"},
         {},
         {"x.jpg", "x (3).jpg", "x (2).jpg"}},
        {"without an extension", {"2024-03-05 070809", "2024-03-05 070809"}, {}, {"2024-03-05 070809", "2024-03-05 070809 (2)"}},
        {"two extensions: before the last", {"a.tar.gz", "a.tar.gz"}, {}, {"a.tar.gz", "a.tar (2).gz"}},
        {"empty names stay empty for the batch to refuse", {"", ""}, {}, {"", ""}},
        {"names that may not be stay what they are", {"a:b.jpg", "a:b.jpg"}, {}, {"a:b.jpg", "a:b (2).jpg"}},
    };
    for (const Case& c : cases) {
        // The numbering rewrites the list in place, so it works on a copy of the constant case.
        std::vector<std::string> names = c.names;
        NumberEqualNames(names, c.subseconds, FoldAscii);
        EXPECT_EQ(names, c.expected) << c.what;
    }
}

// Names equal only under the full folding (ß and SS) are equal; names that the folding
// does not touch are compared as they are, and a numbered name another name folds to is
// passed over.
TEST(NumberEqualNames, NamesAreEqualAsTheBatchFoldsThem)
{
    // Folds ß, two bytes in UTF-8, to "ss" and lowers ASCII letters. At the last byte substr
    // yields a shorter piece, which simply doesn't match.
    const CaseFolding fold = [](std::string_view name) {
        std::string folded;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name.substr(i, 2) == "\xC3\x9F") {  // ß
                folded += "ss";
                // Steps over the second byte of ß, which would otherwise be copied into the folded
                // name.
                ++i;
            } else {
                folded += static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]);
            }
        }
        return folded;
    };
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it. The first two names both fold to "strasse.jpg"; (2) is
    // borne by the third, so the second gets (3).
    std::vector<std::string> names = {"Stra\xC3\x9F" "e.jpg", "STRASSE.JPG", "strasse (2).jpg"};
    NumberEqualNames(names, {}, fold);
    EXPECT_EQ(names, (std::vector<std::string>{"Stra\xC3\x9F" "e.jpg", "STRASSE (3).JPG", "strasse (2).jpg"}));

    std::vector<std::string> exact = {"a.jpg", "A.JPG", "a.jpg"};
    NumberEqualNames(exact, {}, {});
    EXPECT_EQ(exact, (std::vector<std::string>{"a.jpg", "A.JPG", "a (2).jpg"})) << "without a folding, exactly";
}

// Two hundred photos, three bursts among them: every name is unique afterwards, and the
// batch has nothing to refuse.
TEST(ComposeBatchNames, TheBatchAndThePreviewGiveTheSameNames)
{
    const RenameSettings settings = Photographers();
    std::vector<std::string> oldNames;
    std::vector<std::string> dates;
    std::vector<std::int32_t> fractions;
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        oldNames.push_back(name);
        // Bursts of 4, 5 and 6 shots at 20, 100 and 150; the middle one's fractions in
        // reverse of the names.
        int second = i;
        if (i >= 20 && i < 24)
            second = 20;
        if (i >= 100 && i < 105)
            second = 100;
        if (i >= 150 && i < 156)
            second = 150;
        char date[32];
        // Row 100 gives 07:01:40 and row 150 gives 07:02:30, so outside the bursts each row has a
        // second of its own.
        std::snprintf(date, sizeof date, "05.03.2024 %02d:%02d:%02d", 7 + second / 3600, second / 60 % 60, second % 60);
        dates.push_back(date);
        // Falls from 500000000 at row 100 to 100000000 at row 104, so the last row of this burst
        // was taken first. The other two bursts have no fractions and follow row order.
        fractions.push_back(i >= 100 && i < 105 ? (105 - i) * 100000000 : None);
    }
    std::vector<NameAndDate> rows;
    for (std::size_t i = 0; i < oldNames.size(); ++i)
        rows.push_back({oldNames[i], dates[i], fractions[i]});

    const std::vector<std::string> batch = ComposeBatchNames(settings, rows, FoldAscii);
    const BatchNames names(
        settings, rows.size(), [&](std::size_t row) { return rows[row]; }, FoldAscii);
    std::vector<std::string> streamed;
    // The streamed list can equal the batch's only if the walk visits every row, in order.
    names.ForEach([&](std::size_t row, std::string_view oldName, std::string_view name) {
        EXPECT_EQ(oldName, oldNames[row]);
        streamed.emplace_back(name);
        return true;
    });
    EXPECT_EQ(streamed, batch);
    // Asks for single names out of the walk's context: rows outside any burst, and first and last
    // shots of bursts, where the number depends on other rows.
    for (const std::size_t row : {0, 20, 23, 100, 104, 155, 199})
        EXPECT_EQ(names.NameOf(row), batch[row]) << "row " << row;
    EXPECT_EQ(batch[20], "2024-03-05 070020 Urlaub.JPG");
    EXPECT_EQ(batch[23], "2024-03-05 070020 Urlaub (4).JPG");
    EXPECT_EQ(batch[104], "2024-03-05 070140 Urlaub.JPG") << "taken first";
    EXPECT_EQ(batch[100], "2024-03-05 070140 Urlaub (5).JPG") << "taken last";
    EXPECT_EQ(batch[155], "2024-03-05 070230 Urlaub (6).JPG");

    test::FakeFolder folder;
    for (const std::string& name : oldNames)
        folder.Add(name);
    // Judged from the settings and the row count alone, before any name is composed; numbering is
    // what lets a mask without a counter pass for 200 rows.
    EXPECT_TRUE(BatchMayStart(settings, rows.size()));
    const BatchCheck check = CheckBatch(settings, rows, folder, FoldAscii, {[] { return 45356.5; }, ","});
    ASSERT_TRUE(check.Passed()) << check.message;
    EXPECT_EQ(check.journal.newNames, batch);
}

// Outside its case the rule changes nothing: the modification date, or a format
// without the time, keeps the first message and the refusal of equal names.
TEST(ComposeBatchNames, WithoutTheRuleEqualNamesAreRefusedAsBefore)
{
    const std::vector<std::string> oldNames = {"a.jpg", "b.jpg"};
    const std::vector<NameAndDate> rows = {{oldNames[0], "05.03.2024 07:08:09"}, {oldNames[1], "05.03.2024 07:08:09"}};
    const DayClock clock{[] { return 45356.5; }, ","};
    // The first settings lack the time, the second the recording date; both rows carry the same
    // date, so both names come out equal.
    for (RenameSettings settings : {Photographers("[&] Urlaub", YearMonthDay),
                                    RenameSettings{.mask = "[&] Urlaub", .dateFormatIndex = YearMonthDayTime}}) {
        EXPECT_FALSE(BatchMayStart(settings, 2));
        test::FakeFolder folder{"a.jpg", "b.jpg"};
        // The full check is run even though the early one has already said no, to show that it
        // finds the duplicate by itself.
        const BatchCheck check = CheckBatch(settings, rows, folder, FoldAscii, clock);
        EXPECT_EQ(check.failedTest, NameTest::Duplicate);
    }
    // A numbered name that an entry of the folder already bears is refused like any.
    test::FakeFolder folder{"a.jpg", "b.jpg", "2024-03-05 070809 (2).jpg"};
    // Numbering passes over names within the batch but doesn't look into the folder. The second
    // row therefore becomes "2024-03-05 070809 (2).jpg" and meets the entry that is already there.
    const BatchCheck check = CheckBatch(Photographers("[&]"), rows, folder, FoldAscii, clock);
    EXPECT_EQ(check.failedTest, NameTest::Clash);
    EXPECT_EQ(check.newName, "2024-03-05 070809 (2).jpg");
}

// A number that makes a name longer than the folder takes is refused with the numbered
// name, in the batch and in the preview alike: never cut to fit.
TEST(ComposeBatchNames, ANumberThatMakesANameTooLongIsRefusedNotCut)
{
    const std::vector<std::string> oldNames = {"a.jpg", "b.jpg"};
    const std::vector<NameAndDate> rows = {{oldNames[0], "05.03.2024 07:08:09"}, {oldNames[1], "05.03.2024 07:08:09"}};
    // "2024-03-05 070809 " and ".jpg" around the text: 255 bytes, 259 with " (2)".
    const RenameSettings settings = Photographers("[&] " + std::string(255 - 18 - 4, 'x'));
    test::FakeFolder folder{"a.jpg", "b.jpg"};
    const BatchCheck check = CheckBatch(settings, rows, folder, FoldAscii, {[] { return 45356.5; }, ","});
    EXPECT_EQ(check.failedTest, NameTest::TooLong);
    // Row 0 fits exactly with 255 bytes, so only the four bytes of " (2)" push row 1 over the
    // limit; the length must be checked after numbering.
    EXPECT_EQ(check.failedRow, 1u);
    EXPECT_EQ(check.newName.size(), 259u);
    EXPECT_TRUE(check.newName.ends_with(" (2).jpg")) << check.newName;

    const BatchNames names(settings, rows.size(), [&](std::size_t row) { return rows[row]; }, FoldAscii);
    test::FakeFolder shown{"a.jpg", "b.jpg"};
    // Unlike the batch check, which reports one failing row, this gives a verdict for each row, so
    // the first name must show as fine beside the refused second.
    const CheckedNames checked = CheckEveryName(names, shown, FoldAscii);
    EXPECT_EQ(checked.problems, (std::vector<NameProblem>{NameProblem::None, NameProblem::TooLong}));
    EXPECT_EQ(names.NameOf(1), check.newName);
}

}  // namespace
}  // namespace korvel
