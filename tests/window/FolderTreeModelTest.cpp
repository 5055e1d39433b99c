#include "window/FolderTreeModel.h"

#include "common/ByteNameFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class FolderTreeModelTest : public ::testing::Test {
protected:
    // The order of the names follows the user's language; the tests speak German.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

    // Reads the node's folder, as opening it does, and waits until its folders stand in
    // the model.
    void Read(const QModelIndex& node, bool again = false)
    {
        QSignalSpy read(&m_model, &FolderTreeModel::folderRead);
        if (again)
            m_model.ReadAgain(node);
        else
            m_model.fetchMore(node);
        ASSERT_TRUE(read.wait(5000));
    }

    std::vector<std::string> Children(const QModelIndex& node) const
    {
        std::vector<std::string> names;
        for (int row = 0; row < m_model.rowCount(node); ++row) {
            const std::string path = m_model.PathOf(m_model.index(row, 0, node));
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        return names;
    }

    std::vector<QString> Shown(const QModelIndex& node) const
    {
        std::vector<QString> texts;
        for (int row = 0; row < m_model.rowCount(node); ++row)
            texts.push_back(m_model.index(row, 0, node).data().toString());
        return texts;
    }

    QModelIndex Top() { return m_model.IndexOf(m_folder.Path()); }

    const QLocale m_locale;
    const test::ByteNameFolder m_folder;
    FolderTreeModel m_model;
};

// Only what leads to a folder is a node: files, links to files and dangling links are
// not, a link to a folder is, hidden folders are not.
TEST_F(FolderTreeModelTest, NodeHoldsTheSubFoldersOnlyInAlphabeticalOrder)
{
    for (const char* name : {"b", "A", "Ordner 10", "Ordner 9", ".versteckt", "caf\xE9"})
        m_folder.MakeFolder(name);
    for (const char* name : {"a.txt", "Z", "Ordner 1.txt"})
        m_folder.MakeFile(name);
    m_folder.MakeLink("b", "Verweis");
    m_folder.MakeLink("a.txt", "Dateiverweis");
    m_folder.MakeLink("nirgends", "ins Leere");

    const QModelIndex top = Top();
    ASSERT_TRUE(top.isValid());
    EXPECT_TRUE(m_model.hasChildren(top)) << "a folder not read yet may have sub-folders";
    Read(top);
    EXPECT_THAT(Children(top), ElementsAre("A", "b", "caf\xE9", "Ordner 9", "Ordner 10", "Verweis"));
    EXPECT_EQ(Shown(top)[2], QStringLiteral("caf\uFFFD")) << "decoded for display only";
    EXPECT_EQ(m_model.PathOf(m_model.index(2, 0, top)), m_folder.PathOf("caf\xE9")) << "the path keeps the bytes";

    const QModelIndex empty = m_model.index(0, 0, top);
    Read(empty);
    EXPECT_EQ(m_model.rowCount(empty), 0);
    EXPECT_FALSE(m_model.hasChildren(empty)) << "a folder read without sub-folders has no expand button";
}

