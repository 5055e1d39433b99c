#pragma once

#include "filelist/FileList.h"

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace korvel {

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

    // Replaces every row in one reset.
    void SetRows(std::vector<FileEntry> rows);
    // Empties the model in one reset and hands the rows to the caller.
    std::vector<FileEntry> TakeRows();
    const std::vector<FileEntry>& Rows() const { return m_rows; }
    const FileEntry& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // Sorts the rows in one reset; the caller keeps the selection across it.
    void SortRows(int column, bool ascending);

    // The captions as shown, the sort column's with its arrow.
    void SetCaptions(std::vector<std::string> captions);
    const std::vector<std::string>& Captions() const { return m_captions; }

    static const std::vector<std::string>& PlainCaptions();
    static Qt::Alignment ColumnAlignment(int column);

private:
    QString CellText(const FileEntry& entry, int column) const;

    std::vector<FileEntry> m_rows;
    std::vector<std::string> m_captions;
};

}  // namespace korvel
