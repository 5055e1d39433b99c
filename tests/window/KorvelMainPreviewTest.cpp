#include "KorvelMainFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PreviewTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            CreateFile(name);
        Open();
    }
};

TEST_F(PreviewTest, NumbersTheSelectedRowsInListOrderWithoutGaps)
{
    QTest::keyClicks(Mask(), QStringLiteral("[$]_[#]"));
    ClickRows({"e.txt", "a.txt", "c.txt"});
    EXPECT_THAT(PreviewLines(), ElementsAre("a_1.txt", "c_2.txt", "e_3.txt"));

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
    const Step steps[] = {
        {"extension", [this] { Find<QLineEdit>("editDateiendung")->setText(QStringLiteral("md")); }, "a-abc.md"},
        {"search", [this] { Find<QLineEdit>("editSuche")->setText(QStringLiteral("b")); }, "a-ac.md"},
        {"replace", [this] { Find<QLineEdit>("editErsetze")->setText(QStringLiteral("B")); }, "a-aBc.md"},
        {"range from", [this] { Find<QSpinBox>("seErsetzeVonPos")->setValue(1); }, "-aBc.md"},
        {"range text", [this] { Find<QLineEdit>("editTeilErsetzen")->setText(QStringLiteral("Z")); }, "Z-aBc.md"},
        {"move from", [this] { Find<QSpinBox>("seVerschiebeVonPos")->setValue(2); }, "-ZaBc.md"},
        {"move target", [this] { Find<QSpinBox>("seVerschiebeNachPos")->setValue(3); }, "Za-Bc.md"},
    };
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
    window->RefreshPreview();
    EXPECT_THAT(PreviewLines(), IsEmpty()) << "rows but no selection";

    ClickRows({"a.txt"});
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
             List()->selectionModel()->select(List()->model()->index(RowOf("a.txt"), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
         },
         {"a1.txt", "d2.txt"}},
        {"a sort keeps the selection in the new order", [this] { ClickHeader(0); }, {"d1.txt", "a2.txt"}},
        {"a refill drops the selection", [this] { window->FillListWithFilter(); }, {}},
    };
    for (const Step& step : steps) {
        Find<QMenu>("popXFiles")->close();
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(PreviewLines(), step.expected) << step.name;
        EXPECT_EQ(window->SelectedRows().rows.size(), step.expected.size()) << step.name;
    }
}

// Held keys change the selection many times before the window repaints; the preview is
// composed once for all of them and shows the last.
TEST_F(PreviewTest, ManyChangesInOneTurnShowTheLast)
{
    Mask()->setText(QStringLiteral("[$]"));
    ClickRow(0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(List(), Qt::Key_Up, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_THAT(PreviewLines(), ElementsAre("a.txt", "b.txt", "c.txt"));
    EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), QStringLiteral("3 Elemente ausgewählt"));
}

TEST_F(PreviewTest, DateFormatListWritesTheChoiceAndRefreshes)
{
    CreateFileAt("f.txt", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    window->FillList("f", true);
    QComboBox* formats = Find<QComboBox>("cbDatumsFormat");
    ASSERT_EQ(formats->count(), 4);
    EXPECT_EQ(formats->itemText(0), QStringLiteral("Jahr-Monat-Tag"));
    EXPECT_EQ(formats->itemText(3), QStringLiteral("Tag.Monat.Jahr Zeit"));
    Mask()->setText(QStringLiteral("[&]"));
    ClickRows({"f.txt"});
    EXPECT_THAT(PreviewLines(), ElementsAre("2024-03-05.txt"));
    formats->setCurrentIndex(3);
    EXPECT_EQ(window->State().dateFormatChoice, 3);
    EXPECT_THAT(PreviewLines(), ElementsAre("05.03.2024 070809.txt"));
}

TEST_F(PreviewTest, NamesThatAreNotUtf8KeepTheirBytes)
{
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
    const int lineHeight = memo->fontMetrics().lineSpacing();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, lineHeight + lineHeight / 2));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 2 * lineHeight + 2));
    EXPECT_EQ(memo->SelectedText(), QStringLiteral("b.txt\nc.txt"));
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b.txt\nc.txt"));
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(memo->SelectedText(), QStringLiteral("b.txt\nc.txt\nd.txt"));
    EXPECT_EQ(memo->PlainText(), QStringLiteral("a.txt\nb.txt\nc.txt\nd.txt\ne.txt"));
}

}  // namespace
}  // namespace korvel::test
