/*
 * Drives the real main window through first showing, activation and closing, and compares its
 * widgets and state with the values in a temporary settings file. Tests write values with Store
 * before Start, because the window takes them over when it is first shown; closing writes them
 * back, and Stored reads the result. Tests built on a table of cases make a new window for each
 * case, since one that has already been shown would not go through its first showing again. Where
 * a case must leave the file as it is, the window is hidden instead of closed. Modal windows block
 * the test, so whatever closes them is scheduled on a timer beforehand.
 */
#include "KorvelMainStartupFixture.h"

#include "common/ScopedEnvironmentVariable.h"

#include "filelist/FileList.h"
#include "platform/VersionInfo.h"
#include "window/ButtonImages.h"
#include "window/KorvelInfo.h"
#include "window/ListColumns.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Builds the caption a sorted column is expected to show: the plain text with the arrow's bytes
// directly after it, so any space between the two has to be part of the arrow.
std::string Caption(const char* plain, std::string_view arrow)
{
    // The explicit conversion is needed because std::string had no operator+ taking a string_view
    // before C++26.
    return std::string(plain) + std::string(arrow);
}

// Restores the working folder when it goes out of scope.
class WorkingFolderScope {
public:
    // Remembers the current folder before changing it, as the destructor could not find the way
    // back otherwise. A failed change is recorded as a test failure but does not stop the test.
    explicit WorkingFolderScope(const std::string& folder)
    {
        char buffer[4096];
        // getcwd returns null when the path does not fit into the buffer; the root folder then
        // stands in, so that the destructor has an existing folder to change to.
        m_previous = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~WorkingFolderScope() { EXPECT_EQ(::chdir(m_previous.c_str()), 0); }

private:
    std::string m_previous;
};

// ---- Settings at the first showing ---------------------------------------------------

struct ShownSettings {
    // The rectangle mixes two measures: its top left corner is compared with pos(), which includes
    // the frame, and its size with size(), which does not.
    std::optional<QRect> bounds;  // frame position and client size; empty for the first-start default
    Qt::WindowStates state = Qt::WindowNoState;
    int treeWidth = 250;
    std::vector<int> columns;  // empty: the widths fitted to the contents
    int sortColumn = 0;
    bool ascending = true;
    bool showFolders = true;
    int dateFormat = 0;
};

// One row of the settings table. An empty prepare leaves the settings file absent, and an expected
// value that is left out keeps the first-start default given in ShownSettings.
struct SettingsCase {
    const char* name;
    std::function<void()> prepare;
    ShownSettings expected;
};

class StoredSettingsTest : public KorvelMainStartupTest {
protected:
    // Writes raw numbers without checking them, so that a case can also store values out of range.
    // The columns must hold four widths in the order name, size, type, modification date, because
    // they are indexed without a check. The recording date's width, the date source, the time
    // shift and the right splitter are not written and stay absent from a fresh file.
    void StoreAll(QRect bounds, int state, int splitter, std::vector<int> columns, int sortColumn,
                  int ascending, int showFolders, int dateFormat)
    {
        Store(kValueLeft, bounds.left());
        Store(kValueTop, bounds.top());
        Store(kValueWidth, bounds.width());
        Store(kValueHeight, bounds.height());
        Store(kValueWindowState, state);
        Store(kValueSplitter, splitter);
        Store(kValueSpalteName, columns[0]);
        Store(kValueSpalteGroesse, columns[1]);
        Store(kValueSpalteTyp, columns[2]);
        Store(kValueSpalteAenderungsdatum, columns[3]);
        Store(kValueSortSpalte, sortColumn);
        Store(kValueSortRichtung, ascending);
        Store(kValueOrdnerAnzeigen, showFolders);
        Store(kValueDatumsFormat, dateFormat);
    }

