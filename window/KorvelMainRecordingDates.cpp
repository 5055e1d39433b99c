// The recording date as the date of "[&]": while it is the chosen source, read off the
// window's thread for the selected rows first and then for every row of the list, shown
// in the preview and in a column of its own as it arrives, shifted where the camera's
// clock was wrong, waited for before a batch.

#include "window/KorvelMain.h"

#include "engine/NameChecks.h"

#include "window/FileListModel.h"
#include "window/ListColumns.h"
#include "window/PreviewView.h"
#include "window/LongRun.h"
#include "window/RecordingDateFeed.h"
#include "window/RecordingShiftEdit.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace korvel {

namespace {

// With the thousands separator, as the preview's summary and the question write counts.
QString Count(std::size_t number)
{
    return QString::fromStdString(GroupedCount(number));
}

constexpr int DatesShownInterval = 250;  // ms

struct DateCounts {
    std::size_t selected = 0;
    std::size_t read = 0;       // dated or known to have no date
    std::size_t undated = 0;    // keep their modification date
};

// Whether every row of the list is selected (an empty list too).
bool WholeListSelected(const TfrmKorvelMain& window)
{
    return window.SelectedRuns().Count() == window.ListModel().Rows().size();
}

// Counts the selected rows by what is known of their recording dates, and collects the
// names not read yet where unread is given. With every row selected, the list's own
// counts answer without a walk through every row, which would hold the window for tens
// of milliseconds at each arrival of dates in a list of a hundred thousand.
DateCounts CountRecordingDates(const TfrmKorvelMain& window, std::vector<std::string>* unread)
{
    DateCounts counts;
    if (unread == nullptr && WholeListSelected(window)) {
        const FileListModel& list = window.ListModel();
        return {list.Rows().size(), list.RecordingDatesKnown(), list.RecordingDatesMissing()};
    }
    window.VisitSelectedRows([&](const FileEntry& row) {
        ++counts.selected;
        if (row.recordingState == RecordingState::NotRead) {
            if (unread != nullptr)
                unread->push_back(row.name);
            return;
        }
        ++counts.read;
        counts.undated += row.recordingState == RecordingState::Undated;
    });
    return counts;
}

const QString RecordingDateMeaning = QStringLiteral("„[&]“ setzt das Aufnahmedatum aus Foto- oder Videodaten ein.");

QString ReadingInfo(const DateCounts& counts)
{
    if (counts.selected == 0)
        return RecordingDateMeaning;
    if (counts.read < counts.selected)
        return QStringLiteral("Aufnahmedaten werden gelesen: %1 von %2 …").arg(Count(counts.read), Count(counts.selected));
    if (counts.undated > 0)
        return QStringLiteral("* %1 von %2 ohne Aufnahmedatum: Änderungsdatum")
            .arg(Count(counts.undated), Count(counts.selected));
    return counts.selected == 1 ? QStringLiteral("Aufnahmedatum gelesen.")
                                : QStringLiteral("Aufnahmedatum bei allen %1 gelesen.").arg(Count(counts.selected));
}

void ShowInfo(QLabel& label, const QString& text)
{
    if (label.text() != text)
        label.setText(text);
}

// "Aufnahmedatum + 2 Std." where the dates are shifted, nothing otherwise.
QString ShiftHint(int minutes)
{
    return minutes == 0 ? QString() : QStringLiteral("Aufnahmedatum ") + RecordingShiftText(minutes);
}

// The shift first, where there is one, then how far the reading is. Without "[&]" in the
// mask no name takes a date: there is nothing to count.
QString RecordingDateInfo(const DateCounts& counts, int shiftMinutes, bool maskTakesDate)
{
    const QString shift = ShiftHint(shiftMinutes);
    const QString reading = maskTakesDate ? ReadingInfo(counts) : RecordingDateMeaning;
    return shift.isEmpty() ? reading : shift + QLatin1Char('\n') + reading;
}

}  // namespace

void TfrmKorvelMain::SetRecordingDateReader(std::function<std::optional<RecordingDate>(const std::string& path)> read)
{
    if (m_datesShown == nullptr) {
        m_datesShown = new QTimer(this);
        m_datesShown->setSingleShot(true);
        m_datesShown->setInterval(DatesShownInterval);
        connect(m_datesShown, &QTimer::timeout, this, &TfrmKorvelMain::ShowArrivedDates);
    }
    m_recordingDates = std::make_unique<RecordingDateFeed>(*m_listModel, std::move(read));
    connect(m_recordingDates.get(), &RecordingDateFeed::datesArrived, this, &TfrmKorvelMain::RecordingDatesArrived);
}

