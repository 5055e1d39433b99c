// The preview: each selected file's name now beside the name Umbenennen would give it,
// composed on the window's thread only for the rows in sight, and every new name put
// through the tests of Umbenennen off the window's thread, its marks shown as they come.

#include "window/KorvelMain.h"

#include "engine/EqualNames.h"
#include "window/FileListModel.h"
#include "window/LongRun.h"
#include "window/PositionSpinBox.h"
#include "window/PreviewChecks.h"
#include "window/PreviewRows.h"
#include "window/PreviewView.h"

#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace korvel {

namespace {

// A check that ends within this time shows its marks without saying that it runs.
constexpr int CheckingShownAfterMs = 150;

const QString NoSelectionText =
    QStringLiteral("Wählen Sie in der Liste die Dateien aus, die umbenannt werden sollen.");
const QString NoMaskText = QStringLiteral(
    "Geben Sie oben eine Maske ein: [$] steht für den alten Namen, [#] für eine Nummer, [&] für das Datum.");
const QString CheckingText = QStringLiteral("Die neuen Namen werden geprüft …");
const QString PlaceholderNeededText = QStringLiteral("Die Maske braucht [#] oder [$]");
const QString RefusedSign = QStringLiteral("⚠ ");

QString Display(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void SetLabelText(QLabel& label, const QString& text)
{
    if (label.text() == text)
        return;
    label.setText(text);
    label.setAccessibleName(text);
}

// Red that reads on the window's background, light or dark.
void ShowRefusedLook(QLabel& label, bool refused)
{
    QPalette colors = label.parentWidget()->palette();
    if (refused) {
        const bool dark = colors.color(QPalette::Window).lightness() < 128;
        colors.setColor(QPalette::WindowText, dark ? QColor(255, 120, 110) : QColor(180, 20, 20));
    }
    label.setPalette(colors);
}

// The checks walk the selection row after row, and a row and its texts lie in different
// places in memory: the row sixteen further on and the texts of the row eight further
// on (whose row was fetched eight rows ago) are fetched into the cache while this one is
// composed, so that the walk through a million rows does not wait for memory at every
// row.
void FetchRowAhead(const FileListModel& list, int listRow)
{
    constexpr std::size_t TextsAhead = 8;
    constexpr std::size_t RowAhead = 16;
    const std::vector<FileEntry>& rows = list.Rows();
    const std::size_t row = static_cast<std::size_t>(listRow);
    if (row + RowAhead < rows.size()) {
        const char* bytes = reinterpret_cast<const char*>(&rows[row + RowAhead]);
        for (std::size_t offset = 0; offset < sizeof(FileEntry); offset += 64)
            __builtin_prefetch(bytes + offset);
    }
    if (row + TextsAhead < rows.size()) {
        __builtin_prefetch(rows[row + TextsAhead].name.data());
        __builtin_prefetch(rows[row + TextsAhead].dateText.data());
    }
}

}  // namespace

void TfrmKorvelMain::CreatePreviewParts()
{
    m_previewRows = std::make_unique<PreviewRows>();
    m_previewChecks = std::make_unique<PreviewChecks>();
    connect(m_previewChecks.get(), &PreviewChecks::checked, this, &TfrmKorvelMain::PreviewChecked);
    m_checkingShown = new QTimer(this);
    m_checkingShown->setSingleShot(true);
    m_checkingShown->setInterval(CheckingShownAfterMs);
    connect(m_checkingShown, &QTimer::timeout, this, &TfrmKorvelMain::ShowCheckSummary);
}

void TfrmKorvelMain::RefreshPreview()
{
    ShowRunOutcome({});
    ComposePreview(false);
}

// keepPlace: only dates arrived; the preview stays where the user scrolled it. Other
// names for the same rows keep the place too; other rows start at the top.
void TfrmKorvelMain::ComposePreview(bool keepPlace)
{
    // Whatever asked for a refresh later is served by this one.
    m_previewPending = false;
    if (RowCount() == 0 || editMaske->text().isEmpty()) {
        ShowPreviewHint();
        return;
    }
    SelectedRowRuns runs = SelectedRuns();
    if (runs.empty()) {
        ClearPreview();
        return;
    }
    // Arrivals of other rows' dates bring the preview up to date while it shows a name
    // whose date is still being read.
    m_previewWaitsForDates = RecordingDatesChosen() && m_maskTakesDate && m_selectionDatesUnread;
    const bool sameRows = runs.SameRows(m_previewRows->Runs());
    m_previewRows->Show(CurrentRenameSettings(), std::move(runs), RowReader(), RecordingDatesChosen());
    if (keepPlace || sameRows)
        memVorschau->ContentUpdated();
    else
        memVorschau->ContentReplaced();
    StartPreviewChecks();
    ShowCheckSummary();
}

void TfrmKorvelMain::ClearPreview()
{
    if (m_previewRows->RowCount() > 0) {
        StopPreviewChecks();
        m_previewRows->Clear();
        memVorschau->ContentReplaced();
    }
    ShowPreviewHint();
    ShowCheckSummary();
}

// An empty preview says how to begin.
void TfrmKorvelMain::ShowPreviewHint()
{
    memVorschau->SetEmptyText(m_selectedCount == 0 ? NoSelectionText : NoMaskText);
}

// While Umbenennen waits for the recording dates, every arrival would start a check
// anew; the check starts once the wait is over.
void TfrmKorvelMain::StartPreviewChecks()
{
    if (m_waitingForDates || m_previewRows->RowCount() == 0)
        return;
    if (RecordingDatesChosen() && !m_datesHeldForCheck)
        m_datesHeldForCheck.emplace(*m_recordingDates);
    m_previewChecks->Check({m_previewRows->Generation(), m_previewRows->Settings(), m_previewRows->RowCount(),
                            m_previewRows->RowAt()});
    m_checkingShown->start();
}

void TfrmKorvelMain::StopPreviewChecks()
{
    m_previewChecks->Stop();
    m_checkingShown->stop();
    m_datesHeldForCheck.reset();
}

void TfrmKorvelMain::PreviewChecked(std::uint64_t generation, std::shared_ptr<const CheckedNames> names)
{
    if (generation == m_previewRows->Generation() && !names) {
        // The check failed: the preview goes without marks, and the dates held for it
        // come in.
        m_checkingShown->stop();
        m_datesHeldForCheck.reset();
        return;
    }
    if (!m_previewRows->TakeChecked(generation, std::move(names)))
        return;  // a newer check is under way
    m_checkingShown->stop();
    memVorschau->ContentUpdated();
    ShowCheckSummary();
    // Dates that arrived during the check come in now, and bring a check of their own.
    m_datesHeldForCheck.reset();
}

// Below the preview: what the tests of Umbenennen found, once they have run over every
// name; while they run, the last finding stays for a moment, then that they run.
void TfrmKorvelMain::ShowCheckSummary()
{
    const std::size_t rows = m_previewRows->RowCount();
    if (rows == 0) {
        SetLabelText(*lblVorschauPruefung, {});
        return;
    }
    const CheckedNames* checked = m_previewRows->Checked();
    if (checked == nullptr) {
        if (!m_checkingShown->isActive())
            SetLabelText(*lblVorschauPruefung, CheckingText);
        return;
    }
    // Umbenennen asks for "[#]" or "[$]" before it tests any name.
    const bool mayStart = BatchMayStart(m_previewRows->Settings(), rows);
    QStringList parts;
    if (!mayStart)
        parts << PlaceholderNeededText;
    if (mayStart || checked->Refused() > 0)
        parts << Display(NameCheckSummary(*checked));
    const bool refused = !mayStart || checked->Refused() > 0;
    // Not told by colour alone: the sign goes with it.
    SetLabelText(*lblVorschauPruefung, (refused ? RefusedSign : QString()) + parts.join(QStringLiteral("; ")));
    ShowRefusedLook(*lblVorschauPruefung, refused);
}

// Each copy of the reader has its own text for a shifted date, valid until its next row:
// the window's thread and the checks' thread read with copies of their own.
std::function<NameAndDate(int listRow, PreviewMark* mark)> TfrmKorvelMain::RowReader() const
{
    const FileListModel* list = m_listModel;
    const bool recording = RecordingDatesChosen();
    return [list, recording, shift = RecordingShiftSeconds(), text = std::string()](int listRow,
                                                                                    PreviewMark* mark) mutable {
        FetchRowAhead(*list, listRow);
        const FileEntry& entry = list->Row(listRow);
        if (!recording)
            return NameAndDate{entry.name, entry.dateText};
        // A row without a recording date keeps its modification date, as does one
        // whose recording date is still being read.
        if (mark != nullptr)
            *mark = entry.recordingState == RecordingState::Dated     ? PreviewMark::None
                    : entry.recordingState == RecordingState::Undated ? PreviewMark::ModificationDate
                                                                      : PreviewMark::DateBeingRead;
        if (entry.recordingState != RecordingState::Dated)
            return NameAndDate{entry.name, entry.dateText};
        text = RecordingDateText(entry.recordingDate, shift);
        return NameAndDate{entry.name, text, entry.recordingDate.nanoseconds};
    };
}

// Burst shots get their numbers from the check of every name. Umbenennen asks its
// question once the preview shows them, so that the names the user confirms are the
// names the batch gives; the wait is the batch's, as the wait for the dates is.
bool TfrmKorvelMain::WaitForNumbersOfEqualNames(const RenameSettings& settings)
{
    if (!NumbersEqualNames(settings) || m_previewRows->RowCount() == 0 || m_previewRows->IsChecked())
        return true;
    bool cancelled = false;
    {
        const std::size_t total = m_previewRows->RowCount();
        LongRun run(this, RunKind::Batch, total, m_runProgressDelay, m_longRun);
        run.Control().Publish({RunProgress::Stage::Preparing, 0, total});
        QEventLoop loop;
        // After PreviewChecked, which was connected first and takes the marks.
        // A failed check ends the wait too: Umbenennen runs its own tests.
        connect(m_previewChecks.get(), &PreviewChecks::checked, &loop, [&](std::uint64_t generation) {
            if (m_previewRows->IsChecked() || generation == m_previewRows->Generation())
                loop.quit();
        });
        cancelled = run.WaitUnlessCancelled(loop);
    }
    if (cancelled || m_closeWhenRunEnds) {
        CloseIfAskedDuringRun();
        return false;
    }
    return true;
}

void TfrmKorvelMain::FinishPendingInput()
{
    for (PositionSpinBox* field :
         {seErsetzeVonPos, seErsetzeBisPos, seVerschiebeVonPos, seVerschiebeBisPos, seVerschiebeNachPos})
        field->FinishPendingInput();
    // A change of the selection whose preview waits for the next turn of the event loop.
    if (m_previewPending)
        RefreshPreview();
}

void TfrmKorvelMain::ShowRunOutcome(const QString& text)
{
    if (lblStatusErgebnis->text() == text)
        return;
    lblStatusErgebnis->setText(text);
    lblStatusErgebnis->setToolTip(text);  // where the room is too narrow for it
    lblStatusErgebnis->setAccessibleName(text);
    lblStatusErgebnis->setVisible(!text.isEmpty());
}

}  // namespace korvel
