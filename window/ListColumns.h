#pragma once

#include "filelist/FileList.h"

#include <QObject>
#include <array>

class QTreeView;

namespace korvel {

using ColumnWidthList = std::array<int, ColumnCount>;

// The widths at which the list's columns show their usual contents whole in the list's
// own font: a typical file name, the widest size of a large file, typical type names, a
// whole date text, and every caption with its sort arrow.
ColumnWidthList FittedColumnWidths(const QTreeView& list);

// Keeps one column of the list (the name column) at least at its own width (the fitted
// one, a stored one or the one the user dragged) and gives it the room the other columns
// leave, so that no empty strip stands right of the columns and a wider window widens the
// names, not the dates.
class ColumnFiller : public QObject {
    Q_OBJECT
public:
    ColumnFiller(QTreeView* list, int column);

    void SetOwnWidth(int width);
    // The width the column has apart from the room it was given; this is what is stored.
    int OwnWidth() const { return m_ownWidth; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSectionResized(int column, int oldWidth, int newWidth);
    void Fill();

    QTreeView* m_list;
    int m_column;
    int m_ownWidth = 0;
    bool m_filling = false;
};

}  // namespace korvel
