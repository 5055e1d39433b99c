/*
 * Builds the main window through the fixture and compares what a user meets in it with fixed
 * expectations: names, captions, keys, pictures, menus, sizes, tab order, the file list, the
 * folder tree, help and closing. Widgets and actions are looked up by object name, so those
 * strings tie the tests to the window. Tests about files create them in the fixture's folder first
 * and call Open afterwards, while others only Show the window. The help test replaces the launcher
 * and reads reported errors from m_messages, so it needs neither a browser nor a dialog.
 */
#include "KorvelMainFixture.h"

#include "window/ActionBinding.h"
#include "window/FolderTreeModel.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// findChild searches the whole tree below the window, so a control may move to another panel
// without failing here, but not change its name. EXPECT rather than ASSERT lets one run list every
// missing name.
TEST_F(KorvelMainTest, EveryNamedControlExists)
{
    const char* const widgets[] = {
        "pnlTop", "sbPfad", "lblPfad", "lblSuchMaske", "editFilterMaske", "sbFilterMaskeLoeschen", "tbarMenu",
        "tbarMenuBtnMenu", "XTree", "Splitter", "XFiles", "pnlStatus", "sbtnStatusOrdnerEinAus",
        "sbtnAlleAuswaehlen", "lblStatusElemente", "lblStatusElementeAusgewaehlt", "pnlRechts", "editMaske",
        "pnlOriginalname", "sbOrgNameEinf", "sbOrgNameEntf", "editDateiendung", "pnlNummerierung", "sbNumEinf",
        "sbNumEntf", "seStartnummer", "pnlDateidatum", "sbDateiDatumEinf", "sbDateiDatumEntf", "cbDatumsFormat",
        "pnlSuchErsetz", "editSuche", "editErsetze", "pnlVonBis", "seErsetzeVonPos", "seErsetzeBisPos",
        "editTeilErsetzen", "pnlVonBisVerschieben", "seVerschiebeVonPos", "seVerschiebeBisPos",
        "seVerschiebeNachPos", "sbVerschiebePosLoeschen", "memVorschau", "pnlUnten", "bbUmbenennen",
        "bbZurueknehmen", "bbBeenden", "popMenu", "popXFiles"};
    for (const char* name : widgets)
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The five names ending in Button are looked up as QAction, not as QWidget. Turning them into
    // real buttons would fail here even with the names kept.
    const char* const actions[] = {
        "actUmbenennen", "actAlleAuswaehlen", "actZuruecknehmen", "actBeenden", "actProgramminfo", "actHilfe",
        "actOrdnerEinAus", "actEigenschaften", "actFilterLoeschen", "editMaskeButton", "editFilterMaskeButton",
        "editSucheButton", "editErsetzeButton", "editTeilErsetzenButton"};
    for (const char* name : actions)
        EXPECT_NE(window->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    // The image numbers of the actions index straight into this list and reach 15
    // (actEigenschaften), so sixteen pictures are the least the table in the next test can work
    // with.
    EXPECT_EQ(window->ImageListBtn().size(), 16u);
}

TEST_F(KorvelMainTest, ActionsCarryTheirCaptionsHintsShortcutsAndPictures)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
        int shortcutCode;  // Ctrl is 16384 plus the key; 0 for none, -1 for F1
        int image;
    };
    // Ctrl codes are split by subtraction: 16469 - 16384 = 85, the letter U, and 16463 - 16384 =
    // 79, the letter O. A code below 16384 other than 0 and -1 is taken as Escape whatever its
    // number, so a row with another plain key needs its own branch in the loop.
    const Case cases[] = {
        {"actUmbenennen", "Umbenennen", "", 16469, 2},
        {"actAlleAuswaehlen", "Alle auswählen", "Alle Elemente auswählen", 16449, 1},
        {"actZuruecknehmen", "Zurücknehmen", "", 16474, 0},
        {"actBeenden", "Beenden", "", 27, 5},
        {"actProgramminfo", "Programminfo", "", 0, 3},
        {"actHilfe", "Hilfe", "", -1, 7},
        {"actOrdnerEinAus", "Ordner ausblenden", "Ordner ausblenden", 16463, 12},
        {"actEigenschaften", "Eigenschaften", "", 0, 15},
        {"actFilterLoeschen", "", "Filter löschen", 0, 4},
    };
    for (const Case& c : cases) {
        QAction* action = Action(c.name);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.hint)) << c.name;
        // F1 (-1) is shown in the menu; the window's context help carries it out.
        const QKeySequence expected = c.shortcutCode == 0 ? QKeySequence()
            : c.shortcutCode == -1 ? QKeySequence(Qt::Key_F1)
            : QKeySequence(c.shortcutCode >= 16384 ? (Qt::CTRL | Qt::Key(c.shortcutCode - 16384)).toCombined()
                                                   : Qt::Key_Escape);
        EXPECT_EQ(action->shortcut(), expected) << c.name;
        EXPECT_EQ(action->property("imageIndex").toInt(), c.image) << c.name;
        // Copies of a QIcon share their cache key, while the same picture loaded a second time
        // gets another. Equal keys therefore show that the action uses the icon from the list
        // itself and not a lookalike.
        EXPECT_EQ(action->icon().cacheKey(), window->ImageListBtn()[static_cast<std::size_t>(c.image)].cacheKey())
            << c.name;
    }
    EXPECT_EQ(Action("actUmbenennen")->property("helpKeyword").toString(),
              QStringLiteral("Hilfe/KorvelHilfe.html#DateienUmbenennen"));
    // The action and the button for undoing carry the same keyword, so help leads to the same
    // section from either. The part after # has to survive into the started URL, which the help
    // test checks.
    EXPECT_EQ(Action("actZuruecknehmen")->property("helpKeyword").toString(),
              QStringLiteral("Hilfe/KorvelHilfe.html#Zuruecknehmen"));
    EXPECT_EQ(Find<QPushButton>("bbZurueknehmen")->property("helpKeyword").toString(),
              QStringLiteral("Hilfe/KorvelHilfe.html#Zuruecknehmen"));
    // Tests that need this action have to enable it by hand first, as the help and shortcut tests
    // do.
    EXPECT_FALSE(Action("actZuruecknehmen")->isEnabled()) << "disabled at start";
}

