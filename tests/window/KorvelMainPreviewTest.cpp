/*
 * Drives the rename window through its real widgets and compares what the preview shows with the
 * names, marks and hints expected. A test sets the mask and the other panel inputs, selects rows
 * by mouse, key or selection model, and reads the result back through PreviewLines, the preview's
 * rows or its accessible interface. Panel inputs are checked straight after the change, while a
 * changed selection needs a turn of the event loop or a direct RefreshPreview first. The marks
 * arrive later still and have to be waited for. Three fixtures supply the folders: five plain
 * files, a filtered folder with entries the list leaves out, and a list of 300 rows.
 */
#include "KorvelMainFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <algorithm>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PreviewTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Listed in ascending order, these names put a.txt in the first row and e.txt in the last;
        // the numbers expected below rest on that order.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            CreateFile(name);
        Open();
    }
};

TEST_F(PreviewTest, NumbersTheSelectedRowsInListOrderWithoutGaps)
{
    QTest::keyClicks(Mask(), QStringLiteral("[$]_[#]"));
    // Clicked as e, a, c but numbered a, c, e: the row's place in the list counts, not the order
    // of the clicks.
    ClickRows({"e.txt", "a.txt", "c.txt"});
    EXPECT_THAT(PreviewLines(), ElementsAre("a_1.txt", "c_2.txt", "e_3.txt"));

    // Three rows from 9 on get 9, 10 and 11. The highest has two digits, so the first is padded to
    // 09.
    Find<QSpinBox>("seStartnummer")->setValue(9);
    EXPECT_THAT(PreviewLines(), ElementsAre("a_09.txt", "c_10.txt", "e_11.txt"))
        << "every number as wide as the highest";
}

TEST_F(PreviewTest, FollowsEveryKeystrokeInTheMask)
{
    ClickRows({"b.txt"});
    QTest::keyClicks(Mask(), QStringLiteral("N"));
    EXPECT_THAT(PreviewLines(), ElementsAre("N.txt"));
    QTest::keyClicks(Mask(), QStringLiteral("[$]"));
    EXPECT_THAT(PreviewLines(), ElementsAre("Nb.txt"));
    // Backspace takes the closing bracket away. What is left is no placeholder any more, so "[$"
    // goes into the name as plain text.
    QTest::keyClick(Mask(), Qt::Key_Backspace);
    EXPECT_THAT(PreviewLines(), ElementsAre("N[$.txt"));
}

TEST_F(PreviewTest, EveryInputOfThePanelRefreshes)
{
    Mask()->setText(QStringLiteral("[$]-abc"));
    ClickRows({"a.txt"});
    ASSERT_THAT(PreviewLines(), ElementsAre("a-abc.txt"));
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* expected;
    };
    // The steps build on each other, so their order matters. Searching "b" with nothing to replace
    // it turns "a-abc" into "a-ac"; "B" then fills the gap. Range from 1 takes the upper end along
    // and cuts the first character, and "Z" is put in its place: "Z-aBc". Moving from 2 with the
    // target still at 0 brings "-" to the front; target 3 makes it the third character, "Za-Bc".
    const Step steps[] = {
        {"extension", [this] { Find<QLineEdit>("editDateiendung")->setText(QStringLiteral("md")); }, "a-abc.md"},
        {"search", [this] { Find<QLineEdit>("editSuche")->setText(QStringLiteral("b")); }, "a-ac.md"},
        {"replace", [this] { Find<QLineEdit>("editErsetze")->setText(QStringLiteral("B")); }, "a-aBc.md"},
        {"range from", [this] { Find<QSpinBox>("seErsetzeVonPos")->setValue(1); }, "-aBc.md"},
        {"range text", [this] { Find<QLineEdit>("editTeilErsetzen")->setText(QStringLiteral("Z")); }, "Z-aBc.md"},
        {"move from", [this] { Find<QSpinBox>("seVerschiebeVonPos")->setValue(2); }, "-ZaBc.md"},
        {"move target", [this] { Find<QSpinBox>("seVerschiebeNachPos")->setValue(3); }, "Za-Bc.md"},
    };
    // No events are processed between a change and its check: these inputs have to refresh the
    // preview at once.
    for (const Step& step : steps) {
        step.change();
        EXPECT_THAT(PreviewLines(), ElementsAre(step.expected)) << step.name;
    }
}

