/*
 * Tests the file list of the main window: filling, sorting, selecting, entering folders by list or
 * tree, the popup menu and the file manager button. A test creates files, opens the folder, acts
 * by mouse, key or direct call, and compares row names, label texts and State(). Two fill tests
 * put a HeldReader in place of the folder reader; it blocks the read until a timer on the window's
 * thread releases it, which relies on FillList running events while it waits. Names with a byte
 * such as \xE9 check that paths are kept as bytes, not rebuilt from the displayed text.
 */
#include "KorvelMainFixture.h"

#include "common/ScopedEnvironmentVariable.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include <sys/wait.h>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// Neither Open nor SetTreePath is called, so no folder has been listed and the labels still hold
// the texts they were built with. A fill replaces them with counts, even for an empty folder,
// which reads 0 Elemente.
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
    // The singular belongs to the count 1 alone; 0 takes the plural like 5. The two labels choose
    // their form separately, so five rows with one selected read 5 Elemente beside 1 Element
    // ausgewählt.
    const Case cases[] = {
        {"empty folder", {}, {}, "0 Elemente", "0 Elemente ausgewählt"},
        {"one entry", {"a.txt"}, {}, "1 Element", "0 Elemente ausgewählt"},
        {"five entries, one selected", {"a", "b", "c", "d", "e"}, {"c"}, "5 Elemente", "1 Element ausgewählt"},
        {"five entries, three selected", {"a", "b", "c", "d", "e"}, {"a", "c", "e"}, "5 Elemente",
         "3 Elemente ausgewählt"},
    };
    Show();
    for (const Case& c : cases) {
        // Each case lists a folder named after itself, so one window serves them all and no file
        // of an earlier case is counted.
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

    // Takes the trailing slash away, so that the fill has to put it back. Paths are formed by
    // appending a name to this folder, and the label must show the completed form as well.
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
    // A queued call waits until events are processed, and here it is FillList that processes them.
    // rowsSeen starts at -1, which no row count can be, so 0 proves both that the call ran during
    // the fill and that the old row was already gone.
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

// ---- The fill off the window's thread -------------------------------------------------

// The list as the window shows it after its fill in the background: every text of every
// row, in order.
std::vector<std::string> RowTexts(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> texts;
    // One string for each row lets gtest compare whole lists and print a readable difference.
    // Name, size, type, date, kind and icon all count, so a row with the right name and a wrong
    // icon still fails.
    for (const FileEntry& row : rows)
        texts.push_back(row.name + "|" + row.sizeText + "|" + row.typeText + "|" + row.dateText + "|" +
                        (row.isFolder ? "folder" : "file") + "|" + std::to_string(row.iconIndex));
    return texts;
}

TEST_F(KorvelMainTest, BackgroundFillShowsTheListReadAtOnce)
{
    const char* const files[] = {"b.txt", "A.TXT", "c.jpg", "Bild 10.png", "Bild 9.png", "ohne", "caf\xE9.txt",
                                 "z.pdf", "M\xC3\xBCller.odt"};
    // i % 3 yields just three dates, so several files share one: b.txt at index 0 and Bild 10.png
    // at index 3 both get 1 March. Sorting by date must then settle ties in the same way on both
    // paths.
    for (std::size_t i = 0; i < std::size(files); ++i)
        CreateFileAt(files[i], QDateTime(QDate(2024, 3, 1 + static_cast<int>(i % 3)), QTime(12, 0)));
    CreateFile("gross.bin", 5000);
    for (const char* folder : {"Zeta", "alpha"})
        CreateFolder(folder);
    Open();
    for (int column = 0; column < ColumnCount; ++column)
        for (const bool ascending : {true, false}) {
            // The sort is set in the state, not by a header click, so the order seen below comes
            // from the fill itself.
            window->State().sortColumn = column;
            window->State().sortAscending = ascending;
            for (const bool withFolders : {true, false}) {
                window->FillList("", withFolders);
                // The expected list is read and sorted right here on the test's thread, with the
                // same column and direction, and must match the window's in every text and in
                // order.
                std::vector<FileEntry> atOnce = ReadFolder(Folder(), "", withFolders);
                SortRows(atOnce, column, ascending);
                EXPECT_EQ(RowTexts(window->ListModel().Rows()), RowTexts(atOnce))
                    << "column " << column << (ascending ? " ascending" : " descending")
                    << (withFolders ? " with folders" : " without folders");
            }
        }
}

// A reader that holds the fill until the test lets it go, so the test can act while the
// fill waits.
class HeldReader {
public:
    std::vector<FileEntry> Read(const std::string& folder, const std::string& filter, bool withFolders)
    {
        // The folder is read before the wait, so the rows show the disk as it was when the read
        // began, however late Release comes.
        std::vector<FileEntry> rows = ReadFolder(folder, filter, withFolders);
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        // m_released counts permits: a Release that comes before the reader waits is not lost, and
        // waking without a permit sends the thread back to sleep. With two reads waiting, one
        // Release wakes both but lets one through, since the first to take the lock uses up the
        // permit.
        m_changed.wait(lock, [this] { return m_released > 0; });
        --m_released;
        --m_waiting;
        return rows;
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_released;
        m_changed.notify_all();
    }
    // Asked from the window's thread while a reading thread changes the count, hence the lock.
    bool Waiting()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting > 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    int m_released = 0;
};

TEST_F(KorvelMainTest, WindowGoesOnWhileTheFillWaitsForTheFolder)
{
    CreateFolder("neu");
    CreateFile("neu/a.txt");
    CreateFile("neu/b.txt");
    Open();
    HeldReader reader;
    // The lambda holds the reader by reference, and the reader dies with the test body, before
    // TearDown destroys the window. Every read begun must therefore be released and finished
    // before the test ends.
    window->SetFolderReader(
        [&](const std::string& folder, const std::string& filter, bool withFolders) {
            return reader.Read(folder, filter, withFolders);
        });
    int ticks = 0;
    QString statusWhileWaiting;
    QString pathWhileWaiting;
    bool busyWhileWaiting = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // By the third tick the event loop has gone round several times during the read, so the
        // labels show the waiting state. Release is called nowhere else: if FillList kept the
        // window's thread from running timers, this test would hang instead of failing.
        if (++ticks == 3) {
            statusWhileWaiting = Text("lblStatusElemente");
            pathWhileWaiting = Text("lblPfad");
            busyWhileWaiting = QGuiApplication::overrideCursor() != nullptr;
            reader.Release();
        }
    });
    ticker.start(5);
    window->State().currentFolder = Folder() + "neu/";
    window->FillList("", true);
    EXPECT_GE(ticks, 3) << "timers ran while the folder was read";
    EXPECT_EQ(statusWhileWaiting, QStringLiteral("Liste wird gelesen …"));
    EXPECT_EQ(pathWhileWaiting, QString::fromStdString(Folder() + "neu/")) << "the folder being read is named";
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_THAT(ListNames(), ElementsAre("a.txt", "b.txt"));
    EXPECT_EQ(Text("lblStatusElemente"), QStringLiteral("2 Elemente"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A fill begun while another one waits (a timer, the focus coming back) is the newer:
// its list is the one shown, and the interrupted fill, done later, changes nothing.
TEST_F(KorvelMainTest, FillBegunWhileAnotherWaitsIsTheOneShown)
{
    CreateFolder("erster");
    CreateFile("erster/1.txt");
    CreateFolder("zweiter");
    CreateFile("zweiter/2.txt");
    Open("erster");
    HeldReader reader;
    window->SetFolderReader(
        [&](const std::string& folder, const std::string& filter, bool withFolders) {
            return reader.Read(folder, filter, withFolders);
        });
    std::vector<std::string> innerList;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits until the outer fill's read is really held. The poll then stops itself, because
        // the inner FillList runs events too and would otherwise let it start yet another fill.
        if (!reader.Waiting())
            return;
        poll.stop();
        window->State().currentFolder = Folder() + "zweiter/";
        // Two reads are held, so two permits are needed. Both timers must be set before the inner
        // FillList, which does not return until its own read has been let go.
        QTimer::singleShot(20, [&] { reader.Release(); });  // the first fill's read ends first
        QTimer::singleShot(40, [&] { reader.Release(); });
        window->FillList("", true);
        // Taken while the outer FillList is still on the stack. The check after that one returns
        // shows that its late result did not replace this list.
        innerList = ListNames();
    });
    poll.start(2);
    window->FillList("", true);
    EXPECT_THAT(innerList, ElementsAre("2.txt"));
    EXPECT_THAT(ListNames(), ElementsAre("2.txt"));
    EXPECT_EQ(Text("lblPfad").toStdString(), Folder() + "zweiter/");
    EXPECT_EQ(Text("lblStatusElemente"), QStringLiteral("1 Element"));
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
    // The sizes are 10, 3000 and 5000 for c, b and a, so ascending by size means c, b, a. A second
    // click on the same header turns the direction round, and a click on the other header starts
    // ascending again, as the last step shows after size had been left descending. Folders stay
    // ahead of the files both ways. Only the sort column carries an arrow.
    const Step steps[] = {
        {1, {"alpha", "Zeta", "c.txt", "b.txt", "a.txt"}, "Größe ↓", "Name"},
        {1, {"Zeta", "alpha", "a.txt", "b.txt", "c.txt"}, "Größe ↑", "Name"},
        {0, {"alpha", "Zeta", "a.txt", "b.txt", "c.txt"}, "Größe", "Name ↓"},
        {0, {"Zeta", "alpha", "c.txt", "b.txt", "a.txt"}, "Größe", "Name ↑"},
        {1, {"alpha", "Zeta", "c.txt", "b.txt", "a.txt"}, "Größe ↓", "Name"},
    };
    // The steps build on each other: each click starts from the sort the one before it left, so
    // their order cannot be changed freely.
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
    // Open leaves the list ascending by name, so a single click on this header reverses it.
    ClickHeader(0);  // descending
    EXPECT_THAT(ListNames(), ElementsAre("e", "d", "c", "b", "a"));
    std::vector<std::string> selected;
    // SelectedRows follows the order of the list, not of the clicks: b was clicked first, but
    // after the reversal e stands above it.
    for (const NameAndDate& row : window->SelectedRows().rows)
        selected.emplace_back(row.name);
    EXPECT_THAT(selected, ElementsAre("e", "b"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("2 Elemente ausgewählt"));

    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    ClickHeader(0);
    EXPECT_EQ(window->SelectedCount(), 5) << "all rows stay selected";
}

// A long list finds its order off the window's thread; the rows keep their marks and
// the focused row all the same, and a fill asked for meanwhile comes after the sort.
TEST_F(KorvelMainTest, ALongListSortedOffTheWindowsThreadKeepsItsMarks)
{
    // Has to stay large enough for the sort to leave the window's thread; with a short list the
    // test would pass without touching that path.
    constexpr int Count = 20500;
    for (int i = 0; i < Count; ++i) {
        char name[16];
        // Padding to five digits makes the order by text and by number agree: 0 becomes f00000 and
        // the last one, 20499, becomes f20499.
        std::snprintf(name, sizeof name, "f%05d", i);
        const int fd = ::open((Folder() + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    Open();
    // Selected through the model, because rows this far apart are not in view together and a click
    // needs a visible row.
    for (const char* name : {"f00003", "f20000"})
        List()->selectionModel()->select(List()->model()->index(RowOf(name), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the focused row without changing the selection, so f10000 is focused but not
    // selected and the two can be checked apart.
    List()->selectionModel()->setCurrentIndex(List()->model()->index(RowOf("f10000"), 0), QItemSelectionModel::NoUpdate);
    ClickHeader(0);  // descending
    EXPECT_EQ(ListNames().front(), "f20499");
    EXPECT_EQ(ListNames().back(), "f00000");
    std::vector<std::string> selected;
    for (const NameAndDate& row : window->SelectedRows().rows)
        selected.emplace_back(row.name);
    EXPECT_THAT(selected, ElementsAre("f20000", "f00003"));
    EXPECT_EQ(window->ListModel().Row(List()->currentIndex().row()).name, "f10000");

    // The list read again while the order is found: the fill waits for the sort.
    bool filled = false;
    // A timer of zero fires as soon as events run, which puts the request for a fill inside the
    // click while the order is being found. The checks below then need both results: the ascending
    // order and the full count of rows.
    QTimer::singleShot(0, [&] {
        window->FillListWithFilter();
        filled = true;
    });
    ClickHeader(0);  // ascending
    EXPECT_TRUE(filled);
    EXPECT_EQ(ListNames().front(), "f00000");
    EXPECT_EQ(window->RowCount(), Count);
}

TEST_F(KorvelMainTest, EnterOnFolderRowEntersIt)
{
    CreateFolder("sub");
    CreateFolder("sub/inner");
    CreateFile("sub/x.txt");
    CreateFile("top.txt");
    Open();
    // Switched on by hand, as nothing was renamed, so that entering the folder has something to
    // switch off.
    Action("actZuruecknehmen")->setEnabled(true);
    Mask()->setText(QStringLiteral("[#]"));
    ClickRow(RowOf("sub"));
    // Makes sure there is a preview line to lose; otherwise the empty preview at the end would
    // prove nothing.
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
    // Without Enter the text filters nothing yet, so the row of sub is still there to be double
    // clicked. Had dat been carried into the new folder, inner and x.txt would be missing from the
    // list below.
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
    // A fill that followed this switch would leave inner out.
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
    // Records the paths instead of showing properties, so a test can tell which row was chosen and
    // how often.
    window->SetPropertiesHandler([&](const std::string& path) { shown.push_back(path); });

    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_TRUE(shown.empty()) << "Enter without a selection does nothing";

    // c.txt is clicked first on purpose: the handler must still be given b.txt, which stands
    // higher in the list.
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
    // Expanded first, so that the collapse can be seen afterwards.
    tree->expand(tree->currentIndex());
    Action("actZuruecknehmen")->setEnabled(true);
    // The tree still stands on the folder already listed. A fill drops the selection, so the one
    // selected row that remains is the proof that none took place.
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
    // Here the filter is applied with Enter, and it hides the row of sub as well. That b.dat shows
    // up after the change of folder proves the filter was dropped and not merely cleared from the
    // field.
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
    // Neither folder exists, and the second name is not valid UTF-8 either. A refused path must
    // leave the current folder as it was.
    EXPECT_FALSE(window->SetTreePath(Folder() + "missing"));
    EXPECT_FALSE(window->SetTreePath(Folder() + "caf\xE9"));
    EXPECT_EQ(window->State().currentFolder, Folder());
}

TEST_F(KorvelMainTest, FolderWhoseNameIsNotUtf8IsEnteredThroughTheList)
{
    // The byte E9 at the end of a name is an unfinished sequence in UTF-8. A trip through QString
    // would turn it into U+FFFD and name a folder that is not on the disk.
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

// The tree's node of a sub-folder, once the tree has read the folder shown.
QModelIndex ChildNode(QTreeView* tree, const QString& shown)
{
    const QModelIndex node = tree->currentIndex();
    tree->expand(node);
    QModelIndex found;
    // The tree may read sub-folders only after expand has returned, so the rows are searched again
    // and again for up to 5 seconds. The result of the wait is dropped because an invalid index
    // already says the same; callers check isValid. The index is a plain one and holds only until
    // the model changes.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (int row = 0; row < tree->model()->rowCount(node); ++row)
                if (tree->model()->index(row, 0, node).data().toString() == shown)
                    found = tree->model()->index(row, 0, node);
            return found.isValid();
        },
        5000));
    return found;
}

TEST_F(KorvelMainTest, TreeShowsAndEntersAFolderWhoseNameIsNotUtf8)
{
    const std::string odd = "caf\xE9";
    CreateFolder(odd);
    CreateFile(odd + "/inner\xFF.txt");
    Open();
    auto* tree = Find<QTreeView>("XTree");
    // The node is found by the text it shows, in which U+FFFD stands for the bad byte, while the
    // click must still lead to the folder with the original byte.
    const QModelIndex node = ChildNode(tree, QStringLiteral("caf\uFFFD"));
    ASSERT_TRUE(node.isValid()) << "the folder stands in the tree";
    // visualRect gives a point that can be clicked only when the node lies within the viewport.
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
    EXPECT_EQ(window->State().currentFolder, Folder() + odd + "/") << "the bytes survive";
    EXPECT_EQ(window->TreePath(), Folder() + odd);
    EXPECT_THAT(ListNames(), ElementsAre("inner\xFF.txt"));
    EXPECT_EQ(Text("lblPfad"), QString::fromUtf8(Folder()) + QStringLiteral("caf\uFFFD/"));
}

// The tree does not watch the disk; reading the list again reads the node of the folder
// shown again too.
TEST_F(KorvelMainTest, TreeReadsTheFolderShownAgainWithTheList)
{
    CreateFolder("alt");
    Open();
    auto* tree = Find<QTreeView>("XTree");
    // Waits until the node has been read with its old child. Without this the tree might read the
    // folder for the first time after the rename and show neu without having read anything again.
    ASSERT_TRUE(ChildNode(tree, QStringLiteral("alt")).isValid());
    ASSERT_EQ(::rename((Folder() + "alt").c_str(), (Folder() + "neu").c_str()), 0);
    CreateFile("datei.txt");
    window->FillListWithFilter();
    const QModelIndex node = tree->currentIndex();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tree->model()->rowCount(node) == 1 &&
                   tree->model()->index(0, 0, node).data().toString() == QStringLiteral("neu");
        },
        5000))
        << "the renamed folder under its new name, and no file";
}

TEST_F(KorvelMainTest, PopupMenuEnablesPropertiesOnlyWithASelection)
{
    CreateFile("a.txt");
    Open();
    QAction* properties = Find<QAction>("popXFilesItemEigenschaften");
    QMenu* menu = Find<QMenu>("popXFiles");
    // Sends the context menu event alone, without a mouse press, so opening the menu does not
    // select the row beneath it. That is why the first call finds the entry disabled. The state is
    // read while the menu is still open.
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
    // [$] gives the name and [#] the running number, counted in list order: a, b and c become a1,
    // b2 and c3.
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
    // The refill drops the selection, so the next entry has to select both rows itself and cannot
    // pass on the result of the one before.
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
        // With nothing but an empty folder in PATH, xdg-open is not found and the start fails with
        // ENOENT, the code expected in the message. The inner scope limits the change to the
        // click.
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
    // The blank would split the path if it went through a shell unquoted, and the byte E9 would be
    // lost in a conversion to text.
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
        // The test's folder comes first so that its script is the one found; the system folders
        // stay in PATH because the script calls mv.
        ScopedEnvironmentVariable path("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
        QTest::mouseClick(Find<QToolButton>("sbPfad"), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), Folder() + odd + "/");
    EXPECT_TRUE(m_messages.empty());
    int status = 0;
    // Asked for any child, waitpid returns -1 when there is none. A child still running would give
    // 0, and one that has ended but was not collected would give its process number.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "the file manager is no child of ours, not even a zombie";
}

TEST_F(KorvelMainTest, FileManagerButtonDoesNothingForAFolderDeletedMeanwhile)
{
    CreateFolder("gone");
    Open("gone");
    ASSERT_EQ(::rmdir((Folder() + "gone").c_str()), 0);
    QTemporaryDir emptyBin;
    // Nothing can be started with this PATH, so an attempt would raise the error message seen in
    // the earlier test. No message therefore means that no start was tried.
    ScopedEnvironmentVariable path("PATH", emptyBin.path().toUtf8());
    QTest::mouseClick(Find<QToolButton>("sbPfad"), Qt::LeftButton);
    EXPECT_TRUE(m_messages.empty()) << "nothing was started, so nothing failed";
}

}  // namespace
}  // namespace korvel::test
