/*
 * Pins down the order of rows in the file list, the arrow in the column captions and the fallback
 * for column numbers out of range. Small builders make file, folder and photo rows with shared
 * defaults, so a case states just what it is about. A table fixes the sign of CompareRows in both
 * directions; SortRows is then checked against CompareRows, so the two have to agree. Tests that
 * compare rows use the fixture, which holds the German collation while they run; those on captions
 * and column numbers do without it.
 */
#include "filelist/FileList.h"
#include "filelist/LocalDates.h"
#include "platform/Collation.h"

#include "common/PinnedCollation.h"
#include "common/Sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace korvel {
namespace {

// Two rows made with the defaults tie on size, type and date, which is how the case of equal dates
// gets its 0. The recording state stays at its default, which the comparison has to treat as not
// read yet and answer with the modification date.
FileEntry File(std::string name, std::string sizeText = "1 KB", std::string typeText = "Text",
               std::string dateText = "05.03.2024 14:07:09")
{
    FileEntry row;
    row.name = std::move(name);
    row.sizeText = std::move(sizeText);
    row.typeText = std::move(typeText);
    row.dateText = std::move(dateText);
    return row;
}

// A photo whose recording date has been read: clock seconds of the date text, and the
// fraction of the second where it has one.
FileEntry Photo(std::string name, std::string recorded, std::int32_t nanoseconds = -1,
                std::string modified = "01.01.2025 12:00:00")
{
    // Photos share the 2025 modification date unless a case gives another. A comparison that used
    // it by mistake would find a tie and go on to the name, and the case with b recorded one
    // second before a would fail.
    FileEntry row = File(std::move(name), "1 KB", "JPEG-Bild", std::move(modified));
    row.recordingState = RecordingState::Dated;
    // The text has to be a date that ClockSecondsOfDateText can read, since its result is
    // dereferenced at once. Nanoseconds of -1 mean no stated fraction, which differs from 0: a
    // photo without a fraction sorts before one with fraction 0.
    row.recordingDate = {*ClockSecondsOfDateText(recorded), nanoseconds};
    return row;
}

FileEntry Undated(std::string name, std::string modified)
{
    FileEntry row = File(std::move(name), "1 KB", "Text", std::move(modified));
    // A file looked at and found without a recording date sorts by its modification date in that
    // column.
    row.recordingState = RecordingState::Undated;
    return row;
}

FileEntry Folder(std::string name, std::string dateText = "05.03.2024 14:07:09")
{
    FileEntry row = File(std::move(name), "", "Ordner", std::move(dateText));
    row.isFolder = true;
    return row;
}

using test::Sign;

// The comparison collates for the user's locale; these tests pin German.
class SortingTest : public ::testing::Test {
protected:
    const test::PinnedCollation m_collation{"de_DE"};
};

struct CompareCase {
    const char* name;
    FileEntry first;
    FileEntry second;
    int column;
    int ascending;   // sign when ascending
    // Stated apart from the ascending sign because it is not always the opposite: a folder stands
    // before a file both ways, -1 and -1.
    int descending;  // sign when descending
};

TEST_F(SortingTest, CompareRowsFollowsTheColumnRulesInBothDirections)
{
    // Sizes compare by the length of their text first: 999 KB has 6 characters and 1.000 KB has 8.
    // At equal length the name is joined on, as with types: Bild with z gives Bildz, which follows
    // Bildarchiva although the type alone would come first. Dates compare as moments, so
    // 02.01.2024 precedes 01.02.2024, and texts that name no real day tie with each other.
    const CompareCase cases[] = {
        {"names differing in case are equal", File("a.txt"), File("A.TXT"), ColumnName, 0, 0},
        {"name order ignores case", File("apfel"), File("Birne"), ColumnName, -1, 1},
        {"name order follows the locale", File("Äpfel"), File("Birne"), ColumnName, -1, 1},
        {"folder before file by name", Folder("zzz"), File("aaa"), ColumnName, -1, -1},
        {"file after folder by name", File("aaa"), Folder("zzz"), ColumnName, 1, 1},
        {"folder before file by size", Folder("b"), File("a", "0 KB"), ColumnSize, -1, -1},
        {"folder before file by type", Folder("b"), File("a", "1 KB", "Archiv"), ColumnType, -1, -1},
        {"folder before file by date", Folder("b", "01.01.2030 00:00:00"),
         File("a", "1 KB", "Text", "01.01.2000 00:00:00"), ColumnDate, -1, -1},
        {"folders among themselves by name", Folder("a"), Folder("b"), ColumnName, -1, 1},
        {"shorter size text is smaller", File("z", "999 KB"), File("a", "1.000 KB"), ColumnSize, -1, 1},
        {"equal lengths compare size and name joined", File("a", "2 KB"), File("z", "1 KB"), ColumnSize, 1, -1},
        {"equal size texts leave the name", File("b", "1 KB"), File("A", "1 KB"), ColumnSize, 1, -1},
        {"equal size and name", File("x", "7 KB"), File("X", "7 KB"), ColumnSize, 0, 0},
        {"folders by size go by name", Folder("b"), Folder("a"), ColumnSize, 1, -1},
        {"type and name are one joined key", File("z", "1 KB", "Bild"), File("a", "1 KB", "Bildarchiv"),
         ColumnType, 1, -1},
        {"type first", File("a", "1 KB", "Video"), File("b", "1 KB", "Audio"), ColumnType, 1, -1},
        {"type case ignored", File("a", "1 KB", "TEXT"), File("A", "1 KB", "text"), ColumnType, 0, 0},
        {"date across a year", File("a", "1 KB", "T", "31.12.2023 23:59:59"),
         File("b", "1 KB", "T", "01.01.2024 00:00:00"), ColumnDate, -1, 1},
        {"date by month before day", File("a", "1 KB", "T", "02.01.2024 00:00:00"),
         File("b", "1 KB", "T", "01.02.2024 00:00:00"), ColumnDate, -1, 1},
        {"date by the second", File("a", "1 KB", "T", "05.03.2024 14:07:10"),
         File("b", "1 KB", "T", "05.03.2024 14:07:09"), ColumnDate, 1, -1},
        {"same date has no tie-break", File("a"), File("b"), ColumnDate, 0, 0},
        {"unreadable date before every date", File("a", "1 KB", "T", ""),
         File("b", "1 KB", "T", "01.01.0001 00:00:00"), ColumnDate, -1, 1},
        {"impossible day is unreadable", File("a", "1 KB", "T", "30.02.2024 00:00:00"),
         File("b", "1 KB", "T", "gestern"), ColumnDate, 0, 0},
        {"recording date first", Photo("b", "05.03.2024 07:08:09"), Photo("a", "05.03.2024 07:08:10"),
         ColumnRecordingDate, -1, 1},
        {"recording date, not the modification date", Photo("a", "05.03.2024 07:08:09", -1, "01.01.2020 00:00:00"),
         Photo("b", "04.03.2024 07:08:09", -1, "01.01.2030 00:00:00"), ColumnRecordingDate, 1, -1},
        {"without one, the modification date", Undated("a", "05.03.2024 07:08:08"), Photo("b", "05.03.2024 07:08:09"),
         ColumnRecordingDate, -1, 1},
        {"not read yet, the modification date", File("a", "1 KB", "T", "06.03.2024 00:00:00"),
         Photo("b", "05.03.2024 07:08:09"), ColumnRecordingDate, 1, -1},
        {"same second by its fraction", Photo("a", "05.03.2024 07:08:09", 500000000),
         Photo("b", "05.03.2024 07:08:09", 250000000), ColumnRecordingDate, 1, -1},
        {"no fraction before a fraction", Photo("b", "05.03.2024 07:08:09"),
         Photo("a", "05.03.2024 07:08:09", 0), ColumnRecordingDate, -1, 1},
        {"same moment by name", Photo("IMG_0002", "05.03.2024 07:08:09"), Photo("img_0001", "05.03.2024 07:08:09"),
         ColumnRecordingDate, 1, -1},
        {"same moment, same name but case", Photo("a", "05.03.2024 07:08:09"), Photo("A", "05.03.2024 07:08:09"),
         ColumnRecordingDate, 0, 0},
        {"folder before file by recording date", Folder("z", "01.01.2030 00:00:00"), Photo("a", "05.03.2024 07:08:09"),
         ColumnRecordingDate, -1, -1},
        {"column beyond the last sorts by name", File("b", "1 KB"), File("a", "9 KB"), 7, 1, -1},
        {"negative column sorts by name", File("b", "1 KB"), File("a", "9 KB"), -1, 1, -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(Sign(CompareRows(c.first, c.second, c.column, true)), c.ascending) << c.name;
        EXPECT_EQ(Sign(CompareRows(c.first, c.second, c.column, false)), c.descending)
            << c.name << " (descending)";
    }
}

// Keeps the order of the rows, so the result can be compared with an exact order or, once sorted,
// show that no row was lost.
std::vector<std::string> Names(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> names;
    for (const FileEntry& row : rows)
        names.push_back(row.name);
    return names;
}

TEST_F(SortingTest, SizeColumnPutsFoldersFirstThenFilesBySize)
{
    // The two files of 2 KB are told apart by name, and 999 KB precedes 1.000 KB as the shorter
    // text. No two rows tie, so the expected order is the only one possible.
    std::vector<FileEntry> rows = {
        File("b.txt", "1.000 KB"), Folder("Zeta"), File("a.txt", "999 KB"), Folder("alpha"),
        File("c.txt", "2 KB"),     File("B2.txt", "2 KB"),
    };
    SortRows(rows, ColumnSize, true);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"alpha", "Zeta", "B2.txt", "c.txt", "a.txt", "b.txt"}));
    // Descending turns the folders around among themselves, and likewise the files, but the
    // folders stay in front.
    SortRows(rows, ColumnSize, false);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Zeta", "alpha", "b.txt", "a.txt", "c.txt", "B2.txt"}));
}

