#include "window/TaskDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool& EndedFlag()
{
    static bool ended = false;
    return ended;
}

// The message on the screen now, for EndAll.
QPointer<QMessageBox>& OpenBox()
{
    static QPointer<QMessageBox> box;
    return box;
}

std::string AsLines(const std::string& report)
{
    std::string lines = report;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    if (!lines.empty() && lines.back() != '\n')
        lines += '\n';
    return lines;
}

QPushButton* AddOwnButton(QMessageBox& box, const QString& caption, const char* name, const QString& accessible,
                          QMessageBox::ButtonRole role)
{
    QPushButton* button = box.addButton(caption, role);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessible);
    button->setAutoDefault(false);
    return button;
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
    if (EndedFlag())
        return TaskButtonCancel;
    LastShown() = setup;
    ++Counter();
    if (CurrentResponder())
        return CurrentResponder()(setup);
    return ShowMessageBox(parent, setup);
}

void TaskDialog::EndAll()
{
    EndedFlag() = true;
    if (QMessageBox* box = OpenBox())
        box->reject();
}

bool TaskDialog::Ended()
{
    return EndedFlag();
}

void TaskDialog::Resume()
{
    EndedFlag() = false;
}

int TaskDialog::SaveReport(const QString& path, const std::string& report)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return errno != 0 ? errno : EIO;
    const std::string lines = AsLines(report);
    if (file.write(lines.data(), static_cast<qint64>(lines.size())) != static_cast<qint64>(lines.size()) ||
        !file.flush())
        return EIO;
    return 0;
}

// The clipboard holds text: names that are not UTF-8 show replacement characters there;
// the saved file keeps their bytes.
void TaskDialog::CopyReport(const std::string& report)
{
    const std::string lines = AsLines(report);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(lines.data(), static_cast<qsizetype>(lines.size())));
}

void TaskDialog::AskWhereToSaveReport(QWidget* parent, const std::string& report)
{
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Liste speichern"),
                                                      QDir::homePath() + QStringLiteral("/Korvel-Bericht.txt"),
                                                      QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    if (const int error = SaveReport(path, report); error != 0)
        QMessageBox::critical(parent, QStringLiteral("Achtung"),
                              QStringLiteral("Die Liste konnte nicht gespeichert werden:\n%1\n%2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))));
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
    box.setInformativeText(DisplayText(setup.text));
    box.setStandardButtons(BoxButtons(setup.buttons));
    CaptionButtons(box);
    const auto defaultButton = static_cast<QMessageBox::StandardButton>(BoxButtons(setup.defaultButton).toInt());
    if (auto* button = qobject_cast<QPushButton*>(box.button(defaultButton)))
        box.setDefaultButton(button);
    ShowLabelsAsPlainText(box);
    WidenForText(box, setup.text);
    if (QLabel* heading = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    QPushButton* extra = nullptr;
    if (!setup.extraButton.isEmpty())
        // Apart from the answers, at the far left in every desktop's order of buttons.
        extra = AddOwnButton(box, setup.extraButton, "bbAufgeben", setup.extraButton, QMessageBox::ResetRole);
    QPushButton* copy = nullptr;
    QPushButton* save = nullptr;
    if (!setup.fullReport.empty()) {
        copy = AddOwnButton(box, QStringLiteral("Liste &kopieren"), "bbListeKopieren",
                            QStringLiteral("Die ganze Liste in die Zwischenablage kopieren"), QMessageBox::ActionRole);
        save = AddOwnButton(box, QStringLiteral("Liste &speichern …"), "bbListeSpeichern",
                            QStringLiteral("Die ganze Liste als Textdatei speichern"), QMessageBox::ActionRole);
    }
    OpenBox() = &box;
    // Copying and saving leave the message open; every other button closes it.
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (clicked != nullptr && clicked == copy && !EndedFlag()) {
            CopyReport(setup.fullReport);
            continue;
        }
        if (clicked != nullptr && clicked == save && !EndedFlag()) {
            AskWhereToSaveReport(&box, setup.fullReport);
            continue;
        }
        OpenBox() = nullptr;
        if (clicked != nullptr && clicked == extra)
            return TaskButtonExtra;
        return clicked ? FromBoxButton(box.standardButton(clicked)) : TaskButtonCancel;
    }
}

}  // namespace korvel
