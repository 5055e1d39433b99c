/*
 * Exercises the rename engine from the check of a batch to the wording of its reports, with a fake
 * folder in place of the disk. Settings and rows go through CheckBatch, which either names the
 * first failing row or yields a journal of old, temporary and new names. CarryOutBatch takes such
 * a journal and moves the files in two steps, first to the temporary and then to the new names;
 * UndoBatch takes the journal that run returned and goes the other way. Files that did not arrive
 * come back as UnmovedFile entries, which the report functions turn into German text. The run and
 * undo tests share a fixture that follows files by identity rather than by name.
 */
#include "engine/RenameBatch.h"

#include "FakeFolder.h"
#include "common/AsciiFolding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

// GCC 12 warns about every member a designated initializer leaves out, even those that
// have default values; the tables name only the inputs that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvel {
namespace {

using test::FakeFolder;
using test::FoldAscii;

// The tests compare names and not dates, so one value serves for all rows.
constexpr std::string_view Date = "05.03.2024 07:08:09";


// A fixed half day makes temporary names predictable and lets the decimal separator show in them:
// 45356.5 with "," is written 45356,5.
const DayClock FixedClock{[] { return 45356.5; }, ","};

// Replaces the system's error texts, which differ between platforms and languages, so that the
// reports can be compared exactly: 36 becomes "E36".
std::string ErrorName(int error)
{
    return "E" + std::to_string(error);
}

std::vector<NameAndDate> Rows(const std::vector<std::string>& names)
{
    std::vector<NameAndDate> rows;
    for (const std::string& name : names)
        rows.push_back({name, Date});
    return rows;
}

// Passes no stop callback, so the check runs until a row fails or all rows are through.
BatchCheck Check(const RenameSettings& settings, const std::vector<std::string>& names, FakeFolder& folder)
{
    return CheckBatch(settings, Rows(names), folder, FoldAscii, FixedClock);
}

TEST(RenameBatchTexts, FixedMessagesAreExact)
{
    EXPECT_EQ(AttentionText, "Achtung");
    EXPECT_EQ(RenameHeading, "Umbenennen");
    EXPECT_EQ(PlaceholderMissingMessage, "Bitte fügen Sie entweder die Nummereierung oder die Originalnamen ein.");
    EXPECT_EQ(ConfirmRenameQuestion, "Sollen die ausgewählten Dateien wirklich umbenannt werden ?");
    // Lines are separated by a lone \r, two of them leaving an empty line; a change to \n would
    // fail these comparisons.
    EXPECT_EQ(ForbiddenCharacterMessage(),
              "Der Name darf keines der folgenden Zeichen enthalten:\r\r"
              "\\   /   :   *   ?   \"   <   >   |\r\r"
              "oder leer sein.");
    EXPECT_EQ(DuplicateNameMessage("Bild 01.jpg"),
              "Der Dateiname: Bild 01.jpg würde doppelt entstehen.\r\r"
              "Bitte ändern Sie die Vorgaben so, dass keine doppelten Dateinamen entstehen.");
    EXPECT_EQ(NameTakenMessage("Bild 01.jpg"),
              "Der Dateiname: Bild 01.jpg ist bereits vorhanden.\r\r"
              "Bitte ändern Sie die Vorgaben. Doppelte Dateinamen sind nicht zulässig.");
}

struct PreconditionCase {
    std::string_view mask;
    std::size_t selected;
    bool mayStart;
};

// With one row or none, any mask may start, even an empty one. From two rows on, the mask must
// contain a complete [#] or [$], since otherwise the rows could not be told apart by it: "[&]"
// alone, "[ #]" with a blank and the unclosed "[#" do not count.
TEST(BatchMayStart, NeedsNumberOrStemForSeveralRows)
{
    const PreconditionCase cases[] = {
        {"Fest", 1, true},       {"Fest", 2, false},      {"[&]", 2, false},   {"[#]", 5, true},
        {"x[$]y", 5, true},      {"[&][#]", 3, true},     {"[ #]", 2, false},  {"[#", 3, false},
        {"", 0, true},           {"", 1, true},           {"[$", 2, false},
    };
    for (const PreconditionCase& c : cases)
        EXPECT_EQ(BatchMayStart(c.mask, c.selected), c.mayStart) << "'" << c.mask << "', " << c.selected;
}

// failedRow and newName are compared only when failedTest is not None. The folder is filled from
// its own list, so it can hold entries outside the batch or lack the rows altogether.
struct CheckCase {
    const char* what;
    RenameSettings settings;
    std::vector<std::string> rows;
    std::vector<std::string> folder;
    NameTest failedTest;
    std::size_t failedRow;
    std::string newName;
};

TEST(CheckBatch, FirstFailingRowAndTest)
{
    // Each row is tested for characters, then duplicates, then clashes, before the next row is
    // looked at. Names the batch itself would free still count as taken: in the swap, row 0 turns
    // 2.txt into 1.txt, which exists. In the range case, character 1 is replaced by "z", so ab and
    // cb both become zb and row 1 fails. With the new extension "n", A.a and a.b become A.n and
    // a.n; row 1 is both a folded duplicate and a clash with a.n, and the duplicate is reported.
    const std::vector<CheckCase> cases = {
        {"all pass", {.mask = "n[#]"}, {"a.txt", "b.txt"}, {"a.txt", "b.txt"}, NameTest::None, 0, ""},
        {"empty name", {.mask = ""}, {"README"}, {"README"}, NameTest::Characters, 0, ""},
        {"extension alone is a name", {.mask = ""}, {"a.txt"}, {"a.txt"}, NameTest::None, 0, ""},
        {"own old name is a clash", {.mask = "[$]"}, {"a.txt"}, {"a.txt"}, NameTest::Clash, 0, "a.txt"},
        {"swap of two names", {.mask = "[#]"}, {"2.txt", "1.txt"}, {"1.txt", "2.txt"}, NameTest::Clash, 0,
         "1.txt"},
        {"series moved up by one", {.mask = "[#]", .startNumber = 2}, {"1.txt", "2.txt"}, {"1.txt", "2.txt"},
         NameTest::Clash, 0, "2.txt"},
        {"any existing entry clashes", {.mask = "neu[#]"}, {"a", "b"}, {"a", "b", "neu2"}, NameTest::Clash, 1,
         "neu2"},
        {"case-only duplicate names the second", {.mask = "[$]x"}, {"Foto.jpg", "foto.JPG"},
         {"Foto.jpg", "foto.JPG"}, NameTest::Duplicate, 1, "fotox.JPG"},
        {"exact duplicate", {.mask = "[$]", .rangeFrom = 1, .rangeTo = 1, .rangeText = "z"}, {"ab", "cb", "db"},
         {}, NameTest::Duplicate, 1, "zb"},
        {"characters tested before the clash", {.mask = "x*[#]"}, {"a", "b"}, {"x*1"}, NameTest::Characters, 0,
         "x*1"},
        {"duplicate tested before the clash", {.mask = "[$]", .newExtension = "n"}, {"A.a", "a.b"}, {"a.n"},
         NameTest::Duplicate, 1, "a.n"},
        {"first failing row wins over a later earlier-kind failure", {.mask = "x[$]"},
         {"a.t", "b.t", "c?.t"}, {"xb.t"}, NameTest::Clash, 1, "xb.t"},
        {"later clash after an earlier forbidden character", {.mask = "x[$]"}, {"a.t", "b/.t", "c.t"},
         {"xc.t"}, NameTest::Characters, 1, "xb/.t"},
    };
    for (const CheckCase& c : cases) {
        // A folder per case, because entries left from an earlier case would show up as clashes.
        FakeFolder folder;
        for (const std::string& name : c.folder)
            folder.Add(name);
        const BatchCheck check = Check(c.settings, c.rows, folder);
        EXPECT_EQ(check.failedTest, c.failedTest) << c.what;
        EXPECT_EQ(check.Passed(), c.failedTest == NameTest::None) << c.what;
        if (c.failedTest == NameTest::None) {
            EXPECT_EQ(check.journal.oldNames, c.rows) << c.what;
            EXPECT_EQ(check.journal.newNames.size(), c.rows.size()) << c.what;
            EXPECT_TRUE(check.message.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(check.failedRow, c.failedRow) << c.what;
        EXPECT_EQ(check.newName, c.newName) << c.what;
        // The message for forbidden characters is the same for all names, while the other two
        // quote the new name that failed.
        const std::string expectedMessage = c.failedTest == NameTest::Characters ? ForbiddenCharacterMessage()
                                            : c.failedTest == NameTest::Duplicate ? DuplicateNameMessage(c.newName)
                                                                                  : NameTakenMessage(c.newName);
        EXPECT_EQ(check.message, expectedMessage) << c.what;
        // The rows up to the failing one were appended; only those before it were accepted.
        EXPECT_EQ(check.journal.oldNames,
                  std::vector<std::string>(c.rows.begin(), c.rows.begin() + static_cast<long>(c.failedRow) + 1))
            << c.what;
        // A failure at row 1 leaves two old names but one new and one temporary name, so the lists
        // of a failed check do not pair up.
        EXPECT_EQ(check.journal.newNames.size(), c.failedRow) << c.what;
        EXPECT_EQ(check.journal.tempNames.size(), c.failedRow) << c.what;
    }
}

TEST(CheckBatch, EveryForbiddenCharacterIsRefused)
{
    // The string_view ends before the literal's terminating zero; a loop over the literal itself
    // would also test that zero as a tenth character.
    for (const char c : std::string_view("\\/:*?\"<>|")) {
        FakeFolder folder;
        const BatchCheck check = Check({.mask = std::string("a") + c + "b"}, {"x"}, folder);
        EXPECT_EQ(check.failedTest, NameTest::Characters) << c;
    }
    FakeFolder folder;
    // Other punctuation is allowed, and a bracketed text that is no placeholder, such as [e], does
    // not fail the check either.
    EXPECT_TRUE(Check({.mask = "a'b;c,d[e]f{g}h!#%&+=~`.x"}, {"x"}, folder).Passed());
}

// The hash set must give the first failure of the pairwise walk: the first row whose
// folded name equals that of any earlier row.
TEST(CheckBatch, DuplicateFoundWhereThePairwiseWalkFindsIt)
{
    // The first batch must fail at row 2, where B meets b, although a at row 3 also repeats A. In
    // the second, a at row 3 comes before B at row 4. The folder stays empty, so no clash can hide
    // a duplicate.
    const std::vector<std::vector<std::string>> batches = {
        {"A", "b", "B", "a", "c"},
        {"A", "b", "c", "a", "B"},
        {"x", "y", "z", "Z"},
        {"x", "X", "x"},
        {"p", "q", "r"},
    };
    for (const auto& names : batches) {
        // The number of rows stands for "no duplicate", as no row has that index.
        std::size_t expected = names.size();
        // The outer loop ends once a row is found, which keeps the first one; further matches in
        // the inner loop merely set the same i again.
        for (std::size_t i = 0; i < names.size() && expected == names.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (FoldAscii(names[j]) == FoldAscii(names[i]))
                    expected = i;
        FakeFolder folder;
        const BatchCheck check = Check({.mask = "[$]"}, names, folder);
        if (expected == names.size()) {
            EXPECT_TRUE(check.Passed()) << names.size();
        } else {
            EXPECT_EQ(check.failedTest, NameTest::Duplicate);
            EXPECT_EQ(check.failedRow, expected);
        }
    }
}

TEST(CheckBatch, UsesTheGivenCaseFolding)
{
    // Folding that maps upper-case umlauts down, as full case folding does.
    const CaseFolding foldUmlauts = [](std::string_view name) {
        std::string folded(name);
        // Both letters take two bytes in UTF-8, hence the length 2. The loop ends because the
        // replacement does not contain the text searched for.
        for (std::size_t pos; (pos = folded.find("Ä")) != std::string::npos;)
            folded.replace(pos, 2, "ä");
        return folded;
    };
    FakeFolder folder;
    const BatchCheck check = CheckBatch({.mask = "[$]"}, Rows({"äx", "Äx"}), folder, foldUmlauts, FixedClock);
    EXPECT_EQ(check.failedTest, NameTest::Duplicate);
    EXPECT_EQ(check.failedRow, 1u);
    // Without a folding function the two names differ in their bytes, so the same rows pass.
    EXPECT_TRUE(CheckBatch({.mask = "[$]"}, Rows({"äx", "Äx"}), folder, {}, FixedClock).Passed());
}

TEST(CheckBatch, TemporaryNamesCarryIndexAndOldExtension)
{
    double now = 45356.25;
    // Each call moves the time on by a quarter day, so the temporary names below show that the
    // clock is read once per row: 45356.5 for row 0, 45356.75 for row 1 and so on up to 45357.5.
    const DayClock clock{[&] { return now += 0.25; }, ","};
    FakeFolder folder;
    const BatchCheck check = CheckBatch({.mask = "neu[#]", .newExtension = "png"},
                                        Rows({"a.jpg", "Ordner.d", "ohne", ".versteckt", "b.tar.gz"}), folder,
                                        FoldAscii, clock);
    ASSERT_TRUE(check.Passed());
    EXPECT_EQ(check.journal.newNames, (std::vector<std::string>{"neu1.png", "neu2.png", "neu3.png", "neu4.png",
                                                                 "neu5.png"}));
    // The extension comes from the old name, although the new names all end in .png. Only the part
    // from the last dot counts, so b.tar.gz gives .gz, and the leading dot of .versteckt starts no
    // extension. In the third name the whole day 45357 is followed directly by the index 000002.
    EXPECT_EQ(check.journal.tempNames, (std::vector<std::string>{
                                           "y1q2x3v4z5u6j7w45356,5000000.jpg",
                                           "y1q2x3v4z5u6j7w45356,75000001.d",
                                           "y1q2x3v4z5u6j7w45357000002",
                                           "y1q2x3v4z5u6j7w45357,25000003",
                                           "y1q2x3v4z5u6j7w45357,5000004.gz",
                                       }));
}

struct DayNumberCase {
    double dayNumber;
    std::string_view separator;
    std::string_view expected;
};

// A long check asked to stop ends between rows, tests no more names and says nothing.
TEST(CheckBatch, StopsBetweenRowsWhenAsked)
{
    struct Case {
        const char* name;
        int askedBeforeStop;  // how often `stop` answers no before it answers yes
        std::size_t rowsTested;
    };
    // The question is first put before row 0 and again after 1024 rows. The fourth question comes
    // when all 3000 names are tested but no identities are collected yet, so three refusals to
    // stop still leave a full list of new names.
    const Case cases[] = {
        {"at once", 0, 0},
        {"after the first thousand rows", 1, 1024},
        {"before the identities are taken", 3, 3000},
    };
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("f" + std::to_string(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolder folder;
        for (const std::string& name : names)
            folder.Add(name);
        int asked = 0;
        // The callback says yes exactly once, at the call numbered askedBeforeStop counted from 0,
        // so the check has to act on the first yes.
        const BatchCheck check = CheckBatch({.mask = "n[#]"}, Rows(names), folder, FoldAscii, FixedClock,
                                            [&] { return asked++ == c.askedBeforeStop; });
        EXPECT_EQ(check.failedTest, NameTest::Stopped);
        EXPECT_FALSE(check.Passed());
        EXPECT_EQ(check.message, "");
        EXPECT_EQ(check.journal.newNames.size(), c.rowsTested);
        EXPECT_TRUE(check.journal.identities.empty());
    }
    FakeFolder folder;
    for (const std::string& name : names)
        folder.Add(name);
    // A callback that keeps saying no must not change the outcome.
    EXPECT_TRUE(CheckBatch({.mask = "n[#]"}, Rows(names), folder, FoldAscii, FixedClock, [] { return false; }).Passed());
}

TEST(TemporaryName, DayNumberInGeneralFormat)
{
    // Numbers keep at most 15 significant digits and lose trailing zeros: 1234567.8901234567 ends
    // in ,89012346, and 45356.99999999999999 rounds up to 45357. The separator may be longer than
    // one byte. Its literal is split before "25" because the digits would otherwise be read as
    // part of the hex escape.
    const DayNumberCase cases[] = {
        {45356.2959375, ".", "45356.2959375"},
        {45356.0, ".", "45356"},
        {45356.5, ",", "45356,5"},
        {45356.123456789012345, ".", "45356.123456789"},
        {45356.99999999999999, ".", "45357"},
        {1234567.8901234567, ",", "1234567,89012346"},
        {0.25, "\xC2\xB7", "0\xC2\xB7" "25"},
        {-1.5, ".", "-1.5"},
    };
    for (const DayNumberCase& c : cases)
        EXPECT_EQ(FormatDayNumber(c.dayNumber, c.separator), c.expected) << c.expected;
}

TEST(TemporaryName, IndexOfSixDigitsOrMore)
{
    // The index is padded to six digits and grows beyond them when needed, so 42 gives 000042
    // while 1234567 keeps its seven digits. A final dot is kept as an extension, a leading one is
    // not, and the case of .JPG stays as it was.
    EXPECT_EQ(TemporaryName(45356.5, ",", 0, "a.JPG"), "y1q2x3v4z5u6j7w45356,5000000.JPG");
    EXPECT_EQ(TemporaryName(45356.5, ",", 42, "a"), "y1q2x3v4z5u6j7w45356,5000042");
    EXPECT_EQ(TemporaryName(45356, ",", 12345, "a.b"), "y1q2x3v4z5u6j7w45356012345.b");
    EXPECT_EQ(TemporaryName(45356, ",", 999999, "a."), "y1q2x3v4z5u6j7w45356999999.");
    EXPECT_EQ(TemporaryName(45356, ",", 1234567, ".x"), "y1q2x3v4z5u6j7w453561234567");
}

// Every identity of the folder is still there; the batch's files bear their old or
// new names, or, only when reported so, their temporary names; the report names
// exactly the files that are not under their wanted names.
struct BatchFixture {
    // The third name is not valid UTF-8 and the last has no extension, so names must pass through
    // as plain bytes.
    std::vector<std::string> oldNames = {"a.txt", "b.jpg", "\xFF\xFE.bin", "Größe"};
    // Files outside the batch. The second begins like a temporary name, so a run that went by that
    // prefix instead of the journal would touch it.
    std::vector<std::string> extras = {"fremd.txt", "y1q2x3v4z5u6j7w-fremd"};
    FakeFolder folder;
    // Keyed by the name each file had at the start, so a file can be found again whatever it is
    // called later.
    std::map<std::string, int> identities;
    UndoJournal accepted;

    BatchFixture()
    {
        for (const std::string& name : oldNames)
            identities[name] = folder.Add(name);
        for (const std::string& name : extras)
            identities[name] = folder.Add(name);
        BatchCheck check = Check({.mask = "neu [#] [$]"}, oldNames, folder);
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(check.Passed());
        accepted = std::move(check.journal);
    }

    // `wanted` and `before` follow the direction of the run: new and old names for a batch, old
    // and new names for an undo.
    void ExpectSound(const std::vector<UnmovedFile>& unmoved, const std::vector<std::string>& wanted,
                     const std::vector<std::string>& before, const std::string& what) const
    {
        std::set<int> all;
        for (const auto& [name, identity] : identities)
            all.insert(identity);
        // Comparing identities instead of names shows a file that was replaced, even if the name
        // it had is still present.
        EXPECT_EQ(folder.Identities(), all) << what << ": an entry was lost or doubled";
        for (const std::string& name : extras)
            EXPECT_EQ(folder.NameOf(identities.at(name)), name) << what << ": " << name << " was touched";

        std::vector<std::size_t> notArrived;
        for (std::size_t i = 0; i < oldNames.size(); ++i) {
            const std::string now = folder.NameOf(identities.at(oldNames[i]));
            if (now != wanted[i])
                notArrived.push_back(i);
            const auto report = std::find_if(unmoved.begin(), unmoved.end(),
                                             [&](const UnmovedFile& file) { return file.entry == i; });
            if (now == wanted[i]) {
                EXPECT_EQ(report, unmoved.end()) << what << ": entry " << i << " moved but is reported";
                continue;
            }
            // The ASSERT leaves the function here, which keeps the lines below from dereferencing
            // the end iterator.
            ASSERT_NE(report, unmoved.end()) << what << ": entry " << i << " did not move and is not reported";
            EXPECT_EQ(report->nameNow, now) << what << ", entry " << i;
            EXPECT_EQ(report->nameBefore, before[i]) << what << ", entry " << i;
            EXPECT_EQ(report->wantedName, wanted[i]) << what << ", entry " << i;
            EXPECT_NE(report->error, 0) << what << ", entry " << i;
            // A file under its former name either never left it or got back, so there is no return
            // error. Otherwise it must be under its temporary name, with the reason why the way
            // back failed.
            if (now == before[i]) {
                EXPECT_EQ(report->returnError, 0) << what << ", entry " << i;
            } else {
                EXPECT_EQ(now, accepted.tempNames[i]) << what << ", entry " << i << " is somewhere else";
                EXPECT_NE(report->returnError, 0) << what << ", entry " << i;
            }
        }
        // Each file that did not arrive was found in the report above, so equal counts rule out an
        // entry that is reported twice or does not belong to the batch.
        EXPECT_EQ(unmoved.size(), notArrived.size()) << what;
        EXPECT_TRUE(std::is_sorted(unmoved.begin(), unmoved.end(),
                                   [](const UnmovedFile& x, const UnmovedFile& y) { return x.entry < y.entry; }))
            << what;
    }

    std::string NameOfEntry(std::size_t i) const { return folder.NameOf(identities.at(oldNames[i])); }
};

TEST(CarryOutBatch, BatchAndUndoGiveEveryNameBackByteForByte)
{
    BatchFixture f;
    const BatchResult result = CarryOutBatch(f.accepted, f.folder);
    EXPECT_TRUE(result.unmoved.empty());
    EXPECT_EQ(result.journal.oldNames, f.accepted.oldNames);
    EXPECT_EQ(result.journal.newNames, f.accepted.newNames);
    EXPECT_EQ(result.journal.tempNames, f.accepted.tempNames);
    for (std::size_t i = 0; i < f.oldNames.size(); ++i)
        EXPECT_EQ(f.NameOfEntry(i), f.accepted.newNames[i]);
    EXPECT_EQ(f.NameOfEntry(2), "neu 3 \xFF\xFE.bin");
    // Four files with two renames each, one to the temporary and one to the new name.
    EXPECT_EQ(f.folder.RenameCalls(), 8);

    EXPECT_TRUE(UndoBatch(result.journal, f.folder).unmoved.empty());
    for (std::size_t i = 0; i < f.oldNames.size(); ++i)
        EXPECT_EQ(f.NameOfEntry(i), f.oldNames[i]);
    f.ExpectSound({}, f.oldNames, f.oldNames, "undo");
}

TEST(CarryOutBatch, OneRefusedRenameAtEveryPoint)
{
    // Calls 1 to 4 lead to the temporary names, so a refusal there leaves the file where it was.
    // Calls 5 to 8 lead to the new names, and a refusal there costs one more call to bring the
    // file back. Both end with one file under its old name and three renamed.
    for (int k = 1; k <= 8; ++k) {
        BatchFixture f;
        f.folder.RefuseCalls({k});
        const BatchResult result = CarryOutBatch(f.accepted, f.folder);
        const std::string what = "refused call " + std::to_string(k);
        f.ExpectSound(result.unmoved, f.accepted.newNames, f.oldNames, what);
        ASSERT_EQ(result.unmoved.size(), 1u) << what;
        EXPECT_EQ(result.unmoved[0].error, EIO) << what;
        // The journal holds exactly the files under their new names.
        for (std::size_t i = 0; i < result.journal.oldNames.size(); ++i) {
            // The journal lacks the refused file, so its positions no longer match those of the
            // fixture, and the file is looked up by its old name.
            const auto entry = std::find(f.oldNames.begin(), f.oldNames.end(), result.journal.oldNames[i]);
            ASSERT_NE(entry, f.oldNames.end());
            EXPECT_EQ(f.NameOfEntry(static_cast<std::size_t>(entry - f.oldNames.begin())), result.journal.newNames[i])
                << what;
        }
        EXPECT_EQ(result.journal.oldNames.size(), 3u) << what;
        EXPECT_EQ(result.journal.tempNames.size(), 3u) << what;

        // The undo gives back exactly what was renamed.
        EXPECT_TRUE(UndoBatch(result.journal, f.folder).unmoved.empty()) << what;
        for (std::size_t i = 0; i < f.oldNames.size(); ++i)
            EXPECT_EQ(f.NameOfEntry(i), f.oldNames[i]) << what;
    }
}

TEST(CarryOutBatch, TwoRefusedRenamesNeverLoseAFile)
{
    // Each refusal in the second step adds a way back, so two of them stretch the eight calls to
    // ten. Going up to 12 covers that; numbers that are not reached refuse nothing.
    for (int first = 1; first <= 12; ++first) {
        for (int second = first + 1; second <= 12; ++second) {
            BatchFixture f;
            f.folder.RefuseCalls({first, second});
            const BatchResult result = CarryOutBatch(f.accepted, f.folder);
            f.ExpectSound(result.unmoved, f.accepted.newNames, f.oldNames,
                          "refused calls " + std::to_string(first) + " and " + std::to_string(second));
        }
    }
}

TEST(CarryOutBatch, SecondStepAndWayBackRefusedLeavesTheTemporaryNameReported)
{
    BatchFixture f;
    f.folder.RefuseCalls({5, 6});  // entry 0: second step, then the way back
    const BatchResult result = CarryOutBatch(f.accepted, f.folder);
    ASSERT_EQ(result.unmoved.size(), 1u);
    // Neither the new nor the old name could be given, so the report has to carry the temporary
    // name and both errors, or the file could not be found again.
    EXPECT_EQ(result.unmoved[0].nameNow, f.accepted.tempNames[0]);
    EXPECT_EQ(result.unmoved[0].returnError, EIO);
    EXPECT_EQ(f.NameOfEntry(0), f.accepted.tempNames[0]);
}

TEST(CarryOutBatch, TargetTakenAfterTheTestIsNotReplaced)
{
    BatchFixture f;
    // Added after the fixture's check has passed, so the clash comes to light only during the
    // renaming.
    const int intruder = f.folder.Add(f.accepted.newNames[1]);
    const BatchResult result = CarryOutBatch(f.accepted, f.folder);
    ASSERT_EQ(result.unmoved.size(), 1u);
    EXPECT_EQ(result.unmoved[0].entry, 1u);
    EXPECT_EQ(result.unmoved[0].error, EEXIST);
    EXPECT_EQ(result.unmoved[0].returnError, 0);
    EXPECT_EQ(f.NameOfEntry(1), f.oldNames[1]);
    EXPECT_EQ(f.folder.NameOf(intruder), f.accepted.newNames[1]);
    // The file that went back is left out of the journal; otherwise the undo would take the
    // intruder, which now bears that new name, for a file of the batch.
    EXPECT_EQ(result.journal.oldNames, (std::vector<std::string>{f.oldNames[0], f.oldNames[2], f.oldNames[3]}));
}

TEST(UndoBatch, OneRefusedRenameAtEveryPoint)
{
    for (int k = 1; k <= 8; ++k) {
        BatchFixture f;
        const BatchResult result = CarryOutBatch(f.accepted, f.folder);
        // Only a complete journal has the same positions as the fixture's lists, on which
        // ExpectSound relies for the entry numbers.
        ASSERT_TRUE(result.unmoved.empty());
        // The calls are counted from here and not from the start of the batch, which has already
        // made eight.
        f.folder.RefuseCalls({k});
        const std::vector<UnmovedFile> unmoved = UndoBatch(result.journal, f.folder).unmoved;
        const std::string what = "undo, refused call " + std::to_string(k);
        f.ExpectSound(unmoved, f.oldNames, f.accepted.newNames, what);
        ASSERT_EQ(unmoved.size(), 1u) << what;
        EXPECT_EQ(unmoved[0].error, EIO) << what;
    }
}

TEST(UndoBatch, TwoRefusedRenamesNeverLoseAFile)
{
    for (int first = 1; first <= 12; ++first) {
        for (int second = first + 1; second <= 12; ++second) {
            BatchFixture f;
            const BatchResult result = CarryOutBatch(f.accepted, f.folder);
            f.folder.RefuseCalls({first, second});
            // The limit of 12 has the same reason as for the batch: ways back after refusals
            // lengthen the undo too.
            f.ExpectSound(UndoBatch(result.journal, f.folder).unmoved, f.oldNames, f.accepted.newNames,
                          "undo, refused calls " + std::to_string(first) + " and " + std::to_string(second));
        }
    }
}

TEST(UndoBatch, OldNameTakenMeanwhileKeepsTheNewName)
{
    BatchFixture f;
    const BatchResult result = CarryOutBatch(f.accepted, f.folder);
    // Takes the old name while its former owner is renamed. The undo must not replace the
    // newcomer, so that one file ends under its new name and the others still go back.
    const int newcomer = f.folder.Add(f.oldNames[2]);
    const std::vector<UnmovedFile> unmoved = UndoBatch(result.journal, f.folder).unmoved;
    ASSERT_EQ(unmoved.size(), 1u);
    EXPECT_EQ(unmoved[0].entry, 2u);
    EXPECT_EQ(unmoved[0].error, EEXIST);
    EXPECT_EQ(unmoved[0].nameNow, f.accepted.newNames[2]);
    EXPECT_EQ(f.NameOfEntry(2), f.accepted.newNames[2]);
    EXPECT_EQ(f.folder.NameOf(newcomer), f.oldNames[2]);
    for (const std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ(f.NameOfEntry(i), f.oldNames[i]);
}

TEST(UndoBatch, FileRenamedElsewhereKeepsThatName)
{
    BatchFixture f;
    const BatchResult result = CarryOutBatch(f.accepted, f.folder);
    // Stands for a rename made between batch and undo. Nothing is left under the new name, so the
    // undo reports ENOENT for this entry and does not go looking for the file.
    ASSERT_EQ(f.folder.RenameNoReplace(f.accepted.newNames[0], "anders"), 0);
    const std::vector<UnmovedFile> unmoved = UndoBatch(result.journal, f.folder).unmoved;
    ASSERT_EQ(unmoved.size(), 1u);
    EXPECT_EQ(unmoved[0].entry, 0u);
    EXPECT_EQ(unmoved[0].error, ENOENT);
    EXPECT_EQ(f.NameOfEntry(0), "anders");
    for (const std::size_t i : {1u, 2u, 3u})
        EXPECT_EQ(f.NameOfEntry(i), f.oldNames[i]);
}

// Builds the entry of a file that is back under its former name: the name now equals the name
// before, and the return error is 0. `before` is needed twice and therefore copied, not moved.
UnmovedFile Kept(std::string before, std::string wanted, int error)
{
    return {0, before, std::move(wanted), before, error, 0};
}

TEST(ReportMessages, ListTheFilesWithTheirReasons)
{
    // An empty list gives an empty text, so a run without failures has nothing to show.
    EXPECT_EQ(BatchReportMessage({}, ErrorName), "");
    EXPECT_EQ(UndoReportMessage({}, ErrorName), "");
    EXPECT_EQ(BatchReportMessage({Kept("a.txt", "b.txt", 36)}, ErrorName),
              "1 Datei behielt ihren alten Namen:\r\ra.txt: E36");
    EXPECT_EQ(BatchReportMessage({Kept("a", "x", 13), Kept("b", "y", 17)}, ErrorName),
              "2 Dateien behielten ihren alten Namen:\r\ra: E13\rb: E17");
    // The undo's list shows the name the file still bears and, in brackets, the old one it should
    // have got.
    EXPECT_EQ(UndoReportMessage({Kept("neu", "alt", 17)}, ErrorName),
              "1 Datei bekam ihren alten Namen nicht zurück:\r\rneu (alter Name: alt): E17");
    EXPECT_EQ(UndoReportMessage({Kept("n1", "a1", 2), Kept("n2", "a2", 17)}, ErrorName),
              "2 Dateien bekamen ihren alten Namen nicht zurück:\r\r"
              "n1 (alter Name: a1): E2\rn2 (alter Name: a2): E17");
}

TEST(ReportMessages, FilesUnderTemporaryNamesAreNamedAsSuch)
{
    // The name now differs from the name before and the return error is set, which puts this entry
    // in the section on temporary names.
    const UnmovedFile stuck{3, "alt", "neu", "y1q2x3v4z5u6j7w1000003", 13, 5};
    // Each section has its own count and its own singular or plural, with an empty line between
    // them; both say "1 Datei" although two files failed.
    EXPECT_EQ(BatchReportMessage({Kept("a", "b", 36), stuck}, ErrorName),
              "1 Datei behielt ihren alten Namen:\r\ra: E36\r\r"
              "1 Datei blieb unter einem vorläufigen Namen:\r\r"
              "alt heißt jetzt y1q2x3v4z5u6j7w1000003: E13; Rückbenennung: E5");
    EXPECT_EQ(UndoReportMessage({stuck, stuck}, ErrorName),
              "2 Dateien blieben unter vorläufigen Namen:\r\r"
              "alt heißt jetzt y1q2x3v4z5u6j7w1000003: E13; Rückbenennung: E5\r"
              "alt heißt jetzt y1q2x3v4z5u6j7w1000003: E13; Rückbenennung: E5");
}

TEST(ReportMessages, TwentyFilesThenHowManyMore)
{
    std::vector<UnmovedFile> files;
    // Ends with one \r because each file adds its own in front, which gives the empty line before
    // the first.
    std::string expected = "23 Dateien behielten ihren alten Namen:\r";
    for (int i = 0; i < 23; ++i) {
        files.push_back(Kept("f" + std::to_string(i), "g", 1));
        if (i < 20)
            expected += "\rf" + std::to_string(i) + ": E1";
    }
    expected += "\rund 3 weitere.";
    EXPECT_EQ(BatchReportMessage(files, ErrorName), expected);
    // Exactly twenty files fit the list, so the closing line must disappear instead of announcing
    // none.
    files.resize(20);
    EXPECT_EQ(BatchReportMessage(files, ErrorName).find("weitere"), std::string::npos);
}

// After a cancel the report names where each file stayed and why it could not go back;
// a file still under its new name can be taken back by the undo, and the batch's
// report says so.
TEST(ReportMessages, CancelledRunsNameTheFilesNotBack)
{
    // After a cancel the old name is the one wanted, so it stands in both the second and the third
    // field.
    const UnmovedFile underNewName{0, "a.txt", "a.txt", "neu1.txt", 17, 17};
    const UnmovedFile underTemporaryName{1, "b.txt", "b.txt", "y1q2x3v4z5u6j7w1000001.txt", 13, 13};
    EXPECT_EQ(CancelledBatchReportMessage({}, ErrorName, true), "");
    EXPECT_EQ(CancelledUndoReportMessage({}, ErrorName), "");
    EXPECT_EQ(CancelledBatchReportMessage({underNewName}, ErrorName, true),
              "Das Umbenennen wurde abgebrochen.\r\r1 Datei bekam ihren alten Namen nicht zurück:\r\r"
              "neu1.txt (alter Name: a.txt): E17\r\r"
              "„Zurücknehmen“ versucht es für die Dateien, die noch ihren neuen Namen tragen, noch einmal.");
    // The flag, not the list, decides about the closing sentence: it is missing here although one
    // file still bears its new name. Files under new and temporary names share one section and one
    // count.
    EXPECT_EQ(CancelledBatchReportMessage({underNewName, underTemporaryName}, ErrorName, false),
              "Das Umbenennen wurde abgebrochen.\r\r2 Dateien bekamen ihren alten Namen nicht zurück:\r\r"
              "neu1.txt (alter Name: a.txt): E17\r"
              "y1q2x3v4z5u6j7w1000001.txt (alter Name: b.txt): E13");
    // For a cancelled undo the way back leads to the new name, so that is the name before as well
    // as the one wanted.
    const UnmovedFile undoStuck{2, "neu2.txt", "neu2.txt", "y1q2x3v4z5u6j7w1000002.txt", 17, 17};
    EXPECT_EQ(CancelledUndoReportMessage({undoStuck}, ErrorName),
              "Das Zurücknehmen wurde abgebrochen.\r\r1 Datei bekam ihren neuen Namen nicht zurück:\r\r"
              "y1q2x3v4z5u6j7w1000002.txt (neuer Name: neu2.txt): E17");
}

}  // namespace
}  // namespace korvel