    // Compares the window with the expected settings, and checks most of them twice: in the
    // window's state and in the widget that shows them. The window must be active and its list
    // read before the call, because rows and fitted widths depend on the contents.
    void ExpectShown(const ShownSettings& expected, const char* name)
    {
        SCOPED_TRACE(name);
        if (expected.bounds) {
            EXPECT_EQ(window->pos(), expected.bounds->topLeft());
            EXPECT_EQ(window->size(), expected.bounds->size());
        } else {
            // A minimum-size window centred on the primary screen. Where the screen is
            // smaller than the window, the offscreen platform pushes the frame's left
            // edge in by its margin, so the left edge is checked up to that margin.
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_EQ(window->size(), QSize(1000, 650));
            // Half of the space left over goes to each side. On a screen of 800 x 800, for
            // example, the top is (800 - 650) / 2 = 75 and the left (800 - 1000) / 2 = -100, so a
            // window wider than the screen starts outside it.
            EXPECT_EQ(window->pos().y(), screen.top() + (screen.height() - 650) / 2);
            EXPECT_NEAR(window->pos().x(), screen.left() + (screen.width() - 1000) / 2,
                        window->geometry().left() - window->frameGeometry().left());
        }
        // An active window carries WindowActive in its state as well; without the mask the
        // comparison would fail as soon as the window has the focus.
        EXPECT_EQ(window->windowState() & ~Qt::WindowActive, expected.state);
        EXPECT_EQ(TreeWidth(), expected.treeWidth);
        if (expected.columns.empty()) {
            // The fitted widths are computed from the list as it is now and cover the recording
            // date too. ColumnWidths reads just the first four sections, so the range is cut after
            // ColumnDate to give both vectors the same length.
            const ColumnWidthList fitted = FittedColumnWidths(*List());
            EXPECT_EQ(ColumnWidths(), std::vector<int>(fitted.begin(), fitted.begin() + ColumnDate + 1))
                << "the columns shown; the recording date's is not";
        } else {
            EXPECT_EQ(ColumnWidths(), expected.columns);
        }
        EXPECT_EQ(window->State().sortColumn, expected.sortColumn);
        EXPECT_EQ(window->State().sortAscending, expected.ascending);
        // The arrow is appended to one caption and then the whole list is compared, which also
        // proves that no other column carries an arrow.
        std::vector<std::string> captions = FileListModel::PlainCaptions();
        captions[static_cast<std::size_t>(expected.sortColumn)] +=
            expected.ascending ? ArrowAscending : ArrowDescending;
        EXPECT_EQ(window->ListModel().Captions(), captions) << "the arrow on the stored sort column";
        EXPECT_EQ(window->State().showFolders, expected.showFolders);
        // The folder is expected ahead of the file although "a.txt" sorts before "sub" by name:
        // folders form a group of their own at the top.
        const std::vector<std::string> rows =
            expected.showFolders ? std::vector<std::string>{"sub", "a.txt"} : std::vector<std::string>{"a.txt"};
        EXPECT_EQ(ListNames(), rows);
        // The text names what the next click does, while the image shows the present state. With
        // folders visible the action therefore reads "Ordner ausblenden" but has the image for
        // shown folders.
        QAction* toggle = Action("actOrdnerEinAus");
        EXPECT_EQ(toggle->text(), expected.showFolders ? QStringLiteral("Ordner ausblenden")
                                                       : QStringLiteral("Ordner anzeigen"));
        EXPECT_EQ(toggle->property("imageIndex").toInt(),
                  expected.showFolders ? ImageFoldersShown : ImageFoldersHidden);
        EXPECT_EQ(window->State().dateFormatChoice, expected.dateFormat);
        EXPECT_EQ(Find<QComboBox>("cbDatumsFormat")->currentIndex(), expected.dateFormat);
        EXPECT_EQ(Find<QComboBox>("cbDatumsFormat")->count(), 4);
    }
};

// Runs each case from an empty settings file to a shown window. The folder and the file in the
// list are created once and serve all cases, since no case changes them.
TEST_F(StoredSettingsTest, StoredValuesOrTheirDefaultsShapeTheWindowAtTheFirstShowing)
{
    CreateFolder("sub");
    CreateFile("a.txt");
    const QRect bounds(40, 30, 1100, 700);
    const std::vector<int> columns = {150, 90, 100, 140};
    // Trailing members left out of a row take the defaults of ShownSettings. In the row with
    // indexes out of range, window state 9 becomes normal, sort column 7 becomes 0 and date format
    // -1 becomes 0, while the valid bounds and widths beside them are kept: a bad value does not
    // discard its neighbours.
    const SettingsCase cases[] = {
        {"no settings file", {}, {}},
        {"every value stored",
         [&] { StoreAll(bounds, 0, 300, columns, 2, 0, 0, 3); },
         {bounds, Qt::WindowNoState, 300, columns, 2, false, false, 3}},
        {"a size below the minimum is raised to it",
         [&] { StoreAll(QRect(40, 30, 300, 200), 0, 250, {200, 80, 120, 120}, 0, 1, 1, 0); },
         {QRect(40, 30, 1000, 650), Qt::WindowNoState, 250, {200, 80, 120, 120}}},
        {"any non-zero value is true",
         [&] { StoreAll(bounds, 0, 250, {200, 80, 120, 120}, 1, 5, 5, 1); },
         {bounds, Qt::WindowNoState, 250, {200, 80, 120, 120}, 1, true, true, 1}},
        {"indexes outside 0 to 3 give their defaults",
         [&] { StoreAll(bounds, 9, 250, {200, 80, 120, 120}, 7, 1, 1, -1); },
         {bounds, Qt::WindowNoState, 250, {200, 80, 120, 120}}},
        {"a deleted list section resets only its values",
         [&] {
             StoreAll(bounds, 0, 300, columns, 2, 0, 0, 3);
             // The text is read in a lambda of its own so that the file is closed again before
             // WriteSettingsFile truncates and rewrites it.
             QByteArray text = [&] {
                 QFile file(SettingsFile());
                 EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                 return file.readAll();
             }();
             // Cuts from the header of the list section up to the header of the options section.
             // The column widths, the sort and the folder toggle go with it and fall back to their
             // defaults; the splitter's 300 and date format 3 lie outside the cut and survive.
             const qsizetype start = text.indexOf("[Software\\Tindel\\Korvel\\Liste]");
             const qsizetype end = text.indexOf("[Software\\Tindel\\Korvel\\Optionen]");
             // This leaves only the lambda, not the test: the case would go on with the uncut file
             // and then fail in ExpectShown as well.
             ASSERT_TRUE(start >= 0 && end > start);
             WriteSettingsFile(text.remove(start, end - start));
         },
         {bounds, Qt::WindowNoState, 300, {}, 0, true, true, 3}},
        {"a corrupt file gives the defaults",
         [&] { WriteSettingsFile(QByteArray("\x00\xff[Software\\Tindel\n=\x01Left=x\n", 29)); },
         {}},
    };
    for (const SettingsCase& c : cases) {
        // Without this, values stored by the case before would still be in the file, and the cases
        // that expect defaults would find them.
        QFile::remove(SettingsFile());
        if (c.prepare)
            c.prepare();
        // The new window is built before the assignment destroys the old one, so for a moment both
        // exist.
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder()});
        ExpectShown(c.expected, c.name);
        window->hide();  // not closed: that would store the values again
    }
}

