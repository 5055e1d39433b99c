#pragma once

#include "filelist/FileList.h"
#include "filelist/RecordingDates.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The rows of a list by the hashes of their names: one sort of a table of numbers, where
// a hash table of a hundred thousand names would allocate for each. Built where the rows
// are read, off the window's thread, and kept through a sort by the order it gives.
class RowNameIndex {
public:
    static RowNameIndex Of(const std::vector<FileEntry>& rows);
    bool Empty() const { return m_entries.empty(); }
    // The row of rows named name; -1 for none.
    int Find(const std::vector<FileEntry>& rows, std::string_view name) const;
    // The rows were put in this order (SortOrder): each stands where the order put it.
    void Reorder(const std::vector<std::uint32_t>& order);

private:
    struct Entry {
        std::size_t hash;
        std::uint32_t row;
        bool operator<(const Entry& other) const { return hash != other.hash ? hash < other.hash : row < other.row; }
    };
    std::vector<Entry> m_entries;
};

// The rows of the file list. The rows keep the names' bytes; texts are decoded only
// when the view asks for them, so filling 100,000 rows does no per-row Qt work.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every row in one reset; the index of their names, where not given, is
    // built when first needed.
    void SetRows(std::vector<FileEntry> rows, RowNameIndex names = {});
    // Empties the model in one reset and hands the rows to the caller.
    std::vector<FileEntry> TakeRows();
    const std::vector<FileEntry>& Rows() const { return m_rows; }
    const FileEntry& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // Sorts the rows in one reset; the caller keeps the selection across it.
    void SortRows(int column, bool ascending);
    // The order found for the rows (SortOrder) put into them in one reset.
    void ApplyOrder(std::vector<std::uint32_t> order);

    // The recording dates read, put into the rows of their names; rows of other names
    // (a list read since) are left alone. Returns how many rows took a date or the fact
    // that they have none.
    std::size_t TakeRecordingDates(const std::vector<RecordingDateResult>& results);
    // How many rows know their recording date or that they have none.
    std::size_t RecordingDatesKnown() const { return m_recordingDatesKnown; }
    // How many rows are known to have none.
    std::size_t RecordingDatesMissing() const { return m_recordingDatesMissing; }
    // The shift of the recording dates (a camera's wrong clock) the column shows and the
    // recording date's sort takes; hint, where not empty, is the column's tooltip.
    void SetRecordingShift(std::int64_t seconds, const QString& hint);
    std::int64_t RecordingShift() const { return m_recordingShift; }

    // The captions as shown, the sort column's with its arrow.
    void SetCaptions(std::vector<std::string> captions);
    const std::vector<std::string>& Captions() const { return m_captions; }

    static const std::vector<std::string>& PlainCaptions();
    static Qt::Alignment ColumnAlignment(int column);

private:
    QString CellText(const FileEntry& entry, int column) const;
    void RowsChanged();
    int RowOfName(std::string_view name);

    std::vector<FileEntry> m_rows;
    std::vector<std::string> m_captions;
    std::int64_t m_recordingShift = 0;
    QString m_recordingHint;
    std::size_t m_recordingDatesKnown = 0;
    std::size_t m_recordingDatesMissing = 0;
    RowNameIndex m_rowOfName;
};

}  // namespace korvel
