#pragma once

#include <QAbstractItemModel>
#include <QFileIconProvider>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel {

// The folder tree's model: the file system's folders under the root "/", and nothing
// else. A node reads its folder's sub-folders when it is first opened, in a thread of
// its own, so a folder of a million files costs the window nothing; only the folders
// among the entries are ever examined. Names are kept as the bytes the file system
// gave and decoded only for display, so a folder whose name is not valid UTF-8 is shown
// and has its exact path. Hidden folders are left out, except one the program pointed
// the tree at itself. Siblings stand in alphabetical order, letter case ignored and
// digits compared as numbers.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The node of an existing folder given by its absolute path ("." and ".." taken
    // away, a final "/" ignored), with the nodes on the way to it made where their
    // folders are not read yet. Invalid for a path that is not an existing folder.
    QModelIndex IndexOf(const std::string& path);
    // The folder's full path, "/" for the root, without a final "/" otherwise.
    std::string PathOf(const QModelIndex& index) const;

    // Reads a node's folder again soon: sub-folders that are gone leave it, new ones
    // join it, and the others keep their nodes, open or closed. Requests made before
    // the read starts are one read. A node never read is left until it is opened.
    void ReadAgain(const QModelIndex& index);
    // A node being opened: read again, unless its first read is just starting.
    void NodeOpened(const QModelIndex& index);

signals:
    // A node's sub-folders have been read and stand in the model.
    void folderRead(const QModelIndex& index);

private:
    struct Node;
    struct FolderRead;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const Node* node) const;
    int RowOf(const Node* node) const;
    std::string PathOfNode(const Node* node) const;
    Node* ChildNamed(Node* node, const std::string& name);
    std::unique_ptr<Node> MakeNode(Node* parent, std::string name);
    void Forget(Node* node);

    void AskToRead(Node* node);
    void StartPendingReads();
    void StartRead(Node* node);
    void TakeRead(std::uint64_t id, FolderRead read);
    void ApplySubFolders(Node* node, std::vector<std::string> names);
    void ReplaceChildren(Node* node, std::vector<std::string> names);
    void RemoveChildren(Node* node, int first, int last);
    void InsertChildren(Node* node, int at, std::vector<std::string>::iterator first,
                        std::vector<std::string>::iterator last);

    std::unique_ptr<Node> m_invisibleRoot;
    std::unordered_map<std::uint64_t, Node*> m_nodes;
    std::uint64_t m_nextId = 1;
    std::vector<std::uint64_t> m_pendingReads;
    bool m_pendingPosted = false;
    QFileIconProvider m_icons;
    QIcon m_folderIcon;
    QIcon m_driveIcon;
    // The readers check this between entries and hand nothing back once it is false;
    // the model waits for them before it goes.
    std::shared_ptr<std::atomic<bool>> m_alive;
    QThreadPool m_readers;
};

}  // namespace korvel