// Separates what happens on showing from what happens on activation. It therefore calls show()
// itself instead of Start, which would return only after the window is active and the list already
// read.
TEST_F(KorvelMainStartupTest, FirstShowingPreparesTheWindowAndTheFirstActivationReadsTheList)
{
    CreateFile("a.txt");
    CreateFolder("sub");
    CreateFile("sub/inner.txt");
    // Enabled by hand first, so that finding the action disabled below proves that the showing did
    // it.
    Action("actZuruecknehmen")->setEnabled(true);
    window->SetCommandLineArguments({Folder() + "a.txt"});
    window->show();

    // Shown, not yet active: the settings and the start folder are in place, the list
    // is still empty.
    EXPECT_EQ(window->State().currentFolder, Folder());
    // TreePath comes without a trailing slash, while Folder() ends with one.
    EXPECT_EQ(window->TreePath() + "/", Folder());
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Korvel " + GetFileVersionText(2)));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Korvel"));
    EXPECT_FALSE(Action("actZuruecknehmen")->isEnabled());
    EXPECT_EQ(Find<QToolButton>("sbtnStatusOrdnerEinAus")->text(), QString());
    EXPECT_EQ(Find<QToolButton>("sbtnStatusOrdnerEinAus")->toolTip(), QStringLiteral("Ordner ausblenden"));

    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_THAT(ListNames(), ElementsAre("sub", "a.txt"));
    EXPECT_THAT(SelectedNames(), ElementsAre("a.txt"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("1 Element ausgewählt"));
    QTreeView* tree = Find<QTreeView>("XTree");
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex())) << "the start folder's node is opened";
    EXPECT_THAT(window->State().commandLineNames, IsEmpty()) << "the names are used once";
}

// ---- The command line ----------------------------------------------------------------

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the test folder
    const char* workingFolder;           // relative to the test folder; nullptr keeps it
    std::string startFolder;             // "@" stands for the test folder
    std::vector<std::string> selected;
};

// Searching backwards from position 0 can match only at the very start, so an "@" further inside a
// name is left alone. With the test folder "/tmp/x/", "@Fotos/" becomes "/tmp/x/Fotos/", and
// "../Fotos/./b.jpg" stays relative as it is.
std::string Expand(const std::string& text, const std::string& folder)
{
    return text.rfind('@', 0) == 0 ? folder + text.substr(1) : text;
}