bool TfrmKorvelMain::RecordingDatesChosen() const
{
    return m_state.dateSourceChoice == DateSourceRecording;
}

// Once per turn of the event loop, after every change of the selection that turn
// brought: Shift+Down held over a large list asks once per batch of keys.
void TfrmKorvelMain::AskForRecordingDatesSoon()
{
    if (!RecordingDatesChosen() || std::exchange(m_datesAskPending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_datesAskPending = false;
            AskForRecordingDatesOfSelection();
        },
        Qt::QueuedConnection);
}

// The selected rows whose date is not known yet, in list order (the preview's first
// lines first). Rows no longer selected are no longer read. The same walk counts the
// rows for the hint.
void TfrmKorvelMain::AskForRecordingDatesOfSelection()
{
    // While Umbenennen waits, every selected name is asked for already.
    if (!RecordingDatesChosen() || m_waitingForDates)
        return;
    // Every row selected: the whole list is read in its order anyway, and a hundred
    // thousand names asked for a second time would cost the window more than it gains.
    m_wholeListSelected = WholeListSelected(*this);
    std::vector<std::string> unread;
    const DateCounts counts = CountRecordingDates(*this, m_wholeListSelected ? nullptr : &unread);
    const bool askedAlready =
        unread.size() == m_recordingDates->PendingCount() &&
        std::all_of(unread.begin(), unread.end(), [this](const std::string& name) { return m_recordingDates->IsPending(name); });
    if (!askedAlready)
        m_recordingDates->Ask(unread);
    m_selectionDatesUnread = counts.read < counts.selected;
    ShowInfo(*lblDatumsQuelleInfo, RecordingDateInfo(counts, m_state.recordingShiftMinutes, m_maskTakesDate));
    // The dates may have come with the rest of the list before they were asked for.
    if (m_previewWaitsForDates && !m_selectionDatesUnread && !m_previewPending)
        ComposePreview(true);
}

// Every row of the list not read yet, after the selected ones: the column shows them and
// the list can be sorted by them. The names are handed over once per list.
void TfrmKorvelMain::ReadRecordingDatesOfWholeList()
{
    if (!RecordingDatesChosen())
        return;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(RowCount()) - std::min<std::size_t>(m_listModel->RecordingDatesKnown(),
                                                                                static_cast<std::size_t>(RowCount())));
    for (const FileEntry& row : m_listModel->Rows())
        if (row.recordingState == RecordingState::NotRead)
            names.push_back(row.name);
    m_recordingDates->ReadAfterwards(std::move(names));
}

// asked: some of the dates were asked for by the selection. The selection's rows may
// also come with the rest of the list; once all of them are known, the dates of other
// rows change neither the preview nor the hint.
void TfrmKorvelMain::RecordingDatesArrived(bool asked)
{
    if (!RecordingDatesChosen())
        return;
    if (asked || m_selectionDatesUnread || m_previewWaitsForDates) {
        // The selection's last dates show at once, those before them every little while:
        // a preview of a hundred thousand names takes a while to compose.
        if (SelectionDatesRead()) {
            m_datesShown->stop();
            ShowArrivedDates();
        } else if (!m_datesShown->isActive()) {
            m_datesShown->start();
        }
    }
    if (m_state.sortColumn == ColumnRecordingDate) {
        m_recordingOrderStale = true;
        // Not at every arrival, which would move the rows under the user's hands: once
        // the selection has its dates, and once the whole list has them.
        const bool selectionRead = asked && m_recordingDates->PendingCount() == 0;
        const bool listRead = m_listModel->RecordingDatesKnown() == static_cast<std::size_t>(RowCount());
        if (selectionRead || listRead)
            SortByRecordingDateWhenRead();
    }
}

bool TfrmKorvelMain::SelectionDatesRead() const
{
    return m_wholeListSelected ? m_listModel->RecordingDatesKnown() == static_cast<std::size_t>(RowCount())
                               : m_recordingDates->PendingCount() == 0;
}