TEST_F(PreviewTest, StaysEmptyWithoutMaskOrSelection)
{
    ClickRows({"a.txt"});
    window->RefreshPreview();
    EXPECT_THAT(PreviewLines(), IsEmpty()) << "empty mask";

    Mask()->setText(QStringLiteral("x[#]"));
    ASSERT_THAT(PreviewLines(), ElementsAre("x1.txt"));
    List()->clearSelection();
    // Called directly, since the preview follows a changed selection only when the event loop
    // turns, and nothing turns it here.
    window->RefreshPreview();
    EXPECT_THAT(PreviewLines(), IsEmpty()) << "rows but no selection";

    ClickRows({"a.txt"});
    // This time the mask goes while a row stays selected, and ActionListUpdate is called in place
    // of RefreshPreview.
    Mask()->clear();
    window->ActionListUpdate();
    EXPECT_THAT(PreviewLines(), IsEmpty()) << "the enable rules empty it with the mask";
}

// The preview never shows another selection than the one Umbenennen would rename,
// whatever changed it. It follows once the event loop has turned.
TEST_F(PreviewTest, FollowsEveryChangeOfTheSelection)
{
    Mask()->setText(QStringLiteral("[$][#]"));
    ClickRows({"a.txt", "c.txt", "d.txt"});
    ASSERT_THAT(PreviewLines(), ElementsAre("a1.txt", "c2.txt", "d3.txt"));
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    // Each step starts from the selection the one before left. The right click makes b the anchor,
    // so Shift+Down gives b and c, and Shift+End b to e. Up then moves from e to d and drops the
    // rest. The header click reverses the order, which puts d before a and swaps their numbers:
    // d1, a2.
    const Step steps[] = {
        {"a right click on an unselected row selects that row alone",
         [this] { QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, RowCenter(RowOf("b.txt"))); },
         {"b1.txt"}},
        {"Shift+Down", [this] { QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier); }, {"b1.txt", "c2.txt"}},
        {"Shift+End", [this] { QTest::keyClick(List(), Qt::Key_End, Qt::ShiftModifier); },
         {"b1.txt", "c2.txt", "d3.txt", "e4.txt"}},
        {"Up alone moves it to one row", [this] { QTest::keyClick(List(), Qt::Key_Up); }, {"d1.txt"}},
        {"a change by the program",
         [this] {
             // Select without a Clear flag adds a.txt to the selected d.txt instead of replacing
             // it, and Rows extends the choice over the whole row.
             List()->selectionModel()->select(List()->model()->index(RowOf("a.txt"), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
         },
         {"a1.txt", "d2.txt"}},
        {"a sort keeps the selection in the new order", [this] { ClickHeader(0); }, {"d1.txt", "a2.txt"}},
        {"a refill drops the selection", [this] { window->FillListWithFilter(); }, {}},
    };
    for (const Step& step : steps) {
        // The right click of the first step may leave this menu open; it is closed so that the
        // next step acts on the list alone.
        Find<QMenu>("popXFiles")->close();
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(PreviewLines(), step.expected) << step.name;
        // Compares with the rows the window itself reports as selected, so the preview and the
        // selection cannot drift apart unnoticed.
        EXPECT_EQ(window->SelectedRows().rows.size(), step.expected.size()) << step.name;
    }
}

// Held keys change the selection many times before the window repaints; the preview is
// composed once for all of them and shows the last.
TEST_F(PreviewTest, ManyChangesInOneTurnShowTheLast)
{
    Mask()->setText(QStringLiteral("[$]"));
    ClickRow(0);
    // From row 0 this selects a to d, and Shift+Up lets d go again. Four rows were selected on the
    // way, three remain at the end, and the status line has to agree with the preview on that.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(List(), Qt::Key_Up, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_THAT(PreviewLines(), ElementsAre("a.txt", "b.txt", "c.txt"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("3 Elemente ausgewählt"));
}

