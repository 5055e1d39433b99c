#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace korvel {

// Keeps a tree's current node in view while the tree's model is still adding rows in
// the background, until the user works in the tree (a click, the wheel, a key) or
// another node becomes current; then it deletes itself. A tree over the file system
// reads its folders in a background thread, and every folder on the way to the node
// that is read after the tree scrolled to it pushes the node down, out of view.
class TreeNodeFollower : public QObject {
public:
    TreeNodeFollower(QTreeView* tree, QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();
    void Scroll();

    QPointer<QTreeView> m_tree;
    QPersistentModelIndex m_node;
    bool m_scrollPending = false;
};

}  // namespace korvel
