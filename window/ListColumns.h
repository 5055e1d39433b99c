#pragma once

#include "filelist/FileList.h"

#include <QObject>
#include <array>

class QTreeView;

namespace korvel {

using ColumnWidthList = std::array<int, ColumnCount>;

// The widths at which the list's columns show their usual contents whole in the list's
// own font: a typical file name, the widest size of a large file, typical type names, a
// whole date text twice, and every caption with its sort arrow.
ColumnWidthList FittedColumnWidths(const QTreeView& list);

// Keeps the list's last shown column at least at its own width (the fitted one, a
// stored one or the one the user dragged) and gives it the room the other columns
// leave, so that no empty strip stands right of the columns and a wider window widens
// the last column. Where the column that stands last is hidden, the one before it takes
// the room; the column that had it goes back to its own width.
class LastColumnFiller : public QObject {
    Q_OBJECT
public:
    explicit LastColumnFiller(QTreeView* list);

    void SetOwnWidth(int column, int width);
    // The width a column has apart from the room it was given; this is what is stored.
    int OwnWidth(int column) const { return m_ownWidths[static_cast<std::size_t>(column)]; }
    // Shows or hides a column and fills again.
    void ShowColumn(int column, bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSectionResized(int column, int oldWidth, int newWidth);
    int LastShownColumn() const;
    void Fill();

    QTreeView* m_list;
    ColumnWidthList m_ownWidths{};
    int m_filled = -1;  // the column last given the room
    bool m_filling = false;
};

}  // namespace korvel
