#include "window/KorvelMain.h"

#include "engine/History.h"
#include "engine/RenameRun.h"
#include "engine/RunControl.h"
#include "platform/FolderAccessLinux.h"
#include "platform/HistoryFiles.h"
#include "platform/RunJournalFiles.h"
#include "window/HistoryWindow.h"
#include "window/LongRun.h"
#include "window/MessageText.h"
#include "window/PreviewView.h"
#include "window/RenameRunSupport.h"
#include "window/TaskDialog.h"
#include "window/UndoOffer.h"
#include "window/WorkOffWindowThread.h"

#include <QAction>
#include <cerrno>
#include <ctime>
#include <optional>

namespace korvel {

namespace {

// What a take-back says of a file it could not move: it follows files by identity, so
// the reason is where the file or its name has gone since.
std::string TakeBackReason(int error)
{
    switch (error) {
    case ENOENT: return "nicht mehr unter diesem Namen (seitdem umbenannt, verschoben oder gelöscht)";
    case EEXIST: return "der Name ist inzwischen von einer anderen Datei belegt";
    default: return SystemErrorText(error);
    }
}

std::string FolderOutOfReachMessage(const std::string& folderPath)
{
    return "Der Ordner " + folderPath +
           " ist nicht erreichbar oder ist nicht mehr der Ordner, in dem umbenannt wurde (etwa ein Datenträger, "
           "der nicht eingesteckt ist).\r\rEs wurde keine Datei umbenannt. Der Eintrag bleibt im Verlauf.";
}

RunDirection DirectionOf(RunKind takeBack)
{
    return takeBack == RunKind::Undo ? RunDirection::ToOldNames : RunDirection::ToNewNames;
}

}  // namespace

void TfrmKorvelMain::actZuruecknehmenExecute()
{
    // Only an enabled command stands for a journal of a carried-out batch; the lists
    // left by a batch that ended at a test must never be walked back.
    if (!actZuruecknehmen->isEnabled())
        return;
    TakeBack(m_undoRecord, &m_state.undoJournal);
}

void TfrmKorvelMain::TakeBackRecord(const std::string& location)
{
    if (RunUnderWay() || m_state.renameInProgress)
        return;
    TakeBack(location, nullptr);
}

// The undo of the main window takes back the batch whose files it keeps (`kept`); the
// history window takes back any record, read from the disk. Either way the record is
// held locked, so that no other instance takes it back at the same time, and is marked
// as taken back once files have moved.
void TfrmKorvelMain::TakeBack(const std::string& record, UndoJournal* kept)
{
    std::optional<HeldRecord> held;
    if (!record.empty()) {
        held.emplace(record);
        if (held->Error() == EWOULDBLOCK) {
            ReportUnmovedFiles("Dieser Durchgang wird gerade in einem anderen Korvel-Fenster zurückgenommen.");
            return;
        }
        if (held->Error() == 0 && held->StateNow() == RunState::Undone) {
            if (kept != nullptr)
                actZuruecknehmen->setEnabled(false);
            ReportUnmovedFiles("Dieser Durchgang wurde bereits zurückgenommen, vielleicht in einem anderen "
                               "Korvel-Fenster.");
            RefreshHistoryWindow();
            return;
        }
        if (held->Error() != 0 && kept == nullptr) {
            ReportUnmovedFiles("Der Eintrag " + record + " kann nicht geöffnet werden: " +
                               SystemErrorText(held->Error()));
            RefreshHistoryWindow();
            return;
        }
    }
    RunJournal target;
    if (kept != nullptr) {
        target.kind = RunKind::Batch;
        target.folderPath = m_state.currentFolder;
    } else {
        DecodedRunJournal loaded = WorkOffWindowThread([&] { return held->Load(); });
        if (!loaded.error.empty()) {
            held.reset();
            const std::string aside = SetRecordAside(record);
            ReportUnmovedFiles("Der Eintrag " + record + " des Verlaufs ist beschädigt (" + loaded.error +
                               ") und wurde nicht verwendet. Er liegt jetzt unter " + aside + ".");
            RefreshHistoryWindow();
            return;
        }
        target = std::move(loaded.journal);
    }
    UndoJournal& files = kept != nullptr ? *kept : target.files;
    const std::unique_ptr<FolderAccess> folder = m_folderOpener(target.folderPath);
    // An undo that is refused before anything moves stays possible: the user may put
    // the folder back, or free the disk for the journal.
    if (!SameFile(files.folder, folder->Identity(), IdentityRule::Exact)) {
        ReportUnmovedFiles(kept != nullptr ? FolderChangedMessage(target.folderPath)
                                           : FolderOutOfReachMessage(target.folderPath));
        return;
    }
    const RunKind kind = TakeBackKind(target.kind);
    const bool folderShown = target.folderPath == m_state.currentFolder;
    if (kept != nullptr || (folderShown && record == m_undoRecord)) {
        actZuruecknehmen->setEnabled(false);
        m_undoOffer->Drop();
    }
    // The window answers during the undo; the rules keep the rename commands off.
    m_state.renameInProgress = true;
    auto run = std::make_unique<LongRun>(this, kind, files.Size(), m_runProgressDelay, m_longRun);
    JournalFileLinux journalFile;
    const int journalError =
        run->Run([&](RunControl&) { return journalFile.Write({kind, target.folderPath, files}); });
    if (journalError != 0) {
        run.reset();
        m_state.renameInProgress = false;
        if (kept != nullptr)
            actZuruecknehmen->setEnabled(true);
        ReportUnmovedFiles(JournalNotWrittenMessage(journalFile.Location(), SystemErrorText(journalError), true));
        CloseIfAskedDuringRun();
        return;
    }
    UndoResult result;
    std::size_t moved = 0;
    {
        std::optional<FolderNodeCollapsed> collapsed;
        if (folderShown)
            collapsed.emplace(XTree, m_treeModel);
        // Only this thread touches the files' lists while the undo runs.
        result = run->Run([&](RunControl& control) {
            UndoResult undo;
            {
                RenameRun renames(files, DirectionOf(kind), *folder, {true, IdentityRuleOf(*folder)});
                DriveRun(renames, control);
                SettleJournal(journalFile, {kind, target.folderPath, files}, renames, std::time(nullptr));
                moved = renames.Arrived().size();
                undo = UndoResultOf(files, renames);
            }
            if (undo.cancelled && kept != nullptr)
                std::swap(*kept, undo.remaining);
            Free(undo.remaining);
            return undo;
        });
    }
    run.reset();
    if (held && held->Error() == 0 && !result.cancelled && moved > 0)
        held->MarkUndone();
    held.reset();
    FinishTakeBack(std::move(result), kind, kept != nullptr, folderShown);
}

// A cancelled undo gives the files their new names back: the batch can still be undone,
// for every file that is back under its new name.
void TfrmKorvelMain::FinishTakeBack(UndoResult result, RunKind kind, bool ofMainWindow, bool folderShown)
{
    const bool folderAsBefore = result.cancelled && result.unmoved.empty();
    if (result.cancelled && ofMainWindow)
        actZuruecknehmen->setEnabled(!m_state.undoJournal.oldNames.empty());
    if (folderShown) {
        ShowFolderAfterRun(folderAsBefore);
        if (!ofMainWindow && !m_closeWhenRunEnds)
            m_undoOffer->LookFor(m_state.currentFolder);
    } else {
        m_state.renameInProgress = false;
    }
    const ErrorText reason = TakeBackReason;
    const auto report = [&](std::size_t shown) {
        if (kind == RunKind::Batch)
            return result.cancelled ? CancelledBatchReportMessage(result.unmoved, reason, false, shown)
                                    : BatchReportMessage(result.unmoved, reason, shown);
        return result.cancelled ? CancelledUndoReportMessage(result.unmoved, reason, shown)
                                : UndoReportMessage(result.unmoved, reason, shown);
    };
    ReportUnmovedFiles(report(ReportedFilesShown),
                       result.unmoved.size() > ReportedFilesShown ? report(EveryFile) : std::string());
    RefreshHistoryWindow();
    CloseIfAskedDuringRun();
}

// ---- The offer of Zurücknehmen and the history window ---------------------------------

void TfrmKorvelMain::LookForUndoOffer()
{
    m_undoOffer->LookFor(m_state.currentFolder);
}

void TfrmKorvelMain::TakeUndoOffer(std::shared_ptr<OfferedUndo> offer)
{
    if (!offer || offer->folderPath != m_state.currentFolder || RunUnderWay() || m_state.renameInProgress ||
        m_closeWhenRunEnds)
        return;
    m_state.undoJournal = std::move(offer->files);
    m_undoRecord = offer->location;
    actZuruecknehmen->setEnabled(true);
}

void TfrmKorvelMain::actVerlaufExecute()
{
    if (frmVerlauf == nullptr) {
        frmVerlauf = new HistoryWindow(this);
        connect(frmVerlauf, &HistoryWindow::takeBackRequested, this, &TfrmKorvelMain::TakeBackRecord);
        connect(frmVerlauf, &HistoryWindow::historyCleared, this, [this] {
            // The record Zurücknehmen offered may be gone; the journal in memory still
            // undoes the batch of this session.
            if (!m_undoRecord.empty() && !RunUnderWay())
                m_undoRecord.clear();
        });
    }
    frmVerlauf->Refresh();
    frmVerlauf->show();
    frmVerlauf->raise();
    frmVerlauf->activateWindow();
}

void TfrmKorvelMain::RefreshHistoryWindow()
{
    if (frmVerlauf != nullptr && frmVerlauf->isVisible())
        frmVerlauf->Refresh();
}

}  // namespace korvel
