#include "window/TaskDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace korvel::test {
namespace {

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
        shown.captions.sort();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            shown.informativeFormat = label->textFormat();
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
    });
    return TaskDialog::Show(nullptr, setup);
}

TEST(TaskDialogTest, EachShowingIsSetUpAfreshAndAnswersWithTheButtonChosen)
{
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

TEST(TaskDialogTest, ResponderAnswersInPlaceOfAPersonAndSeesTheSetup)
{
    std::vector<QString> seen;
    TaskDialog::SetResponder([&](const TaskDialogSetup& setup) {
        seen.push_back(setup.heading);
        return setup.defaultButton;
    });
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