// The first argument decides the start folder; from every argument the part after the last slash
// is a name to look for in that folder. Names that are not found there are dropped silently.
TEST_F(KorvelMainStartupTest, CommandLineChoosesTheStartFolderAndTheRowsToSelect)
{
    CreateFolder("Fotos");
    // The byte E9 on its own is not valid UTF-8. The name can be found again only if it travels as
    // bytes from the command line to the list, without a lossy conversion to text.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "caf\xE9.jpg"})
        CreateFile(std::string("Fotos/") + name);
    CreateFolder("Other");
    CreateFile("Other/b.jpg");
    CreateFolder("caf\xE9");
    CreateFile("caf\xE9/a.jpg");

    CreateFolder("home");
    // This file lets the case with a missing folder show that its name is still looked up after
    // the start has moved to the home folder: "@missing/tmp" selects "tmp" there.
    CreateFile("home/tmp");
    // HOME points into the test folder, so the cases that fall back to it have a known start
    // folder and do not depend on the account running the tests.
    const ScopedEnvironmentVariable home("HOME", QByteArray::fromStdString(Folder() + "home"));
    // A trailing slash changes the meaning: "@Fotos" starts in the parent with the row "Fotos"
    // selected, "@Fotos/" starts inside with nothing selected. With several folders,
    // "@Other/b.jpg" selects the b.jpg of Fotos, because that is the start folder and has a file
    // of this name, while x.jpg has no match.
    const CommandLineCase cases[] = {
        {"no arguments: the home folder", {}, nullptr, "@home/", {}},
        {"two files of one folder", {"@Fotos/a.jpg", "@Fotos/b.jpg"}, nullptr, "@Fotos/", {"a.jpg", "b.jpg"}},
        {"a name in another case", {"@Fotos/A.JPG"}, nullptr, "@Fotos/", {}},
        {"a name that is not UTF-8", {"@Fotos/caf\xE9.jpg"}, nullptr, "@Fotos/", {"caf\xE9.jpg"}},
        {"only the first argument's folder counts", {"@Fotos/a.jpg", "@Other/b.jpg", "@Other/x.jpg"}, nullptr,
         "@Fotos/", {"a.jpg", "b.jpg"}},
        {"a folder without a trailing slash", {"@Fotos"}, nullptr, "@", {"Fotos"}},
        {"a folder with a trailing slash", {"@Fotos/"}, nullptr, "@Fotos/", {}},
        {"a missing folder starts at home", {"@missing/tmp"}, nullptr, "@home/", {"tmp"}},
        {"a folder whose name is not UTF-8", {"@caf\xE9/a.jpg"}, nullptr, "@caf\xE9/", {"a.jpg"}},
        {"a relative path", {"Fotos/c.jpg", "a.jpg"}, "", "@Fotos/", {"a.jpg", "c.jpg"}},
        {"a bare name", {"b.jpg"}, "Other", "@Other/", {"b.jpg"}},
        {"a path through ..", {"../Fotos/./b.jpg"}, "Other", "@Fotos/", {"b.jpg"}},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(Expand(argument, Folder()));
        // Optional, because most cases must not change the working folder. An empty string is not
        // a null pointer: it changes to the test folder itself.
        std::optional<WorkingFolderScope> working;
        if (c.workingFolder)
            working.emplace(Folder() + c.workingFolder);
        window = std::make_unique<TfrmKorvelMain>();
        Start(arguments);
        // The working folder has to stay in place until Start has returned, since relative
        // arguments are resolved against it; it is restored here so that the next case begins from
        // the original one.
        working.reset();
        const std::string startFolder = Expand(c.startFolder, Folder());
        EXPECT_EQ(window->State().currentFolder, startFolder);
        // The root is already a slash, so adding another would give "//" and never match.
        EXPECT_EQ(window->TreePath() == "/" ? "/" : window->TreePath() + "/", startFolder);
        // Compared without order, because the rows come in the order of the list and not in that
        // of the arguments.
        EXPECT_THAT(SelectedNames(), UnorderedElementsAreArray(c.selected));
        EXPECT_EQ(window->SelectedCount(), static_cast<int>(c.selected.size()));
        window->hide();
    }
}

TEST_F(KorvelMainStartupTest, FirstFileNamedOnTheCommandLineIsInSight)
{
    // Starting at 1000 gives all names the same length, f1000 to f1399, so sorting them as text or
    // as numbers gives the same order, and the wanted rows lie far below the first page.
    for (int i = 0; i < 400; ++i)
        CreateFile("f" + std::to_string(1000 + i) + ".txt");
    // The later row is named first on purpose: the one that must be in sight and current is f1350,
    // the first in list order, not the first argument.
    Start({Folder() + "f1370.txt", Folder() + "f1350.txt"});
    ASSERT_THAT(SelectedNames(), ElementsAre("f1350.txt", "f1370.txt"));
    const QModelIndex first = List()->model()->index(RowOf("f1350.txt"), 0);
    EXPECT_TRUE(List()->viewport()->rect().contains(List()->visualRect(first)))
        << "row at y " << List()->visualRect(first).y() << ", list height " << List()->viewport()->height();
    EXPECT_EQ(List()->currentIndex().row(), first.row()) << "the keyboard goes on from there";
}

TEST_F(KorvelMainStartupTest, TreeKeepsTheStartFolderInViewWhileItReadsTheFoldersAboveIt)
{
    // Enough sibling folders before the start folder to push it far out of view.
    CreateFolder("many");
    for (int i = 0; i < 300; ++i)
        CreateFolder("many/d" + std::to_string(1000 + i));
    // The trailing slash makes d1299 itself the start folder. It is the last of 300 siblings, so
    // each one that is read in pushes it further down.
    Start({Folder() + "many/d1299/"});
    QTreeView* tree = Find<QTreeView>("XTree");
    const QModelIndex start = tree->currentIndex();
    ASSERT_TRUE(start.isValid());
    // The tree fills in the siblings after the start, so the test waits up to five seconds for all
    // 300 before it looks at the position.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(start.parent()) == 300; }, 5000));
    QTest::qWait(50);
    // The current index is fetched again, because a plain QModelIndex does not follow its row when
    // others are inserted before it.
    const QRect node = tree->visualRect(tree->currentIndex());
    EXPECT_TRUE(tree->viewport()->rect().contains(node)) << "node at y " << node.y() << ", viewport height "
                                                         << tree->viewport()->height();
}

