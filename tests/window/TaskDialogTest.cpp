/*
 * Checks the message dialog by showing real message boxes and reading them while they are open.
 * TaskDialog::Show does not return until the box is closed, so each test that shows one first
 * queues a zero-delay timer; its callback runs inside the dialog's event loop, inspects the active
 * modal box and clicks a button to let Show return. The responder is state shared by the tests:
 * those that need a real box clear it first, and the one that installs its own clears it again.
 * Other tests cover the saved report and the width of the message texts.
 */
#include "window/TaskDialog.h"

#include "engine/RenameBatch.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace korvel::test {
namespace {

// Holds copies of what the box showed, because the checks run after Show has returned. The
// defaults also stand for what could not be read, such as a box without a default button.
struct ShownBox {
    QString title;
    QString heading;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat informativeFormat = Qt::AutoText;
    QStringList captions;  // as shown, without the "&" of the key letter
};

// Shows the real message box, reads what it shows and answers with the given button
// (or Escape when there is none).
TaskDialogButton ShowAndAnswer(const TaskDialogSetup& setup, QMessageBox::StandardButton answer, ShownBox& shown)
{
    // The timer must be queued before Show, which blocks. Capturing by reference is sound because
    // the callback runs while Show, and so this function, is still active.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.title = box->windowTitle();
        shown.heading = box->text();
        shown.text = box->informativeText();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        for (QAbstractButton* button : box->buttons())
            shown.captions << button->text().remove(QLatin1Char('&'));
        // The order of the buttons depends on the platform's layout, so the captions are sorted to
        // compare equal everywhere.
        shown.captions.sort();
        // The label is found by the object name Qt gives it. If it is not found, the format stays
        // AutoText and a check for PlainText fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            shown.informativeFormat = label->textFormat();
        // NoButton is no real answer here; it selects the Escape key instead of a click.
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
    });
    return TaskDialog::Show(nullptr, setup);
}

TEST(TaskDialogTest, EachShowingIsSetUpAfreshAndAnswersWithTheButtonChosen)
{
    // An empty responder makes Show open the real box, whatever an earlier test had set.
    TaskDialog::SetResponder({});
    TaskDialogSetup question;
    question.title = QStringLiteral("Achtung");
    question.heading = QStringLiteral("Umbenennen");
    question.text = QStringLiteral("Sollen die ausgewählten Dateien wirklich umbenannt werden ?");
    question.icon = TaskDialogIcon::Question;
    question.buttons = TaskButtonYes | TaskButtonNo;
    question.defaultButton = TaskButtonNo;
    ShownBox shown;
    EXPECT_EQ(ShowAndAnswer(question, QMessageBox::Yes, shown), TaskButtonYes);
    EXPECT_EQ(shown.title, question.title);
    EXPECT_EQ(shown.heading, question.heading);
    EXPECT_EQ(shown.text, question.text);
    EXPECT_EQ(shown.icon, QMessageBox::Question);
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(shown.defaultButton, QMessageBox::No);
    EXPECT_EQ(shown.captions, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));

    const TaskDialogSetup refusal = TaskDialog::Refusal(QStringLiteral("Der Name <b>x</b>:\r\rbitte ändern."));
    // A fresh ShownBox is needed for each showing because the captions are appended, not replaced.
    ShownBox second;
    EXPECT_EQ(ShowAndAnswer(refusal, QMessageBox::Ok, second), TaskButtonOk);
    EXPECT_EQ(second.title, QStringLiteral("Achtung"));
    EXPECT_EQ(second.heading, QStringLiteral("Achtung"));
    EXPECT_EQ(second.text, QStringLiteral("Der Name <b>x</b>:\n\nbitte ändern.")) << "carriage returns break lines";
    EXPECT_EQ(second.informativeFormat, Qt::PlainText) << "names are never read as markup";
    EXPECT_EQ(second.icon, QMessageBox::Critical);
    EXPECT_EQ(second.buttons, QMessageBox::Ok) << "nothing carries over from the question";
    EXPECT_EQ(second.defaultButton, QMessageBox::Ok);
    EXPECT_EQ(second.captions, QStringList{QStringLiteral("OK")});

    ShownBox dismissed;
    EXPECT_EQ(ShowAndAnswer(question, QMessageBox::NoButton, dismissed), TaskButtonNo)
        << "Escape on a question answers No";
}