TEST_F(KorvelMainTest, ButtonsShowTheirTextsAndHints)
{
    struct Case {
        const char* name;
        const char* text;
        const char* hint;
    };
    // Where the text is empty the picture is all the button shows, so the icon check in the loop
    // matters most for those rows. Hints here are tool tips, whereas the action table above
    // compares status tips.
    const Case cases[] = {
        {"sbPfad", "", "Pfad im Explorer öffnen"},
        {"sbFilterMaskeLoeschen", "", "Filter löschen"},
        {"tbarMenuBtnMenu", "", ""},
        {"sbtnAlleAuswaehlen", "", "Alle Elemente auswählen"},
        {"sbOrgNameEinf", "Originalname", ""},
        {"sbNumEinf", "Nummerierung", ""},
        {"sbDateiDatumEinf", "Dateidatum", ""},
        {"sbOrgNameEntf", "", "aus Maske löschen"},
        {"sbNumEntf", "", "aus Maske löschen"},
        {"sbDateiDatumEntf", "", "aus Maske löschen"},
        {"sbVerschiebePosLoeschen", "", ""},
        {"bbUmbenennen", "Umbenennen", ""},
        {"bbZurueknehmen", "Zurücknehmen", ""},
        {"bbBeenden", "Beenden", ""},
    };
    for (const Case& c : cases) {
        // The common base class finds push buttons and tool buttons alike, so one table serves
        // both.
        auto* button = Find<QAbstractButton>(c.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_FALSE(button->icon().isNull()) << c.name;
    }
    EXPECT_EQ(Find<QAction>("editFilterMaskeButton")->toolTip(), QStringLiteral("Filter anwenden"));
    // The ampersands are compared too, because the letter behind each is the Alt key of the label.
    // The thirteen letters (F, M, E, b, s, r, v, i, u, o, P, a, c) all differ; a new caption that
    // reuses one would make that key ambiguous.
    const char* const labels[][2] = {
        {"lblSuchMaske", "&Filter"}, {"lblMaske", "&Maske"}, {"lblDateiendung", "&Endung ändern in:"},
        {"lblStartnummer", "&beginnen bei:"}, {"lblSuche", "In Dateinamen &suchen nach:"},
        {"lblErsetze", "und e&rsetzen durch:"}, {"lblErsetzeVonPos", "&von Pos:"}, {"lblErsetzeBisPos", "b&is Pos:"},
        {"lblTeilErsetzen", "ersetzen d&urch:"}, {"lblVerschiebeVonPos", "v&on Pos:"},
        {"lblVerschiebeBisPos", "bis &Pos:"}, {"lblVerschiebeNachPos", "verschieben n&ach Pos:"},
        {"lblVorschau", "Vors&chau"}};
    for (const auto& label : labels)
        EXPECT_EQ(Text(label[0]), QString::fromUtf8(label[1])) << label[0];
}

// The texts that Qt itself shows inside the window speak German, as the window does.
TEST_F(KorvelMainTest, EditMenusAndKeyNamesAreGerman)
{
    for (const char* name : {"editMaske", "editSuche", "editDateiendung"}) {
        // createStandardContextMenu hands the menu over to the caller, hence the unique_ptr.
        // Separators are skipped and ampersands removed, so only the wording and the order of the
        // entries count.
        std::unique_ptr<QMenu> menu(Find<QLineEdit>(name)->createStandardContextMenu());
        QStringList captions;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                captions << MenuEntryCaption(action).remove(QLatin1Char('&'));
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Rückgängig"), QStringLiteral("Wiederherstellen"),
                                         QStringLiteral("Ausschneiden"), QStringLiteral("Kopieren"),
                                         QStringLiteral("Einfügen"), QStringLiteral("Löschen"),
                                         QStringLiteral("Alles auswählen")}))
            << name;
    }
    // NativeText runs the modifier names through the translation; without a German one loaded this
    // would read Ctrl+O.
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));
}

