#include "KorvelMainRenameFixture.h"

#include "window/PositionSpinBox.h"

#include <random>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// What Umbenennen does is what the preview showed when the user confirmed. The question
// is answered after a second, as a person reads it: its own event loop runs meanwhile,
// and whatever was still pending (a number being typed into a position field) must have
// been settled before the question, not behind it.
class PreviewResultTest : public KorvelMainRenameTest {
protected:
    void SetUp() override
    {
        KorvelMainRenameTest::SetUp();
        m_whileShown = [this](const TaskDialogSetup& setup) {
            if (setup.heading != QStringLiteral("Umbenennen"))
                return;
            m_shownAtQuestion = PreviewLines();
            QTest::qWait(PositionSpinBox::TypingPauseMs + 200);
            m_shownAfterReading = PreviewLines();
            m_summaryAfterReading = Text("lblVorschauPruefung");
        };
    }

    PositionSpinBox* Position(const char* name) const { return Find<PositionSpinBox>(name); }

    // Keys into a field as a user types them: the field's text replaced by text.
    void TypeInto(QWidget* field, const QString& text)
    {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
            spin->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        QTest::keyClicks(field, text);
    }

    // Ctrl+U straight after the last key, in the field that has it.
    void PressCtrlU(QWidget* field) { QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier); }

    // Every question answered Yes renamed the files to what the preview showed; a batch
    // that was refused left them as they were, and the preview had marked why.
    void ExpectTheResultThePreviewShowed(const std::string& sub, const std::vector<std::string>& before)
    {
        if (m_shownAtQuestion.empty()) {
            ASSERT_FALSE(m_messages.empty());
            EXPECT_EQ(m_messages.back().title, QStringLiteral("Achtung")) << "refused";
            EXPECT_EQ(DiskNames(sub), before);
            EXPECT_TRUE(Text("lblVorschauPruefung").startsWith(QStringLiteral("⚠")))
                << "the preview marked the refusal: " << Text("lblVorschauPruefung").toStdString();
            return;
        }
        EXPECT_EQ(m_shownAfterReading, m_shownAtQuestion) << "the preview stood still while the question was open";
        const bool refusedAfterTheQuestion = m_messages.back().heading != QStringLiteral("Umbenennen");
        EXPECT_EQ(m_summaryAfterReading.startsWith(QStringLiteral("⚠")), refusedAfterTheQuestion)
            << "the preview marks what Umbenennen refuses: " << m_summaryAfterReading.toStdString();
        if (refusedAfterTheQuestion) {
            EXPECT_EQ(DiskNames(sub), before) << m_messages.back().text.toStdString();
            return;
        }
        EXPECT_EQ(DiskNames(sub), Sorted(m_shownAtQuestion));
    }

    std::vector<std::string> m_shownAtQuestion;
    std::vector<std::string> m_shownAfterReading;
    QString m_summaryAfterReading;
};

// A number typed into any position field and Ctrl+U at once: the field's pair rule runs
// first, the preview follows it, and the files get the names the preview showed.
TEST_F(PreviewResultTest, TypingIntoAPositionFieldAndCtrlUAtOnce)
{
    struct Case {
        const char* field;
        std::function<void()> before;  // finished values set beforehand
        const char* typed;
        const char* renamedTo;
    };
    const Case cases[] = {
        // "von Pos:" above "bis Pos:" at 0 pulls "bis" up: the third character gives way.
        {"seErsetzeVonPos", [] {}, "3", "UrXaub.jpg"},
        // "bis Pos:" below "von Pos:" pulls "von" down.
        {"seErsetzeBisPos", [this] { Position("seErsetzeVonPos")->setValue(5); }, "2", "UXlaub.jpg"},
        {"seVerschiebeVonPos", [] {}, "3", "lUraub.jpg"},
        {"seVerschiebeBisPos", [this] { Position("seVerschiebeVonPos")->setValue(4); }, "2", "rUlaub.jpg"},
        {"seVerschiebeNachPos",
         [this] {
             Position("seVerschiebeVonPos")->setValue(1);
             Position("seVerschiebeBisPos")->setValue(1);
         },
         "3", "rlUaub.jpg"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string sub = "f" + std::to_string(round++);
        ShowFolder(sub, {"Urlaub.jpg"});
        window->actFilterLoeschenExecute();
        Position("seErsetzeVonPos")->setValue(0);
        Position("seErsetzeBisPos")->setValue(0);
        SetText("editTeilErsetzen", "X");
        SetText("editMaske", "[$]");
        Select({"Urlaub.jpg"});
        c.before();
        m_shownAtQuestion.clear();
        TypeInto(Position(c.field), QString::fromLatin1(c.typed));
        window->ActionListUpdate();
        PressCtrlU(Position(c.field));
        ASSERT_FALSE(m_shownAtQuestion.empty()) << "the question was asked";
        EXPECT_THAT(m_shownAtQuestion, ElementsAre(c.renamedTo));
        ExpectTheResultThePreviewShowed(sub, {"Urlaub.jpg"});
    }
}

// Random edits of every input, the last of them a number typed into a position field,
// and Ctrl+U at once: whatever the batch does, it is what the preview showed.
TEST_F(PreviewResultTest, RandomEditsAndCtrlUAtOnce)
{
    const char* const textFields[] = {"editMaske", "editDateiendung", "editSuche", "editErsetze", "editTeilErsetzen"};
    const char* const positionFields[] = {"seErsetzeVonPos", "seErsetzeBisPos", "seVerschiebeVonPos",
                                          "seVerschiebeBisPos", "seVerschiebeNachPos"};
    const std::vector<QString> pieces = {"[$]", "[#]", "_", "a", "e", "Foto", "-", "", ":"};
    const std::vector<std::string> files = {"Urlaub.jpg", "Strand 2.jpg", "Berg.png"};
    std::mt19937 random(2024);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string sub = "r" + std::to_string(round);
        ShowFolder(sub, files);
        window->actFilterLoeschenExecute();
        for (const char* field : textFields)
            SetText(field, "");
        Position("seErsetzeVonPos")->setValue(0);
        Position("seErsetzeBisPos")->setValue(0);
        SetText("editMaske", "[$]");
        Select(files);
        const int edits = 2 + static_cast<int>(random() % 5);
        QWidget* last = nullptr;
        for (int edit = 0; edit < edits; ++edit) {
            const bool position = edit == edits - 1 || random() % 2 == 0;
            if (position) {
                last = Position(positionFields[random() % std::size(positionFields)]);
                TypeInto(last, QString::number(random() % 9 + (random() % 3 == 0 ? 1 : 0) * 10));
            } else {
                last = Find<QLineEdit>(textFields[random() % std::size(textFields)]);
                QString text = pieces[random() % pieces.size()];
                if (last->objectName() == QStringLiteral("editMaske"))
                    text = QStringLiteral("[$]") + text;
                TypeInto(last, text);
            }
        }
        m_shownAtQuestion.clear();
        m_messages.clear();
        window->ActionListUpdate();
        PressCtrlU(last);
        ExpectTheResultThePreviewShowed(sub, Sorted(files));
    }
}

}  // namespace
}  // namespace korvel::test
