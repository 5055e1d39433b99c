#include "filelist/FileList.h"

#include "filelist/LocalDates.h"
#include "platform/Collation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace korvel {

namespace {

bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The point in time a date text "dd.mm.yyyy hh:nn:ss" denotes, as a number that grows
// with it. A text that is not a date in that form stands before every date, and all such
// texts are equal among each other.
std::int64_t DateKey(std::string_view text)
{
    constexpr std::int64_t Unreadable = -1;
    if (text.size() != 19 || text[2] != '.' || text[5] != '.' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return Unreadable;
    int day, month, year, hour, minute, second;
    if (!ReadDigits(text, 0, 2, day) || !ReadDigits(text, 3, 2, month) ||
        !ReadDigits(text, 6, 4, year) || !ReadDigits(text, 11, 2, hour) ||
        !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second))
        return Unreadable;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return Unreadable;
    // Each field weighs more than all smaller fields at their largest together.
    const std::int64_t days = (static_cast<std::int64_t>(year) * 12 + (month - 1)) * 31 + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

int Sign(std::int64_t difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

std::string Joined(const std::string& first, const std::string& second)
{
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined.append(first).append(second);
    return joined;
}

// The seconds of the date "[&]" takes of a row while the recording date is chosen.
std::int64_t RecordingColumnSeconds(const FileEntry& row, std::int64_t shiftSeconds)
{
    constexpr std::int64_t Unreadable = std::numeric_limits<std::int64_t>::min() / 2;
    if (row.recordingState == RecordingState::Dated)
        return row.recordingDate.clockSeconds + shiftSeconds;
    return ClockSecondsOfDateText(row.dateText).value_or(Unreadable);
}

// The fraction of the second as a key from 0 (none stated) upwards.
std::uint32_t FractionKey(const FileEntry& row)
{
    return row.recordingState == RecordingState::Dated ? static_cast<std::uint32_t>(row.recordingDate.nanoseconds + 1)
                                                       : 0;
}

int CompareByColumn(const FileEntry& a, const FileEntry& b, int column, std::int64_t shiftSeconds)
{
    const Collator& collator = UserCollator();
    switch (column) {
    case ColumnSize:
        if (a.sizeText.size() != b.sizeText.size())
            return a.sizeText.size() < b.sizeText.size() ? -1 : 1;
        return collator.Compare(Joined(a.sizeText, a.name), Joined(b.sizeText, b.name));
    case ColumnType:
        return collator.Compare(Joined(a.typeText, a.name), Joined(b.typeText, b.name));
    case ColumnDate:
        return Sign(DateKey(a.dateText) - DateKey(b.dateText));
    case ColumnRecordingDate:
        if (const std::int64_t difference = RecordingColumnSeconds(a, shiftSeconds) - RecordingColumnSeconds(b, shiftSeconds))
            return Sign(difference);
        if (FractionKey(a) != FractionKey(b))
            return FractionKey(a) < FractionKey(b) ? -1 : 1;
        return collator.Compare(a.name, b.name);
    default:
        return collator.Compare(a.name, b.name);
    }
}

// One row's sort key as a byte string in a shared arena. The sort works on eight bytes
// of the key at a time, held in the item itself, so comparisons touch no other memory.
struct SortItem {
    std::uint64_t chunk = 0;
    std::size_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t row = 0;
};

constexpr std::size_t ChunkBytes = 8;

void AppendBigEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Builds the key with the same rules as CompareByColumn: the size column puts the
// length of the size text first, the date columns the date as an unsigned number.
void AppendRowKey(const FileEntry& row, int column, std::int64_t shiftSeconds, const Collator& collator,
                  std::string& joined, std::string& arena)
{
    switch (column) {
    case ColumnSize:
        AppendBigEndian(arena, row.sizeText.size(), 4);
        joined.assign(row.sizeText).append(row.name);
        collator.AppendSortKey(joined, arena);
        break;
    case ColumnType:
        joined.assign(row.typeText).append(row.name);
        collator.AppendSortKey(joined, arena);
        break;
    case ColumnDate:
        AppendBigEndian(arena,
                        static_cast<std::uint64_t>(DateKey(row.dateText)) ^ (std::uint64_t{1} << 63), 8);
        break;
    case ColumnRecordingDate:
        AppendBigEndian(arena,
                        static_cast<std::uint64_t>(RecordingColumnSeconds(row, shiftSeconds)) ^ (std::uint64_t{1} << 63),
                        8);
        AppendBigEndian(arena, FractionKey(row), 4);
        collator.AppendSortKey(row.name, arena);
        break;
    default:
        collator.AppendSortKey(row.name, arena);
        break;
    }
}

// The eight key bytes from depth on, zero-padded past the end of the key. Where all eight
// lie within the key, they are read at once and put in big-endian order.
std::uint64_t ChunkAt(const std::string& arena, const SortItem& item, std::size_t depth)
{
    std::uint64_t chunk = 0;
    if (depth + ChunkBytes <= item.length) {
        std::memcpy(&chunk, arena.data() + item.offset + depth, ChunkBytes);
        if constexpr (std::endian::native == std::endian::little)
            chunk = __builtin_bswap64(chunk);
        return chunk;
    }
    for (std::size_t i = depth; i < depth + ChunkBytes; ++i) {
        const std::uint64_t byte = i < item.length ? static_cast<unsigned char>(arena[item.offset + i]) : 0;
        chunk = (chunk << 8) | byte;
    }
    return chunk;
}

// Orders items by their keys as unsigned byte strings, eight bytes per round: a run of
// items equal so far goes on with the next eight bytes of each. Zero padding cannot
// tell a key that ended from one that goes on with zero bytes, so among keys ending
// within a round the shorter comes first, and only the longer ones go on.
void SortByKeyFrom(std::vector<SortItem>::iterator first, std::vector<SortItem>::iterator last,
                   std::size_t depth, const std::string& arena)
{
    while (last - first > 1) {
        for (auto item = first; item != last; ++item)
            item->chunk = ChunkAt(arena, *item, depth);
        std::sort(first, last, [depth](const SortItem& a, const SortItem& b) {
            if (a.chunk != b.chunk)
                return a.chunk < b.chunk;
            const bool aEnds = a.length <= depth + ChunkBytes;
            const bool bEnds = b.length <= depth + ChunkBytes;
            if (aEnds || bEnds)
                return aEnds && (!bEnds || a.length < b.length);
            return false;
        });
        // Recurse into every run of equal chunks but the last, which the loop takes on.
        auto runStart = first;
        auto tailStart = last;
        for (auto item = first; item != last;) {
            auto runEnd = item + 1;
            while (runEnd != last && runEnd->chunk == item->chunk)
                ++runEnd;
            // Keys ending here stand first in the run and are done.
            auto goesOn = item;
            while (goesOn != runEnd && goesOn->length <= depth + ChunkBytes)
                ++goesOn;
            if (runEnd == last) {
                runStart = goesOn;
                tailStart = runEnd;
            } else if (runEnd - goesOn > 1) {
                SortByKeyFrom(goesOn, runEnd, depth + ChunkBytes, arena);
            }
            item = runEnd;
        }
        first = runStart;
        last = tailStart;
        depth += ChunkBytes;
    }
}

std::vector<SortItem> MakeSortItems(const std::vector<FileEntry>& rows, int column, std::int64_t shiftSeconds,
                                    std::string& arena)
{
    const Collator& collator = UserCollator();
    std::vector<SortItem> items(rows.size());
    std::string joined;
    arena.reserve(rows.size() * 48);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t offset = arena.size();
        AppendRowKey(rows[i], column, shiftSeconds, collator, joined, arena);
        items[i].offset = offset;
        items[i].length = static_cast<std::uint32_t>(arena.size() - offset);
        items[i].row = static_cast<std::uint32_t>(i);
    }
    return items;
}

// Folders first, then files; each group by key, the other way round for descending
// order (rows with equal keys may stand in any order).
void SortGroup(std::vector<SortItem>::iterator first, std::vector<SortItem>::iterator last,
               bool ascending, const std::string& arena)
{
    SortByKeyFrom(first, last, 0, arena);
    if (!ascending)
        std::reverse(first, last);
}

void Prefetch(const FileEntry& row)
{
    const auto* bytes = reinterpret_cast<const char*>(&row);
    for (std::size_t line = 0; line < sizeof(FileEntry); line += 64)
        __builtin_prefetch(bytes + line);
}

// Puts row order[i] at place i, following each cycle of the permutation, so the rows
// move once each and no second table of rows is built. A cycle jumps across the rows,
// each step waiting for memory; the row after next is fetched while one moves.
void PermuteInPlace(std::vector<FileEntry>& rows, std::vector<std::uint32_t>& order)
{
    constexpr std::uint32_t Done = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == Done || order[start] == start) {
            order[start] = Done;
            continue;
        }
        FileEntry held = std::move(rows[start]);
        std::size_t place = start;
        for (;;) {
            const std::size_t from = order[place];
            order[place] = Done;
            if (from == start) {
                rows[place] = std::move(held);
                break;
            }
            if (const std::uint32_t next = order[from]; next != Done)
                Prefetch(rows[next]);
            rows[place] = std::move(rows[from]);
            place = from;
        }
    }
}

}  // namespace

