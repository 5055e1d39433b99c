#include "window/KorvelMain.h"

#include "engine/RenameBatch.h"
#include "platform/CaseFolding.h"
#include "platform/FolderAccessLinux.h"
#include "platform/Locale.h"
#include "platform/RunJournalFiles.h"
#include "window/FolderTreeModel.h"
#include "window/MessageText.h"
#include "window/PreviewView.h"
#include "window/TaskDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <string>
#include <vector>

namespace korvel {

namespace {

// The tree's model does not watch the disk; it reads the folder again, so that its
// sub-folders stand in it as the batch left them.
void ReadTreeFolderAgain(QTreeView* tree, const QModelIndex& node)
{
    auto* model = qobject_cast<FolderTreeModel*>(tree->model());
    if (model == nullptr || !node.isValid())
        return;
    model->ReadAgain(node);
}

// Renamed sub-folders pass through temporary names. With the node of the folder shown
// collapsed the tree never draws those names, and its folder read again when the node
// opens shows the sub-folders as they end up.
class FolderNodeCollapsed {
public:
    explicit FolderNodeCollapsed(QTreeView* tree)
        : m_tree(tree), m_node(tree->currentIndex()), m_expanded(m_node.isValid() && tree->isExpanded(m_node))
    {
        if (m_node.isValid())
            m_tree->collapse(m_node);
    }

    ~FolderNodeCollapsed()
    {
        if (!m_node.isValid())
            return;
        ReadTreeFolderAgain(m_tree, m_node);
        m_tree->setExpanded(m_node, m_expanded);
    }

    FolderNodeCollapsed(const FolderNodeCollapsed&) = delete;
    FolderNodeCollapsed& operator=(const FolderNodeCollapsed&) = delete;

private:
    QTreeView* m_tree;
    QPersistentModelIndex m_node;
    bool m_expanded;
};

// The selected rows as the user confirmed them. The question runs its own event loop,
// so the batch works on copies of the names: nothing that runs meanwhile can take the
// list's rows away from under it, and the batch renames what the user saw.
class ConfirmedRows {
public:
    explicit ConfirmedRows(const std::vector<NameAndDate>& selected)
    {
        m_names.reserve(selected.size());
        m_dates.reserve(selected.size());
        for (const NameAndDate& row : selected) {
            m_names.emplace_back(row.name);
            m_dates.emplace_back(row.dateText);
        }
        // The views are taken once every string stands where it stays.
        m_rows.reserve(selected.size());
        for (std::size_t i = 0; i < m_names.size(); ++i)
            m_rows.push_back({m_names[i], m_dates[i]});
    }

    const std::vector<NameAndDate>& Rows() const { return m_rows; }

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_dates;
    std::vector<NameAndDate> m_rows;
};

DayClock LocalClock()
{
    return {LocalDayNumberNow, LocaleDecimalSeparator()};
}

bool SameFolder(const FileIdentity& a, const FileIdentity& b)
{
    return a.Known() && a.device == b.device && a.inode == b.inode;
}

}  // namespace

void TfrmKorvelMain::actUmbenennenExecute()
{
    if (!BatchMayStart(editMaske->text().toStdString(), static_cast<std::size_t>(m_selectedCount))) {
        RefuseRenameInput(std::string(PlaceholderMissingMessage));
        return;
    }
    // The batch takes the dates the preview shows; a cancelled wait renames nothing.
    if (!WaitForRecordingDatesOfSelection() || m_selectedCount == 0)
        return;
    const ConfirmedRows selected(SelectedRows());
    // The folder is taken with the rows: one handle for the test and both steps, so all
    // of them concern the folder whose files the user confirms, whatever its path holds
    // by then.
    FolderAccessLinux folder(m_state.currentFolder);
    if (!ConfirmRenameBatch())
        return;
    StartRenameBatch();

    // The question lets anything happen to the folder meanwhile. Renaming in a folder
    // that is no longer at the path shown would rename files the list does not show.
    if (!SameFolder(folder.Identity(), IdentityOfPath(m_state.currentFolder))) {
        EndRenameBatchUnchanged(FolderChangedMessage(m_state.currentFolder));
        return;
    }
    BatchCheck check = CheckBatch(CurrentRenameSettings(), selected.Rows(), folder, FoldCaseFull, LocalClock());
    if (!check.Passed()) {
        EndRenameBatchUnchanged(check.message);
        return;
    }
    JournalFileLinux journalFile;
    if (const int error = journalFile.Write({RunKind::Batch, m_state.currentFolder, check.journal}); error != 0) {
        EndRenameBatchUnchanged(JournalNotWrittenMessage(journalFile.Location(), SystemErrorText(error), false));
        return;
    }

    BatchResult result;
    {
        const FolderNodeCollapsed collapsed(XTree);
        result = CarryOutBatch(check.journal, folder);
    }
    // Renames that may not have reached the disk keep their journal for the next start.
    if (result.syncError == 0)
        journalFile.Remove();
    // The undo covers only the files that really moved; a batch in which none did
    // leaves nothing to undo.
    if (!result.journal.oldNames.empty()) {
        m_state.undoJournal = std::move(result.journal);
        actZuruecknehmen->setEnabled(true);
    }
    FillListWithFilter();
    m_state.renameInProgress = false;
    memVorschau->Clear();
    ReportUnmovedFiles(BatchReportMessage(result.unmoved, SystemErrorText));
    ReportNamesHiddenByDot(m_state.undoJournal.newNames);
}

void TfrmKorvelMain::actZuruecknehmenExecute()
{
    // Only an enabled command stands for a journal of a carried-out batch; the lists
    // left by a batch that ended at a test must never be walked back.
    if (!actZuruecknehmen->isEnabled())
        return;
    // An undo that is refused before anything moves stays possible: the user may put
    // the folder back, or free the disk for the journal.
    FolderAccessLinux folder(m_state.currentFolder);
    if (!SameFolder(folder.Identity(), m_state.undoJournal.folder)) {
        ReportUnmovedFiles(FolderChangedMessage(m_state.currentFolder));
        return;
    }
    JournalFileLinux journalFile;
    if (const int error = journalFile.Write({RunKind::Undo, m_state.currentFolder, m_state.undoJournal}); error != 0) {
        ReportUnmovedFiles(JournalNotWrittenMessage(journalFile.Location(), SystemErrorText(error), true));
        return;
    }
    actZuruecknehmen->setEnabled(false);
    UndoResult result;
    {
        const FolderNodeCollapsed collapsed(XTree);
        result = UndoBatch(m_state.undoJournal, folder);
    }
    if (result.syncError == 0)
        journalFile.Remove();
    FillListWithFilter();
    memVorschau->Clear();
    ReportUnmovedFiles(UndoReportMessage(result.unmoved, SystemErrorText));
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

void TfrmKorvelMain::StartRenameBatch()
{
    actUmbenennen->setEnabled(false);
    m_state.renameInProgress = true;
    actZuruecknehmen->setEnabled(false);
    m_state.undoJournal.Clear();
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
