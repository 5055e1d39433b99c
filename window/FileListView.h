#pragma once

#include <QTreeView>

namespace korvel {

// The file list's view: a report view with grid lines over the list model. It tells
// the window about a click anywhere in it, a double click anywhere in it, and Enter,
// which it swallows. A click on the empty space below the rows keeps the selection, so
// that a double click there acts on the selected row.
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // Every row, as one range of the selection: the tree view's own selectAll lays out
    // every row first and walks them all, which holds the window for a good part of a
    // second in a list of a million rows (Ctrl+A, and after each sort of a list whose
    // rows are all selected).
    void selectAll() override;

signals:
    void clickedAnywhere();
    void doubleClickedAnywhere();
    void enterPressed();

protected:
    // A range of rows, as one range of the selection: the tree view's own walks every
    // row between the ends, which holds the window for a tenth of a second at each
    // Shift+Down in a selection of a million rows.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The row at that height of the viewport, found in the first column in sight.
    QModelIndex RowAtHeight(int y) const;
};

}  // namespace korvel
