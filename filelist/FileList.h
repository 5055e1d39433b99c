#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// When a photo or video was recorded, on the clock of the camera: the clock's reading
// as seconds from 1 January 1970 as if the clock ran in UTC (it names no time zone),
// and the fraction of the second where the file states it.
struct RecordingDate {
    std::int64_t clockSeconds = 0;
    std::int32_t nanoseconds = -1;

    bool operator==(const RecordingDate&) const = default;
};

// What is known of a row's recording date: not read yet, read, read and there is none.
enum class RecordingState : std::uint8_t { NotRead, Dated, Undated };

// One row of the file list. Size and modification time exist only as these texts; the
// list itself holds the selected mark.
struct FileEntry {
    std::string name;      // the exact bytes the file system gave, no path
    std::string sizeText;  // empty for a folder
    std::string typeText;  // the type's German description, at most 79 characters
    std::string dateText;  // local time, "dd.mm.yyyy hh:nn:ss"
    bool isFolder = false;
    // While the recording date is the chosen date, as far as it has been read.
    RecordingState recordingState = RecordingState::NotRead;
    int iconIndex = -1;    // see platform/FileTypes.h: FileTypeIcon(iconIndex)
    RecordingDate recordingDate;  // when Dated
};

// A recording date moved by shiftSeconds (the shift of a camera's wrong clock), in the
// form of the date texts, "dd.mm.yyyy hh:nn:ss".
std::string RecordingDateText(const RecordingDate& date, std::int64_t shiftSeconds);

// "0 KB", "1 KB", then whole kilobytes rounded down with grouped thousands.
std::string SizeText(std::int64_t size, std::string_view thousandsSeparator);
std::string SizeText(std::int64_t size);  // the user's thousands separator

// A modification time (seconds since the epoch) in local time, "dd.mm.yyyy hh:nn:ss".
std::string DateText(std::int64_t modificationTime);

// The filter as typed to the name pattern: empty gives "*", a text without "*" and
// "?" matches every name containing it, anything else is a pattern as it stands.
std::string NamePatternFromFilter(std::string_view filterText);

// File-name pattern match: letter case ignored for all letters, "*" any run, "?" one
// character, everything else literal, "*.*" every name, a pattern with "/" nothing.
bool MatchesNamePattern(std::string_view name, std::string_view pattern);

// The entries of a folder (with or without its final "/") whose names match the
// filter, hidden entries and "." and ".." never, sub-folders only when asked for.
// A folder that cannot be read gives no rows.
std::vector<FileEntry> ReadFolder(const std::string& folder, std::string_view filterText,
                                  bool withFolders);

// The two status texts under the list.
std::string ElementCountText(std::size_t rowCount);
std::string SelectedCountText(std::size_t selectedCount);

// The list's columns; a stored sort column outside them sorts by name. The recording
// date's column is shown while the recording date is the chosen date.
enum SortColumnIndex : int { ColumnName = 0, ColumnSize = 1, ColumnType = 2, ColumnDate = 3, ColumnRecordingDate = 4 };
constexpr int ColumnCount = 5;
int EffectiveSortColumn(int column);

// Three-way row comparison of the list's sort; negative when first stands before second.
// The recording date's column orders by the date "[&]" takes of a row: its recording
// date moved by recordingShiftSeconds, else (none, or not read yet) its modification
// date; rows of the same second by the fraction of it where the files state one (a
// row without one first), then by name, so burst shots stand in the order they were
// taken.
int CompareRows(const FileEntry& first, const FileEntry& second, int column, bool sortAscending,
                std::int64_t recordingShiftSeconds = 0);

// The same order as sorting with CompareRows, with each row's key computed once.
void SortRows(std::vector<FileEntry>& rows, int column, bool ascending, std::int64_t recordingShiftSeconds = 0);

// SortRows in two steps, so that the order can be found apart from the rows it is put
// into: the row that comes to stand at each place, found from the fields the column
// compares (and the folder flag); then the rows put in that order. An order of another
// length leaves the rows as they are.
std::vector<std::uint32_t> SortOrder(const std::vector<FileEntry>& rows, int column, bool ascending,
                                     std::int64_t recordingShiftSeconds = 0);
void ApplyOrder(std::vector<FileEntry>& rows, std::vector<std::uint32_t> order);

// The direction arrows in the sort column's caption.
inline constexpr std::string_view ArrowAscending = " \xE2\x86\x93";   // " ↓"
inline constexpr std::string_view ArrowDescending = " \xE2\x86\x91";  // " ↑"

// Every caption without arrows, and the sort column's with the arrow of its direction.
std::vector<std::string> SortCaptions(const std::vector<std::string>& captions, int sortColumn,
                                      bool ascending);

}  // namespace korvel
