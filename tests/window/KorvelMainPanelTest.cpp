/*
 * Drives the rename panel through its real widgets and checks the field contents, caret, focus and
 * preview that result. The tests cover the placeholder buttons of the mask, the from/to pairs of
 * spin boxes, the clear buttons and the mask's selection on focus. Widgets are looked up by object
 * name through the fixture, so the strings here must match the names set in the window. Tests that
 * read the preview set a mask and click row 0 first, then change spin boxes and compare the whole
 * list of preview lines.
 */
#include "KorvelMainFixture.h"

#include <QApplication>
#include <QFocusEvent>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// Gives each test an opened window with one file in its folder, so row 0 is the file whose new
// name the preview tests compare.
class PanelTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Only the extension shows up in the expected previews: the masks used there are plain
        // letters, so "ABCDEF" gives "ABCDEF.txt" whatever the old name was.
        CreateFile("Größe01.txt");
        Open();
    }

    QSpinBox* Spin(const char* name) const { return Find<QSpinBox>(name); }
};

TEST_F(PanelTest, InsertButtonsPutThePlaceholderAtTheCaret)
{
    struct Case {
        const char* name;
        QString text;
        // Caret and selection positions count UTF-16 units, as QLineEdit does. This value is
        // ignored when selectionStart is 0 or more.
        int caret;
        int selectionStart;  // -1: nothing selected
        // A negative length selects backwards from selectionStart: 4 with -3 covers "bcd" in
        // "abcdef", the same text as 1 with 3, but leaves the caret at the left end.
        int selectionLength;
        const char* button;
        QString expected;
        int expectedCaret;
    };
    // One character but two QChars. With the caret at 2, right behind it, a three-unit placeholder
    // must end at 5; counting whole characters would give 4.
    const QString emoji = QStringLiteral("\U0001F600");
    const Case cases[] = {
        {"caret in the middle", QStringLiteral("abcd"), 2, -1, 0, "sbNumEinf", QStringLiteral("ab[#]cd"), 5},
        {"empty mask", QString(), 0, -1, 0, "sbOrgNameEinf", QStringLiteral("[$]"), 3},
        {"caret at the start", QStringLiteral("xy"), 0, -1, 0, "sbDateiDatumEinf", QStringLiteral("[&]xy"), 3},
        {"caret at the end", QStringLiteral("xy"), 2, -1, 0, "sbNumEinf", QStringLiteral("xy[#]"), 5},
        {"selection replaced", QStringLiteral("abcdef"), 0, 1, 3, "sbOrgNameEinf", QStringLiteral("a[$]ef"), 4},
        {"selection made backwards", QStringLiteral("abcdef"), 0, 4, -3, "sbNumEinf", QStringLiteral("a[#]ef"), 4},
        {"character beyond the basic plane before the caret", emoji + QStringLiteral("ab"), 2, -1, 0,
         "sbNumEinf", emoji + QStringLiteral("[#]ab"), 5},
        {"selection after such a character", QStringLiteral("a") + emoji + QStringLiteral("bc"), 0, 3, 1,
         "sbDateiDatumEinf", QStringLiteral("a") + emoji + QStringLiteral("[&]c"), 6},
    };
    for (const Case& c : cases) {
        // Focus starts in another field, so the focus check below proves that the click brought it
        // back to the mask.
        Find<QLineEdit>("editDateiendung")->setFocus();
        Mask()->setText(c.text);
        if (c.selectionStart >= 0)
            Mask()->setSelection(c.selectionStart, c.selectionLength);
        else
            Mask()->setCursorPosition(c.caret);
        QTest::mouseClick(Find<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(Mask()->text(), c.expected) << c.name;
        EXPECT_EQ(Mask()->cursorPosition(), c.expectedCaret) << c.name;
        EXPECT_FALSE(Mask()->hasSelectedText()) << c.name;
        EXPECT_TRUE(Mask()->hasFocus()) << c.name;
    }
}

TEST_F(PanelTest, RemoveButtonsTakeOutEveryOccurrenceAndPutTheCaretAtTheEnd)
{
    struct Case {
        const char* button;
        QString text;
        QString expected;
    };
    // The second row shows that "[$$]" is not a match for "[$]". In the third, removing the inner
    // "[&]" of "[[&]&]" joins the rest into a new "[&]", which must stay: the text is gone through
    // once, not until nothing matches.
    const Case cases[] = {
        {"sbNumEntf", QStringLiteral("[#]a[#]b[#]"), QStringLiteral("ab")},
        {"sbOrgNameEntf", QStringLiteral("[$][#][$$]"), QStringLiteral("[#][$$]")},
        {"sbDateiDatumEntf", QStringLiteral("[[&]&]"), QStringLiteral("[&]")},
    };
    for (const Case& c : cases) {
        Mask()->setText(c.text);
        // The caret starts at 0 so that finding it at the end afterwards is the button's doing;
        // setText alone would already have left it there.
        Mask()->setCursorPosition(0);
        window->ActionListUpdate();
        QTest::mouseClick(Find<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(Mask()->text(), c.expected) << c.button;
        EXPECT_EQ(Mask()->cursorPosition(), c.expected.size()) << c.button;
        EXPECT_TRUE(Mask()->hasFocus()) << c.button;
    }
}

// Whichever field is set last wins and the other one follows only if the order would break. The
// steps build on each other, starting from 0 and 0: from 5 pulls to up to 5, to 3 pulls from down
// to 3, to 8 leaves from alone.
TEST_F(PanelTest, PairRulesKeepFromAtMostTo)
{
    struct Step {
        const char* field;
        int value;
        int from;
        int to;
    };
    struct Pair {
        const char* from;
        const char* to;
    };
    // The same steps run for both pairs, so the table is built inside the loop with that pair's
    // field names.
    for (const Pair pair : {Pair{"seErsetzeVonPos", "seErsetzeBisPos"}, Pair{"seVerschiebeVonPos", "seVerschiebeBisPos"}}) {
        const Step steps[] = {
            {pair.from, 5, 5, 5},
            {pair.to, 3, 3, 3},
            {pair.to, 8, 3, 8},
            {pair.from, 4, 4, 8},
            {pair.to, 0, 0, 0},
        };
        for (const Step& step : steps) {
            Spin(step.field)->setValue(step.value);
            EXPECT_EQ(Spin(pair.from)->value(), step.from) << step.field << " := " << step.value;
            EXPECT_EQ(Spin(pair.to)->value(), step.to) << step.field << " := " << step.value;
        }
    }
}

// A number being typed passes through its first digits; the pair rules wait until it is
// finished, and the preview follows every digit meanwhile.
TEST_F(PanelTest, PairRulesWaitUntilATypedNumberIsFinished)
{
    Mask()->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
    ClickRow(0);
    QSpinBox* from = Spin("seErsetzeVonPos");
    QSpinBox* to = Spin("seErsetzeBisPos");
    from->setValue(6);
    to->setValue(7);
    to->setFocus();
    // With the old 7 selected, the first digit replaces it; otherwise the digit would be added to
    // the number already there.
    to->selectAll();
    QTest::keyClick(to, Qt::Key_1);
    EXPECT_EQ(from->value(), 6) << "the first digit of 13 pulls nothing";
    EXPECT_THAT(PreviewLines(), ElementsAre("ABCDE.txt")) << "the preview shows the digit typed (6 to 1: to the end)";
    QTest::keyClick(to, Qt::Key_3);
    EXPECT_EQ(to->value(), 13);
    EXPECT_EQ(from->value(), 6);
    // Positions count from 1 and include both ends: 6 to 13 takes out F to M and leaves "ABCDE"
    // and "NOP".
    EXPECT_THAT(PreviewLines(), ElementsAre("ABCDENOP.txt"));
    QTest::keyClick(to, Qt::Key_Tab);
    EXPECT_EQ(from->value(), 6) << "13 is finished and in order with 6";

    struct Finish {
        const char* name;
        std::function<void(QSpinBox*)> finish;
        bool waits;  // the pause ends by itself, the others at once
    };
    const Finish finishes[] = {
        {"Enter", [](QSpinBox* spin) { QTest::keyClick(spin, Qt::Key_Return); }, false},
        {"leaving the field", [this](QSpinBox*) { Mask()->setFocus(); }, false},
        {"a pause in typing", [](QSpinBox*) {}, true},
    };
    // Each round types a 2 over 13, which puts to below from. Once finished, from follows down to
    // 2, and the range 2 to 2 takes out only the B.
    for (const Finish& f : finishes) {
        // The round before left both fields at 2, so the pair is put back to 6 and 13 first.
        from->setValue(6);
        to->setValue(13);
        to->setFocus();
        to->selectAll();
        QTest::keyClick(to, Qt::Key_2);
        // Makes sure the rule has not run yet; without this, the checks after finishing could pass
        // for a value adjusted at the first keystroke.
        ASSERT_EQ(from->value(), 6) << f.name;
        f.finish(to);
        // qWaitFor keeps the event loop running until from changes or its timeout ends, so the
        // test doesn't depend on the exact length of the pause.
        if (f.waits) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return from->value() == 2; })) << f.name << " finishes the 2";
        }
        EXPECT_EQ(from->value(), 2) << f.name << " finishes the 2";
        EXPECT_EQ(to->value(), 2) << f.name;
        EXPECT_THAT(PreviewLines(), ElementsAre("ACDEFGHIJKLMNOP.txt")) << f.name;
    }

    // Steps are finished values at once.
    from->setValue(6);
    to->setValue(6);
    to->setFocus();
    QTest::keyClick(to, Qt::Key_Down);
    EXPECT_EQ(from->value(), 5) << "the arrow key";
    // Page Down steps a QSpinBox by ten, so 5 stops at the minimum of 0 and from follows it.
    QTest::keyClick(to, Qt::Key_PageDown);
    EXPECT_EQ(from->value(), 0) << "Page Down";
    QSpinBox* moveFrom = Spin("seVerschiebeVonPos");
    QSpinBox* moveTo = Spin("seVerschiebeBisPos");
    moveFrom->setFocus();
    moveFrom->selectAll();
    QTest::keyClick(moveFrom, Qt::Key_9);
    EXPECT_EQ(moveTo->value(), 0) << "the move's pair waits as well";
    QTest::keyClick(moveFrom, Qt::Key_Return);
    EXPECT_EQ(moveTo->value(), 9);
}

