#include "KorvelMainFixture.h"

#include "common/ScopedEnvironmentVariable.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>

#include <sys/wait.h>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

TEST_F(KorvelMainTest, StatusLineShowsDesignTextsUntilTheFirstFill)
{
    EXPECT_EQ(Text("lblStatusElemente"), QStringLiteral("Elemente"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("Elemente ausgewählt"));
    EXPECT_EQ(Text("lblPfad"), QStringLiteral("lblPfad"));
}

TEST_F(KorvelMainTest, StatusLineCountsRowsAndSelectedRows)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> selected;
        const char* rows;
        const char* selectedText;
    };
    const Case cases[] = {
        {"empty folder", {}, {}, "0 Elemente", "0 Elemente ausgewählt"},
        {"one entry", {"a.txt"}, {}, "1 Element", "0 Elemente ausgewählt"},
        {"five entries, one selected", {"a", "b", "c", "d", "e"}, {"c"}, "5 Elemente", "1 Element ausgewählt"},
        {"five entries, three selected", {"a", "b", "c", "d", "e"}, {"a", "c", "e"}, "5 Elemente",
         "3 Elemente ausgewählt"},
    };
    Show();
    for (const Case& c : cases) {
        const std::string sub = std::string(c.name) + "/";
        CreateFolder(c.name);
        for (const std::string& file : c.files)
            CreateFile(sub + file);
        ASSERT_TRUE(window->SetTreePath(Folder() + sub));
        ASSERT_EQ(window->State().currentFolder, Folder() + sub);
        ClickRows(c.selected);
        EXPECT_EQ(Text("lblStatusElemente"), QString::fromUtf8(c.rows)) << c.name;
        EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QString::fromUtf8(c.selectedText)) << c.name;
        EXPECT_EQ(window->SelectedCount(), static_cast<int>(c.selected.size())) << c.name;
    }
}

TEST_F(KorvelMainTest, FillShowsFolderWithDelimiterAndDropsSelection)
{
    CreateFile("a.txt");
    CreateFile("b.txt");
    Open();
    EXPECT_EQ(window->State().currentFolder, Folder());
    EXPECT_EQ(Text("lblPfad"), QString::fromStdString(Folder()));
    ClickRow(0);
    ASSERT_EQ(window->SelectedCount(), 1);

    window->State().currentFolder.pop_back();
    window->FillList("", true);
    EXPECT_EQ(window->State().currentFolder, Folder());
    EXPECT_EQ(Text("lblPfad"), QString::fromStdString(Folder()));
    EXPECT_EQ(window->SelectedCount(), 0);
    EXPECT_TRUE(List()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("0 Elemente ausgewählt"));
}

TEST_F(KorvelMainTest, FillLetsWaitingEventsRunOnceWhileTheListIsEmpty)
{
    CreateFile("a.txt");
    Open();
    ASSERT_EQ(window->RowCount(), 1);
    int rowsSeen = -1;
    bool busy = false;
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            rowsSeen = window->RowCount();
            busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        },
        Qt::QueuedConnection);
    window->FillList("", true);
    EXPECT_EQ(rowsSeen, 0) << "ran inside the fill, with the list empty";
    EXPECT_TRUE(busy) << "under the busy cursor";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is taken back";
    EXPECT_EQ(window->RowCount(), 1);
}

