#pragma once

#include "filelist/FileList.h"

#include <QObject>
#include <array>

class QTreeView;
class QWidget;

namespace korvel {

using ColumnWidthList = std::array<int, ColumnCount>;

// The widths at which the list's columns show their usual contents whole in the list's
// own font: a typical file name, the widest size of a large file, typical type names, a
// whole date text twice, and every caption with its sort arrow.
ColumnWidthList FittedColumnWidths(const QTreeView& list);

// Keeps one column of the list (the name column) at least at its own width (the fitted
// one, a stored one or the one the user dragged) and gives it the room the other shown
// columns leave, so that no empty strip stands right of the columns and a wider window
// widens the names, not the dates. Every other column keeps its own width, also while it
// is hidden.
class ColumnFiller : public QObject {
    Q_OBJECT
public:
    ColumnFiller(QTreeView* list, int column);

    void SetOwnWidth(int column, int width);
    // The width a column has apart from the room it was given; this is what is stored.
    int OwnWidth(int column) const { return m_ownWidths[static_cast<std::size_t>(column)]; }
    // Shows or hides a column and fills again.
    void ShowColumn(int column, bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSectionResized(int column, int oldWidth, int newWidth);
    void Fill();

    QTreeView* m_list;
    QWidget* m_viewport;
    int m_column;
    ColumnWidthList m_ownWidths{};
    bool m_filling = false;
};

}  // namespace korvel
