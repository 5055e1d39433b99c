/*
 * Turns run records into the German texts of two tables: one with a row for each run, one with a
 * row for each file pair of a single run. Both models hold their data themselves and take new data
 * only as a whole, inside a model reset, so indexes from before it no longer hold. Cell texts are
 * made on demand in data(). An undo keeps its pairs in the old and new order of the batch it took
 * back, so the helpers here swap them for display.
 */
#include "window/HistoryModels.h"

#include "window/MessageText.h"

#include <QDateTime>
#include <QLocale>

namespace korvel {

namespace {

// Kind and state are judged separately: a renaming that was undone later reads "Umbenennung
// (zurückgenommen)".
QString KindText(const HistoryRecord& record)
{
    QString text = record.kind == RunKind::Undo ? QStringLiteral("Zurücknahme") : QStringLiteral("Umbenennung");
    if (record.state == RunState::Undone)
        text += QStringLiteral(" (zurückgenommen)");
    return text;
}

// The locale is fixed to German, so 1234567 reads "1.234.567" whatever the user's settings.
QString Grouped(std::size_t count)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(count));
}

// An undo took its files from the names after the batch to those before it.
const std::string& FromName(const RunJournal& record, std::size_t i)
{
    return record.kind == RunKind::Undo ? record.files.newNames[i] : record.files.oldNames[i];
}

// The counterpart of FromName: with old name a and new name b, a renaming gives a to b, an undo b
// to a. The caller keeps i within the lists.
const std::string& ToName(const RunJournal& record, std::size_t i)
{
    return record.kind == RunKind::Undo ? record.files.oldNames[i] : record.files.newNames[i];
}

}  // namespace

QString RecordTimeText(std::int64_t secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString PairText(const HistoryRecord& record)
{
    // Without files there is no first pair, and the text would be a lone arrow.
    if (record.files == 0)
        return {};
    const std::string& from = record.kind == RunKind::Undo ? record.firstNew : record.firstOld;
    const std::string& to = record.kind == RunKind::Undo ? record.firstOld : record.firstNew;
    return ForDisplay(from) + QStringLiteral(" → ") + ForDisplay(to);
}

// ---- The list of records ---------------------------------------------------------------

void HistoryListModel::SetEntries(std::vector<Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// The pointer leads into m_entries, so it holds only until the next SetEntries. A row out of range
// gives null.
const HistoryListModel::Entry* HistoryListModel::EntryAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_entries.size()) ? &m_entries[static_cast<std::size_t>(row)] : nullptr;
}

// Searches from the top and gives -1 when no record has that location; EntryAt answers that row
// with null.
int HistoryListModel::RowOf(const std::string& location) const
{
    for (std::size_t row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].record.location == location)
            return static_cast<int>(row);
    return -1;
}

// A valid parent is a cell, and cells of a flat table have no children.
int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int HistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and so ends here too.
    const Entry* entry = EntryAt(index.row());
    if (entry == nullptr)
        return {};
    const HistoryRecord& record = entry->record;
    // Must come before the role check below, which turns away everything but display and tooltip.
    if (role == Qt::TextAlignmentRole && index.column() == ColumnFiles)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ColumnWhen: return RecordTimeText(record.endedAt);
    case ColumnKind: return KindText(record);
    case ColumnFiles: return Grouped(record.files);
    case ColumnFolder:
        return ForDisplay(record.folderPath) + (entry->folderReached ? QString() : QStringLiteral(" (nicht erreichbar)"));
    case ColumnExample: return PairText(record);
    default: return {};
    }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnWhen: return QStringLiteral("Datum und Zeit");
    case ColumnKind: return QStringLiteral("Art");
    case ColumnFiles: return QStringLiteral("Dateien");
    case ColumnFolder: return QStringLiteral("Ordner");
    case ColumnExample: return QStringLiteral("Beispiel");
    default: return {};
    }
}

// ---- The pairs of one record -------------------------------------------------------------

void RecordPairsModel::SetRecord(RunJournal record)
{
    beginResetModel();
    m_record = std::move(record);
    endResetModel();
}

void RecordPairsModel::Clear()
{
    // Goes through SetRecord so that attached views get the reset as well.
    SetRecord({});
}

int RecordPairsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_record.files.Size());
}

int RecordPairsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RecordPairsModel::data(const QModelIndex& index, int role) const
{
    // The row is checked for being negative first, since the cast would make -1 a huge number.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= m_record.files.Size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    return ForDisplay(index.column() == 0 ? FromName(m_record, row) : ToName(m_record, row));
}

QVariant RecordPairsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Name vorher") : QStringLiteral("Name nachher");
}

}  // namespace korvel