// ---- Activation ----------------------------------------------------------------------

struct ActivationCase {
    const char* name;
    std::function<void()> leaveAndComeBack;
    bool listReadAgain;
};

class ActivationTest : public KorvelMainStartupTest {
public:
    // Closes the program's modal window that `show` opens, from inside its loop.
    static void CloseModalSoon()
    {
        // Must be called before the modal window opens: opening it blocks the caller, and the
        // timer then fires inside the window's own event loop.
        QTimer::singleShot(20, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
    }

    // Opens the information window through its action and has a timer press its OK button. The
    // trigger returns only after the window has closed, which is why it can be checked for being
    // hidden right afterwards.
    void ShowInformationWindow()
    {
        auto* info = window->findChild<TfrmInfo*>(QStringLiteral("frmInfo"));
        ASSERT_NE(info, nullptr);
        QTimer::singleShot(20, info, [info] {
            if (auto* ok = info->findChild<QPushButton*>(QStringLiteral("btnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        // Ends the window after five seconds if the click did not, so that a missing button fails
        // the test instead of hanging it. With info as the context, the timer is dropped when the
        // window is destroyed.
        QTimer::singleShot(5000, info, [info] { info->done(-1); });
        Action("actProgramminfo")->trigger();
        EXPECT_FALSE(info->isVisible());
    }

    void ShowMessageBox()
    {
        TaskDialog::SetResponder({});
        CloseModalSoon();
        TaskDialog::Show(window.get(), TaskDialog::Refusal(QStringLiteral("Test")));
    }

    // The window system hands the focus back to the main window, as a window manager
    // does when a dialog closes.
    void FocusComesBack()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::qWait(20);
    }
};

TEST_F(ActivationTest, OnlyTheReturnFromTheInformationWindowReadsTheListAgain)
{
    const ActivationCase cases[] = {
        {"the information window closes", [this] {
             ShowInformationWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
             QTest::qWait(20);
         }, true},
        {"a message box closes", [this] {
             ShowMessageBox();
             FocusComesBack();
         }, false},
        {"a popup menu closes", [this] {
             QTimer::singleShot(20, [] {
                 if (QWidget* popup = QApplication::activePopupWidget())
                     popup->close();
             });
             // exec runs the menu's own event loop and returns once the timer above has closed the
             // popup, so the timer has to be set first.
             Find<QMenu>("popMenu")->exec(QPoint(10, 10));
             FocusComesBack();
         }, false},
        {"another program takes the focus and gives it back", [this] {
             // What the window system reports when the desktop switches programs.
             emit qGuiApp->focusWindowChanged(nullptr);
             // Both signals are emitted by hand, so the window sees the focus go and come back
             // although no second program is running.
             emit qGuiApp->focusWindowChanged(window->windowHandle());
             QTest::qWait(20);
         }, false},
    };
    CreateFile("a.txt");
    CreateFile("b.txt");
    for (const ActivationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Left over from the case before, the file would already be in the list at the start, and
        // its appearance would prove nothing.
        QFile::remove(QString::fromStdString(Folder() + "new.txt"));
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder() + "a.txt"});
        ASSERT_THAT(SelectedNames(), ElementsAre("a.txt"));
        // Adding b.txt makes the selection differ from the command line. A list that is not read
        // again keeps both rows; one that is read again must end with none, not with a.txt
        // selected anew.
        ClickRow(RowOf("b.txt"), Qt::ControlModifier);
        ASSERT_THAT(SelectedNames(), ElementsAre("a.txt", "b.txt"));
        // Created after the list was read, so it shows up only if the list is read a second time.
        CreateFile("new.txt");

        c.leaveAndComeBack();

        if (c.listReadAgain) {
            EXPECT_THAT(ListNames(), ElementsAre("a.txt", "b.txt", "new.txt"));
            EXPECT_THAT(SelectedNames(), IsEmpty()) << "the names of the command line are not selected again";
            EXPECT_EQ(window->SelectedCount(), 0);
        } else {
            EXPECT_THAT(ListNames(), ElementsAre("a.txt", "b.txt"));
            EXPECT_THAT(SelectedNames(), ElementsAre("a.txt", "b.txt"));
        }
        window->hide();
    }
}

// A window system may close the information window before it has reported it as the
// focused window, or never hand the focus to a window without a frame; the main window
// was inactive all the same while the window was shown, and reads the list again.
TEST_F(ActivationTest, ReturnFromTheInformationWindowReadsTheListAlsoWhenItNeverHadTheFocus)
{
    CreateFile("a.txt");
    Start({Folder() + "a.txt"});
    ASSERT_THAT(SelectedNames(), ElementsAre("a.txt"));
    CreateFile("new.txt");
    {
        // No change of the focused window is reported while the window is shown.
        const QSignalBlocker unreported(qGuiApp);
        // The block ends right after this call, so the application's signals flow again before the
        // wait below.
        ShowInformationWindow();
    }
    QTest::qWait(20);

    EXPECT_THAT(ListNames(), ElementsAre("a.txt", "new.txt"));
    EXPECT_THAT(SelectedNames(), IsEmpty());
}

TEST_F(ActivationTest, InformationWindowIsCreatedHiddenAndResamplesOnlyOnItsFirstShowing)
{
    auto* info = window->findChild<TfrmInfo*>(QStringLiteral("frmInfo"));
    ASSERT_NE(info, nullptr) << "created with the main window";
    EXPECT_FALSE(info->isVisible());
    Start({Folder()});
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(info->resampleCount(), 0);

    const QString firstLine = QStringLiteral("Version ") + QString::fromStdString(GetFileVersionText(4))
        + QStringLiteral(" - ") + QString::fromStdString(GetVersionString("LegalCopyright")) + QStringLiteral(" - ");
    // The second showing must leave the count at 1: the resampled image is kept, not made again.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ShowInformationWindow();
        const QString label = info->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        EXPECT_TRUE(label.startsWith(firstLine)) << label.toStdString();
        EXPECT_EQ(label.split(QStringLiteral("\r\n")).size(), 2) << label.toStdString();
        EXPECT_EQ(info->resampleCount(), 1);
    }
}

// ---- Closing ---------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    std::function<void(TfrmKorvelMain&)> setState;
    std::int32_t storedState;
    // The tree keeps the width given to it, unless the window is too small for it: the
    // offscreen screen is smaller than the window's minimum size, so a maximized or
    // full-screen window squeezes the tree there.
    bool treeKeepsItsWidth;
};

// Gives each stored setting a value of its own, closes the window and reads the file. The state is
// changed last, after moving and resizing, because the bounds to be stored are the normal ones
// behind a maximized, full-screen or minimized window.
TEST_F(KorvelMainStartupTest, ClosingStoresAllEighteenValuesWithTheNormalBounds)
{
    CreateFolder("sub");
    CreateFile("a.txt", 10);
    CreateFile("b.txt", 20);
    const CloseCase cases[] = {
        {"normal", [](TfrmKorvelMain&) {}, 0, true},
        {"maximized", [](TfrmKorvelMain& w) { w.showMaximized(); }, 2, false},
        {"full screen", [](TfrmKorvelMain& w) { w.showFullScreen(); }, 3, false},
        {"minimized is stored as normal", [](TfrmKorvelMain& w) { w.showMinimized(); }, 0, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(SettingsFile());
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder()});
        window->move(60, 50);
        window->resize(1200, 720);
        QTest::qWait(20);
        QSplitter* splitter = Find<QSplitter>("Splitter");
        // QSplitter spreads the sizes over the room it has. Giving the second part exactly the
        // rest keeps the sum unchanged, so the tree gets 320 and not a scaled share.
        splitter->setSizes({320, splitter->sizes()[0] + splitter->sizes()[1] - 320});
        QHeaderView* header = List()->header();
        // Widths of 101 to 104 differ from each other, so a width stored under the wrong column's
        // name would be noticed.
        for (int column = 0; column < 4; ++column)
            header->resizeSection(column, 101 + column);
        // The first click sorts by size ascending, the second turns it to descending, which is
        // stored as 0.
        ClickHeader(ColumnSize);
        ClickHeader(ColumnSize);
        Action("actOrdnerEinAus")->trigger();
        Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);
        // The recording date is chosen before its column is resized, since the column is shown
        // only while that date is the source.
        Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(1);
        header->resizeSection(ColumnRecordingDate, 105);
        // Two hours in the second direction are stored as one signed number of minutes: -(2 * 60)
        // = -120.
        Find<QSpinBox>("seZeitverschiebungStunden")->setValue(2);
        Find<QComboBox>("cbZeitverschiebungRichtung")->setCurrentIndex(1);
        c.setState(*window);
        QTest::qWait(20);
        // Measured after the change of state, because a squeezed tree is stored with the width it
        // really has and not with the 320 it was given.
        const int treeWidth = TreeWidth();
        if (c.treeKeepsItsWidth) {
            EXPECT_EQ(treeWidth, 320);
        }