// A report whose text names only its first files offers the whole list: copied, it
// lands on the clipboard with line breaks; the message stays open meanwhile. The extra
// button answers TaskButtonExtra and is never the default.
TEST(TaskDialogTest, ReportOffersTheWholeListAndTheExtraButtonAnswersForItself)
{
    TaskDialog::SetResponder({});
    TaskDialogSetup report = TaskDialog::Refusal(QStringLiteral("2 Dateien …\rund 1 weitere."));
    // The list separates its lines with "\r" and has none at the end. The clipboard check below
    // expects four lines, each ended by "\n", the last one included.
    report.fullReport = "3 Dateien:\ra\rb\rc";
    int showings = 0;
    // A std::function rather than a plain lambda, so that the callback can queue itself again by
    // name. It lives until Show has returned, which keeps the reference to itself valid.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ++showings;
        if (showings == 1) {
            box->findChild<QPushButton*>(QStringLiteral("bbListeKopieren"))->click();
            // The second run counts only if it still finds an active modal box. Had copying closed
            // the message, showings would stay at 1.
            QTimer::singleShot(0, answer);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(TaskDialog::Show(nullptr, report), TaskButtonOk);
    EXPECT_EQ(showings, 2) << "copying left the message open";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("3 Dateien:\na\nb\nc\n"));

    TaskDialogSetup question;
    // No default button is set here, yet the callback expects OK to be the default in spite of the
    // extra button.
    question.buttons = TaskButtonOk;
    question.extraButton = QStringLiteral("Aufgeben …");
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        box->findChild<QPushButton*>(QStringLiteral("bbAufgeben"))->click();
    });
    EXPECT_EQ(TaskDialog::Show(nullptr, question), TaskButtonExtra);
}

// The saved list keeps the names' bytes, also those that are not UTF-8.
TEST(TaskDialogTest, SavedReportKeepsTheBytesOfEveryName)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bericht.txt"));
    // The byte 0xFF occurs in no valid UTF-8 text, so a detour through QString would change it.
    // The escape ends at the dot, which is no hex digit.
    ASSERT_EQ(TaskDialog::SaveReport(path, "Liste:\ra\xFF.jpg\rb.jpg"), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Liste:\na\xFF.jpg\nb.jpg\n"));
    // The folder "fehlt" does not exist, so the file cannot be created and the result must be
    // non-zero.
    EXPECT_NE(TaskDialog::SaveReport(folder.filePath(QStringLiteral("fehlt/bericht.txt")), "x"), 0);
}

// The lines a paragraph takes when wrapped at word boundaries to the width.
int LinesAt(const QFont& font, const QString& paragraph, int width)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks fall only between words, so a single word longer than the width still counts as one
    // line.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine, because it decides where this line
        // ends and the next begins. An invalid line marks the end of the text.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Every message the program shows is wide enough that each paragraph of its text takes
