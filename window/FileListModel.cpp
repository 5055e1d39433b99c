/*
 * Serves a flat table of file entries to a Qt view and keeps a name index and two counters of
 * recording dates in step with the rows. SetRows, ApplyOrder and TakeRows change the rows inside a
 * model reset, while TakeRecordingDates fills in dates that arrive later and reports just the span
 * it touched. The index holds hashes and row numbers but no names, so it is valid only together
 * with the rows it was built from. Whatever replaces or moves rows must therefore drop or reorder
 * it; an empty one is rebuilt at the next lookup.
 */
#include "window/FileListModel.h"

#include "platform/FileTypes.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace korvel {

RowNameIndex RowNameIndex::Of(const std::vector<FileEntry>& rows)
{
    const std::hash<std::string_view> hashOf;
    RowNameIndex index;
    index.m_entries.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        index.m_entries.push_back({hashOf(rows[row].name), static_cast<std::uint32_t>(row)});
    // Sorting by hash, then by row, puts equal hashes side by side, as the binary search in Find
    // needs.
    std::sort(index.m_entries.begin(), index.m_entries.end());
    return index;
}

int RowNameIndex::Find(const std::vector<FileEntry>& rows, std::string_view name) const
{
    const std::size_t hash = std::hash<std::string_view>{}(name);
    // Row 0 makes this the smallest possible entry of its hash, so the search lands on the first
    // of the run, even after Reorder has mixed the rows within it. Different names can share a
    // hash, so the name itself decides: with (5,2), (9,0), (9,3) and hash 9, row 0 is compared
    // first, then row 3.
    for (auto at = std::lower_bound(m_entries.begin(), m_entries.end(), Entry{hash, 0});
         at != m_entries.end() && at->hash == hash; ++at)
        if (at->row < rows.size() && rows[at->row].name == name)
            return static_cast<int>(at->row);
    return -1;
}

void RowNameIndex::Reorder(const std::vector<std::uint32_t>& order)
{
    // An order of another length does not belong to this index. Left empty, it is built afresh by
    // RowOfName when next needed.
    if (order.size() != m_entries.size()) {
        m_entries.clear();
        return;
    }
    // order tells which old row goes to a place, but the entries hold old rows and need the new
    // place, so the order is inverted: {2, 0, 1} gives placeOf {1, 2, 0}, and the entry of old row
    // 2 now says 0. order must hold each row number once, as it is used as an index unchecked.
    std::vector<std::uint32_t> placeOf(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        placeOf[order[place]] = static_cast<std::uint32_t>(place);
    // Entries of one hash stay together; their order among themselves does not matter.
    for (Entry& entry : m_entries)
        entry.row = placeOf[entry.row];
}

FileListModel::FileListModel(QObject* parent)
    : QAbstractTableModel(parent), m_captions(PlainCaptions())
{
}

const std::vector<std::string>& FileListModel::PlainCaptions()
{
    // headerData looks captions up by section number, so their sequence must follow the column
    // constants.
    static const std::vector<std::string> captions = {"Name", "Größe", "Typ", "Änderungsdatum", "Aufnahmedatum"};
    return captions;
}

Qt::Alignment FileListModel::ColumnAlignment(int column)
{
    switch (column) {
    case ColumnSize:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnDate:
    case ColumnRecordingDate:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString FileListModel::CellText(const FileEntry& entry, int column) const
{
    switch (column) {
    case ColumnName:
        return QString::fromUtf8(entry.name);
    case ColumnSize:
        return QString::fromUtf8(entry.sizeText);
    case ColumnType:
        return QString::fromUtf8(entry.typeText);
    case ColumnDate:
        return QString::fromUtf8(entry.dateText);
    case ColumnRecordingDate:
        // The date "[&]" takes: a file without a recording date keeps its modification
        // date, shown as such (see data()).
        switch (entry.recordingState) {
        case RecordingState::Dated:
            return QString::fromUtf8(RecordingDateText(entry.recordingDate, m_recordingShift));
        case RecordingState::Undated:
            return QString::fromUtf8(entry.dateText);
        case RecordingState::NotRead:
            return QStringLiteral("…");
        }
        return {};
    default:
        return {};
    }
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // Row() does not check its range, so an index beyond the present rows is turned away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FileEntry& entry = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(entry, index.column());
    case Qt::DecorationRole:
        if (index.column() == ColumnName)
            return FileTypeIcon(entry.iconIndex);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(index.column()));
    case Qt::ForegroundRole:
        // The disabled colour sets a borrowed modification date, or the sign for a date still
        // unread, apart from a real recording date.
        if (index.column() == ColumnRecordingDate && entry.recordingState != RecordingState::Dated)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == ColumnRecordingDate && entry.recordingState == RecordingState::Undated)
            return QStringLiteral("Kein Aufnahmedatum: „[&]“ setzt das Änderungsdatum ein.");
        if (index.column() == ColumnRecordingDate && entry.recordingState == RecordingState::NotRead)
            return QStringLiteral("Das Aufnahmedatum wird gelesen.");
        return {};
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(m_captions[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(section));
    if (role == Qt::ToolTipRole && section == ColumnRecordingDate && !m_recordingHint.isEmpty())
        return m_recordingHint;
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FileListModel::SetRows(std::vector<FileEntry> rows, RowNameIndex names)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Clears the old index before the given one moves in. With the default argument it stays empty
    // until the first lookup by name.
    RowsChanged();
    m_rowOfName = std::move(names);
    // Known counts dated and undated rows, missing just the undated ones: 2 dated, 1 undated and 2
    // unread rows give 3 known and 1 missing.
    m_recordingDatesKnown = static_cast<std::size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const FileEntry& row) {
        return row.recordingState != RecordingState::NotRead;
    }));
    m_recordingDatesMissing = static_cast<std::size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const FileEntry& row) {
        return row.recordingState == RecordingState::Undated;
    }));
    endResetModel();
}