TEST_F(KorvelMainTest, HeaderClicksSortAndMarkTheSortColumn)
{
    CreateFolder("Zeta");
    CreateFolder("alpha");
    CreateFile("b.txt", 3000);
    CreateFile("a.txt", 5000);
    CreateFile("c.txt", 10);
    Open();
    EXPECT_THAT(ListNames(), ElementsAre("alpha", "Zeta", "a.txt", "b.txt", "c.txt"));
    const auto caption = [this](int column) {
        return List()->model()->headerData(column, Qt::Horizontal).toString();
    };
    EXPECT_EQ(caption(0), QStringLiteral("Name ↓"));

    struct Step {
        int column;
        std::vector<std::string> order;
        const char* sizeCaption;
        const char* nameCaption;
    };
    const Step steps[] = {
        {1, {"alpha", "Zeta", "c.txt", "b.txt", "a.txt"}, "Größe ↓", "Name"},
        {1, {"Zeta", "alpha", "a.txt", "b.txt", "c.txt"}, "Größe ↑", "Name"},
        {0, {"alpha", "Zeta", "a.txt", "b.txt", "c.txt"}, "Größe", "Name ↓"},
        {0, {"Zeta", "alpha", "c.txt", "b.txt", "a.txt"}, "Größe", "Name ↑"},
        {1, {"alpha", "Zeta", "c.txt", "b.txt", "a.txt"}, "Größe ↓", "Name"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        ClickHeader(steps[i].column);
        EXPECT_EQ(ListNames(), steps[i].order) << "click " << i;
        EXPECT_EQ(caption(1), QString::fromUtf8(steps[i].sizeCaption)) << "click " << i;
        EXPECT_EQ(caption(0), QString::fromUtf8(steps[i].nameCaption)) << "click " << i;
    }
    EXPECT_EQ(window->State().sortColumn, 1);
    EXPECT_TRUE(window->State().sortAscending);

    window->FillList("", true);
    EXPECT_EQ(caption(1), QStringLiteral("Größe ↓")) << "a refill keeps the sort and its arrow";
    EXPECT_THAT(ListNames(), ElementsAre("alpha", "Zeta", "c.txt", "b.txt", "a.txt"));
}

TEST_F(KorvelMainTest, SortKeepsEachRowsSelectedMark)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        CreateFile(name);
    Open();
    ClickRows({"b", "e"});
    ClickHeader(0);  // descending
    EXPECT_THAT(ListNames(), ElementsAre("e", "d", "c", "b", "a"));
    std::vector<std::string> selected;
    for (const NameAndDate& row : window->SelectedRows())
        selected.emplace_back(row.name);
    EXPECT_THAT(selected, ElementsAre("e", "b"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("2 Elemente ausgewählt"));

    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    ClickHeader(0);
    EXPECT_EQ(window->SelectedCount(), 5) << "all rows stay selected";
}

TEST_F(KorvelMainTest, EnterOnFolderRowEntersIt)
{
    CreateFolder("sub");
    CreateFolder("sub/inner");
    CreateFile("sub/x.txt");
    CreateFile("top.txt");
    Open();
    Action("actZuruecknehmen")->setEnabled(true);
    Mask()->setText(QStringLiteral("[#]"));
    ClickRow(RowOf("sub"));
    ASSERT_EQ(PreviewLines().size(), 1u);

    QTest::keyClick(List(), Qt::Key_Return);

    EXPECT_EQ(window->State().currentFolder, Folder() + "sub/");
    EXPECT_EQ(window->TreePath(), Folder() + "sub");
    EXPECT_THAT(ListNames(), ElementsAre("inner", "x.txt"));
    EXPECT_TRUE(Filter()->text().isEmpty());
    EXPECT_FALSE(Action("actZuruecknehmen")->isEnabled());
    EXPECT_EQ(window->SelectedCount(), 0);
    EXPECT_TRUE(PreviewLines().empty());
}

TEST_F(KorvelMainTest, DoubleClickOnFolderRowEntersItAlsoWithATypedFilter)
{
    CreateFolder("sub");
    CreateFolder("sub/inner");
    CreateFile("sub/x.txt");
    CreateFile("sub/y.dat");
    Open();
    Action("actZuruecknehmen")->setEnabled(true);
    ClickRow(RowOf("sub"));
    QTest::keyClicks(Filter(), QStringLiteral("dat"));  // typed, not applied

    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, RowCenter(RowOf("sub")));

    EXPECT_EQ(window->State().currentFolder, Folder() + "sub/");
    EXPECT_EQ(window->TreePath(), Folder() + "sub");
    EXPECT_THAT(ListNames(), ElementsAre("inner", "x.txt", "y.dat"));
    EXPECT_TRUE(Filter()->text().isEmpty());
    EXPECT_FALSE(Action("actZuruecknehmen")->isEnabled());
    EXPECT_EQ(window->SelectedCount(), 0);
}