// The shift of a camera's wrong clock moves its photos among the files that keep their
// modification date; among the photos themselves nothing changes.
TEST_F(SortingTest, TheRecordingShiftMovesPhotosAmongUndatedFiles)
{
    // The photo is 51 minutes and 51 seconds earlier than the notes. A shift of 2 * 3600 puts it
    // at 09:08:09, behind 08:00:00.
    const FileEntry photo = Photo("photo.jpg", "05.03.2024 07:08:09");
    const FileEntry notes = Undated("notes.txt", "05.03.2024 08:00:00");
    EXPECT_EQ(Sign(CompareRows(photo, notes, ColumnRecordingDate, true)), -1);
    EXPECT_EQ(Sign(CompareRows(photo, notes, ColumnRecordingDate, true, 2 * 3600)), 1) << "two hours later";
    // The notes come first, so the sort with -3600, which puts the photo at 06:08:09, has to swap
    // the rows; 3600 puts it at 08:08:09 and swaps them back.
    std::vector<FileEntry> rows = {notes, photo};
    SortRows(rows, ColumnRecordingDate, true, -3600);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"photo.jpg", "notes.txt"}));
    SortRows(rows, ColumnRecordingDate, true, 3600);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"notes.txt", "photo.jpg"}));
}

// A table that meets every rule: folders and files, names equal but for case, sizes of
// different lengths, types that are prefixes of each other, equal and unreadable dates.
std::vector<FileEntry> MixedRows()
{
    // Three photos share the clock second 14:07:09 with fractions of .25, .05 and none, and the
    // undated file has the same modification time, so the recording date column has ties to break
    // by fraction and by name.
    std::vector<FileEntry> rows = {
        Folder("Bilder", "01.02.2024 10:00:00"), Folder("archiv", "01.02.2024 10:00:00"),
        Folder("Zeug", "31.12.2023 08:00:00"),   Folder("ärger", "15.06.2022 12:30:00"),
        File("a.txt", "0 KB", "Einfaches Textdokument", "05.03.2024 14:07:09"),
        File("A.TXT", "1 KB", "Einfaches Textdokument", "05.03.2024 14:07:09"),
        File("b.pdf", "999 KB", "PDF-Dokument", "04.03.2024 09:00:00"),
        File("B.pdf", "1.000 KB", "PDF-Dokument", "04.03.2024 09:00:01"),
        File("c.tar.gz", "12.345 KB", "Tar-Archiv (gzip-komprimiert)", "01.01.2020 00:00:00"),
        File("Äpfel.jpg", "2 KB", "JPEG-Bild", "29.02.2024 23:59:59"),
        File("apfel.jpg", "2 KB", "JPEG-Bild", "01.03.2024 00:00:00"),
        File("zebra", "1 KB", "unbekannt", ""),
        File("Zebra2", "1 KB", "unbekannt", "kein Datum"),
        File("file10.txt", "10 KB", "Einfaches Textdokument", "10.10.2010 10:10:10"),
        File("file9.txt", "9 KB", "Einfaches Textdokument", "09.09.2009 09:09:09"),
        File("Straße.md", "3 KB", "Markdown-Dokument", "05.03.2024 14:07:09"),
        File("strasse.md", "3 KB", "Markdown-Dokument", "05.03.2024 14:07:08"),
        File("x\xFF.bin", "5 KB", "unbekannt", "01.01.1999 00:00:00"),
        File("日本.txt", "1 KB", "Einfaches Textdokument", "01.01.2001 00:00:00"),
        File("Bild", "1 KB", "Bildarchiv", "01.01.2001 00:00:00"),
        File("Bildarchiv", "1 KB", "Bild", "01.01.2001 00:00:00"),
        Photo("IMG_0001.JPG", "05.03.2024 14:07:09", 250000000), Photo("IMG_0002.JPG", "05.03.2024 14:07:09", 50000000),
        Photo("img_0003.jpg", "05.03.2024 14:07:09"), Photo("DSC_0001.JPG", "04.03.2024 09:00:00"),
        Undated("ohne.jpg", "05.03.2024 14:07:09"),
    };
    std::mt19937 random(20240305);
    std::shuffle(rows.begin(), rows.end(), random);
    return rows;
}

