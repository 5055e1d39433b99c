#pragma once

#include <QString>
#include <functional>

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
};

// Everything a message shows; set afresh for every showing so nothing carries over.
struct TaskDialogSetup {
    QString title;
    QString heading;
    QString text;  // a carriage return is a line break
    QString informativeText;  // below the text after an empty line, e.g. what it concerns
    TaskDialogIcon icon = TaskDialogIcon::None;
    int buttons = TaskButtonOk;
    TaskDialogButton defaultButton = TaskButtonOk;
};

// The one message box of the program. Tests install a responder that answers in place
// of a person and read back what would have been shown.
class TaskDialog {
public:
    using Responder = std::function<TaskDialogButton(const TaskDialogSetup&)>;

    static TaskDialogButton Show(QWidget* parent, const TaskDialogSetup& setup);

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
    static void WidenForText(QMessageBox& box, const QString& text);
};

}  // namespace korvel
