// The recording date as the date of "[&]": asked for off the window's thread for the
// selected rows while it is the chosen source, shown as it arrives, waited for before a
// batch.

#include "window/KorvelMain.h"

#include "window/FileListModel.h"
#include "window/PreviewView.h"
#include "window/LongRun.h"
#include "window/RecordingDateFeed.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace korvel {

namespace {

// As the status line writes its counts.
QString Count(std::size_t number)
{
    return QString::number(static_cast<qulonglong>(number));
}

constexpr int CancelPollInterval = 50;  // ms

struct DateCounts {
    std::size_t selected = 0;
    std::size_t read = 0;       // dated or known to have no date
    std::size_t undated = 0;    // keep their modification date
};

// Counts the rows of a walk taken with mark by what is known of their recording dates,
// and collects the names not read yet where unread is given. The walk's mark tells it
// from the one lookup the walk makes per row.
DateCounts CountRecordingDates(const TfrmKorvelMain::SelectedRowWalk& walk, const PreviewMark& mark,
                               std::vector<std::string>* unread)
{
    DateCounts counts;
    counts.selected = walk.count;
    for (std::size_t i = 0; i < walk.count; ++i) {
        const NameAndDate row = walk.next();
        if (mark == PreviewMark::DateBeingRead) {
            if (unread != nullptr)
                unread->emplace_back(row.name);
            continue;
        }
        ++counts.read;
        counts.undated += mark == PreviewMark::ModificationDate;
    }
    return counts;
}

const QString RecordingDateMeaning = QStringLiteral("„[&]“ setzt das Aufnahmedatum aus Foto- oder Videodaten ein.");

QString RecordingDateInfo(const DateCounts& counts)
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

}  // namespace

void TfrmKorvelMain::SetRecordingDateReader(std::function<std::optional<std::string>(const std::string& path)> read)
{
    m_recordingDates = std::make_unique<RecordingDateFeed>(std::move(read));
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
    PreviewMark mark{};
    std::vector<std::string> unread;
    const DateCounts counts = CountRecordingDates(WalkSelectedRows(&mark), mark, &unread);
    const bool askedAlready =
        unread.size() == m_recordingDates->PendingCount() &&
        std::all_of(unread.begin(), unread.end(), [this](const std::string& name) { return m_recordingDates->IsPending(name); });
    if (!askedAlready)
        m_recordingDates->Ask(unread);
    ShowInfo(*lblDatumsQuelleInfo, m_maskTakesDate ? RecordingDateInfo(counts) : RecordingDateMeaning);
}

void TfrmKorvelMain::RecordingDatesArrived()
{
    if (!RecordingDatesChosen())
        return;
    ShowDateSourceInfo();
    // A change of the selection that waits for its preview brings the dates with it.
    if (!m_previewPending)
        ComposePreview(true);
}

// The hint under the date source: what it means, and while the recording date is
// chosen, how far its reading is and how many rows keep their modification date.
void TfrmKorvelMain::ShowDateSourceInfo()
{
    if (!RecordingDatesChosen()) {
        ShowInfo(*lblDatumsQuelleInfo, QStringLiteral("„[&]“ setzt das Änderungsdatum der Datei ein."));
        return;
    }
    // Without "[&]" in the mask no name takes a date: there is nothing to count.
    if (!m_maskTakesDate) {
        ShowInfo(*lblDatumsQuelleInfo, RecordingDateMeaning);
        return;
    }
    PreviewMark mark{};
    ShowInfo(*lblDatumsQuelleInfo, RecordingDateInfo(CountRecordingDates(WalkSelectedRows(&mark), mark, nullptr)));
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
        connect(m_recordingDates.get(), &RecordingDateFeed::datesArrived, &loop, [&] {
            publish();
            if (m_recordingDates->PendingCount() == 0)
                loop.quit();
        });
        QTimer cancelAsked;
        connect(&cancelAsked, &QTimer::timeout, &loop, [&] {
            if (run.Control().CancelRequested()) {
                cancelled = true;
                loop.quit();
            }
        });
        cancelAsked.start(CancelPollInterval);
        connect(qApp, &QCoreApplication::aboutToQuit, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        loop.exec();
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