TEST_F(SortingTest, SortRowsGivesTheOrderOfCompareRows)
{
    // The shift goes to SortRows and CompareRows alike; with different shifts the two would
    // rightly disagree in the recording date column. Columns -1 and 9 exercise the fallback to the
    // name.
    constexpr std::int64_t Shift = -3600;
    for (int column : std::initializer_list<int>{ColumnName, ColumnSize, ColumnType, ColumnDate, ColumnRecordingDate, -1, 9}) {
        for (bool ascending : {true, false}) {
            std::vector<FileEntry> rows = MixedRows();
            std::vector<std::string> before = Names(rows);
            SortRows(rows, column, ascending, Shift);
            // Each pair is compared, not just neighbours, since neighbours in order prove the
            // whole order only if the comparison is transitive. A result of 0 is allowed, so tied
            // rows may stand in either order.
            for (std::size_t i = 0; i < rows.size(); ++i)
                for (std::size_t j = i + 1; j < rows.size(); ++j)
                    EXPECT_LE(CompareRows(rows[i], rows[j], column, ascending, Shift), 0)
                        << "column " << column << (ascending ? " up: " : " down: ") << rows[i].name
                        << " stands before " << rows[j].name;
            std::vector<std::string> after = Names(rows);
            // Sorted lists of names agree only if no row was dropped or doubled; the names in
            // MixedRows all differ in their bytes.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, before) << "every row once, column " << column;
        }
    }
}