TEST_F(KorvelMainTest, EnteringAFolderListsItsSubFoldersWhateverTheToggle)
{
    CreateFolder("sub");
    CreateFolder("sub/inner");
    CreateFile("sub/x.txt");
    Open();
    window->State().showFolders = false;  // as if toggled while the folder row stands
    ClickRow(RowOf("sub"));
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_THAT(ListNames(), ElementsAre("inner", "x.txt"));
}

TEST_F(KorvelMainTest, EnterAndDoubleClickOnFileRowsShowProperties)
{
    CreateFile("a.txt");
    CreateFile("b.txt");
    CreateFile("c.txt");
    Open();
    std::vector<std::string> shown;
    window->SetPropertiesHandler([&](const std::string& path) { shown.push_back(path); });

    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_TRUE(shown.empty()) << "Enter without a selection does nothing";

    ClickRows({"c.txt", "b.txt"});
    QTest::keyClick(List(), Qt::Key_Return);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, EmptySpace());
    EXPECT_THAT(shown, ElementsAre(Folder() + "b.txt", Folder() + "b.txt"))
        << "the first selected row in list order, also for a double click below the rows";
    EXPECT_EQ(window->SelectedCount(), 2) << "a click below the rows keeps the selection";
}

TEST_F(KorvelMainTest, TreeChangeToTheFolderShownRefillsNothing)
{
    CreateFile("a.txt");
    CreateFile("b.txt");
    Open();
    ClickRow(0);
    auto* tree = Find<QTreeView>("XTree");
    tree->expand(tree->currentIndex());
    Action("actZuruecknehmen")->setEnabled(true);
    window->XTreeChange();
    EXPECT_FALSE(Action("actZuruecknehmen")->isEnabled());
    EXPECT_FALSE(tree->isExpanded(tree->currentIndex())) << "the node is collapsed";
    EXPECT_EQ(window->SelectedCount(), 1) << "no refill";
    EXPECT_EQ(window->State().currentFolder, Folder());
    EXPECT_TRUE(List()->hasFocus());
}

TEST_F(KorvelMainTest, TreeChangeListsTheNewFolderAndEmptiesTheFilter)
{
    CreateFolder("sub");
    CreateFile("sub/a.txt");
    CreateFile("sub/b.dat");
    CreateFile("c.txt");
    Open();
    Filter()->setText(QStringLiteral("txt"));
    QTest::keyClick(Filter(), Qt::Key_Return);
    ASSERT_THAT(ListNames(), ElementsAre("c.txt"));

    ASSERT_TRUE(window->SetTreePath(Folder() + "sub"));
    EXPECT_EQ(window->State().currentFolder, Folder() + "sub/");
    EXPECT_TRUE(Filter()->text().isEmpty());
    EXPECT_THAT(ListNames(), ElementsAre("a.txt", "b.dat"));
}

TEST_F(KorvelMainTest, TreeRejectsPathsItCannotShow)
{
    Open();
    EXPECT_FALSE(window->SetTreePath(Folder() + "missing"));
    EXPECT_FALSE(window->SetTreePath(Folder() + "caf\xE9"));
    EXPECT_EQ(window->State().currentFolder, Folder());
}

TEST_F(KorvelMainTest, FolderWhoseNameIsNotUtf8IsEnteredThroughTheList)
{
    const std::string odd = "caf\xE9";
    CreateFolder(odd);
    CreateFile(odd + "/inner\xFF.txt");
    Open();
    ClickRow(RowOf(odd));
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(window->State().currentFolder, Folder() + odd + "/") << "the bytes survive";
    EXPECT_THAT(ListNames(), ElementsAre("inner\xFF.txt"));
    EXPECT_FALSE(List()->model()->index(0, 0).data().toString().isEmpty());

    ASSERT_TRUE(window->SetTreePath(Folder()));
    EXPECT_EQ(window->State().currentFolder, Folder()) << "the tree takes the user back";
}

TEST_F(KorvelMainTest, PopupMenuEnablesPropertiesOnlyWithASelection)
{
    CreateFile("a.txt");
    Open();
    QAction* properties = Find<QAction>("popXFilesItemEigenschaften");
    QMenu* menu = Find<QMenu>("popXFiles");
    auto openMenuOnRow = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, RowCenter(0), List()->viewport()->mapToGlobal(RowCenter(0)));
        QApplication::sendEvent(List()->viewport(), &event);
        EXPECT_TRUE(menu->isVisible());
        const bool enabled = properties->isEnabled();
        menu->close();
        return enabled;
    };
    EXPECT_FALSE(openMenuOnRow());
    ClickRow(0);
    EXPECT_TRUE(openMenuOnRow());
    EXPECT_TRUE(Action("actEigenschaften")->isEnabled()) << "the command itself stays enabled";
}

