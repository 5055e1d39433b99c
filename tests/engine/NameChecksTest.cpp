/*
 * Checks the marks the preview puts on new names against expected lists, against the batch's own
 * refusal and against a checker asked row by row. Old names go through BatchNames, which composes
 * the new ones from the mask, and CheckEveryName judges them against a FakeFolder, ignoring ASCII
 * letter case. Fixed cases pin down which problem wins, and random batches look for disagreement
 * between the ways of checking. The remaining tests cover the German texts and the table that
 * finds rows by key.
 */
#include "engine/NameChecks.h"
#include "engine/RenameBatch.h"

#include "FakeFolder.h"
#include "common/AsciiFolding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvel {
namespace {

using test::FakeFolder;
using test::FoldAscii;
using ::testing::ElementsAre;
using enum NameProblem;

constexpr std::string_view Date = "05.03.2024 07:08:09";

std::vector<NameAndDate> Rows(const std::vector<std::string>& names)
{
    std::vector<NameAndDate> rows;
    for (const std::string& name : names)
        rows.push_back({name, Date});
    return rows;
}

// The lambda reads rows by reference, so rows has to be declared before names and live as long as
// names is asked. The folder is used as the caller filled it; old names are not added here.
CheckedNames CheckAll(const RenameSettings& settings, const std::vector<std::string>& oldNames, FakeFolder& folder)
{
    const std::vector<NameAndDate> rows = Rows(oldNames);
    const BatchNames names(settings, rows.size(), [&](std::size_t row) { return rows[row]; });
    return CheckEveryName(names, folder, FoldAscii);
}

// Each case: the rows' old names (all in the folder, with the extra entries), the mask,
// and every row's first problem as the preview marks it.
TEST(CheckEveryName, MarksEachRowWithItsFirstProblem)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> otherEntries;
        RenameSettings settings;
        std::vector<NameProblem> expected;
    };
    // Longer than the 255 set for the folder below, so a mask made of it is refused for its length
    // unless an earlier test refuses it first.
    const std::string longStem(300, 'x');
    // The file's extension is kept after the composed stem: "neu [#]" from 2 turns "neu 1.txt"
    // into "neu 2.txt" and "neu 2.txt" into "neu 3.txt". The first is taken although its bearer is
    // itself to be renamed. With the mask "x" both rows become "x.txt", an entry already there:
    // row 0 is Taken, and row 1 is Duplicate because equality with an earlier row is found before
    // the folder's entry.
    const Case cases[] = {
        {"fine", {"a.txt", "b.txt"}, {}, {.mask = "neu [#]"}, {None, None}},
        {"empty", {"a"}, {}, {.mask = ""}, {Empty}},
        {"a forbidden character", {"a.txt", "b.txt"}, {}, {.mask = "[$]:[#]"}, {Characters, Characters}},
        {"too long", {"a.txt"}, {}, {.mask = longStem}, {TooLong}},
        {"characters before length", {"a.txt"}, {}, {.mask = longStem + "?"}, {Characters}},
        {"both of an equal pair, letter case ignored", {"a.txt", "A.TXT", "c.txt"}, {}, {.mask = "X[$]"},
         {Duplicate, Duplicate, None}},
        {"a name the file bears already", {"a.txt", "b.txt"}, {}, {.mask = "[$]", .searchText = "b", .replaceText = "c"},
         {Unchanged, None}},
        {"the name of another entry, a selected row's too", {"neu 1.txt", "neu 2.txt"}, {"neu 3.txt"},
         {.mask = "neu [#]", .startNumber = 2},
         {Taken, Taken}},
        {"the earlier of a pair keeps its own problem", {"a.txt", "b.txt"}, {"x.txt"}, {.mask = "x"},
         {Taken, Duplicate}},
        {"a folder's dot entries are taken", {"a"}, {".."}, {.mask = ".."}, {Taken}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolder folder;
        for (const std::string& name : c.rows)
            folder.Add(name);
        for (const std::string& name : c.otherEntries)
            folder.Add(name);
        folder.SetNameMax(255);
        EXPECT_EQ(CheckAll(c.settings, c.rows, folder).problems, c.expected);
    }
}

