#pragma once

#include "engine/UndoJournal.h"
#include "window/FolderTreeModel.h"

#include <QPersistentModelIndex>
#include <QTreeView>

namespace korvel {

// Renamed sub-folders pass through temporary names. With the node of the folder shown
// collapsed the tree never draws those names, and its folder read again when the node
// opens shows the sub-folders as they end up. The tree's model does not watch the disk:
// the folder is read again also for a node left closed.
class FolderNodeCollapsed {
public:
    FolderNodeCollapsed(QTreeView* tree, FolderTreeModel* model)
        : m_tree(tree),
          m_model(model),
          m_node(tree->currentIndex()),
          m_expanded(m_node.isValid() && tree->isExpanded(m_node))
    {
        if (m_node.isValid())
            m_tree->collapse(m_node);
    }

    ~FolderNodeCollapsed()
    {
        if (!m_node.isValid())
            return;
        m_model->ReadAgain(m_node);
        m_tree->setExpanded(m_node, m_expanded);
    }

    FolderNodeCollapsed(const FolderNodeCollapsed&) = delete;
    FolderNodeCollapsed& operator=(const FolderNodeCollapsed&) = delete;

private:
    QTreeView* m_tree;
    FolderTreeModel* m_model;
    QPersistentModelIndex m_node;
    bool m_expanded;
};

// A journal of a million names takes a while to free; the workers free them, not the
// window's thread.
inline void Free(UndoJournal& journal)
{
    const UndoJournal gone = std::move(journal);
    journal.Clear();
}

}  // namespace korvel
