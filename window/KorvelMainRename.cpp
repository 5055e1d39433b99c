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
#include "window/MessageText.h"
#include "window/PreviewView.h"
#include "window/RecordingDateFeed.h"
#include "window/TaskDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

namespace {

// Renamed sub-folders pass through temporary names. With the node of the folder shown
// collapsed the tree never draws those names, and its folder read again when the node
// opens shows the sub-folders as they end up. The tree's model does not watch the disk:
// the folder is read again also for a node left closed.
class FolderNodeCollapsed {
public:
    FolderNodeCollapsed(QTreeView* tree, FolderTreeModel* model)
        : m_tree(tree),
          m_model(model),
          m_node(tree->currentIndex()),
          m_expanded(m_node.isValid() && tree->isExpanded(m_node))
    {
        if (m_node.isValid())
            m_tree->collapse(m_node);
    }

    ~FolderNodeCollapsed()
    {
        if (!m_node.isValid())
            return;
        m_model->ReadAgain(m_node);
        m_tree->setExpanded(m_node, m_expanded);
    }

    FolderNodeCollapsed(const FolderNodeCollapsed&) = delete;
    FolderNodeCollapsed& operator=(const FolderNodeCollapsed&) = delete;

private:
    QTreeView* m_tree;
    FolderTreeModel* m_model;
    QPersistentModelIndex m_node;
    bool m_expanded;
};

// A journal of a million names takes a while to free; the workers free them, not the
// window's thread.
void Free(UndoJournal& journal)
{
    const UndoJournal gone = std::move(journal);
    journal.Clear();
}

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
    if (!BatchMayStart(CurrentRenameSettings(), static_cast<std::size_t>(m_selectedCount))) {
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
    if (RecordingDatesChosen() && m_state.sortColumn == ColumnRecordingDate) {
        SortList(m_state.sortColumn, m_state.sortAscending);
        ComposePreview(true);
    }
    const SelectedRowList selectedRows = SelectedRows();
    const std::vector<NameAndDate>& selected = selectedRows.rows;
    // The folder is taken with the rows: one handle for the test and both steps, so all
    // of them concern the folder whose files the user confirms, whatever its path holds
    // by then.
    const std::unique_ptr<FolderAccess> folder = m_folderOpener(m_state.currentFolder);
    if (!ConfirmRenameBatch())
        return std::nullopt;
    UndoJournal previous = StartRenameBatch();

    // The question lets anything happen to the folder meanwhile. Renaming in a folder
    // that is no longer at the path shown would rename files the list does not show.
    if (!SameFile(folder->Identity(), IdentityOfPath(m_state.currentFolder), IdentityRule::Exact)) {
        EndRenameBatchUnchanged(FolderChangedMessage(m_state.currentFolder));
        return std::nullopt;
    }
    auto run = std::make_unique<LongRun>(this, RunKind::Batch, selected.size(), m_runProgressDelay, m_longRun);
    const RenameSettings settings = CurrentRenameSettings();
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
                batch = BatchResultOf(std::move(prepared.check.journal), renames);
            }
            Free(prepared.check.journal);  // still there when not every file arrived
            return batch;
        });
    }
    run.reset();
    // Renames that may not have reached the disk keep their journal for the next start.
    if (result.syncError == 0)
        journalFile.Remove();
    return result;
}

// A cancelled batch that gave every file its old name back has left the folder as it
// was: the list, its selection and the preview stay, and there is nothing to undo.
void TfrmKorvelMain::FinishBatch(BatchResult result)
{
    const bool folderAsBefore = result.cancelled && result.unmoved.empty();
    // The undo covers only the files under their new names; a batch in which none
    // arrived leaves nothing to undo.
    if (!result.journal.oldNames.empty()) {
        m_state.undoJournal = std::move(result.journal);
        actZuruecknehmen->setEnabled(true);
    }
    ShowFolderAfterRun(folderAsBefore);
    const bool undoPossible = !m_state.undoJournal.oldNames.empty();
    ReportUnmovedFiles(result.cancelled
                           ? CancelledBatchReportMessage(result.unmoved, SystemErrorText, undoPossible)
                           : BatchReportMessage(result.unmoved, SystemErrorText));
    ReportNamesHiddenByDot(m_state.undoJournal.newNames);
    CloseIfAskedDuringRun();
}