TEST_F(KorvelMainTest, NoPictureIsBlank)
{
    // Guards against pictures that load but show nothing. A pixel counts when its alpha is above
    // 64 of 255, and more than 8 such pixels are required, so a faint shadow or a few stray dots
    // do not pass as a picture.
    for (std::size_t index = 0; index < window->ImageListBtn().size(); ++index) {
        const QImage image = window->ImageListBtn()[index].pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << index;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 64;
        EXPECT_GT(opaque, 8) << "picture " << index;
    }
}

TEST_F(KorvelMainTest, MenusHoldTheirEntriesInOrder)
{
    // Marks separators with a trailing " -", so that an entry that turns into a separator, or the
    // reverse, fails even though its name and place stay the same.
    auto entries = [this](const char* menu) {
        std::vector<std::string> names;
        for (QAction* action : Find<QMenu>(menu)->actions())
            names.push_back(action->objectName().toStdString() + (action->isSeparator() ? " -" : ""));
        return names;
    };
    EXPECT_THAT(entries("popMenu"),
                ElementsAre("popMenuItemOrdnerEinAus", "popMenuItemAlleAuswaehlen", "popMenuItemTrenner1 -",
                            "popMenuItemUmbenennen", "popMenuItemZuruecknehmen", "popMenuItemVerlauf",
                            "popMenuItemTrenner2 -",
                            "popMenuItemHilfe", "popMenuItemInfo", "popMenuItemTrenner3 -", "popMenuItemBeenden"));
    EXPECT_THAT(entries("popXFiles"), ElementsAre("popXFilesItemOrdnerEinAus", "popXFilesItemAlleAuswaehlen",
                                                  "popXFilesItemEigenschaften"));
    // One word for one thing: both menus say "Alle auswählen".
    EXPECT_EQ(MenuEntryCaption(Find<QAction>("popXFilesItemAlleAuswaehlen")), QStringLiteral("Alle auswählen"));
    EXPECT_EQ(MenuEntryCaption(Find<QAction>("popMenuItemAlleAuswaehlen")), QStringLiteral("Alle auswählen"));
    // The keys read as the German desktop names them, and the entries carry no shortcut
    // of their own that would compete with the window's.
    const std::pair<const char*, const char*> keyed[] = {
        {"popMenuItemUmbenennen", "Umbenennen\tStrg+U"},
        {"popMenuItemVerlauf", "Verlauf\tStrg+H"},
        {"popMenuItemAlleAuswaehlen", "Alle auswählen\tStrg+A"},
        {"popMenuItemZuruecknehmen", "Zurücknehmen\tStrg+Z"},
        {"popMenuItemOrdnerEinAus", "Ordner ausblenden\tStrg+O"},
        {"popMenuItemBeenden", "Beenden\tEsc"},
        {"popMenuItemHilfe", "Hilfe\tF1"},
        {"popXFilesItemEigenschaften", "Eigenschaften"},
    };
    // The key stands in the text behind a tab, which QMenu draws as a column of its own. It is
    // only a label: changing an action's real shortcut does not change it by itself in this table,
    // so both tables have to be kept in step.
    for (auto [name, text] : keyed) {
        EXPECT_EQ(Find<QAction>(name)->text(), QString::fromUtf8(text)) << name;
        EXPECT_TRUE(Find<QAction>(name)->shortcut().isEmpty()) << name;
    }
    // The button must open this very menu object, not a second one with equal entries.
    EXPECT_EQ(Find<QToolButton>("tbarMenuBtnMenu")->menu(), Find<QMenu>("popMenu"));
}

