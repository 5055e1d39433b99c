#include "window/FolderTreeModel.h"

#include "platform/CommandLine.h"
#include "platform/Directory.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

namespace korvel {

namespace {

QString ForDisplay(std::string_view name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

bool IsHidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

// The order of sibling folders: alphabetical, letter case ignored and runs of digits
// compared as numbers ("Ordner 9" before "Ordner 10"); names the collator counts equal
// stand in byte order, so every name has one place. In the language of the default
// locale, at the time it is made. One per thread: a collator is not to be shared
// between threads.
class FolderNameOrder {
public:
    FolderNameOrder()
    {
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    bool Before(std::string_view first, std::string_view second) const
    {
        const int order = m_collator.compare(ForDisplay(first), ForDisplay(second));
        return order != 0 ? order < 0 : first < second;
    }

    // Each name's key is made once, not at every comparison.
    void Sort(std::vector<std::string>& names) const
    {
        std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
        keys.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            keys.emplace_back(m_collator.sortKey(ForDisplay(names[i])), i);
        std::sort(keys.begin(), keys.end(), [&names](const auto& a, const auto& b) {
            const int order = a.first.compare(b.first);
            return order != 0 ? order < 0 : names[a.second] < names[b.second];
        });
        std::vector<std::string> sorted;
        sorted.reserve(names.size());
        for (const auto& key : keys)
            sorted.push_back(std::move(names[key.second]));
        names = std::move(sorted);
    }

private:
    QCollator m_collator;
};

// Changes spread over more places than this are made as one replacement of the node's
// sub-folders: each insertion or removal costs the view a pass over the rows.
constexpr std::size_t MostChangeRuns = 64;

}  // namespace

struct FolderTreeModel::Node {
    std::string name;  // the bytes of the folder's name; "/" for the root
    QString displayName;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::uint64_t id = 0;
    mutable int row = 0;
    mutable bool rowsNumbered = true;  // whether the children's rows are up to date
    enum class Read : std::uint8_t { Never, Reading, Done } read = Read::Never;
    bool readPending = false;  // a read is asked for and starts soon
    bool readAgain = false;    // asked for while a read ran
    bool everRead = false;
};

struct FolderTreeModel::FolderRead {
    std::vector<std::string> names;  // sorted
    int errorCode = 0;
};

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent),
      m_invisibleRoot(std::make_unique<Node>()),
      m_alive(std::make_shared<std::atomic<bool>>(true))
{
    m_folderIcon = m_icons.icon(QAbstractFileIconProvider::Folder);
    m_driveIcon = m_icons.icon(QAbstractFileIconProvider::Drive);
    m_readers.setMaxThreadCount(2);
    m_invisibleRoot->read = Node::Read::Done;
    m_invisibleRoot->children.push_back(MakeNode(m_invisibleRoot.get(), "/"));
}

FolderTreeModel::~FolderTreeModel()
{
    m_alive->store(false);
    m_readers.waitForDone();
}

std::unique_ptr<FolderTreeModel::Node> FolderTreeModel::MakeNode(Node* parent, std::string name)
{
    auto node = std::make_unique<Node>();
    node->displayName = ForDisplay(name);
    node->name = std::move(name);
    node->parent = parent;
    node->id = m_nextId++;
    m_nodes.emplace(node->id, node.get());
    return node;
}

void FolderTreeModel::Forget(Node* node)
{
    for (const auto& child : node->children)
        Forget(child.get());
    m_nodes.erase(node->id);
}

// ---- The model's interface ------------------------------------------------------------

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_invisibleRoot.get();
}

int FolderTreeModel::RowOf(const Node* node) const
{
    const Node* parent = node->parent;
    if (!parent->rowsNumbered) {
        for (std::size_t i = 0; i < parent->children.size(); ++i)
            parent->children[i]->row = static_cast<int>(i);
        parent->rowsNumbered = true;
    }
    return node->row;
}

QModelIndex FolderTreeModel::IndexOfNode(const Node* node) const
{
    if (node == nullptr || node == m_invisibleRoot.get())
        return {};
    return createIndex(RowOf(node), 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOfNode(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->displayName;
    case Qt::DecorationRole:
        return node->parent == m_invisibleRoot.get() ? m_driveIcon : m_folderIcon;
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// A folder not read yet may have sub-folders; it shows its expand button until its read
// finds none.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return node->read != Node::Read::Done || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return parent.isValid() && NodeOf(parent)->read == Node::Read::Never && !NodeOf(parent)->readPending;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        AskToRead(NodeOf(parent));
}

// ---- Paths ----------------------------------------------------------------------------

std::string FolderTreeModel::PathOfNode(const Node* node) const
{
    std::vector<const Node*> chain;
    for (; node != nullptr && node->parent != nullptr && node->parent != m_invisibleRoot.get(); node = node->parent)
        chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += "/" + (*it)->name;
    return path.empty() ? std::string("/") : path;
}

std::string FolderTreeModel::PathOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return PathOfNode(NodeOf(index));
}

QModelIndex FolderTreeModel::IndexOf(const std::string& path)
{
    struct stat info {};
    if (!path.starts_with('/') || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    // "/" followed by each name and its "/".
    const std::string normal = NormalFolderPath(path);
    Node* node = m_invisibleRoot->children.front().get();
    for (std::size_t start = 1; start < normal.size();) {
        const std::size_t end = normal.find('/', start);
        node = ChildNamed(node, normal.substr(start, end - start));
        start = end + 1;
    }
    return IndexOfNode(node);
}

// The child of that name, made in its place among its siblings when the folder has not
// been read with it yet.
FolderTreeModel::Node* FolderTreeModel::ChildNamed(Node* node, const std::string& name)
{
    auto& children = node->children;
    for (const auto& child : children)
        if (child->name == name)
            return child.get();
    const FolderNameOrder order;
    const auto place = std::partition_point(children.begin(), children.end(), [&](const std::unique_ptr<Node>& child) {
        return order.Before(child->name, name);
    });
    const int row = static_cast<int>(place - children.begin());
    beginInsertRows(IndexOfNode(node), row, row);
    Node* made = children.insert(place, MakeNode(node, name))->get();
    node->rowsNumbered = false;
    endInsertRows();
    return made;
}

// ---- Reading ----------------------------------------------------------------------------

void FolderTreeModel::ReadAgain(const QModelIndex& index)
{
    Node* node = NodeOf(index);
    if (!index.isValid() || node->read == Node::Read::Never)
        return;
    if (node->read == Node::Read::Reading)
        node->readAgain = true;
    else
        AskToRead(node);
}

void FolderTreeModel::NodeOpened(const QModelIndex& index)
{
    Node* node = NodeOf(index);
    if (index.isValid() && node->read == Node::Read::Done)
        AskToRead(node);
}

// Reads start from the event loop, so that every request made until then is one read.
void FolderTreeModel::AskToRead(Node* node)
{
    if (node->readPending)
        return;
    node->readPending = true;
    m_pendingReads.push_back(node->id);
    if (m_pendingPosted)
        return;
    m_pendingPosted = true;
    QMetaObject::invokeMethod(this, &FolderTreeModel::StartPendingReads, Qt::QueuedConnection);
}

void FolderTreeModel::StartPendingReads()
{
    m_pendingPosted = false;
    const std::vector<std::uint64_t> pending = std::move(m_pendingReads);
    m_pendingReads.clear();
    for (std::uint64_t id : pending) {
        const auto found = m_nodes.find(id);
        if (found == m_nodes.end())
            continue;
        Node* node = found->second;
        node->readPending = false;
        if (node->read == Node::Read::Reading)
            node->readAgain = true;
        else
            StartRead(node);
    }
}

void FolderTreeModel::StartRead(Node* node)
{
    node->read = Node::Read::Reading;
    node->readAgain = false;
    m_readers.start([this, alive = m_alive, path = PathOfNode(node), id = node->id] {
        FolderRead read;
        read.errorCode = ListSubFolders(path, read.names, [&alive] { return alive->load(); }).errorCode;
        if (!alive->load())
            return;
        FolderNameOrder().Sort(read.names);
        // Posted while the model waits for this reader, so the model is still there; a
        // model that goes drops the posted call with it.
        QMetaObject::invokeMethod(
            this, [this, id, read = std::move(read)]() mutable { TakeRead(id, std::move(read)); },
            Qt::QueuedConnection);
    });
}

void FolderTreeModel::TakeRead(std::uint64_t id, FolderRead read)
{
    const auto found = m_nodes.find(id);
    if (found == m_nodes.end())
        return;
    Node* node = found->second;
    const bool firstRead = !node->everRead;
    node->read = Node::Read::Done;
    node->everRead = true;
    // A folder that is gone has no sub-folders left; one that cannot be read for
    // another reason keeps the nodes it has.
    if (read.errorCode == 0 || read.errorCode == ENOENT || read.errorCode == ENOTDIR)
        ApplySubFolders(node, std::move(read.names));
    // The view keeps whether a node has children from its last layout; a node found
    // empty at its first read loses its expand button only with a new one.
    if (firstRead && node->children.empty()) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }
    const QModelIndex index = IndexOfNode(node);
    if (node->readAgain)
        AskToRead(node);
    emit folderRead(index);
}

// The node's children become the folders read, in their order: a child that is not
// among them goes (with its own children), a folder not yet a child comes in, and the
// others stay as they are. Hidden folders come in only where a node stands for them
// already (the program pointed the tree at one).
void FolderTreeModel::ApplySubFolders(Node* node, std::vector<std::string> names)
{
    std::unordered_set<std::string_view> existing;
    for (const auto& child : node->children)
        existing.insert(child->name);
    std::erase_if(names, [&](const std::string& name) { return IsHidden(name) && existing.count(name) == 0; });

    std::unordered_map<std::string_view, std::size_t> place;
    for (std::size_t i = 0; i < names.size(); ++i)
        place.emplace(names[i], i);

    // Where the children that stay stand among the folders read, and how many runs of
    // children go; both must be few, and the children that stay in the same order.
    auto& children = node->children;
    std::vector<std::size_t> stayPlaces;
    std::vector<bool> goes(children.size());
    std::size_t runs = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto found = place.find(children[i]->name);
        goes[i] = found == place.end();
        runs += goes[i] && (i == 0 || !goes[i - 1]);
        if (!goes[i])
            stayPlaces.push_back(found->second);
    }
    std::size_t next = 0;
    for (std::size_t at : stayPlaces) {
        if (at < next) {
            ReplaceChildren(node, std::move(names));
            return;
        }
        runs += at > next;
        next = at + 1;
    }
    runs += names.size() > next;
    if (runs > MostChangeRuns) {
        ReplaceChildren(node, std::move(names));
        return;
    }

    // From the back, so that the rows before a removal keep their places in goes.
    for (int row = static_cast<int>(children.size()) - 1; row >= 0;) {
        if (!goes[static_cast<std::size_t>(row)]) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && goes[static_cast<std::size_t>(first - 1)])
            --first;
        RemoveChildren(node, first, row);
        row = first - 1;
    }
    // Every child now stands in names, at stayPlaces: bring in the folders between them.
    stayPlaces.push_back(names.size());
    next = 0;
    int row = 0;
    for (std::size_t at : stayPlaces) {
        InsertChildren(node, row, names.begin() + static_cast<std::ptrdiff_t>(next),
                       names.begin() + static_cast<std::ptrdiff_t>(at));
        row += static_cast<int>(at - next) + 1;
        next = at + 1;
    }
}

void FolderTreeModel::ReplaceChildren(Node* node, std::vector<std::string> names)
{
    if (!node->children.empty())
        RemoveChildren(node, 0, static_cast<int>(node->children.size()) - 1);
    InsertChildren(node, 0, names.begin(), names.end());
}

void FolderTreeModel::RemoveChildren(Node* node, int first, int last)
{
    beginRemoveRows(IndexOfNode(node), first, last);
    auto& children = node->children;
    const auto from = children.begin() + first;
    const auto to = children.begin() + last + 1;
    for (auto it = from; it != to; ++it)
        Forget(it->get());
    children.erase(from, to);
    node->rowsNumbered = false;
    endRemoveRows();
}

void FolderTreeModel::InsertChildren(Node* node, int at, std::vector<std::string>::iterator first,
                                     std::vector<std::string>::iterator last)
{
    if (first == last)
        return;
    std::vector<std::unique_ptr<Node>> made;
    made.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it)
        made.push_back(MakeNode(node, std::move(*it)));
    beginInsertRows(IndexOfNode(node), at, at + static_cast<int>(made.size()) - 1);
    auto& children = node->children;
    children.insert(children.begin() + at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    node->rowsNumbered = false;
    endInsertRows();
}

}  // namespace korvel