// The preview must be worked out after both fields have settled. In the last step a refresh with
// from still at 2 and to already at 1 would read as "to the end" and leave only "A.txt".
TEST_F(PanelTest, PairRuleAdjustmentRefreshesThePreviewWithTheWholePair)
{
    Mask()->setText(QStringLiteral("ABCDEF"));
    ClickRow(0);
    Spin("seErsetzeVonPos")->setValue(2);  // pulls "bis" up to 2: one character replaced
    EXPECT_THAT(PreviewLines(), ElementsAre("ACDEF.txt"));
    Spin("seErsetzeBisPos")->setValue(4);
    EXPECT_THAT(PreviewLines(), ElementsAre("AEF.txt"));
    Spin("seErsetzeBisPos")->setValue(1);  // pulls "von" down to 1
    EXPECT_THAT(PreviewLines(), ElementsAre("BCDEF.txt"));
}

TEST_F(PanelTest, InputsHaveTheirRangesAndStartValues)
{
    struct Case {
        const char* name;
        int minimum;
        int maximum;
        int value;
    };
    // The target position of a move starts at 1, while the from and to fields go down to 0, the
    // value that stands for no range.
    const Case cases[] = {
        {"seStartnummer", 0, 999999, 1},     {"seErsetzeVonPos", 0, 9999, 0},
        {"seErsetzeBisPos", 0, 9999, 0},     {"seVerschiebeVonPos", 0, 9999, 0},
        {"seVerschiebeBisPos", 0, 9999, 0},  {"seVerschiebeNachPos", 1, 9999, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Spin(c.name)->minimum(), c.minimum) << c.name;
        EXPECT_EQ(Spin(c.name)->maximum(), c.maximum) << c.name;
        EXPECT_EQ(Spin(c.name)->value(), c.value) << c.name;
    }
    EXPECT_TRUE(Spin("seStartnummer")->alignment() & Qt::AlignRight);
    // The clear buttons of the other fields are actions on their line edits, so an empty action
    // list means there is none here.
    EXPECT_EQ(Find<QLineEdit>("editDateiendung")->actions().size(), 0) << "no clear button";
    // Longer than QLineEdit's default maximum of 32767 characters, beyond which setText would cut
    // the text off.
    const QString longMask(40000, QLatin1Char('m'));
    Mask()->setText(longMask);
    EXPECT_EQ(Mask()->text().size(), longMask.size()) << "no length limit";
}