        window->close();

        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(Stored(kValueWindowState), c.storedState);
        EXPECT_EQ(Stored(kValueLeft), 60);
        EXPECT_EQ(Stored(kValueTop), 50);
        EXPECT_EQ(Stored(kValueWidth), 1200);
        EXPECT_EQ(Stored(kValueHeight), 720);
        EXPECT_EQ(Stored(kValueSplitter), treeWidth);
        EXPECT_EQ(Stored(kValueSpalteName), 101);
        EXPECT_EQ(Stored(kValueSpalteGroesse), 102);
        EXPECT_EQ(Stored(kValueSpalteTyp), 103);
        EXPECT_EQ(Stored(kValueSpalteAenderungsdatum), 104);
        EXPECT_EQ(Stored(kValueSpalteAufnahmedatum), 105);
        EXPECT_EQ(Stored(kValueSortSpalte), ColumnSize);
        EXPECT_EQ(Stored(kValueSortRichtung), 0);
        EXPECT_EQ(Stored(kValueOrdnerAnzeigen), 0);
        EXPECT_EQ(Stored(kValueDatumsFormat), 2);
        EXPECT_EQ(Stored(kValueDatumsQuelle), 1);
        EXPECT_EQ(Stored(kValueZeitverschiebung), -120);
    }
}

