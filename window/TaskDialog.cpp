#include "window/TaskDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace korvel {

namespace {

TaskDialog::Responder& CurrentResponder()
{
    static TaskDialog::Responder responder;
    return responder;
}

TaskDialogSetup& LastShown()
{
    static TaskDialogSetup setup;
    return setup;
}

int& Counter()
{
    static int count = 0;
    return count;
}

QMessageBox::Icon BoxIcon(TaskDialogIcon icon)
{
    switch (icon) {
    case TaskDialogIcon::Information:
        return QMessageBox::Information;
    case TaskDialogIcon::Warning:
        return QMessageBox::Warning;
    case TaskDialogIcon::Error:
        return QMessageBox::Critical;
    case TaskDialogIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

constexpr std::pair<TaskDialogButton, QMessageBox::StandardButton> ButtonPairs[] = {
    {TaskButtonOk, QMessageBox::Ok},
    {TaskButtonYes, QMessageBox::Yes},
    {TaskButtonNo, QMessageBox::No},
    {TaskButtonCancel, QMessageBox::Cancel},
};

QMessageBox::StandardButtons BoxButtons(int buttons)
{
    QMessageBox::StandardButtons result;
    for (auto [ours, theirs] : ButtonPairs)
        if (buttons & ours)
            result |= theirs;
    return result;
}

// The program's own words on the buttons, whether or not Qt's German texts are installed:
// the help page tells users to click „Ja“. The letter after "&" answers by key.
constexpr std::pair<QMessageBox::StandardButton, const char*> ButtonCaptions[] = {
    {QMessageBox::Ok, "OK"},
    {QMessageBox::Yes, "&Ja"},
    {QMessageBox::No, "&Nein"},
    {QMessageBox::Cancel, "Abbrechen"},
};

void CaptionButtons(QMessageBox& box)
{
    for (auto [button, caption] : ButtonCaptions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(caption));
}

TaskDialogButton FromBoxButton(int clicked)
{
    for (auto [ours, theirs] : ButtonPairs)
        if (clicked == theirs)
            return ours;
    return TaskButtonCancel;
}

// Names and paths may look like markup; the box must show them as they are.
void ShowLabelsAsPlainText(QMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

// The longest run of characters between blanks: a line cannot wrap inside it.
int LongestWordWidth(const QFontMetrics& metrics, const QString& paragraph)
{
    int longest = 0;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word));
    return longest;
}

}  // namespace

int TaskDialog::TextWidth(const QFontMetrics& metrics, const QString& text, int usualWidth, int widest)
{
    int width = 0;
    for (const QString& paragraph : DisplayText(text).split(QLatin1Char('\n'))) {
        // A few pixels more than the text, so that rounding never wraps a line that fits.
        const int oneLine = metrics.horizontalAdvance(paragraph) + 4;
        const int twoLines = oneLine / 2 + LongestWordWidth(metrics, paragraph);
        width = std::max(width, oneLine <= usualWidth ? oneLine : std::clamp(twoLines, usualWidth, widest));
    }
    return std::min(width, widest);
}

QString TaskDialog::DisplayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TaskDialogSetup TaskDialog::Refusal(const QString& text)
{
    TaskDialogSetup setup;
    setup.title = QStringLiteral("Achtung");
    setup.heading = QStringLiteral("Achtung");
    setup.text = text;
    setup.icon = TaskDialogIcon::Error;
    setup.buttons = TaskButtonOk;
    setup.defaultButton = TaskButtonOk;
    return setup;
}

void TaskDialog::SetResponder(Responder responder)
{
    CurrentResponder() = std::move(responder);
}

const TaskDialogSetup& TaskDialog::LastSetup()
{
    return LastShown();
}

int TaskDialog::ShowCount()
{
    return Counter();
}

TaskDialogButton TaskDialog::Show(QWidget* parent, const TaskDialogSetup& setup)
{
    LastShown() = setup;
    ++Counter();
    if (CurrentResponder())
        return CurrentResponder()(setup);
    return ShowMessageBox(parent, setup);
}

// Qt gives the text of a message only the width its heading needs, so a short heading
// wraps a one-line question over four lines. The text gets the width at which each of its
// paragraphs takes at most two lines: up to the usual width of a message (80 average
// characters), wider only for a paragraph that would otherwise need three, and never wider
// than most of the screen.
void TaskDialog::WidenForText(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (label == nullptr)
        return;
    const QFontMetrics metrics(label->font());
    const QScreen* screen = box.screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int usual = metrics.averageCharWidth() * UsualCharacters;
    const int widest = std::max(usual, screenWidth * 2 / 3 - 100);
    label->setMinimumWidth(TextWidth(metrics, text, usual, widest));
}

TaskDialogButton TaskDialog::ShowMessageBox(QWidget* parent, const TaskDialogSetup& setup)
{
    QMessageBox box(parent);
    box.setWindowTitle(setup.title);
    box.setIcon(BoxIcon(setup.icon));
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(setup.heading));
    const QString text = setup.informativeText.isEmpty() ? setup.text
                                                         : setup.text + QStringLiteral("\r\r") + setup.informativeText;
    box.setInformativeText(DisplayText(text));
    box.setStandardButtons(BoxButtons(setup.buttons));
    CaptionButtons(box);
    const auto defaultButton = static_cast<QMessageBox::StandardButton>(BoxButtons(setup.defaultButton).toInt());
    if (auto* button = qobject_cast<QPushButton*>(box.button(defaultButton)))
        box.setDefaultButton(button);
    ShowLabelsAsPlainText(box);
    WidenForText(box, text);
    if (QLabel* heading = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? FromBoxButton(box.standardButton(clicked)) : TaskButtonCancel;
}

}  // namespace korvel
