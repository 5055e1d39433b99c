#pragma once

#include <QString>
#include <functional>
#include <string>

class QFontMetrics;
class QMessageBox;
class QWidget;

namespace korvel {

enum class TaskDialogIcon { None, Information, Warning, Error, Question };

enum TaskDialogButton : int {
    TaskButtonNone = 0,
    TaskButtonOk = 1,
    TaskButtonYes = 2,
    TaskButtonNo = 4,
    TaskButtonCancel = 8,  // also the result of a dismissal without a choice
    TaskButtonExtra = 16,  // the button named by TaskDialogSetup::extraButton
};

// Everything a message shows; set afresh for every showing so nothing carries over.
struct TaskDialogSetup {
    QString title;
    QString heading;
    QString text;  // a carriage return is a line break
    TaskDialogIcon icon = TaskDialogIcon::None;
    int buttons = TaskButtonOk;
    TaskDialogButton defaultButton = TaskButtonOk;
    // A button of the message's own beside the standard ones ("Aufgeben …"), never the
    // default; it answers TaskButtonExtra. None when empty.
    QString extraButton;
    // The whole list behind a report whose text names only its first files, as bytes
    // (file names need not be UTF-8): the message then offers to copy or save it. A
    // carriage return is a line break.
    std::string fullReport;
};

// The one message box of the program. Tests install a responder that answers in place
// of a person and read back what would have been shown.
class TaskDialog {
public:
    using Responder = std::function<TaskDialogButton(const TaskDialogSetup&)>;

    static TaskDialogButton Show(QWidget* parent, const TaskDialogSetup& setup);

    // The program is ending (a termination signal): the message shown now is closed as
    // if dismissed, and every later one answers TaskButtonCancel without showing.
    static void EndAll();
    static bool Ended();
    // For tests: messages show again.
    static void Resume();

    // The whole list as a text file: line breaks as "\n", names as their bytes. 0 or an
    // errno value.
    static int SaveReport(const QString& path, const std::string& report);

    static void SetResponder(Responder responder);
    static const TaskDialogSetup& LastSetup();
    static int ShowCount();

    // The text as the message box shows it: carriage returns become line breaks.
    static QString DisplayText(const QString& text);

    // A refusal of user input: title and heading "Achtung", the error icon, OK.
    static TaskDialogSetup Refusal(const QString& text);

    // The width that the text of a message needs so that each of its paragraphs takes
    // one line up to the usual width and at most two lines up to the widest.
    static constexpr int UsualCharacters = 80;
    static int TextWidth(const QFontMetrics& metrics, const QString& text, int usualWidth, int widest);

private:
    static TaskDialogButton ShowMessageBox(QWidget* parent, const TaskDialogSetup& setup);
    static void CopyReport(const std::string& report);
    static void AskWhereToSaveReport(QWidget* parent, const std::string& report);
    static void WidenForText(QMessageBox& box, const QString& text);
};

}  // namespace korvel