// The rename panel keeps the width the user drags it to. What is stored is its width in
// a window of the design width; a wider window adds a third of its extra width, so the
// next start, normal or wider, shows the panel as it was left.
TEST_F(KorvelMainStartupTest, ThePanelWidthTheUserDraggedComesBack)
{
    window = std::make_unique<TfrmKorvelMain>();
    Start({Folder()});
    window->resize(1300, 720);
    QTest::qWait(20);
    QWidget* panel = Find<QWidget>("pnlRechts");
    // At 1300 the window is 300 wider than the design width of 1000, so the panel has its initial
    // 370 plus a third of that, 470.
    ASSERT_EQ(panel->width(), 370 + 300 / 3);
    // Handle 1 lies between the first and the second part; Qt keeps handle 0 hidden, as nothing
    // lies before the first part.
    QSplitterHandle* handle = Find<QSplitter>("SplitterRechts")->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(80, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(80, 0));
    // The panel is to the right of the handle, so dragging 80 to the left widens it from 470 to
    // 550. Without the 100 that the wide window adds, 450 is left to be stored.
    ASSERT_EQ(panel->width(), 550);
    window->close();
    EXPECT_EQ(Stored(kValueSplitterRechts), 450) << "its width at the design width";

    for (const int width : {1000, 1300, 1600}) {
        SCOPED_TRACE(width);
        Store(kValueWidth, width);
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder()});
        QTest::qWait(20);
        // The widths come out as 450, 550 and 650. If the extra width were not taken off again on
        // closing, the stored value would grow with every run in a wide window.
        EXPECT_EQ(Find<QWidget>("pnlRechts")->width(), 450 + (width - 1000) / 3);
        window->close();
        EXPECT_EQ(Stored(kValueSplitterRechts), 450) << "the same at every start";
    }
}

// The recording date's column is there while the recording date is the chosen date, at
// its own stored width; a sort by it becomes a sort by the modification date when the
// modification date is chosen, at the start as later.
TEST_F(KorvelMainStartupTest, TheRecordingDateColumnComesWithItsSourceAtItsStoredWidth)
{
    CreateFile("a.txt");
    Store(kValueSpalteName, 300);
    Store(kValueSpalteAufnahmedatum, 111);
    // A direction of 0 means descending, so the arrow expected in the caption below is the one for
    // descending.
    Store(kValueSortSpalte, ColumnRecordingDate);
    Store(kValueSortRichtung, 0);
    Store(kValueDatumsQuelle, DateSourceRecording);
    // Stored as minutes and split over two fields: 90 gives 1 hour and 30 minutes.
    Store(kValueZeitverschiebung, 90);
    window = std::make_unique<TfrmKorvelMain>();
    Start({Folder()});
    QHeaderView* header = List()->header();
    EXPECT_FALSE(header->isSectionHidden(ColumnRecordingDate));
    EXPECT_EQ(header->sectionSize(ColumnRecordingDate), 111);
    EXPECT_EQ(header->visualIndex(ColumnRecordingDate), 1) << "beside the name";
    EXPECT_EQ(window->State().sortColumn, ColumnRecordingDate);
    EXPECT_EQ(window->ListModel().Captions()[ColumnRecordingDate], "Aufnahmedatum ↑");
    EXPECT_TRUE(Find<QWidget>("pnlZeitverschiebung")->isVisible());
    EXPECT_EQ(Find<QSpinBox>("seZeitverschiebungStunden")->value(), 1);
    EXPECT_EQ(Find<QSpinBox>("seZeitverschiebungMinuten")->value(), 30);
    EXPECT_EQ(window->ListModel().headerData(ColumnRecordingDate, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Aufnahmedatum + 1 Std. 30 Min."));

    Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(DateSourceModification);
    EXPECT_TRUE(header->isSectionHidden(ColumnRecordingDate));
    EXPECT_FALSE(Find<QWidget>("pnlZeitverschiebung")->isVisible());
    EXPECT_EQ(window->State().sortColumn, ColumnDate);
    EXPECT_EQ(window->ListModel().Captions()[ColumnDate], "Änderungsdatum ↑");
    window->close();
    EXPECT_EQ(Stored(kValueSpalteAufnahmedatum), 111) << "its own width, not the room it was given";
    EXPECT_EQ(Stored(kValueSortSpalte), ColumnDate);
    EXPECT_EQ(Stored(kValueZeitverschiebung), 90) << "kept for the next time";

    // The close above stored the modification date as the source, so this creates a pair that does
    // not fit together: a sort by a column that is not shown.
    Store(kValueSortSpalte, ColumnRecordingDate);
    window = std::make_unique<TfrmKorvelMain>();
    Start({Folder()});
    EXPECT_EQ(window->State().sortColumn, ColumnDate) << "stored with the modification date chosen";
    // The earlier pointer belonged to the window that has just been replaced and must not be used
    // any more.
    header = List()->header();
    EXPECT_TRUE(header->isSectionHidden(ColumnRecordingDate));
    EXPECT_EQ(header->sectionSize(ColumnName), 300);
}

// A date source this program does not know (stored by hand, or by a later version)
// starts with the modification date, and the next close stores that.
TEST_F(KorvelMainStartupTest, DateSourceStoredOutOfRangeStartsWithTheModificationDate)
{
    for (const int stored : {2, -1, 65536}) {
        SCOPED_TRACE(stored);
        Store(kValueDatumsQuelle, stored);
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder()});
        EXPECT_EQ(window->State().dateSourceChoice, 0);
        EXPECT_EQ(Find<QComboBox>("cbDatumsQuelle")->currentIndex(), 0);
        EXPECT_EQ(Find<QComboBox>("cbDatumsQuelle")->currentText(), QStringLiteral("Änderungsdatum"));
        window->close();
        EXPECT_EQ(Stored(kValueDatumsQuelle), 0);
    }
}

