#include "window/KorvelMain.h"

#include "engine/FileIdentity.h"
#include "engine/RenameBatch.h"
#include "engine/RenameRun.h"
#include "engine/RunControl.h"
#include "platform/CaseFolding.h"
#include "platform/FolderAccessLinux.h"
#include "platform/Locale.h"
#include "platform/RunJournalFiles.h"
#include "window/FolderTreeModel.h"
#include "window/LongRun.h"
#include "window/RenameRunSupport.h"
#include "window/MessageText.h"
#include "window/PreviewView.h"
#include "window/RecordingDateFeed.h"
#include "window/TaskDialog.h"
#include "window/UndoOffer.h"

#include <QAction>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

namespace {

struct PreparedBatch {
    BatchCheck check;
    int journalError = 0;
};

DayClock LocalClock()
{
    return {LocalDayNumberNow, LocaleDecimalSeparator()};
}

}  // namespace

void TfrmKorvelMain::actUmbenennenExecute()
{
    // The pair rules of a position field still being typed run first, so the batch and
    // the preview the user confirms come from the same inputs.
    FinishPendingInput();
    std::optional<BatchResult> result;
    {
        // The question runs an event loop of its own, and the renames run while the
        // window answers: nothing may refill or sort the list meanwhile, so the batch
        // renames the rows the user saw, in place, without a copy of their names.
        const QScopedValueRollback held(m_listHeld, true);
        result = CarryOutSelectedRows();
    }
    if (result)
        FinishBatch(std::move(*result));
}

// Everything up to the end of the renames; nothing when the batch ended before any file
// moved.
std::optional<BatchResult> TfrmKorvelMain::CarryOutSelectedRows()
{
    // Taken once: the question runs an event loop, and the batch renames with what the
    // preview showed when the user confirmed.
    const RenameSettings settings = CurrentRenameSettings();
    if (!BatchMayStart(settings, static_cast<std::size_t>(m_selectedCount))) {
        RefuseRenameInput(std::string(PlaceholderMissingMessage));
        return std::nullopt;
    }
    // The batch takes the dates the preview shows; a cancelled wait renames nothing.
    if (!WaitForRecordingDatesOfSelection() || m_selectedCount == 0)
        return std::nullopt;
    // The batch works on the rows and their dates as they stand: from here on, dates
    // that arrive wait until it is done. Sorted by the recording date, the rows take
    // the order of the dates just read first, so "[#]" counts in the order of capture.
    const RecordingDateFeed::Held datesHeld(*m_recordingDates);
    if (RecordingDatesChosen()) {
        if (m_state.sortColumn == ColumnRecordingDate)
            SortList(m_state.sortColumn, m_state.sortAscending);
        ComposePreview(true);  // with every date the batch takes, in its order
    }
    if (!WaitForNumbersOfEqualNames(settings))
        return std::nullopt;
    const SelectedRowList selectedRows = SelectedRows();
    const std::vector<NameAndDate>& selected = selectedRows.rows;
    // The folder is taken with the rows: one handle for the test and both steps, so all
    // of them concern the folder whose files the user confirms, whatever its path holds
    // by then.
    const std::unique_ptr<FolderAccess> folder = m_folderOpener(m_state.currentFolder);
    if (!ConfirmRenameBatch(selected.size()))
        return std::nullopt;
    UndoJournal previous = StartRenameBatch();

    // The question lets anything happen to the folder meanwhile. Renaming in a folder
    // that is no longer at the path shown would rename files the list does not show.
    if (!SameFile(folder->Identity(), IdentityOfPath(m_state.currentFolder), IdentityRule::Exact)) {
        EndRenameBatchUnchanged(FolderChangedMessage(m_state.currentFolder));
        return std::nullopt;
    }
    auto run = std::make_unique<LongRun>(this, RunKind::Batch, selected.size(), m_runProgressDelay, m_longRun);
    const DayClock clock = LocalClock();
    const std::string folderPath = m_state.currentFolder;
    JournalFileLinux journalFile;
    PreparedBatch prepared = run->Run([&](RunControl& control) {
        Free(previous);
        PreparedBatch batch;
        batch.check = CheckBatch(settings, selected, *folder, FoldCaseFull, clock,
                                 [&] { return control.CancelRequested(); });
        if (batch.check.Passed())
            batch.journalError = journalFile.Write({RunKind::Batch, folderPath, batch.check.journal});
        return batch;
    });
    if (!prepared.check.Passed() || prepared.journalError != 0) {
        run.reset();
        if (prepared.check.failedTest == NameTest::Stopped)
            m_state.renameInProgress = false;  // cancelled before anything moved: as if never asked
        else if (!prepared.check.Passed())
            EndRenameBatchUnchanged(prepared.check.message);
        else
            EndRenameBatchUnchanged(
                JournalNotWrittenMessage(journalFile.Location(), SystemErrorText(prepared.journalError), false));
        CloseIfAskedDuringRun();
        return std::nullopt;
    }

    BatchResult result;
    {
        const FolderNodeCollapsed collapsed(XTree, m_treeModel);
        result = run->Run([&](RunControl& control) {
            BatchResult batch;
            {
                RenameRun renames(prepared.check.journal, RunDirection::ToNewNames, *folder);
                DriveRun(renames, control);
                SettleJournal(journalFile, {RunKind::Batch, folderPath, prepared.check.journal}, renames, std::time(nullptr));
                batch = BatchResultOf(std::move(prepared.check.journal), renames);
            }
            Free(prepared.check.journal);  // still there when not every file arrived
            return batch;
        });
    }
    run.reset();
    if (!result.journal.oldNames.empty())
        m_undoRecord = journalFile.RecordLocation();
    return result;
}