void TfrmKorvelMain::ShowArrivedDates()
{
    if (!RecordingDatesChosen())
        return;
    ShowDateSourceInfo();
    // A change of the selection that waits for its preview brings the dates with it.
    if (!m_previewPending)
        ComposePreview(true);
}

// The rows in the order of their recording dates as far as they are known now; a batch
// that holds the list sorts it itself before it takes the rows.
void TfrmKorvelMain::SortByRecordingDateWhenRead()
{
    if (!m_recordingOrderStale || m_state.sortColumn != ColumnRecordingDate || ListHeld() || RunUnderWay())
        return;
    SortList(m_state.sortColumn, m_state.sortAscending);
    ComposePreview(true);
}

// The hint under the date source: what it means, and while the recording date is
// chosen, its shift, how far its reading is and how many rows keep their modification
// date.
void TfrmKorvelMain::ShowDateSourceInfo()
{
    if (!RecordingDatesChosen()) {
        ShowInfo(*lblDatumsQuelleInfo, QStringLiteral("„[&]“ setzt das Änderungsdatum der Datei ein."));
        return;
    }
    const DateCounts counts = CountRecordingDates(*this, nullptr);
    m_selectionDatesUnread = counts.read < counts.selected;
    ShowInfo(*lblDatumsQuelleInfo, RecordingDateInfo(counts, m_state.recordingShiftMinutes, m_maskTakesDate));
}

// The column and the shift belong to the recording date; with the modification date
// they go out of sight, and a sort by the column becomes one by the modification date.
void TfrmKorvelMain::ShowRecordingDateControls()
{
    const bool shown = RecordingDatesChosen();
    m_columnFiller->ShowColumn(ColumnRecordingDate, shown);
    pnlZeitverschiebung->setVisible(shown);
    if (!shown && m_state.sortColumn == ColumnRecordingDate) {
        m_state.sortColumn = ColumnDate;
        SortList(m_state.sortColumn, m_state.sortAscending);
    }
}

void TfrmKorvelMain::ZeitverschiebungChange(int minutes)
{
    m_state.recordingShiftMinutes = minutes;
    m_listModel->SetRecordingShift(RecordingShiftSeconds(), ShiftHint(minutes));
    ShowDateSourceInfo();
    // The shift moves the photos among the rows that keep their modification date.
    if (RecordingDatesChosen() && m_state.sortColumn == ColumnRecordingDate && !ListHeld())
        SortList(m_state.sortColumn, m_state.sortAscending);
    RefreshPreview();
}

std::int64_t TfrmKorvelMain::RecordingShiftSeconds() const
{
    return std::int64_t{m_state.recordingShiftMinutes} * 60;
}

// Every selected name is asked for again, also those with a known date: a file replaced
// since its date was read is read anew (the unchanged ones come from the cache at the
// cost of a stat each), and the preview shows the names before the question. The wait
// is the batch's: the window takes no input but the progress window's "Abbrechen", and
// a close waits for its end.
bool TfrmKorvelMain::WaitForRecordingDatesOfSelection()
{
    if (!RecordingDatesChosen())
        return true;
    std::vector<std::string> names;
    {
        const SelectedRowWalk walk = WalkSelectedRows();
        names.reserve(walk.count);
        for (std::size_t i = 0; i < walk.count; ++i)
            names.emplace_back(walk.next().name);
    }
    const std::size_t total = names.size();
    m_recordingDates->Ask(names);
    if (m_recordingDates->PendingCount() == 0)
        return true;

    bool cancelled = false;
    {
        const QScopedValueRollback<bool> waiting(m_waitingForDates, true);
        LongRun run(this, RunKind::Batch, total, m_runProgressDelay, m_longRun);
        const auto publish = [&] {
            run.Control().Publish({RunProgress::Stage::ReadingDates, total - m_recordingDates->PendingCount(), total});
        };
        publish();
        QEventLoop loop;
        connect(m_recordingDates.get(), &RecordingDateFeed::datesArrived, &loop, [&](bool) {
            publish();
            if (m_recordingDates->PendingCount() == 0)
                loop.quit();
        });
        cancelled = run.WaitUnlessCancelled(loop);
    }
    if (cancelled || m_closeWhenRunEnds) {
        m_recordingDates->Stop();
        ShowDateSourceInfo();
        CloseIfAskedDuringRun();
        return false;
    }
    return true;
}

}  // namespace korvel