std::vector<FileEntry> FileListModel::TakeRows()
{
    beginResetModel();
    std::vector<FileEntry> rows = std::move(m_rows);
    m_rows.clear();
    // The shift, its hint and the captions stay, since they belong to the columns and not to the
    // rows taken away.
    RowsChanged();
    m_recordingDatesKnown = 0;
    m_recordingDatesMissing = 0;
    endResetModel();
    return rows;
}

void FileListModel::SortRows(int column, bool ascending)
{
    ApplyOrder(SortOrder(m_rows, column, ascending, m_recordingShift));
}

void FileListModel::ApplyOrder(std::vector<std::uint32_t> order)
{
    beginResetModel();
    // The index is moved out first because RowsChanged clears the member, and it is reordered
    // before order is moved away. The counters need no change, as the same rows remain.
    RowNameIndex names = std::move(m_rowOfName);
    names.Reorder(order);
    korvel::ApplyOrder(m_rows, std::move(order));
    RowsChanged();
    m_rowOfName = std::move(names);
    endResetModel();
}

// Other rows, or the rows elsewhere: the index of their names is made again.
void FileListModel::RowsChanged()
{
    m_rowOfName = {};
}

int FileListModel::RowOfName(std::string_view name)
{
    if (m_rowOfName.Empty() && !m_rows.empty())
        m_rowOfName = RowNameIndex::Of(m_rows);
    return m_rowOfName.Find(m_rows, name);
}

std::size_t FileListModel::TakeRecordingDates(const std::vector<RecordingDateResult>& results)
{
    // These start values mean no row yet: the first hit sets both, and last stays -1 if no name
    // matched.
    int first = rowCount();
    int last = -1;
    std::size_t taken = 0;
    for (const RecordingDateResult& result : results) {
        const int row = RowOfName(result.name);
        if (row < 0)
            continue;
        FileEntry& entry = m_rows[static_cast<std::size_t>(row)];
        // Counts a row just when it leaves the unread state, so a second result for the same file
        // does not count twice.
        if (entry.recordingState == RecordingState::NotRead)
            ++m_recordingDatesKnown;
        // Takes the row's old state out of the count before its new state is added below: undated
        // to dated lowers it by one, undated to undated leaves it as it was.
        m_recordingDatesMissing -= entry.recordingState == RecordingState::Undated;
        entry.recordingState = result.date ? RecordingState::Dated : RecordingState::Undated;
        m_recordingDatesMissing += entry.recordingState == RecordingState::Undated;
        entry.recordingDate = result.date.value_or(RecordingDate{});
        first = std::min(first, row);
        last = std::max(last, row);
        ++taken;
    }
    // One signal spans the lowest to the highest changed row, with the untouched ones between:
    // hits in rows 7, 3 and 12 report 3 to 12.
    if (last >= 0)
        emit dataChanged(index(first, ColumnRecordingDate), index(last, ColumnRecordingDate));
    return taken;
}

void FileListModel::SetRecordingShift(std::int64_t seconds, const QString& hint)
{
    // Set and announced before the shift is compared, since the hint can change while the shift
    // stays the same.
    m_recordingHint = hint;
    emit headerDataChanged(Qt::Horizontal, ColumnRecordingDate, ColumnRecordingDate);
    if (seconds == m_recordingShift)
        return;
    m_recordingShift = seconds;
    // Without rows the last index would be row -1. The signal refreshes the column's texts and
    // leaves the rows in their places.
    if (!m_rows.empty())
        emit dataChanged(index(0, ColumnRecordingDate), index(rowCount() - 1, ColumnRecordingDate));
}

void FileListModel::SetCaptions(std::vector<std::string> captions)
{
    // headerData reads a caption for each section below ColumnCount, so a shorter list is filled
    // up with empty captions and a longer one is cut.
    captions.resize(ColumnCount);
    m_captions = std::move(captions);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

}  // namespace korvel
