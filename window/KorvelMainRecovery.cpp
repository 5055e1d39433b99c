#include "window/KorvelMain.h"

#include "engine/Recovery.h"
#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFiles.h"
#include "window/MessageText.h"
#include "window/TaskDialog.h"

namespace korvel {

namespace {

RecoveryAnswer AnswerOf(TaskDialogButton button)
{
    switch (button) {
    case TaskButtonYes: return RecoveryAnswer::OldNames;
    case TaskButtonNo: return RecoveryAnswer::NewNames;
    default: return RecoveryAnswer::Later;
    }
}

TaskDialogSetup QuestionSetup(const RecoveryPrompt& prompt)
{
    TaskDialogSetup setup;
    setup.title = ForDisplay(AttentionText);
    setup.heading = ForDisplay(prompt.heading);
    setup.text = ForDisplay(prompt.text);
    setup.extraButton = QStringLiteral("Aufgeben …");
    if (prompt.folderReached) {
        setup.icon = TaskDialogIcon::Question;
        setup.buttons = TaskButtonYes | TaskButtonNo | TaskButtonCancel;
        // The old names are what the user had before the batch that was cut short, and
        // what an undo that was cut short was giving back.
        setup.defaultButton = TaskButtonYes;
    } else {
        setup.icon = TaskDialogIcon::Warning;
        setup.buttons = TaskButtonOk;
        setup.defaultButton = TaskButtonOk;
    }
    return setup;
}

TaskDialogSetup GiveUpSetup(const RecoveryPrompt& prompt)
{
    TaskDialogSetup setup;
    setup.title = ForDisplay(AttentionText);
    setup.heading = ForDisplay(GiveUpHeading);
    setup.text = ForDisplay(prompt.giveUpWarning);
    setup.icon = TaskDialogIcon::Warning;
    setup.buttons = TaskButtonYes | TaskButtonNo;
    setup.defaultButton = TaskButtonNo;
    return setup;
}

}  // namespace

// Giving a journal up is never what Enter or Esc does: it takes its own button and a
// second Yes to a warning that says how many files keep temporary names.
RecoveryAnswer TfrmKorvelMain::AskAboutInterruptedRun(const RecoveryPrompt& prompt)
{
    for (;;) {
        const TaskDialogButton button = TaskDialog::Show(this, QuestionSetup(prompt));
        if (button != TaskButtonExtra)
            return prompt.folderReached ? AnswerOf(button) : RecoveryAnswer::Later;
        if (TaskDialog::Show(this, GiveUpSetup(prompt)) == TaskButtonYes)
            return RecoveryAnswer::GiveUp;
    }
}

void TfrmKorvelMain::RecoverInterruptedRuns()
{
    LeftoverJournalsLinux journals;
    const RecoveryOutcome outcome = korvel::RecoverInterruptedRuns(
        journals, OpenFolderAccess, [this](const RecoveryPrompt& prompt) { return AskAboutInterruptedRun(prompt); },
        SystemErrorText);
    ReportUnmovedFiles(outcome.report, outcome.fullReport);
}

}  // namespace korvel