int EffectiveSortColumn(int column)
{
    return column >= 0 && column < ColumnCount ? column : ColumnName;
}

int CompareRows(const FileEntry& first, const FileEntry& second, int column, bool sortAscending,
                std::int64_t recordingShiftSeconds)
{
    // Folders stand first in both directions, so this does not follow the swap below.
    if (first.isFolder != second.isFolder)
        return first.isFolder ? -1 : 1;
    const FileEntry& a = sortAscending ? first : second;
    const FileEntry& b = sortAscending ? second : first;
    return CompareByColumn(a, b, EffectiveSortColumn(column), recordingShiftSeconds);
}

std::vector<std::uint32_t> SortOrder(const std::vector<FileEntry>& rows, int column, bool ascending,
                                     std::int64_t recordingShiftSeconds)
{
    std::string arena;
    std::vector<SortItem> items = MakeSortItems(rows, EffectiveSortColumn(column), recordingShiftSeconds, arena);
    const auto firstFile = std::partition(items.begin(), items.end(),
                                          [&rows](const SortItem& item) { return rows[item.row].isFolder; });
    SortGroup(items.begin(), firstFile, ascending, arena);
    SortGroup(firstFile, items.end(), ascending, arena);
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].row;
    return order;
}

void ApplyOrder(std::vector<FileEntry>& rows, std::vector<std::uint32_t> order)
{
    if (order.size() == rows.size())
        PermuteInPlace(rows, order);
}

void SortRows(std::vector<FileEntry>& rows, int column, bool ascending, std::int64_t recordingShiftSeconds)
{
    ApplyOrder(rows, SortOrder(rows, column, ascending, recordingShiftSeconds));
}

std::vector<std::string> SortCaptions(const std::vector<std::string>& captions, int sortColumn,
                                      bool ascending)
{
    std::vector<std::string> result;
    result.reserve(captions.size());
    for (const std::string& caption : captions) {
        std::string plain = caption;
        for (std::string_view arrow : {ArrowAscending, ArrowDescending}) {
            for (std::size_t at = plain.find(arrow); at != std::string::npos; at = plain.find(arrow, at))
                plain.erase(at, arrow.size());
        }
        result.push_back(std::move(plain));
    }
    const auto column = static_cast<std::size_t>(EffectiveSortColumn(sortColumn));
    if (column < result.size())
        result[column].append(ascending ? ArrowAscending : ArrowDescending);
    return result;
}

}  // namespace korvel