// at most two lines, and a short question takes one.
TEST(TaskDialogTest, MessagesAreWideEnoughForTwoLinesAParagraph)
{
    TaskDialog::SetResponder({});
    const std::string name = "Urlaub Kroatien 2023 – Tag 014 mit der ganzen Familie am Strand.jpeg";
    UnmovedFile unmoved;
    unmoved.nameBefore = "Bewerbung_Lebenslauf_v000024.docx";
    unmoved.wantedName = "Lebenslauf von Anna Müller für die Stelle in Hamburg, Fassung 24.docx";
    // The same name before and now describes a file that stayed where it was, with EACCES as the
    // reason.
    unmoved.nameNow = unmoved.nameBefore;
    unmoved.error = EACCES;
    const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };
    struct Case {
        const char* name;
        QString text;
        int maximumLines;
    };
    const Case cases[] = {
        {"the question", text(std::string(ConfirmRenameQuestion)), 1},
        {"a placeholder missing", text(std::string(PlaceholderMissingMessage)), 2},
        {"a forbidden character", text(ForbiddenCharacterMessage()), 2},
        {"a name twice", text(DuplicateNameMessage(name)), 2},
        {"a name taken", text(NameTakenMessage(name)), 2},
        {"a file left unmoved", text(BatchReportMessage({unmoved}, [](int) { return std::string("Keine Berechtigung"); })), 2},
        {"a start that failed",
         QStringLiteral("Der Dateimanager konnte nicht gestartet werden.\r\rBefehl: xdg-open "
                        "/home/anna/Bilder/Urlaub in Kroatien 2023/Tag 14/\rFehlercode: 2 (Datei oder Verzeichnis "
                        "nicht gefunden)"),
         2},
        {"files now hidden",
         QStringLiteral("12 Dateien sind jetzt ausgeblendet, weil ihre Namen mit einem Punkt beginnen.\r\r"
                        "„Zurücknehmen“ gibt ihnen die alten Namen zurück."),
         2},
    };
    for (const Case& c : cases) {
        // Every text is shown as a refusal, even the question, so that each box has the OK button
        // clicked below.
        TaskDialogSetup setup = TaskDialog::Refusal(c.text);
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(label, nullptr);
            // The margin lies on both sides of the text: a contents width of 400 with a margin of
            // 2 leaves 396 pixels.
            const int width = label->contentsRect().width() - 2 * label->margin();
            // DisplayText turns "\r" into "\n" before the split, so "A\r\rB" gives "A", an empty
            // piece and "B". The limit applies to each piece, not to the whole message.
            for (const QString& paragraph : TaskDialog::DisplayText(c.text).split(QLatin1Char('\n')))
                EXPECT_LE(LinesAt(label->font(), paragraph, width), c.maximumLines)
                    << c.name << ": \"" << paragraph.toStdString() << "\" at " << width << " pixels";
            // The upper bound: a box may not gain its width by growing beyond the usable area of
            // the screen.
            EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width()) << c.name;
            box->button(QMessageBox::Ok)->click();
        });
        TaskDialog::Show(nullptr, setup);
    }
}

TEST(TaskDialogTest, ResponderAnswersInPlaceOfAPersonAndSeesTheSetup)
{
    // The responder writes to this local vector by reference, so it has to be cleared before the
    // test ends.
    std::vector<QString> seen;
    TaskDialog::SetResponder([&](const TaskDialogSetup& setup) {
        seen.push_back(setup.heading);
        return setup.defaultButton;
    });
    // The count runs on across tests, so only the difference is compared.
    const int before = TaskDialog::ShowCount();
    TaskDialogSetup setup;
    setup.heading = QStringLiteral("eins");
    setup.buttons = TaskButtonYes | TaskButtonNo;
    setup.defaultButton = TaskButtonNo;
    EXPECT_EQ(TaskDialog::Show(nullptr, setup), TaskButtonNo);
    setup.heading = QStringLiteral("zwei");
    setup.text = QStringLiteral("a\rb");
    EXPECT_EQ(TaskDialog::Show(nullptr, setup), TaskButtonNo);
    TaskDialog::SetResponder({});

    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("eins"), QStringLiteral("zwei")}));
    EXPECT_EQ(TaskDialog::ShowCount(), before + 2);
    EXPECT_EQ(TaskDialog::LastSetup().heading, QStringLiteral("zwei"));
    EXPECT_EQ(TaskDialog::LastSetup().text, QStringLiteral("a\rb")) << "the setup as given";
    EXPECT_EQ(TaskDialog::DisplayText(TaskDialog::LastSetup().text), QStringLiteral("a\nb"));
}

}  // namespace
}  // namespace korvel::test