TEST_F(KorvelMainTest, MenuEntriesAre26PixelsHighExceptSeparators)
{
    Show();
    for (const char* name : {"popMenu", "popXFiles"}) {
        QMenu* menu = Find<QMenu>(name);
        // The menu has to be on the screen before its entries are measured, because actionGeometry
        // gives the rectangles of the laid-out menu. It is closed again before the next one opens.
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (QAction* action : menu->actions()) {
            const int height = menu->actionGeometry(action).height();
            if (action->isSeparator())
                EXPECT_LT(height, 26) << action->objectName().toStdString();
            else
                EXPECT_EQ(height, 26) << action->objectName().toStdString();
        }
        menu->close();
    }
}

// Pins the sizes at the smallest window first and then enlarges it, to see which parts are fixed
// and which take the extra room.
TEST_F(KorvelMainTest, LayoutHasItsDesignSizes)
{
    Show();
    EXPECT_EQ(window->size(), QSize(1000, 650));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 650));
    EXPECT_EQ(Find<QWidget>("pnlTop")->height(), 36);
    EXPECT_EQ(Find<QWidget>("pnlStatus")->height(), 28);
    EXPECT_EQ(Find<QWidget>("pnlRechts")->width(), 370);
    EXPECT_EQ(Find<QWidget>("pnlRechts")->height(), 650) << "full height";
    EXPECT_EQ(Find<QWidget>("XTree")->width(), 250);
    EXPECT_EQ(Find<QSplitter>("Splitter")->handleWidth(), 2);
    EXPECT_EQ(Find<QWidget>("sbPfad")->size(), QSize(24, 24));
    EXPECT_EQ(Find<QWidget>("sbFilterMaskeLoeschen")->size(), QSize(24, 24));
    EXPECT_EQ(Find<QWidget>("tbarMenuBtnMenu")->size(), QSize(24, 24));
    EXPECT_EQ(Find<QWidget>("sbtnStatusOrdnerEinAus")->size(), QSize(26, 26));
    EXPECT_EQ(Find<QWidget>("sbtnAlleAuswaehlen")->size(), QSize(26, 26));
    EXPECT_EQ(Find<QWidget>("editFilterMaske")->width(), 134);
    EXPECT_EQ(Find<QWidget>("editDateiendung")->width(), 40);
    EXPECT_LE(Find<QWidget>("lblPfad")->maximumWidth(), 605);

    window->resize(1300, 800);
    // A short turn of the event loop lets pending layout work finish; the sizes read below could
    // otherwise still be the old ones.
    QTest::qWait(1);
    EXPECT_EQ(Find<QWidget>("pnlRechts")->width(), 370) << "the right-hand panel keeps its width";
    EXPECT_EQ(Find<QWidget>("XTree")->width(), 250) << "the list takes the room";
    // The panel stays at the right edge: 1300 - 370 puts it at 930.
    EXPECT_EQ(Find<QWidget>("pnlRechts")->x(), 1300 - 370);
}

