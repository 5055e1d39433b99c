/*
 * Sets up a Qt tree view as a flat list selected by whole rows, and turns clicks, double clicks
 * and Enter into signals for its owner. Selections are handed to the selection model as a single
 * range over all columns, however many rows they cover. Whatever the overrides do not handle
 * themselves goes on to QTreeView.
 */
#include "window/FileListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korvel {

namespace {

// Grid lines under and right of every cell, drawn only for the cells in sight.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, as its background would otherwise cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        const QRect rect = option.rect;
        // A QRect's bottom and right lie inside it, so the lines use the cell's own last pixels: a
        // cell 20 high from y 0 gets its line at y 19.
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each, which matters in long
    // lists.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(true);
    // The sort arrow is part of the model's caption, so the header draws none of its own.
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // The selection stays as visible without the focus as with it.
    QPalette colors = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        colors.setColor(QPalette::Inactive, role, colors.color(QPalette::Active, role));
    setPalette(colors);
}

void FileListView::selectAll()
{
    QAbstractItemModel* rows = model();
    if (rows == nullptr || selectionModel() == nullptr || selectionMode() == SingleSelection ||
        selectionMode() == NoSelection)
        return;
    const int rowCount = rows->rowCount(rootIndex());
    const int columnCount = rows->columnCount(rootIndex());
    // An empty list has no last cell: rowCount - 1 would be -1 below.
    if (rowCount == 0 || columnCount == 0)
        return;
    // Two corners describe the whole list: 3 rows of 5 columns run from (0, 0) to (2, 4).
    const QItemSelection every(rows->index(0, 0, rootIndex()), rows->index(rowCount - 1, columnCount - 1, rootIndex()));
    selectionModel()->select(every, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Looks along the first visible column, so a row is found from its height alone, even where the
// pointer is right of the last column. The result is invalid above or below the rows.
QModelIndex FileListView::RowAtHeight(int y) const
{
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (!header()->isSectionHidden(column))
            return indexAt(QPoint(columnViewportPosition(column), y));
    }
    return {};
}

void FileListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    QAbstractItemModel* rows = model();
    // A rectangle dragged upwards can have its top below its bottom, so the ends are put in order
    // first.
    const QModelIndex top = RowAtHeight(std::min(rect.top(), rect.bottom()));
    const QModelIndex bottom = RowAtHeight(std::max(rect.top(), rect.bottom()));
    // The list is flat; anything else (an end outside the rows) is left to the tree view.
    if (rows == nullptr || selectionModel() == nullptr || selectionBehavior() != SelectRows || rect.isNull() ||
        !top.isValid() || !bottom.isValid() || top.parent() != rootIndex() || bottom.parent() != rootIndex()) {
        QTreeView::setSelection(rect, command);
        return;
    }
    const int lastColumn = rows->columnCount(rootIndex()) - 1;
    const QItemSelection range(rows->index(top.row(), 0, rootIndex()), rows->index(bottom.row(), lastColumn, rootIndex()));
    // command still decides whether the range replaces, extends or toggles the selection.
    selectionModel()->select(range, command | QItemSelectionModel::Rows);
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    // Qt would clear the selection on a press beside the rows; here the press just takes the
    // focus.
    if (!indexAt(event->position().toPoint()).isValid() && event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so that receivers of the signal find the selection already
    // settled.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clickedAnywhere();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // The base class does not see a left double click, so its own doubleClicked and activated
    // signals stay out.
    event->accept();
    emit doubleClickedAnywhere();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the one on the number pad. Both end here, so QTreeView does
    // not activate the current row as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    QTreeView::keyPressEvent(event);
}

}  // namespace korvel