TEST(CheckEveryName, DuplicatesPointAtEachOtherAndAreCounted)
{
    // The folder stays empty, which is why IMG_4002.JPG, composed to the name it had, counts as
    // None here and not as Unchanged.
    FakeFolder folder;
    const CheckedNames checked = CheckAll({.mask = "[$]", .searchText = "_kopie"},
                                          {"IMG_4001.JPG", "IMG_4001_kopie.JPG", "IMG_4002.JPG", "IMG_4003.JPG",
                                           "IMG_4003_kopie.JPG", "img_4003.jpg"},
                                          folder);
    // Without "_kopie" rows 0 and 1 are equal, and so are rows 3, 4 and 5 once letter case is
    // ignored: two and three marks make the five counted below.
    EXPECT_THAT(checked.problems, ElementsAre(Duplicate, Duplicate, None, Duplicate, Duplicate, Duplicate));
    EXPECT_EQ(checked.sameAs[0], 1u);
    EXPECT_EQ(checked.sameAs[1], 0u);
    EXPECT_EQ(checked.sameAs[5], 3u) << "a later row names the first of its name";
    EXPECT_EQ(checked.Count(Duplicate), 5u);
    EXPECT_EQ(checked.Refused(), 5u);
    EXPECT_EQ(NameCheckSummary(checked), "5 Namen kommen doppelt vor");
}

// The batch tells fewer kinds apart than the preview: an empty name fails its character test, and
// an unchanged name clashes just as a taken one does.
NameTest BatchTestOf(NameProblem problem)
{
    switch (problem) {
    case Empty:
    case Characters: return NameTest::Characters;
    case TooLong: return NameTest::TooLong;
    case Duplicate: return NameTest::Duplicate;
    case Unchanged:
    case Taken: return NameTest::Clash;
    case None: break;
    }
    return NameTest::None;
}

// The preview's marks and Umbenennen's refusal come from the same tests: where the
// preview marks nothing the batch passes, and otherwise it stops at the first marked row
// with that row's test; only the earlier name of a pair, marked for the user to see
// both, is passed by the batch, which meets the later one. Random batches of short names
// in a folder that takes names just long enough for the batch's temporary names meet
// every test often.
TEST(CheckEveryName, AgreesWithTheBatchOnEveryBatch)
{
    // The fixed seed repeats the same batches on each run. Another seed, round count or set of
    // masks may miss a problem and fail the last loop of this test.
    std::mt19937 random(17);
    // With a two-character old name this prefix makes 40 bytes, which is too long when the limit
    // drawn below is 39 and fits at 40 or 41.
    const std::string longer(38, 'x');
    const std::vector<std::string> masks = {"[$]", "[#]", "a[#]", "[$]x", longer + "[$]", "A", "", "[$]?", "b[#]"};
    std::array<int, NameProblemKinds> seen{};
    for (int round = 0; round < 600; ++round) {
        FakeFolder folder;
        folder.SetNameMax(39 + random() % 3);
        std::vector<std::string> oldNames;
        const int rows = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < rows; ++i) {
            // Only twelve names are possible, so draws repeat and are dropped, and a batch may
            // have fewer rows than drawn. "a1" and "A1" are both kept, as they differ for the
            // folder but are equal to the check.
            std::string name = std::string(1, "abAB"[random() % 4]) + std::to_string(random() % 3);
            if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end()) {
                oldNames.push_back(name);
                folder.Add(name);
            }
        }
        // This may draw a name that is already a row; the folder then keeps the entry it has.
        if (random() % 2)
            folder.Add("a" + std::to_string(random() % 3));
        const RenameSettings settings{.mask = masks[random() % masks.size()],
                                      .startNumber = static_cast<int>(random() % 3)};
        SCOPED_TRACE("mask " + settings.mask + ", rows " + std::to_string(oldNames.size()));
        const CheckedNames checked = CheckAll(settings, oldNames, folder);
        const BatchCheck batch = CheckBatch(settings, Rows(oldNames), folder, FoldAscii, {[] { return 1.0; }, ","});
        // An earlier name of a pair is stepped over because its sameAs points forward. For two
        // equal names sameAs is {1, 0}: row 0 passes since 1 > 0, and the search stops at row 1.
        std::size_t refusedAt = 0;
        while (refusedAt < checked.problems.size() &&
               (checked.problems[refusedAt] == None ||
                (checked.problems[refusedAt] == Duplicate && checked.sameAs[refusedAt] > refusedAt)))
            ++refusedAt;
        for (const NameProblem problem : checked.problems)
            ++seen[static_cast<std::size_t>(problem)];
        // Reaching the end also rules out passed-over duplicates, since the later name of such a
        // pair would have stopped the search. So not one row may count as refused.
        if (refusedAt == checked.problems.size()) {
            EXPECT_EQ(checked.Refused(), 0u);
            EXPECT_TRUE(batch.Passed()) << batch.message;
            continue;
        }
        ASSERT_FALSE(batch.Passed());
        EXPECT_EQ(batch.failedRow, refusedAt);
        EXPECT_EQ(batch.failedTest, BatchTestOf(checked.problems[refusedAt]));
    }
    // Without this the comparison could pass while some kind of problem never came up.
    for (std::size_t kind = 0; kind < NameProblemKinds; ++kind)
        EXPECT_GT(seen[kind], 0) << "no batch met problem " << kind;
}