TEST_F(SortingTest, SortRowsKeepsEachRowWhole)
{
    // The test above looks at names alone and would miss a sort that moves a name without its
    // other fields. One row with distinctive texts is found again by name and checked field by
    // field.
    std::vector<FileEntry> rows = MixedRows();
    SortRows(rows, ColumnDate, true);
    for (const FileEntry& row : rows) {
        if (row.name == "c.tar.gz") {
            EXPECT_EQ(row.sizeText, "12.345 KB");
            EXPECT_EQ(row.typeText, "Tar-Archiv (gzip-komprimiert)");
            EXPECT_EQ(row.dateText, "01.01.2020 00:00:00");
            EXPECT_FALSE(row.isFolder);
        }
    }
    std::vector<FileEntry> none;
    SortRows(none, ColumnName, true);
    EXPECT_TRUE(none.empty());
}

struct CaptionCase {
    const char* name;
    std::vector<std::string> captions;
    int column;
    bool ascending;
    std::vector<std::string> expected;
};

TEST(SortCaptionsTest, OneArrowOnTheSortColumn)
{
    const std::vector<std::string> plain = {"Name", "Größe", "Typ", "Änderungsdatum", "Aufnahmedatum"};
    // Ascending is marked by a down arrow and descending by an up arrow. Old arrows are removed
    // with the space before them, the down arrows first: X with two spaces and ↓↑ loses one space
    // and ↓, which leaves X ↑, and then that arrow goes too. In the other order an arrow would
    // remain.
    const CaptionCase cases[] = {
        {"ascending arrow", plain, ColumnSize, true, {"Name", "Größe ↓", "Typ", "Änderungsdatum", "Aufnahmedatum"}},
        {"descending arrow", plain, ColumnDate, false, {"Name", "Größe", "Typ", "Änderungsdatum ↑", "Aufnahmedatum"}},
        {"recording date", plain, ColumnRecordingDate, true, {"Name", "Größe", "Typ", "Änderungsdatum", "Aufnahmedatum ↓"}},
        {"old arrows go", {"Name ↓", "Größe ↑", "Typ ↓ ↓", "Änderungsdatum", "Aufnahmedatum ↑"}, ColumnType, false,
         {"Name", "Größe", "Typ ↑", "Änderungsdatum", "Aufnahmedatum"}},
        {"down arrows go before up arrows", {"X  ↓↑", "Y"}, 1, true, {"X", "Y ↓"}},
        {"column beyond the last marks the first", plain, 5, true,
         {"Name ↓", "Größe", "Typ", "Änderungsdatum", "Aufnahmedatum"}},
        {"negative column marks the first", plain, -3, false,
         {"Name ↑", "Größe", "Typ", "Änderungsdatum", "Aufnahmedatum"}},
        {"arrow without space stays", {"Name↓", "B"}, 1, true, {"Name↓", "B ↓"}},
    };
    for (const CaptionCase& c : cases)
        EXPECT_EQ(SortCaptions(c.captions, c.column, c.ascending), c.expected) << c.name;
}

TEST(EffectiveSortColumnTest, OutsideTheColumnsMeansName)
{
    // The last column is 4, so 5 is the first number that falls back to 0.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {1000, 0}};
    for (const auto& [column, effective] : cases)
        EXPECT_EQ(EffectiveSortColumn(column), effective) << column;
}

}  // namespace
}  // namespace korvel
