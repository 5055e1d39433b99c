#include "window/FileListModel.h"

#include "platform/FileTypes.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace korvel {

FileListModel::FileListModel(QObject* parent)
    : QAbstractTableModel(parent), m_captions(PlainCaptions())
{
}

const std::vector<std::string>& FileListModel::PlainCaptions()
{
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

void FileListModel::SetRows(std::vector<FileEntry> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    RowsChanged();
    m_recordingDatesKnown = static_cast<std::size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const FileEntry& row) {
        return row.recordingState != RecordingState::NotRead;
    }));
    endResetModel();
}

std::vector<FileEntry> FileListModel::TakeRows()
{
    beginResetModel();
    std::vector<FileEntry> rows = std::move(m_rows);
    m_rows.clear();
    RowsChanged();
    m_recordingDatesKnown = 0;
    endResetModel();
    return rows;
}

void FileListModel::SortRows(int column, bool ascending)
{
    beginResetModel();
    korvel::SortRows(m_rows, column, ascending, m_recordingShift);
    RowsChanged();
    endResetModel();
}

void FileListModel::ApplyOrder(std::vector<std::uint32_t> order)
{
    beginResetModel();
    korvel::ApplyOrder(m_rows, std::move(order));
    RowsChanged();
    endResetModel();
}

// The rows moved: the names the index views may be elsewhere now.
void FileListModel::RowsChanged()
{
    ++m_generation;
    m_rowOfName.clear();
}

int FileListModel::RowOfName(std::string_view name)
{
    const std::hash<std::string_view> hashOf;
    if (m_rowOfName.empty() && !m_rows.empty()) {
        m_rowOfName.reserve(m_rows.size());
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            m_rowOfName.push_back({hashOf(m_rows[row].name), static_cast<int>(row)});
        std::sort(m_rowOfName.begin(), m_rowOfName.end());
    }
    const std::size_t hash = hashOf(name);
    for (auto at = std::lower_bound(m_rowOfName.begin(), m_rowOfName.end(), NameHashAndRow{hash, -1});
         at != m_rowOfName.end() && at->hash == hash; ++at)
        if (m_rows[static_cast<std::size_t>(at->row)].name == name)
            return at->row;
    return -1;
}

std::size_t FileListModel::TakeRecordingDates(const std::vector<RecordingDateResult>& results)
{
    int first = rowCount();
    int last = -1;
    std::size_t taken = 0;
    for (const RecordingDateResult& result : results) {
        const int row = RowOfName(result.name);
        if (row < 0)
            continue;
        FileEntry& entry = m_rows[static_cast<std::size_t>(row)];
        if (entry.recordingState == RecordingState::NotRead)
            ++m_recordingDatesKnown;
        entry.recordingState = result.date ? RecordingState::Dated : RecordingState::Undated;
        entry.recordingDate = result.date.value_or(RecordingDate{});
        first = std::min(first, row);
        last = std::max(last, row);
        ++taken;
    }
    if (last >= 0)
        emit dataChanged(index(first, ColumnRecordingDate), index(last, ColumnRecordingDate));
    return taken;
}

void FileListModel::SetRecordingShift(std::int64_t seconds, const QString& hint)
{
    m_recordingHint = hint;
    emit headerDataChanged(Qt::Horizontal, ColumnRecordingDate, ColumnRecordingDate);
    if (seconds == m_recordingShift)
        return;
    m_recordingShift = seconds;
    if (!m_rows.empty())
        emit dataChanged(index(0, ColumnRecordingDate), index(rowCount() - 1, ColumnRecordingDate));
}

void FileListModel::SetCaptions(std::vector<std::string> captions)
{
    captions.resize(ColumnCount);
    m_captions = std::move(captions);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

}  // namespace korvel