TEST_F(KorvelMainTest, SelectAllSelectsEveryRowAndRefreshesThePreview)
{
    for (const char* name : {"a", "b", "c"})
        CreateFile(name);
    Open();
    Mask()->setText(QStringLiteral("[$][#]"));
    QTest::keyClick(Mask(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->SelectedCount(), 3);
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("3 Elemente ausgewählt"));
    EXPECT_THAT(PreviewLines(), ElementsAre("a1", "b2", "c3"));
    EXPECT_TRUE(List()->hasFocus());
    EXPECT_EQ(Mask()->text(), QStringLiteral("[$][#]")) << "the window's Ctrl+A wins over the field's";
}

TEST_F(KorvelMainTest, PopupEntryAndMenuEntryRunTheSameSelectAll)
{
    for (const char* name : {"a", "b"})
        CreateFile(name);
    Open();
    Find<QAction>("popXFilesItemAlleAuswaehlen")->trigger();
    EXPECT_EQ(window->SelectedCount(), 2);
    window->FillList("", true);
    Find<QAction>("popMenuItemAlleAuswaehlen")->trigger();
    EXPECT_EQ(window->SelectedCount(), 2);
    window->FillList("", true);
    QTest::mouseClick(Find<QToolButton>("sbtnAlleAuswaehlen"), Qt::LeftButton);
    EXPECT_EQ(window->SelectedCount(), 2);
}

TEST_F(KorvelMainTest, FileManagerThatCannotStartIsReportedWithCommandAndCode)
{
    CreateFile("a.txt");
    Open();
    QTemporaryDir emptyBin;
    {
        ScopedEnvironmentVariable path("PATH", emptyBin.path().toUtf8());
        QTest::mouseClick(Find<QToolButton>("sbPfad"), Qt::LeftButton);
    }
    ASSERT_EQ(m_messages.size(), 1u);
    const TaskDialogSetup& message = m_messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Achtung"));
    EXPECT_EQ(message.icon, TaskDialogIcon::Error);
    EXPECT_EQ(message.buttons, TaskButtonOk);
    EXPECT_TRUE(message.text.contains(QStringLiteral("xdg-open ") + QString::fromStdString(Folder())))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(QStringLiteral("Fehlercode: %1").arg(ENOENT))) << message.text.toStdString();
    EXPECT_EQ(window->State().currentFolder, Folder());
    EXPECT_THAT(ListNames(), ElementsAre("a.txt"));
}

TEST_F(KorvelMainTest, FileManagerGetsTheFolderBytesUnchanged)
{
    const std::string odd = "d\xE9 x";
    CreateFolder(odd);
    Open();
    ClickRow(RowOf(odd));
    QTest::keyClick(List(), Qt::Key_Return);
    ASSERT_EQ(window->State().currentFolder, Folder() + odd + "/");

    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("argument"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + ".part\" && mv \"" + record.toUtf8() +
                 ".part\" \"" + record.toUtf8() + "\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        ScopedEnvironmentVariable path("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
        QTest::mouseClick(Find<QToolButton>("sbPfad"), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), Folder() + odd + "/");
    EXPECT_TRUE(m_messages.empty());
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "the file manager is no child of ours, not even a zombie";
}

TEST_F(KorvelMainTest, FileManagerButtonDoesNothingForAFolderDeletedMeanwhile)
{
    CreateFolder("gone");
    Open("gone");
    ASSERT_EQ(::rmdir((Folder() + "gone").c_str()), 0);
    QTemporaryDir emptyBin;
    ScopedEnvironmentVariable path("PATH", emptyBin.path().toUtf8());
    QTest::mouseClick(Find<QToolButton>("sbPfad"), Qt::LeftButton);
    EXPECT_TRUE(m_messages.empty()) << "nothing was started, so nothing failed";
}

}  // namespace
}  // namespace korvel::test
