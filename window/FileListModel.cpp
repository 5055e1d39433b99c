#include "window/FileListModel.h"

#include "platform/FileTypes.h"

namespace korvel {

FileListModel::FileListModel(QObject* parent)
    : QAbstractTableModel(parent), m_captions(PlainCaptions())
{
}

const std::vector<std::string>& FileListModel::PlainCaptions()
{
    static const std::vector<std::string> captions = {"Name", "Größe", "Typ", "Änderungsdatum"};
    return captions;
}

Qt::Alignment FileListModel::ColumnAlignment(int column)
{
    switch (column) {
    case ColumnSize:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnDate:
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
    endResetModel();
}

std::vector<FileEntry> FileListModel::TakeRows()
{
    beginResetModel();
    std::vector<FileEntry> rows = std::move(m_rows);
    m_rows.clear();
    endResetModel();
    return rows;
}

void FileListModel::SortRows(int column, bool ascending)
{
    beginResetModel();
    korvel::SortRows(m_rows, column, ascending);
    endResetModel();
}

void FileListModel::SetCaptions(std::vector<std::string> captions)
{
    captions.resize(ColumnCount);
    m_captions = std::move(captions);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

}  // namespace korvel
