/*
 * Scrolls a tree back to the node that was current at construction as rows arrive or the layout
 * changes. Model signals reach Follow, which queues one Scroll; user input or a new current node
 * ends it through deleteLater.
 */
#include "window/TreeNodeFollower.h"

#include <QEvent>
#include <QScrollBar>
#include <QTreeView>
#include <initializer_list>

namespace korvel {

TreeNodeFollower::TreeNodeFollower(QTreeView* tree, QObject* owner)
    : QObject(owner), m_tree(tree), m_node(tree->currentIndex())
{
    // The tree must already have its model and current node, since both are read only here.
    const QAbstractItemModel* model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TreeNodeFollower::Follow);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TreeNodeFollower::Follow);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &QObject::deleteLater);
    for (QObject* watched : std::initializer_list<QObject*>{tree, tree->viewport(), tree->verticalScrollBar(),
                                                           tree->horizontalScrollBar()})
        watched->installEventFilter(this);
}

bool TreeNodeFollower::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress)
        deleteLater();
    // False passes the event on, so the tree still handles it.
    return false;
}

// Rows come in one by one; one scroll after each batch of them is enough.
void TreeNodeFollower::Follow()
{
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QMetaObject::invokeMethod(this, &TreeNodeFollower::Scroll, Qt::QueuedConnection);
}

void TreeNodeFollower::Scroll()
{
    // Cleared before scrolling, so that rows inserted during scrollTo can queue another pass.
    m_scrollPending = false;
    if (m_tree && m_node.isValid())
        m_tree->scrollTo(m_node);
}

}  // namespace korvel