TEST_F(PanelTest, MoveClearButtonResetsTheMoveAndThePreviewDropsIt)
{
    Mask()->setText(QStringLiteral("ABCDEF"));
    ClickRow(0);
    Spin("seVerschiebeNachPos")->setValue(2);
    // Setting from to 5 pulls to up from 0 to 5, and the next line widens the range to 6. Moving
    // "EF" to position 2 then gives "AEFBCD".
    Spin("seVerschiebeVonPos")->setValue(5);
    Spin("seVerschiebeBisPos")->setValue(6);
    ASSERT_THAT(PreviewLines(), ElementsAre("AEFBCD.txt"));
    window->ActionListUpdate();
    QTest::mouseClick(Find<QToolButton>("sbVerschiebePosLoeschen"), Qt::LeftButton);
    EXPECT_EQ(Spin("seVerschiebeVonPos")->value(), 0);
    EXPECT_EQ(Spin("seVerschiebeBisPos")->value(), 0);
    EXPECT_EQ(Spin("seVerschiebeNachPos")->value(), 1);
    EXPECT_THAT(PreviewLines(), ElementsAre("ABCDEF.txt"));
    EXPECT_TRUE(Find<QToolButton>("sbVerschiebePosLoeschen")->toolTip().isEmpty());
}

TEST_F(PanelTest, ClearButtonsEmptyTheirFieldAndTakeTheFocus)
{
    for (const char* name : {"editMaske", "editSuche", "editErsetze", "editTeilErsetzen"}) {
        QLineEdit* edit = Find<QLineEdit>(name);
        edit->setText(QStringLiteral("text"));
        Find<QLineEdit>("editDateiendung")->setFocus();
        // The action's object name is the field's name with "Button" added. Triggering it directly
        // avoids having to find the small icon inside the field.
        QAction* button = Find<QAction>((std::string(name) + "Button").c_str());
        EXPECT_TRUE(edit->actions().contains(button)) << name;
        button->trigger();
        EXPECT_TRUE(edit->text().isEmpty()) << name;
        EXPECT_TRUE(edit->hasFocus()) << name;
    }
}