// The default widths show what the columns usually hold whole, in the list's own font,
// and the last column takes the room the others leave.
TEST_F(KorvelMainTest, ColumnsShowTheirUsualContentsWholeAndFillTheList)
{
    // Ordinary names of different lengths and types, each with a full date and time, stand for the
    // usual contents of the columns.
    for (const char* name : {"IMG_20230814_101500.jpg", "Bewerbung.docx", "Clip 0001.mov", "notizen.txt",
                             "Ausgaben.xlsx", "Sprachmemo.mp3", "Bericht.pdf", "Urlaub.heic"})
        CreateFileAt(name, QDateTime(QDate(2023, 11, 13), QTime(18, 28, 38)));
    const std::string big = "Film.mp4";
    CreateFile(big);
    // The size of 4,000,000,000 bytes makes the text in the size column long. truncate sets it
    // without writing data, and ASSERT stops here if the file system refuses so large a file.
    ASSERT_EQ(::truncate((Folder() + big).c_str(), 4'000'000'000), 0);  // sparse: no disk space taken
    CreateFolder("Unterordner");
    Open();
    QTreeView* list = List();
    QHeaderView* header = list->header();
    // The space a cell loses beside its text: the style's focus margin plus one pixel, on both
    // sides. With a style margin of 2 that is 2 * (2 + 1) = 6 pixels.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int icon = list->iconSize().isValid() ? list->iconSize().width()
                                                : list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    // Reads the section widths anew at each call, so the same check serves the three window states
    // below. In column 0 the icon and 4 pixels of gap go off the room as well: with a 16 pixel
    // icon and a margin of 6, a column of 200 leaves 174 for the name.
    auto expectWhole = [&](const char* when) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            for (int column = 0; column < 4; ++column) {
                const QString text = list->model()->index(row, column).data().toString();
                const int room = header->sectionSize(column) - margin - (column == 0 ? icon + 4 : 0);
                EXPECT_LE(list->fontMetrics().horizontalAdvance(text), room)
                    << when << ": \"" << text.toStdString() << "\" is cut in column " << column;
            }
        for (int column = 0; column < 4; ++column) {
            // Each caption is measured with the sort arrow attached, since a header that only just
            // fits without it would be cut once the list is sorted by that column.
            const QString caption = list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() +
                                    QStringLiteral(" ↓");
            EXPECT_LE(header->fontMetrics().horizontalAdvance(caption), header->sectionSize(column)) << when;
        }
    };
    expectWhole("design size");

    window->resize(1900, 1000);
    QTest::qWait(1);
    expectWhole("wide");
    int sum = 0;
    for (int column = 0; column < 4; ++column)
        sum += header->sectionSize(column);
    // Equality catches both errors: a smaller sum leaves a strip on the right, a larger one pushes
    // the last column out of view.
    EXPECT_EQ(sum, list->viewport()->width()) << "no empty strip right of the columns";

    // The date column comes last, so its width must be whatever lies between its left edge and the
    // edge of the viewport, also after another column has grown by 50.
    header->resizeSection(ColumnType, header->sectionSize(ColumnType) + 50);
    EXPECT_EQ(header->sectionSize(ColumnDate), list->viewport()->width() - header->sectionPosition(ColumnDate))
        << "a wider column takes its room from the last";
    // Back at the design size after a wide window and a column widened by hand, the texts must
    // still be whole; widths carried over from the wide state could squeeze the last column.
    window->resize(1000, 650);
    QTest::qWait(1);
    expectWhole("narrow again");
}

TEST_F(KorvelMainTest, KeyboardOrderRunsThroughTheAreasAndThePanel)
{
    // Only these names are compared. Other widgets may stand between them in the chain without
    // harm, but the order among these is fixed.
    const std::vector<std::string> expected = {
        "editFilterMaske", "XTree", "XFiles", "editMaske", "editDateiendung", "seStartnummer", "cbDatumsFormat",
        "editSuche", "editErsetze", "seErsetzeVonPos", "seErsetzeBisPos", "editTeilErsetzen",
        "seVerschiebeVonPos", "seVerschiebeBisPos", "seVerschiebeNachPos", "memVorschau", "bbUmbenennen",
        "bbZurueknehmen", "bbBeenden"};
    std::vector<std::string> chain;
    // The starting point matters because the ring has no first member of its own: begun at
    // editMaske, the same chain would be collected rotated, with editDateiendung in front.
    QWidget* widget = Find<QWidget>("sbPfad");
    // The focus chain is a ring, so the walk needs a limit: a name that is missing would otherwise
    // keep it going round for good. After 400 steps the comparison fails and prints how far the
    // chain got.
    for (int step = 0; step < 400 && chain.size() < expected.size(); ++step) {
        widget = widget->nextInFocusChain();
        const std::string name = widget->objectName().toStdString();
        if (std::find(expected.begin(), expected.end(), name) != expected.end() &&
            std::find(chain.begin(), chain.end(), name) == chain.end())
            chain.push_back(name);
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(KorvelMainTest, ListIsAReportViewThatSortsNothingByItself)
{
    CreateFile("b.txt", 2048);
    CreateFolder("a");
    Open();
    QTreeView* list = List();
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With sorting enabled a QTreeView would call the model's sort itself on a header click; the
    // order of the rows must not depend on the view.
    EXPECT_FALSE(list->isSortingEnabled());
    // The view then measures one row and takes its height for the rest, which holds only as long
    // as no row is made taller than the others.
    EXPECT_TRUE(list->uniformRowHeights());
    // The selection keeps its colour when the focus moves on, for example to the mask field, where
    // the user still needs to see which files are meant.
    EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
              list->palette().color(QPalette::Active, QPalette::Highlight));
    const QAbstractItemModel* model = list->model();
    const int file = RowOf("b.txt");
    EXPECT_EQ(model->index(file, 1).data().toString(), QStringLiteral("2 KB"));
    EXPECT_EQ(model->index(RowOf("a"), 1).data().toString(), QString());
    EXPECT_TRUE(model->index(file, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(model->index(file, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
    EXPECT_TRUE(model->index(file, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_FALSE(model->index(file, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model->flags(model->index(file, 0)) & Qt::ItemIsEditable);
    window->SetPropertiesHandler([](const std::string&) {});
    // A double click and F2 are the usual ways into editing in place. An open editor would show up
    // as a QLineEdit below the viewport, which is what the last check looks for.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCenter(file));
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_TRUE(list->viewport()->findChildren<QLineEdit*>().isEmpty()) << "no editing in place";
}

TEST_F(KorvelMainTest, TreeShowsFoldersOnlyAndNoHiddenOnes)
{
    CreateFolder("visible");
    CreateFolder(".hidden");
    CreateFile("file.txt");
    Open();
    auto* tree = Find<QTreeView>("XTree");
    auto* model = qobject_cast<FolderTreeModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->IndexOf(Folder());
    EXPECT_FALSE(model->flags(folder) & Qt::ItemIsEditable);
    tree->expand(folder);
    // The rows below a folder may arrive only after it is expanded, so the test waits up to five
    // seconds for the first one. The further 50 ms give late rows time to appear; without them a
    // file or a hidden folder that comes second could slip past the comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) > 0; }, 5000));
    QTest::qWait(50);
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->index(row, 0, folder).data().toString();
    EXPECT_EQ(names, QStringList{QStringLiteral("visible")});
    EXPECT_EQ(model->PathOf(model->index(0, 0)), "/") << "the root folder at the top";
}

TEST_F(KorvelMainTest, HelpOpensThePageBesideTheProgramOrSaysWhyNot)
{
    std::vector<std::vector<std::string>> started;
    ShellResult answer;
    // Records the command before answering, so failed starts are counted too. It reads answer by
    // reference at each call, which lets the test switch to a failing launcher later by setting
    // errorCode alone.
    window->SetLauncher([&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        ShellResult result = answer;
        result.command = arguments.front();
        return result;
    });
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Hilfe");
    const QString page = folder + QStringLiteral("/KorvelHilfe.html");
    const bool hadFolder = QDir(folder).exists();
    // Both states are noted before anything is changed, so that the test removes only what it
    // made. If the page is already there, the part about the missing page is skipped.
    const bool hadPage = QFile::exists(page);

    if (!hadPage) {
        Action("actHilfe")->trigger();
        ASSERT_EQ(m_messages.size(), 1u) << "a missing page is reported";
        EXPECT_EQ(m_messages.front().title, QStringLiteral("Achtung"));
        EXPECT_TRUE(m_messages.front().text.contains(page));
        EXPECT_TRUE(started.empty());
        m_messages.clear();
        QDir().mkpath(folder);
        // The file object ends with this block, which closes and flushes the page before help is
        // asked for.
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>Hilfe</body></html>");
    }
    Action("actHilfe")->trigger();
    Show();
    Find<QPushButton>("bbBeenden")->setFocus();
    QTest::keyClick(Find<QPushButton>("bbBeenden"), Qt::Key_F1);  // the window's keyword
    // A disabled button takes no focus, and this action is disabled at start. The test relies on
    // the button following its action.
    Action("actZuruecknehmen")->setEnabled(true);
    Find<QPushButton>("bbZurueknehmen")->setFocus();
    QTest::keyClick(Find<QPushButton>("bbZurueknehmen"), Qt::Key_F1);  // the button's keyword
    EXPECT_TRUE(m_messages.empty());

    answer.errorCode = ENOENT;  // no browser could be started
    Action("actHilfe")->trigger();
    // The cleaning stands before the ASSERTs, because a failed ASSERT leaves the test at once. A
    // page left behind would pass for an existing one in the next run and hide the missing-page
    // case. rmdir removes the folder only if it is empty.
    if (!hadPage)
        QFile::remove(page);
    if (!hadFolder)
        QDir().rmdir(folder);

    const std::string url = FileUrl(QFile::encodeName(page).toStdString()).toStdString();
    ASSERT_EQ(started.size(), 4u);
    // The four starts are, in order, the action, F1 on bbBeenden, F1 on bbZurueknehmen and the
    // action with the failing launcher. Only the third, at index 2, carries a section.
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(started[i], (std::vector<std::string>{"xdg-open", i == 2 ? url + "#Zuruecknehmen" : url})) << i;
    ASSERT_EQ(m_messages.size(), 1u) << "a browser that cannot start is reported";
    EXPECT_EQ(m_messages.front().title, QStringLiteral("Achtung"));
    EXPECT_EQ(m_messages.front().icon, TaskDialogIcon::Error);
    EXPECT_TRUE(m_messages.front().text.contains(QStringLiteral("Fehlercode: %1").arg(ENOENT)))
        << m_messages.front().text.toStdString();
}

// Closing only hides the window here, so the same object can be shown again for the second way
// out. Escape is sent to the mask field to show that a field with the focus does not swallow it.
TEST_F(KorvelMainTest, QuitAndEscCloseTheWindow)
{
    Show();
    QTest::keyClick(Mask(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    Show();
    QTest::mouseClick(Find<QPushButton>("bbBeenden"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

// A line edit has its own meaning for Ctrl+Z, and on Linux desktops for Ctrl+U, which clears the
// line. It can claim such keys before a window shortcut sees them, so the test counts the
// triggered actions and also looks at the text.
TEST_F(KorvelMainTest, WindowShortcutsWinOverTheFieldsOwnKeys)
{
    CreateFile("a.txt");
    Open();
    int renames = 0;
    int undos = 0;
    QObject::connect(Action("actUmbenennen"), &QAction::triggered, window.get(), [&] { ++renames; });
    QObject::connect(Action("actZuruecknehmen"), &QAction::triggered, window.get(), [&] { ++undos; });
    ClickRow(0);
    // The typed text gives the field something to undo; on an untouched field the last check would
    // pass even if the field had taken Ctrl+Z.
    QTest::keyClicks(Mask(), QStringLiteral("x[#]"));
    window->ActionListUpdate();
    // Nothing has been renamed yet, so undo is enabled by hand. This follows ActionListUpdate so
    // that the update cannot take it back, and the shortcut of a disabled action would not fire.
    Action("actZuruecknehmen")->setEnabled(true);
    QTest::keyClick(Mask(), Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(Mask(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(Mask()->text(), QStringLiteral("x[#]")) << "the field's own undo did not run";
}

}  // namespace
}  // namespace korvel::test
