#include "filelist/FileList.h"
#include "platform/Collation.h"

#include "common/PinnedCollation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

// Thousands of rows, as a folder of camera pictures has them: long shared beginnings,
// names equal but for case or accents, names that are beginnings of others, sizes of
// every length, equal, close and unreadable dates, folders among the files. Large
// enough that the sort takes its paths for many rows, in runs of ties too.
std::vector<FileEntry> ManyRows()
{
    static const char* const stems[] = {"IMG_20230714_", "img_20230714_", "IMG_2023071", "Rechnung ", "Größe ", "GRÖSSE ",
                                        "Bild", "bild", "B\xC3\xADld", "x\xFF", ""};
    static const char* const types[] = {"JPEG-Bild", "JPEG-Bild", "PDF-Dokument", "Bild", "Bildarchiv", "unbekannt"};
    std::mt19937 random(5);
    std::vector<FileEntry> rows;
    for (int i = 0; i < 6000; ++i) {
        FileEntry row;
        row.name = std::string(stems[random() % std::size(stems)]) + std::to_string(random() % 1500);
        if (random() % 3 == 0)
            row.name += random() % 2 ? ".jpg" : ".JPG";
        row.isFolder = random() % 10 == 0;
        if (!row.isFolder)
            row.sizeText = SizeText(static_cast<std::int64_t>(random() % 4) << (random() % 40), ".");
        row.typeText = row.isFolder ? "Ordner" : types[random() % std::size(types)];
        char date[32];
        std::snprintf(date, sizeof date, "%02u.03.2024 1%u:00:0%u", 1 + static_cast<unsigned>(random() % 3),
                      static_cast<unsigned>(random() % 2), static_cast<unsigned>(random() % 3));
        row.dateText = random() % 50 == 0 ? std::string("kein Datum") : std::string(date);
        // Recording dates of bursts: few seconds, fractions and none, undated rows.
        switch (random() % 4) {
        case 0: break;
        case 1: row.recordingState = RecordingState::Undated; break;
        default:
            row.recordingState = RecordingState::Dated;
            row.recordingDate.clockSeconds = 1709622480 + static_cast<std::int64_t>(random() % 20);
            row.recordingDate.nanoseconds = random() % 3 == 0 ? -1 : static_cast<std::int32_t>(random() % 4) * 250000000;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> SortedNames(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> names;
    for (const FileEntry& row : rows)
        names.push_back(row.name + "|" + row.sizeText + "|" + row.typeText + "|" + row.dateText);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SortRowsManyTest, GivesTheOrderOfCompareRowsForThousandsOfRows)
{
    const test::PinnedCollation collation("de_DE");
    const std::vector<FileEntry> unsorted = ManyRows();
    for (int column : {ColumnName, ColumnSize, ColumnType, ColumnDate, ColumnRecordingDate}) {
        for (bool ascending : {true, false}) {
            std::vector<FileEntry> rows = unsorted;
            SortRows(rows, column, ascending);
            for (std::size_t i = 1; i < rows.size(); ++i)
                ASSERT_LE(CompareRows(rows[i - 1], rows[i], column, ascending), 0)
                    << "column " << column << (ascending ? " up: " : " down: ") << rows[i - 1].name
                    << " stands before " << rows[i].name;
            for (std::size_t i = 0; i + 997 < rows.size(); i += 13)
                ASSERT_LE(CompareRows(rows[i], rows[i + 997], column, ascending), 0)
                    << "column " << column << ": " << rows[i].name << " stands before " << rows[i + 997].name;
            EXPECT_EQ(SortedNames(rows), SortedNames(unsorted)) << "every row once and whole, column " << column;
        }
    }
}

}  // namespace
}  // namespace korvel