TEST_F(PreviewTest, DateFormatListWritesTheChoiceAndRefreshes)
{
    // Month, day, hour, minute and second all have one digit, so the expected names also show the
    // padding: 05.03.2024 070809. The time has no separators.
    CreateFileAt("f.txt", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // f.txt was created after the folder had been opened, so the list is filled again to get a row
    // for it.
    window->FillList("f", true);
    QComboBox* formats = Find<QComboBox>("cbDatumsFormat");
    ASSERT_EQ(formats->count(), 4);
    EXPECT_EQ(formats->itemText(0), QStringLiteral("Jahr-Monat-Tag"));
    EXPECT_EQ(formats->itemText(3), QStringLiteral("Tag.Monat.Jahr Zeit"));
    Mask()->setText(QStringLiteral("[&]"));
    ClickRows({"f.txt"});
    EXPECT_THAT(PreviewLines(), ElementsAre("2024-03-05.txt"));
    formats->setCurrentIndex(3);
    // The state keeps the index of the chosen entry, not its text.
    EXPECT_EQ(window->State().dateFormatChoice, 3);
    EXPECT_THAT(PreviewLines(), ElementsAre("05.03.2024 070809.txt"));
}

TEST_F(PreviewTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // The byte E9 would have to be followed by continuation bytes in UTF-8, and a dot is none.
    // Names are compared as byte strings here, so a replacement character put in on the way to the
    // preview would fail the test. The hex escape ends at the dot because that is no hex digit; a
    // letter from a to f there would be read as part of it.
    CreateFile("caf\xE9.txt");
    window->FillList("caf", true);
    Mask()->setText(QStringLiteral("[$]-[#]"));
    ClickRows({"caf\xE9.txt"});
    ASSERT_EQ(window->SelectedRows().rows.size(), 1u);
    EXPECT_EQ(window->SelectedRows().rows.front().name, "caf\xE9.txt");
    EXPECT_THAT(PreviewLines(), ElementsAre("caf\xE9-1.txt"));
}

TEST_F(PreviewTest, MemoCopiesTheLinesTheUserSelects)
{
    Mask()->setText(QStringLiteral("[$]"));
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(PreviewLines().size(), 5u);
    PreviewView* memo = Preview();
    const int lineHeight = memo->RowHeight();
    // One and a half line heights down is the middle of the second row, b.txt. Two line heights
    // and 2 pixels is just inside the third, c.txt, clear of the border between them.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, lineHeight + lineHeight / 2));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 2 * lineHeight + 2));
    EXPECT_EQ(memo->SelectedText(), QStringLiteral("b.txt\nc.txt"));
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b.txt\nc.txt"));
    // The anchor is still b.txt after the copy, so Shift+Down extends the range to d.txt.
    // PlainText gives all five lines whatever is selected.
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(memo->SelectedText(), QStringLiteral("b.txt\nc.txt\nd.txt"));
    EXPECT_EQ(memo->PlainText(), QStringLiteral("a.txt\nb.txt\nc.txt\nd.txt\ne.txt"));
}

// Each row pairs the name a file has with the name it would get; a copy takes the new
// names alone, as before.
TEST_F(PreviewTest, EachRowShowsTheNameNowBesideTheNewName)
{
    // The two rows are not neighbours: an old name taken from the list by the preview's row number
    // would be a.txt or b.txt and show up as wrong.
    ClickRows({"b.txt", "d.txt"});
    Mask()->setText(QStringLiteral("Foto [#]"));
    ASSERT_EQ(Preview()->LineCount(), 2u);
    EXPECT_EQ(Preview()->Row(0).oldName, "b.txt");
    EXPECT_EQ(Preview()->Row(0).newName, "Foto 1.txt");
    EXPECT_EQ(Preview()->Row(1).oldName, "d.txt");
    EXPECT_EQ(Preview()->Row(1).newName, "Foto 2.txt");
    EXPECT_EQ(Preview()->RowDescription(1), QStringLiteral("d.txt → Foto 2.txt"));
    Preview()->SelectAllLines();
    EXPECT_EQ(Preview()->SelectedText(), QStringLiteral("Foto 1.txt\nFoto 2.txt"));
}

// With nothing to show, the preview says what to do next.
TEST_F(PreviewTest, AnEmptyPreviewSaysHowToBegin)
{
    // Neither a selection nor a mask is there yet, and the hint about selecting files comes first.
    // The hint about the mask follows once a row is selected.
    EXPECT_EQ(Preview()->EmptyText(),
              QStringLiteral("Wählen Sie in der Liste die Dateien aus, die umbenannt werden sollen."));
    ClickRows({"a.txt"});
    EXPECT_TRUE(Preview()->IsEmpty());
    EXPECT_THAT(Preview()->EmptyText().toStdString(), ::testing::StartsWith("Geben Sie oben eine Maske ein"));
    Mask()->setText(QStringLiteral("x"));
    EXPECT_FALSE(Preview()->IsEmpty());
    List()->clearSelection();
    // The text of the mask took effect at once above; the cleared selection needs this turn of the
    // event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Preview()->IsEmpty());
    EXPECT_THAT(Preview()->EmptyText().toStdString(), ::testing::StartsWith("Wählen Sie in der Liste"));
}

// A folder in which names can collide with entries the user does not see, with helpers to set the
// panel's fields and to read the marks once they are there.
class PreviewMarksTest : public KorvelMainTest {
protected:
    // Three rows in the list, and beside them a hidden file and one the filter leaves out.
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        for (const char* name : {"a.JPG", "b.JPG", "c.JPG", ".d.JPG", "e.txt"})
            CreateFile(name);
        Open();
        Filter()->setText(QStringLiteral("*.JPG"));
        // The text in the filter field is applied by this handler; the rows have to be filtered
        // before all of them are selected.
        window->editFilterMaskeButtonClick();
        window->actAlleAuswaehlenExecute();
        // Three of five: .d.JPG is hidden and e.txt does not match. The tests expect one mark for
        // a, b and c in that order, so another count ends the test here.
        ASSERT_EQ(window->SelectedCount(), 3);
    }

    // Until the tests of Umbenennen have run over every name of the preview; marks of
    // an earlier state never show.
    void WaitForMarks()
    {
        // An empty preview has no first row to ask and will get no marks, so it ends the wait as
        // well. Otherwise the first row stands for all of them, for at most 5 seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Preview()->IsEmpty() || Preview()->Row(0).checked; }, 5000));
    }

    // One entry per preview row, in row order, so the result can be compared with a list written
    // in the order of the selected files.
    std::vector<NameProblem> Problems() const
    {
        std::vector<NameProblem> problems;
        for (std::size_t row = 0; row < Preview()->LineCount(); ++row)
            problems.push_back(Preview()->Problem(row));
        return problems;
    }

    // Replaces the whole text of the field in one change, unlike key clicks, which add to it. An
    // empty string clears the field.
    void Type(const char* field, const std::string& text) { Find<QLineEdit>(field)->setText(QString::fromStdString(text)); }
};

