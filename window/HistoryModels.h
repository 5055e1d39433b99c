#pragma once

#include "engine/History.h"
#include "engine/RunJournal.h"

#include <QAbstractTableModel>
#include <vector>

namespace korvel {

// The records of the history, newest first, one row each: when the run ended, its kind,
// how many files, the folder (and whether it can be reached), and one example.
class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnWhen, ColumnKind, ColumnFiles, ColumnFolder, ColumnExample, ColumnCount };

    struct Entry {
        HistoryRecord record;
        bool folderReached = true;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<Entry> entries);
    const Entry* EntryAt(int row) const;
    int RowOf(const std::string& location) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Entry> m_entries;
};

// Every pair of one record, in the order its run took them: the name before and after
// that run. A model over the record's lists, so 100,000 pairs cost no widget each.
class RecordPairsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRecord(RunJournal record);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RunJournal m_record;
};

// "14.07.2023 18:22:05": when a record's run ended, in local time.
QString RecordTimeText(std::int64_t secondsSinceEpoch);

// "IMG_4711.JPG → 2023-07-14 182205 Urlaub.JPG": a pair as its run took it.
QString PairText(const HistoryRecord& record);

}  // namespace korvel