void TfrmKorvelMain::actZuruecknehmenExecute()
{
    // Only an enabled command stands for a journal of a carried-out batch; the lists
    // left by a batch that ended at a test must never be walked back.
    if (!actZuruecknehmen->isEnabled())
        return;
    // An undo that is refused before anything moves stays possible: the user may put
    // the folder back, or free the disk for the journal.
    const std::unique_ptr<FolderAccess> folder = m_folderOpener(m_state.currentFolder);
    if (!SameFile(m_state.undoJournal.folder, folder->Identity(), IdentityRule::Exact)) {
        ReportUnmovedFiles(FolderChangedMessage(m_state.currentFolder));
        return;
    }
    actZuruecknehmen->setEnabled(false);
    // The window answers during the undo; the rules keep the rename commands off.
    m_state.renameInProgress = true;
    auto run = std::make_unique<LongRun>(this, RunKind::Undo, m_state.undoJournal.Size(), m_runProgressDelay,
                                         m_longRun);
    const std::string folderPath = m_state.currentFolder;
    JournalFileLinux journalFile;
    const int journalError = run->Run(
        [&](RunControl&) { return journalFile.Write({RunKind::Undo, folderPath, m_state.undoJournal}); });
    if (journalError != 0) {
        run.reset();
        m_state.renameInProgress = false;
        actZuruecknehmen->setEnabled(true);
        ReportUnmovedFiles(JournalNotWrittenMessage(journalFile.Location(), SystemErrorText(journalError), true));
        CloseIfAskedDuringRun();
        return;
    }
    UndoResult result;
    {
        const FolderNodeCollapsed collapsed(XTree, m_treeModel);
        // Only this thread touches the kept journal while the undo runs.
        result = run->Run([&](RunControl& control) {
            UndoResult undo;
            {
                RenameRun renames = UndoRun(m_state.undoJournal, *folder);
                DriveRun(renames, control);
                undo = UndoResultOf(m_state.undoJournal, renames);
            }
            if (undo.cancelled)
                std::swap(m_state.undoJournal, undo.remaining);
            Free(undo.remaining);
            return undo;
        });
    }
    run.reset();
    if (result.syncError == 0)
        journalFile.Remove();
    FinishUndo(std::move(result));
}

// A cancelled undo gives the files their new names back: the batch can still be undone,
// for every file that is back under its new name.
void TfrmKorvelMain::FinishUndo(UndoResult result)
{
    const bool folderAsBefore = result.cancelled && result.unmoved.empty();
    if (result.cancelled)
        actZuruecknehmen->setEnabled(!m_state.undoJournal.oldNames.empty());
    ShowFolderAfterRun(folderAsBefore);
    ReportUnmovedFiles(result.cancelled ? CancelledUndoReportMessage(result.unmoved, SystemErrorText)
                                        : UndoReportMessage(result.unmoved, SystemErrorText));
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
        memVorschau->Clear();
}

void TfrmKorvelMain::CloseIfAskedDuringRun()
{
    if (!m_closeWhenRunEnds)
        return;
    m_closeWhenRunEnds = false;
    close();
}

bool TfrmKorvelMain::ConfirmRenameBatch()
{
    TaskDialogSetup setup;
    setup.title = ForDisplay(AttentionText);
    setup.heading = ForDisplay(RenameHeading);
    setup.text = ForDisplay(ConfirmRenameQuestion);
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

void TfrmKorvelMain::ReportUnmovedFiles(const std::string& message)
{
    if (!message.empty())
        TaskDialog::Show(this, TaskDialog::Refusal(ForDisplay(message)));
}

}  // namespace korvel