// The marks are those the tests of Umbenennen give. The entries they test against are
// all of the folder's, the ones the list does not show too.
TEST_F(PreviewMarksTest, MarkWhatUmbenennenWouldRefuseWithTheReason)
{
    using enum NameProblem;
    struct Case {
        const char* name;
        std::string mask;
        const char* search;
        const char* replace;
        const char* extension;
        std::vector<NameProblem> expected;
        const char* summary;
    };
    // An empty extension field keeps .JPG. With "b" replaced by "a", a and b both become xa.JPG
    // while c becomes xc.JPG. Replacing "a" by ".d" hits the hidden .d.JPG; replacing it by "e"
    // with the extension txt hits the filtered-out e.txt. Removing "a" while the extension is "."
    // leaves nothing of the first name. The long mask gives 1 + 255 + 4 = 260 bytes, above the 255
    // a file name on Linux usually may have. "Foto" alone gives all three files the same name.
    const Case cases[] = {
        {"fine", "Foto [#]", "", "", "", {None, None, None}, "Alle 3 neuen Namen sind in Ordnung"},
        {"unchanged", "[$]", "", "", "", {Unchanged, Unchanged, Unchanged}, "⚠ 3 Namen bleiben unverändert"},
        {"both of a pair", "x[$]", "b", "a", "", {Duplicate, Duplicate, None}, "⚠ 2 Namen kommen doppelt vor"},
        {"a hidden file's name", "[$]", "a", ".d", "", {Taken, Unchanged, Unchanged},
         "⚠ 1 Name ist bereits vorhanden, 2 Namen bleiben unverändert"},
        {"a name the filter leaves out", "[$]", "a", "e", "txt", {Taken, None, None},
         "⚠ 1 Name ist bereits vorhanden"},
        {"forbidden characters", "[$]:[#]", "", "", "", {Characters, Characters, Characters},
         "⚠ 3 Namen enthalten unzulässige Zeichen"},
        {"empty", "[$]", "a", "", ".", {Empty, None, None}, "⚠ 1 Name ist leer"},
        {"too long", "[$]" + std::string(255, 'x'), "", "", "", {TooLong, TooLong, TooLong}, "⚠ 3 Namen sind zu lang"},
        {"no placeholder for three files", "Foto", "", "", "", {Duplicate, Duplicate, Duplicate},
         "⚠ Die Maske braucht [#] oder [$]; 3 Namen kommen doppelt vor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four fields are set for each case, so nothing carries over from the one before. The
        // preview passes through mixed states meanwhile; the wait comes after the last field, when
        // the inputs are complete.
        Type("editSuche", c.search);
        Type("editErsetze", c.replace);
        Type("editDateiendung", c.extension);
        Type("editMaske", c.mask);
        WaitForMarks();
        EXPECT_EQ(Problems(), c.expected);
        EXPECT_EQ(Text("lblVorschauPruefung").toStdString(), c.summary);
    }
    // Back to the pair of equal names, the extension included, because the last case left other
    // values in the fields.
    Type("editSuche", "b");
    Type("editErsetze", "a");
    Type("editDateiendung", "");
    Type("editMaske", "x[$]");
    WaitForMarks();
    // Row 1 is b.JPG, and its reason names the other file of the pair, a.JPG, not itself.
    EXPECT_EQ(Preview()->RowDescription(1),
              QStringLiteral("b.JPG → xa.JPG\nDer Name kommt doppelt vor (wie bei a.JPG)."));
}

// A screen reader finds every row with its names and the reason of its mark, and the
// summary below; where the user moves in the preview, that row has the focus.
TEST_F(PreviewMarksTest, AScreenReaderReadsEveryRowAndTheSummary)
{
    Type("editSuche", "b");
    Type("editErsetze", "a");
    Type("editMaske", "x[$]");
    WaitForMarks();
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(Preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->role(), QAccessible::List);
    EXPECT_EQ(preview->text(QAccessible::Name), QStringLiteral("Vorschau"));
    ASSERT_EQ(preview->childCount(), 3);
    // The two files of the pair point at each other; the third has no problem and therefore an
    // empty description.
    const struct {
        const char* name;
        const char* description;
    } rows[] = {
        {"a.JPG → xa.JPG", "Der Name kommt doppelt vor (wie bei b.JPG)."},
        {"b.JPG → xa.JPG", "Der Name kommt doppelt vor (wie bei a.JPG)."},
        {"c.JPG → xc.JPG", ""},
    };
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* item = preview->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(rows[row].name));
        EXPECT_EQ(item->text(QAccessible::Description), QString::fromUtf8(rows[row].description));
        // Asking for the index of a child has to lead back to the row it was fetched by.
        EXPECT_EQ(preview->indexOfChild(item), row);
    }
    Preview()->setFocus();
    // No row is current at first, so the first Down enters row 0 and the second moves on to row 1.
    QTest::keyClick(Preview(), Qt::Key_Down);
    QTest::keyClick(Preview(), Qt::Key_Down);
    EXPECT_TRUE(preview->child(1)->state().focused);
    EXPECT_FALSE(preview->child(0)->state().focused);

    QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(Find<QLabel>("lblVorschauPruefung"));
    EXPECT_EQ(summary->text(QAccessible::Name), QStringLiteral("⚠ 2 Namen kommen doppelt vor"));

    List()->clearSelection();
    QCoreApplication::processEvents();
    // Asked through the interface fetched at the start: it has to report the rows of now, not
    // those it had then.
    EXPECT_EQ(preview->childCount(), 0) << "the rows go with the selection";
}