TEST_F(KorvelMainStartupTest, FolderToggleStoredAsFiveIsRewrittenAsOne)
{
    // The window made by the fixture has not been shown yet, so it still picks up this value and
    // no new one is needed.
    Store(kValueOrdnerAnzeigen, 5);
    Start({Folder()});
    EXPECT_TRUE(window->State().showFolders);
    window->close();
    EXPECT_EQ(Stored(kValueOrdnerAnzeigen), 1);
}

TEST_F(KorvelMainStartupTest, WindowClosesWhenTheSettingsCannotBeWritten)
{
    const std::string blocker = Folder() + "blocker";
    CreateFile("blocker");
    // A regular file stands where the path needs a folder, so the settings file cannot be created,
    // whatever rights the test runs with. TearDown puts the earlier path back.
    SetUserSettingsFilePath(QString::fromStdString(blocker + "/Tindel/Korvel.conf"));
    Start({Folder()});
    ::testing::internal::CaptureStderr();
    window->close();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(window->isVisible());
    EXPECT_THAT(errors, HasSubstr("WindowState")) << "the failure is reported";
    EXPECT_THAT(errors, HasSubstr("DatumsFormat")) << "every value is tried";
}

// A user closes the window maximized with another sort and date format, and starts the
// program again with two files: everything is as it was left, the two files selected.
TEST_F(KorvelMainStartupTest, NextRunFindsTheWindowAsLeftWithTheFilesOfTheCommandLineSelected)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        CreateFile(name);
    Start({Folder()});
    window->move(70, 40);
    window->resize(1150, 690);
    QTest::qWait(20);
    // The list starts sorted by name ascending, so a single click is enough to turn it round.
    ClickHeader(ColumnName);  // descending
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(1);
    Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(1);
    window->showMaximized();
    QTest::qWait(20);

    // Restart closes the window first, which stores everything set above, and then shows a new one
    // that reads it.
    Restart({Folder() + "c.jpg", Folder() + "a.jpg"});

    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->State().sortColumn, ColumnName);
    EXPECT_FALSE(window->State().sortAscending);
    EXPECT_EQ(window->ListModel().Captions()[ColumnName], Caption("Name", ArrowDescending));
    EXPECT_THAT(ListNames(), ElementsAre("c.jpg", "b.jpg", "a.jpg"));
    EXPECT_EQ(Find<QComboBox>("cbDatumsFormat")->currentIndex(), 1);
    EXPECT_EQ(Find<QComboBox>("cbDatumsQuelle")->currentIndex(), 1) << "the recording date";
    EXPECT_EQ(window->State().dateSourceChoice, 1);
    // The rows are reported in list order, which is descending here, so c.jpg comes before a.jpg.
    EXPECT_THAT(SelectedNames(), ElementsAre("c.jpg", "a.jpg"));
    // Leaving the maximized state brings out the normal bounds, which must have survived being
    // stored and read while the window was maximized.
    window->showNormal();
    QTest::qWait(20);
    EXPECT_EQ(window->pos(), QPoint(70, 40)) << "the normal bounds behind the maximized window";
    EXPECT_EQ(window->size(), QSize(1150, 690));
}

}  // namespace
}  // namespace korvel::test
