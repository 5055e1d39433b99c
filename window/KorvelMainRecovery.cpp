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

}  // namespace

void TfrmKorvelMain::RecoverInterruptedRuns()
{
    LeftoverJournalsLinux journals;
    const auto ask = [this](const std::string& text) {
        TaskDialogSetup setup;
        setup.title = ForDisplay(AttentionText);
        setup.heading = ForDisplay(RecoveryHeading);
        setup.text = ForDisplay(text);
        setup.icon = TaskDialogIcon::Question;
        setup.buttons = TaskButtonYes | TaskButtonNo | TaskButtonCancel;
        // The old names are what the user had before the run that was cut short.
        setup.defaultButton = TaskButtonYes;
        return AnswerOf(TaskDialog::Show(this, setup));
    };
    const RecoveryOutcome outcome = korvel::RecoverInterruptedRuns(journals, OpenFolderAccess, ask, SystemErrorText);
    if (!outcome.report.empty())
        TaskDialog::Show(this, TaskDialog::Refusal(ForDisplay(outcome.report)));
}

}  // namespace korvel