// A list longer than the window: the ends of a Shift selection lie out of sight, above
// or below, and the selection is still exactly the rows between them, in whichever
// direction it was made, added to the rows held with Ctrl where Ctrl is held too.
class LongListSelectionTest : public KorvelMainTest {
protected:
    static constexpr int Rows = 300;

    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Padded to three digits, f000.txt to f299.txt, so that sorting by name and by number
        // agree and file i stands in row i. Without the zeros f10.txt would come before f2.txt.
        for (int i = 0; i < Rows; ++i)
            CreateFile(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')).toStdString());
        Open();
    }

    std::vector<int> SelectedRowNumbers() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : List()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // The selection model promises no order for its rows, and the order depends on how the
        // selection was made, so they are sorted before the comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Both ends are included, and the rows in also are added: Span(7, 299, {5}) is 5, 7, 8 and so
    // on to 299. Rows in also must lie outside the range, since duplicates are not removed.
    static std::vector<int> Span(int first, int last, std::vector<int> also = {})
    {
        for (int row = first; row <= last; ++row)
            also.push_back(row);
        std::sort(also.begin(), also.end());
        return also;
    }
};

TEST_F(LongListSelectionTest, ShiftSelectsExactlyTheRowsBetweenTheEnds)
{
    Mask()->setText(QStringLiteral("[$]"));
    ClickRow(0);
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<int> expected;
    };
    // The steps share one anchor until a click without Shift sets a new one: first row 0, then row
    // 297, to which the Shift+click on row 0 still refers. In the last step the plain click on 5
    // drops everything, Ctrl adds 7 and makes it the anchor, and Ctrl+Shift adds 7 to 299 while 5
    // stays. An empty expected list marks the step whose result depends on the height of the
    // window.
    const Step steps[] = {
        {"Shift+End from the top", [this] { QTest::keyClick(List(), Qt::Key_End, Qt::ShiftModifier); }, Span(0, Rows - 1)},
        {"Shift+Up with the anchor out of sight above",
         [this] { QTest::keyClick(List(), Qt::Key_Up, Qt::ShiftModifier); }, Span(0, Rows - 2)},
        {"Shift+Home back to the anchor", [this] { QTest::keyClick(List(), Qt::Key_Home, Qt::ShiftModifier); }, Span(0, 0)},
        {"a click far down, then Shift+Page Up above it",
         [this] {
             // Scrolled first so that the row to be clicked is in view; the anchor of the previous
             // steps is then far above it.
             List()->scrollToBottom();
             ClickRow(Rows - 3);
             QTest::keyClick(List(), Qt::Key_PageUp, Qt::ShiftModifier);
         },
         {}},
        {"Shift+click on the first row with the anchor out of sight below",
         [this] {
             List()->scrollToTop();
             ClickRow(0, Qt::ShiftModifier);
         },
         Span(0, Rows - 3)},
        {"Ctrl+Shift+click adds a range to rows held with Ctrl",
         [this] {
             ClickRow(5);
             ClickRow(7, Qt::ControlModifier);
             List()->scrollToBottom();
             ClickRow(Rows - 1, Qt::ControlModifier | Qt::ShiftModifier);
         },
         Span(7, Rows - 1, {5})},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        const std::vector<int> selected = SelectedRowNumbers();
        // Page Up goes as far as the window is high: from the row it reached.
        const int current = List()->currentIndex().row();
        // For Page Up the range runs from the row it reached down to the clicked row, 297.
        const std::vector<int> expected = step.expected.empty() ? Span(current, Rows - 3) : step.expected;
        EXPECT_EQ(selected, expected) << step.name;
        // The row reached has to be 295 or less: Page Up must have gone further than the single
        // row a plain Up would.
        if (step.expected.empty())
            EXPECT_LT(current, Rows - 4) << step.name;
        // The mask gives one line for each selected row, so the preview must have as many lines as
        // the selection has rows, in view or not.
        EXPECT_EQ(PreviewLines().size(), selected.size()) << step.name;
    }
}

}  // namespace
}  // namespace korvel::test