// The preview's walk tests each name some rows after it has been composed; every row
// still gets the verdict the checker gives when asked row by row, in batches long
// enough for equal names, taken names and refused ones to lie near each other and far
// apart.
TEST(CheckEveryName, EveryRowGetsTheVerdictOfTheCheckerAskedRowByRow)
{
    std::mt19937 random(19);
    const std::vector<std::string> masks = {"[$]", "[$]x", "b[#]", "[$]?", "[#]"};
    for (int round = 0; round < 200; ++round) {
        FakeFolder folder;
        // Old names have at most three characters, and "_langer" brings them to 9 or 10, beyond
        // this limit of 8.
        folder.SetNameMax(8);
        const int rows = 1 + static_cast<int>(random() % 90);
        std::vector<std::string> oldNames;
        for (int i = 0; i < rows; ++i) {
            // Some names are too long for the folder, and "b" with a number is an entry of
            // the folder that is not renamed.
            std::string name = std::string(1, "aAc"[random() % 3]) + std::to_string(random() % (rows + 1));
            if (random() % 13 == 0)
                name += "_langer";
            if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end()) {
                oldNames.push_back(name);
                folder.Add(name);
            }
        }
        // No row begins with "b", so these entries never coincide with a row; they are what the
        // mask "b[#]" runs into.
        for (int i = 0; i < 5; ++i)
            folder.Add("b" + std::to_string(random() % (rows + 1)));
        const RenameSettings settings{.mask = masks[random() % masks.size()]};
        SCOPED_TRACE("mask " + settings.mask + ", rows " + std::to_string(oldNames.size()));
        const std::vector<NameAndDate> selected = Rows(oldNames);
        const BatchNames names(settings, selected.size(), [&](std::size_t row) { return selected[row]; });
        const CheckedNames checked = CheckEveryName(names, folder, FoldAscii);
        ASSERT_EQ(checked.problems.size(), oldNames.size());
        const CaseFolding fold = FoldAscii;  // the checker keeps a reference
        // The checker knows only the rows it has been asked about so far, so it must be asked in
        // list order. It is a fresh one, so nothing carries over from the walk above.
        NameChecker checker(names, folder, fold);
        std::size_t problems = 0;
        names.ForEach([&](std::size_t row, std::string_view oldName, std::string_view newName) {
            const NameVerdict verdict = checker.Check(row, oldName, newName);
            // The earlier name of a pair is marked too, with the later one's row.
            if (verdict.problem == None && checked.problems[row] == Duplicate) {
                // The checker could not yet know of the later row, so None is right for it here.
                // The mark must point forward to a row that is marked as well.
                EXPECT_GT(checked.sameAs[row], row) << "row " << row;
                EXPECT_EQ(checked.problems[checked.sameAs[row]], Duplicate) << "row " << row;
                return true;
            }
            EXPECT_EQ(checked.problems[row], verdict.problem) << "row " << row << ", " << newName;
            if (verdict.problem == Duplicate) {
                EXPECT_EQ(checked.sameAs[row], verdict.sameAs) << "row " << row;
            }
            problems += verdict.problem != None;
            return true;
        });
        // Two equal names count once for the checker but twice in Refused, so the sums may differ
        // in this direction only.
        EXPECT_LE(problems, checked.Refused());
    }
}

TEST(CheckEveryName, StopEndsItWithoutMarks)
{
    FakeFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("f" + std::to_string(i));
    const std::vector<NameAndDate> rows = Rows(names);
    const RenameSettings settings{.mask = "x"};
    const BatchNames composed(settings, rows.size(), [&](std::size_t row) { return rows[row]; });
    // Each row composes to "x", so a finished walk would leave marks. The stop is true on its
    // third asking alone: the walk must ask at least three times within 2000 rows and heed the
    // first true.
    int asked = 0;
    const CheckedNames checked = CheckEveryName(composed, folder, FoldAscii, [&] { return ++asked == 3; });
    EXPECT_TRUE(checked.problems.empty());
    EXPECT_EQ(checked.Refused(), 0u);
    // The sink would go on, so the false result comes from the stop.
    EXPECT_FALSE(composed.ForEach([](std::size_t, std::string_view, std::string_view) { return true; },
                                  [] { return true; }));
}

// Names are composed as they are asked for; one asked again is the one the walk gave.
TEST(BatchNames, GivesEachRowItsNameInListOrderAndAgainOnRequest)
{
    const std::vector<std::string> files = {"a.jpg", "b.jpg", "c.png"};
    const std::vector<NameAndDate> rows = Rows(files);
    // Numbers 9 to 11 are padded to the width of the greatest, hence "09".
    const RenameSettings settings{.mask = "Foto [#] [$]", .startNumber = 9};
    const BatchNames names(settings, rows.size(), [&](std::size_t row) { return rows[row]; });
    std::vector<std::string> walked;
    EXPECT_TRUE(names.ForEach([&](std::size_t row, std::string_view oldName, std::string_view newName) {
        EXPECT_EQ(oldName, rows[row].name);
        walked.emplace_back(newName);
        return true;
    }));
    EXPECT_THAT(walked, ElementsAre("Foto 09 a.jpg", "Foto 10 b.jpg", "Foto 11 c.png"));
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(names.NameOf(row), walked[row]);
    std::size_t seen = 0;
    // The sink returns true for the first row and false for the second, so the third is not
    // visited.
    EXPECT_FALSE(names.ForEach([&](std::size_t, std::string_view, std::string_view) { return ++seen < 2; }))
        << "the sink ends it";
    EXPECT_EQ(seen, 2u);
}