TEST_F(FolderTreeModelTest, PathsLeadToTheirNodesAndBack)
{
    m_folder.MakeFolder("eins");
    m_folder.MakeFolder("eins/zwei");
    m_folder.MakeFolder(".versteckt");
    m_folder.MakeFolder("caf\xE9");
    m_folder.MakeFile("datei");
    const std::string base = m_folder.Path();
    const struct {
        std::string path;
        std::string node;  // empty: no node
    } cases[] = {
        {base + "/eins/zwei", base + "/eins/zwei"},
        {base + "/eins/zwei/", base + "/eins/zwei"},
        {base + "//eins/./zwei/..", base + "/eins"},
        {base + "/caf\xE9", base + "/caf\xE9"},
        {base + "/.versteckt", base + "/.versteckt"},
        {"/", "/"},
        {base + "/fehlt", ""},
        {base + "/datei", ""},
        {"eins/zwei", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QModelIndex index = m_model.IndexOf(c.path);
        EXPECT_EQ(m_model.PathOf(index), c.node) << c.path;
    }
    EXPECT_EQ(m_model.index(0, 0).data().toString(), QStringLiteral("/"));
    EXPECT_EQ(m_model.rowCount(), 1) << "the root folder alone at the top";
}

// A node that the program pointed the tree at stands before its folder is read, keeps
// its place when it is, and so does a hidden one.
TEST_F(FolderTreeModelTest, NodesMadeForAPathStayWhenTheirFolderIsRead)
{
    for (const char* name : {"a", "m", "z", ".versteckt"})
        m_folder.MakeFolder(name);
    const QPersistentModelIndex middle = m_model.IndexOf(m_folder.PathOf("m"));
    const QPersistentModelIndex hidden = m_model.IndexOf(m_folder.PathOf(".versteckt"));
    const QModelIndex top = Top();
    EXPECT_THAT(Children(top), ElementsAre(".versteckt", "m"));
    Read(top);
    EXPECT_THAT(Children(top), ElementsAre(".versteckt", "a", "m", "z"));
    EXPECT_EQ(m_model.PathOf(middle), m_folder.PathOf("m"));
    EXPECT_EQ(m_model.PathOf(hidden), m_folder.PathOf(".versteckt"));
}

// Reading again brings in new folders, drops the ones that went, and keeps the node of
// every folder that stayed, with what it has read below it.
TEST_F(FolderTreeModelTest, ReadingAgainFollowsTheDisk)
{
    const struct {
        const char* name;
        int folders;        // made before the first read, named d000...
        int renamedEvery;   // every n-th is renamed before reading again; 0 none
    } cases[] = {
        {"a few changes", 10, 4},
        {"changes in more places than are taken one by one", 400, 2},
        {"nothing changed", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ByteNameFolder folder;
        const auto name = [](int i) {
            std::string digits = std::to_string(i);
            return "d" + std::string(3 - digits.size(), '0') + digits;
        };
        std::vector<std::string> expected;
        for (int i = 0; i < c.folders; ++i)
            folder.MakeFolder(name(i));
        folder.MakeFolder(name(1) + "/innen");
        const QModelIndex top = m_model.IndexOf(folder.Path());
        Read(top);
        const QPersistentModelIndex kept = m_model.index(1, 0, top);
        Read(kept);
        ASSERT_EQ(m_model.rowCount(kept), 1);

        for (int i = 0; i < c.folders; ++i) {
            const bool renamed = c.renamedEvery > 0 && i % c.renamedEvery == 0;
            if (renamed) {
                ASSERT_EQ(::rename(folder.PathOf(name(i)).c_str(), folder.PathOf("n" + name(i)).c_str()), 0);
            }
            expected.push_back((renamed ? "n" : "") + name(i));
        }
        folder.MakeFolder("neu");
        expected.push_back("neu");
        std::sort(expected.begin(), expected.end());
        Read(top, true);
        EXPECT_THAT(Children(top), ElementsAreArray(expected));
        if (c.renamedEvery == 2)
            continue;  // changed all over: the node's folders are made anew
        EXPECT_EQ(m_model.PathOf(kept), folder.PathOf(name(1))) << "the node of a folder that stayed";
        EXPECT_EQ(m_model.rowCount(kept), 1) << "keeps what it read";
    }
}

// A folder that went while its node stood: reading it again leaves no sub-folders.
TEST_F(FolderTreeModelTest, FolderThatWentLosesItsSubFolders)
{
    m_folder.MakeFolder("weg");
    m_folder.MakeFolder("weg/innen");
    const QModelIndex gone = m_model.IndexOf(m_folder.PathOf("weg"));
    Read(gone);
    ASSERT_EQ(m_model.rowCount(gone), 1);
    ASSERT_EQ(::rmdir(m_folder.PathOf("weg/innen").c_str()), 0);
    ASSERT_EQ(::rmdir(m_folder.PathOf("weg").c_str()), 0);
    Read(gone, true);
    EXPECT_EQ(m_model.rowCount(gone), 0);
}

// Requests made before the read starts are one read; a request while it runs is one more.
TEST_F(FolderTreeModelTest, RequestsToReadAgainCoalesce)
{
    m_folder.MakeFolder("a");
    const QModelIndex top = Top();
    Read(top);
    QSignalSpy read(&m_model, &FolderTreeModel::folderRead);
    m_model.ReadAgain(top);
    m_model.ReadAgain(top);
    m_model.NodeOpened(top);
    ASSERT_TRUE(read.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(read.count(), 1);
}

}  // namespace
}  // namespace korvel