// Clearing a field that is already empty emits no textChanged, so the button has to reset the two
// positions itself rather than rely on the text changing.
TEST_F(PanelTest, RangeClearButtonSwitchesTheRangeOffEvenWithAnEmptyText)
{
    Spin("seErsetzeBisPos")->setValue(6);
    Spin("seErsetzeVonPos")->setValue(2);
    Find<QAction>("editTeilErsetzenButton")->trigger();
    EXPECT_EQ(Spin("seErsetzeVonPos")->value(), 0);
    EXPECT_EQ(Spin("seErsetzeBisPos")->value(), 0);
}

// Only the exact word counts: "Namen" is longer and "name" differs in case, so neither gets
// selected.
TEST_F(PanelTest, MaskSelectsTheWordNameWhenItGetsTheFocus)
{
    struct Case {
        QString text;
        bool selected;
    };
    for (const Case& c : {Case{QStringLiteral("Name"), true}, Case{QStringLiteral("Namen"), false},
                          Case{QStringLiteral("name"), false}}) {
        // Focus has to leave the mask first, because setFocus on a widget that already has it
        // sends no focus event.
        Find<QLineEdit>("editDateiendung")->setFocus();
        Mask()->setText(c.text);
        Mask()->setCursorPosition(1);
        Mask()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Mask()->hasFocus());
        EXPECT_EQ(Mask()->selectedText() == c.text, c.selected) << c.text.toStdString();
    }
}

// The field is entered only when the focus moves into it inside the window. The window
// coming back to the front, or a popup menu or message closing, hands the focus back to
// the field it never left, and the user's caret stays where it was.
TEST_F(PanelTest, MaskKeepsItsCaretWhenTheFocusOnlyComesBack)
{
    struct Case {
        const char* name;
        Qt::FocusReason reason;
        bool selected;
    };
    const Case cases[] = {
        {"tabbed into", Qt::TabFocusReason, true},
        {"moved there by the program", Qt::OtherFocusReason, true},
        {"window active again", Qt::ActiveWindowFocusReason, false},
        {"popup menu closed", Qt::PopupFocusReason, false},
    };
    for (const Case& c : cases) {
        Mask()->setText(QStringLiteral("Name"));
        // Position 2 is neither the start nor the end of "Name", so a caret moved to either one
        // would be noticed.
        Mask()->setCursorPosition(2);
        // The event is sent straight to the field, which lets the test choose the reason without
        // switching windows or opening a menu.
        QFocusEvent focusIn(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(Mask(), &focusIn);
        EXPECT_EQ(Mask()->selectedText() == QStringLiteral("Name"), c.selected) << c.name;
        if (!c.selected) {
            EXPECT_EQ(Mask()->cursorPosition(), 2) << c.name;
        }
    }
}

}  // namespace
}  // namespace korvel::test