TEST(NameCheckSummary, NamesEveryKindWithGroupedCounts)
{
    // Builds a result from counts alone. The problems list is sized as well because the summary
    // takes the number of rows from it; rows matters where no problem is given.
    const auto summary = [](std::vector<std::pair<NameProblem, std::size_t>> counts, std::size_t rows = 0) {
        CheckedNames checked;
        std::size_t total = 0;
        for (const auto& [problem, count] : counts) {
            checked.counts[static_cast<std::size_t>(problem)] = count;
            total += count;
        }
        checked.problems.resize(std::max(rows, total));
        return NameCheckSummary(checked);
    };
    // Counts are stored by kind, so the order of the parts in the text is the summary's own and
    // not that of the list passed in. Noun and verb both follow the count.
    EXPECT_EQ(summary({{Duplicate, 2}, {TooLong, 1}}), "2 Namen kommen doppelt vor, 1 Name ist zu lang");
    EXPECT_EQ(summary({{Taken, 1}, {Unchanged, 60000}, {Characters, 1}, {Empty, 3}}),
              "1 Name ist bereits vorhanden, 60.000 Namen bleiben unverändert, "
              "1 Name enthält ein unzulässiges Zeichen, 3 Namen sind leer");
    EXPECT_EQ(summary({{Characters, 2}, {Empty, 1}, {TooLong, 1000000}}),
              "2 Namen enthalten unzulässige Zeichen, 1 Name ist leer, 1.000.000 Namen sind zu lang");
    EXPECT_EQ(summary({}, 1), "Der neue Name ist in Ordnung");
    EXPECT_EQ(summary({}, 1234), "Alle 1.234 neuen Namen sind in Ordnung");
}

TEST(CountTexts, GermanGrouping)
{
    EXPECT_EQ(GroupedCount(0), "0");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(1000), "1.000");
    EXPECT_EQ(GroupedCount(60000), "60.000");
    EXPECT_EQ(GroupedCount(1234567), "1.234.567");
    // Only one takes the singular; zero is plural in German.
    EXPECT_EQ(FileCountText(1), "1 Datei");
    EXPECT_EQ(FileCountText(0), "0 Dateien");
    EXPECT_EQ(FileCountText(60000), "60.000 Dateien");
}

TEST(NameProblemText, GivesTheReasonOfEachProblem)
{
    EXPECT_EQ(NameProblemText(None, 255), "");
    // The limit passed in appears in the text, grouped like the counts.
    EXPECT_EQ(NameProblemText(TooLong, 1530), "Der Name ist zu lang: der Ordner erlaubt höchstens 1.530 Bytes.");
    for (const NameProblem problem : {Empty, Characters, Duplicate, Unchanged, Taken})
        EXPECT_FALSE(NameProblemText(problem, 255).empty()) << static_cast<int>(problem);
}

// A table grown well past the rows it was made for still finds every key, and only
// those.
TEST(RowsByKey, FindsEveryKeyAfterGrowing)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 50000; ++i)
        keys.push_back("name " + std::to_string(i * 7));
    // Made for 10 rows and given 50000, so it has to grow repeatedly.
    RowsByKey rows(10);
    // The table reads the key of a stored row back through this function, so keys must not change
    // while rows is in use.
    const auto keyOf = [&](std::size_t row) { return std::string_view(keys[row]); };
    for (std::size_t row = 0; row < keys.size(); ++row)
        ASSERT_EQ(rows.FindOrInsert(keys[row], row, keyOf), RowsByKey::None) << keys[row];
    EXPECT_EQ(rows.size(), keys.size());
    for (std::size_t row = 0; row < keys.size(); row += 97)
        EXPECT_EQ(rows.Find(keys[row], keyOf), row);
    // The numbers are multiples of 7, so 8 was never inserted, while 14 belongs to row 2. Asking
    // to insert it again returns that row and must not store 999999, which has no key.
    EXPECT_EQ(rows.Find("name 8", keyOf), RowsByKey::None);
    EXPECT_EQ(rows.FindOrInsert("name 14", 999999, keyOf), 2u) << "the row taken in first";
}

}  // namespace
}  // namespace korvel