// A cancelled batch that gave every file its old name back has left the folder as it
// was: the list, its selection and the preview stay, and there is nothing to undo.
void TfrmKorvelMain::FinishBatch(BatchResult result)
{
    const bool folderAsBefore = result.cancelled && result.unmoved.empty();
    const std::size_t renamed = result.journal.oldNames.size();
    // The undo covers only the files under their new names; a batch in which none
    // arrived leaves nothing to undo.
    if (!result.journal.oldNames.empty()) {
        m_state.undoJournal = std::move(result.journal);
        actZuruecknehmen->setEnabled(true);
    }
    ShowFolderAfterRun(folderAsBefore);
    ShowRunOutcome(ForDisplay(RenamedCountText(renamed, result.cancelled)));
    const bool undoPossible = !m_state.undoJournal.oldNames.empty();
    const auto report = [&](std::size_t shown) {
        return result.cancelled ? CancelledBatchReportMessage(result.unmoved, SystemErrorText, undoPossible, shown)
                                : BatchReportMessage(result.unmoved, SystemErrorText, shown);
    };
    ReportUnmovedFiles(report(ReportedFilesShown),
                       result.unmoved.size() > ReportedFilesShown ? report(EveryFile) : std::string());
    ReportNamesHiddenByDot(m_state.undoJournal.newNames);
    CloseIfAskedDuringRun();
}

// The list is read again, still under the flag, unless the folder is as before or the
// window closes; the preview of the names before goes with the old list.
void TfrmKorvelMain::ShowFolderAfterRun(bool folderAsBefore)
{
    if (!folderAsBefore && !m_closeWhenRunEnds)
        FillListWithFilter();
    m_state.renameInProgress = false;
    if (!folderAsBefore)
        ClearPreview();
}

void TfrmKorvelMain::CloseIfAskedDuringRun()
{
    if (!m_closeWhenRunEnds)
        return;
    m_closeWhenRunEnds = false;
    close();
}

bool TfrmKorvelMain::ConfirmRenameBatch(std::size_t files)
{
    TaskDialogSetup setup;
    setup.title = ForDisplay(AttentionText);
    setup.heading = ForDisplay(RenameHeading);
    setup.text = ForDisplay(ConfirmRenameQuestion);
    setup.informativeText = ForDisplay(FileCountText(files));
    setup.icon = TaskDialogIcon::Question;
    setup.buttons = TaskButtonYes | TaskButtonNo;
    setup.defaultButton = TaskButtonNo;
    // Closing the question without a choice renames nothing.
    return TaskDialog::Show(this, setup) == TaskButtonYes;
}

// Returns the journal of the batch before, which can no longer be undone, for the
// caller to free off the window's thread.
UndoJournal TfrmKorvelMain::StartRenameBatch()
{
    // An offer of an older batch that arrives meanwhile is no longer what Zurücknehmen
    // would take back.
    m_undoOffer->Drop();
    m_undoRecord.clear();
    actUmbenennen->setEnabled(false);
    m_state.renameInProgress = true;
    actZuruecknehmen->setEnabled(false);
    UndoJournal previous = std::move(m_state.undoJournal);
    m_state.undoJournal.Clear();
    return previous;
}

// Nothing has been touched: the tree node is as it was, and the list, its selection and
// the preview stay.
void TfrmKorvelMain::EndRenameBatchUnchanged(const std::string& message)
{
    RefuseRenameInput(message);
    m_state.renameInProgress = false;
}

void TfrmKorvelMain::RefuseRenameInput(const std::string& message)
{
    TaskDialog::Show(this, TaskDialog::Refusal(ForDisplay(message)));
    editMaske->setFocus();
}

void TfrmKorvelMain::ReportUnmovedFiles(const std::string& message, const std::string& full)
{
    if (message.empty())
        return;
    // Ending for a signal, nobody is there to read a message; whoever sent it may read
    // the standard error.
    if (TaskDialog::Ended()) {
        std::string text = full.empty() ? message : full;
        std::replace(text.begin(), text.end(), '\r', '\n');
        std::fprintf(stderr, "korvel: %s\n", text.c_str());
        return;
    }
    TaskDialogSetup setup = TaskDialog::Refusal(ForDisplay(message));
    if (full != message)
        setup.fullReport = full;
    TaskDialog::Show(this, setup);
}

}  // namespace korvel
