/*
 * Builds the history window and keeps slow reads away from its thread. The constructor only lays
 * out empty lists; Refresh starts a worker that reads the records, and ShowRecords puts them in
 * the upper list. A change of the current row leads to ChosenRecordChanged, whose own worker loads
 * that record's pairs for ShowPairs. Workers touch no widgets: they post results back as queued
 * calls, each carrying a generation number, and a result whose number is no longer current is
 * dropped.
 */
#include "window/HistoryWindow.h"

#include "platform/HistoryFiles.h"
#include "window/MessageText.h"
#include "window/TaskDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvel {

namespace {

QTreeView* ListView(const char* name, const QString& accessible, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(accessible);
    view->setRootIsDecorated(false);
    // Rows must therefore all have the same height in both lists.
    view->setUniformRowHeights(true);  // 100,000 rows are measured by one
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QPushButton* Button(const char* name, const QString& caption, const QString& accessible, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessible);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a list
    // could set one off.
    button->setAutoDefault(false);
    return button;
}

QString PlaceText(const std::string& folder)
{
    // The limits are plain words in this sentence, not values taken from the code that deletes, so
    // a changed limit has to be changed here too.
    return QStringLiteral("Korvel behält jede Umbenennung und jede Zurücknahme als Eintrag im Ordner %1: die "
                          "Einträge der letzten 90 Tage, höchstens die neuesten 100 und zusammen etwa 200 MB. "
                          "Ältere Einträge werden beim Start gelöscht.")
        .arg(ForDisplay(folder));
}

}  // namespace

HistoryWindow::HistoryWindow(QWidget* parent) : QDialog(parent), m_folder(RunJournalFolder())
{
    setObjectName(QStringLiteral("frmVerlauf"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setAccessibleName(QStringLiteral("Verlauf der Umbenennungen"));
    // This call replaces all flags at once, so the title bar, close and maximize hints have to be
    // listed together.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    m_records = new HistoryListModel(this);
    m_pairs = new RecordPairsModel(this);

    lblVerlaufOrt = new QLabel(this);
    lblVerlaufOrt->setObjectName(QStringLiteral("lblVerlaufOrt"));
    lblVerlaufOrt->setWordWrap(true);
    // A folder name containing markup characters is shown literally instead of being read as rich
    // text.
    lblVerlaufOrt->setTextFormat(Qt::PlainText);
    lblVerlaufOrt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tvVerlauf = ListView("tvVerlauf", QStringLiteral("Einträge des Verlaufs, die neuesten zuerst"), this);
    tvVerlauf->setModel(m_records);
    tvVerlauf->setSelectionMode(QAbstractItemView::SingleSelection);
    lblVerlaufPaare = new QLabel(this);
    lblVerlaufPaare->setObjectName(QStringLiteral("lblVerlaufPaare"));
    lblVerlaufPaare->setTextFormat(Qt::PlainText);
    tvVerlaufPaare = ListView("tvVerlaufPaare",
                              QStringLiteral("Alle Dateien des gewählten Eintrags, Name vorher und nachher"), this);
    tvVerlaufPaare->setModel(m_pairs);
    tvVerlaufPaare->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The buddy makes the "&" in the caption set by ShowPairs a keyboard mnemonic that moves the
    // focus to the pairs.
    lblVerlaufPaare->setBuddy(tvVerlaufPaare);

    bbVerlaufZuruecknehmen = Button("bbVerlaufZuruecknehmen", QStringLiteral("&Zurücknehmen"),
                                    QStringLiteral("Den gewählten Eintrag zurücknehmen"), this);
    bbVerlaufLoeschen = Button("bbVerlaufLoeschen", QStringLiteral("Verlauf &löschen …"),
                               QStringLiteral("Alle Einträge des Verlaufs löschen"), this);
    bbVerlaufSchliessen = Button("bbVerlaufSchliessen", QStringLiteral("&Schließen"),
                                 QStringLiteral("Den Verlauf schließen"), this);

    auto* pairsArea = new QWidget(this);
    auto* pairsLayout = new QVBoxLayout(pairsArea);
    pairsLayout->setContentsMargins(0, 0, 0, 0);
    pairsLayout->addWidget(lblVerlaufPaare);
    pairsLayout->addWidget(tvVerlaufPaare);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splVerlauf"));
    splitter->addWidget(tvVerlauf);
    splitter->addWidget(pairsArea);
    splitter->setChildrenCollapsible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbVerlaufZuruecknehmen);
    buttons->addWidget(bbVerlaufLoeschen);
    buttons->addStretch();
    buttons->addWidget(bbVerlaufSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVerlaufOrt);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(860, 560);

    // The selection model comes into being with setModel and is replaced by another setModel, so
    // this connection has to follow it.
    connect(tvVerlauf->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::ChosenRecordChanged);
    connect(bbVerlaufZuruecknehmen, &QPushButton::clicked, this, &HistoryWindow::TakeBackChosen);
    connect(bbVerlaufLoeschen, &QPushButton::clicked, this, &HistoryWindow::ClearHistory);
    connect(bbVerlaufSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    // Needs both models and all buttons to exist; with no records yet it turns off taking back and
    // clearing.
    UpdateButtons();
}

// The workers capture this and post to it, so they must end while the object is still whole. The
// raised counters make every result already posted count as outdated.
HistoryWindow::~HistoryWindow()
{
    ++m_recordsGeneration;
    ++m_pairsGeneration;
    m_workers.clear();  // each asked to stop and joined
}

// Runs work on a new thread and keeps the thread in m_workers. Starting another read does not stop
// an earlier one: that one runs to its end and its generation number gets the result dropped. A
// stop is requested only when a Worker is destroyed.
template <typename Work>
void HistoryWindow::OffThread(Work work)
{
    // Destroying a jthread joins it, so only workers that have set done are removed; the window's
    // thread then has next to nothing to wait for.
    std::erase_if(m_workers, [](Worker& worker) { return worker.done->load(); });
    // Shared between the thread and its Worker entry, so the flag stays valid when the vector
    // moves its entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({done, std::jthread([work = std::move(work), done](std::stop_token stop) mutable {
                             work(stop);
                             *done = true;
                         })});
}

void HistoryWindow::Refresh()
{
    lblVerlaufOrt->setText(PlaceText(m_folder));
    // Raised before the worker starts. With two quick calls numbered 1 and 2, the result of 1 is
    // ignored whenever it arrives, even after that of 2.
    const std::uint64_t generation = ++m_recordsGeneration;
    OffThread([this, generation, folder = m_folder](const std::stop_token& stop) {
        std::vector<HistoryListModel::Entry> entries;
        for (HistoryRecord& record : ReadHistory(folder)) {
            // Ends without posting anything, so a partly built list is never shown.
            if (stop.stop_requested())
                return;
            // Has to be worked out before the next line moves the record away.
            const bool reached = FolderOfRecordReached(record);
            entries.push_back({std::move(record), reached});
        }
        // The queued call runs on the window's thread, the only one that may touch models and
        // widgets.
        QMetaObject::invokeMethod(
            this, [this, generation, entries = std::move(entries)]() mutable { ShowRecords(generation, std::move(entries)); },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::ShowRecords(std::uint64_t generation, std::vector<HistoryListModel::Entry> entries)
{
    if (generation != m_recordsGeneration)
        return;
    // A copy, because a change of the current row while the entries are replaced would let
    // ChosenRecordChanged overwrite m_chosen.
    const std::string chosen = m_chosen;
    m_records->SetEntries(std::move(entries));
    for (int column = 0; column < HistoryListModel::ColumnExample; ++column)
        tvVerlauf->resizeColumnToContents(column);
    // A negative row means the earlier choice is gone; the first row then takes its place if there
    // is one.
    int row = m_records->RowOf(chosen);
    if (row < 0 && m_records->rowCount() > 0)
        row = 0;
    // With this left filled, ChosenRecordChanged would take the same record for unchanged and not
    // read its pairs again.
    m_chosen.clear();
    if (row >= 0)
        tvVerlauf->setCurrentIndex(m_records->index(row, 0));
    else
        ChosenRecordChanged();
    if (m_records->rowCount() == 0)
        lblVerlaufPaare->setText(QStringLiteral("Der Verlauf ist leer."));
    // The pairs of the current row may still be loading here; pairsShown reports those separately.
    emit recordsShown();
}

// Without a current index the row is -1. Callers test for null and use the pointer at once; what a
// worker needs later, the location, is copied.
const HistoryListModel::Entry* HistoryWindow::Chosen() const
{
    return m_records->EntryAt(tvVerlauf->currentIndex().row());
}

void HistoryWindow::ChosenRecordChanged()
{
    const HistoryListModel::Entry* entry = Chosen();
    // Comes before the comparison below, since the row count or the record's state can change
    // while the location stays the same.
    UpdateButtons();
    const std::string location = entry ? entry->record.location : std::string();
    if (location == m_chosen)
        return;
    m_chosen = location;
    m_pairs->Clear();
    // Raised even when nothing is chosen, so that pairs still being read for the previous record
    // cannot turn up afterwards.
    const std::uint64_t generation = ++m_pairsGeneration;
    if (entry == nullptr) {
        lblVerlaufPaare->setText(QString());
        return;
    }
    lblVerlaufPaare->setText(QStringLiteral("Dateien werden gelesen …"));
    OffThread([this, generation, location](const std::stop_token& stop) {
        DecodedRunJournal record = LoadRecord(location);
        // LoadRecord gets no stop token, so a stop takes effect only once it has returned.
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, journal = std::move(record.journal), error = std::move(record.error)]() mutable {
                ShowPairs(generation, std::move(journal), std::move(error));
            },
            Qt::QueuedConnection);
    });
}

// Accepts only the pairs of the latest choice. On an error the list stays empty, as
// ChosenRecordChanged cleared it before the read; pairsShown is emitted either way, but not for an
// outdated result.
void HistoryWindow::ShowPairs(std::uint64_t generation, RunJournal record, std::string error)
{
    if (generation != m_pairsGeneration)
        return;
    if (!error.empty()) {
        lblVerlaufPaare->setText(QStringLiteral("Der Eintrag kann nicht gelesen werden (%1).").arg(ForDisplay(error)));
        emit pairsShown();
        return;
    }
    // Taken before the record is moved into the model below. German grouping shows 12345 as
    // "12.345".
    const std::size_t count = record.files.Size();
    lblVerlaufPaare->setText(
        QStringLiteral("&Dateien des Eintrags (%1):")
            .arg(QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(count))));
    m_pairs->SetRecord(std::move(record));
    tvVerlaufPaare->resizeColumnToContents(0);
    emit pairsShown();
}

// Taking back needs a chosen record that has ended and holds at least one file; clearing needs
// only a non-empty list, whatever is chosen.
void HistoryWindow::UpdateButtons()
{
    const HistoryListModel::Entry* entry = Chosen();
    bbVerlaufZuruecknehmen->setEnabled(entry != nullptr && entry->record.state == RunState::Ended &&
                                       entry->record.files > 0);
    bbVerlaufLoeschen->setEnabled(m_records->rowCount() > 0);
}

// The signal passes a reference to the entry's own string, so a receiver that needs it after the
// entries are replaced must copy it.
void HistoryWindow::TakeBackChosen()
{
    if (const HistoryListModel::Entry* entry = Chosen())
        emit takeBackRequested(entry->record.location);
}

void HistoryWindow::ClearHistory()
{
    TaskDialogSetup setup;
    setup.title = QStringLiteral("Verlauf");
    setup.heading = QStringLiteral("Verlauf löschen");
    setup.text = QStringLiteral("Sollen alle %1 Einträge des Verlaufs gelöscht werden?\r\rDanach lässt sich keine "
                                "dieser Umbenennungen mehr zurücknehmen.")
                     .arg(m_records->rowCount());
    setup.icon = TaskDialogIcon::Question;
    setup.buttons = TaskButtonYes | TaskButtonNo;
    setup.defaultButton = TaskButtonNo;
    // Any answer other than Yes leaves the records alone, and No is the default button.
    if (TaskDialog::Show(this, setup) != TaskButtonYes)
        return;
    // Returns how many records stayed. The signal and the new read below happen in either case, so
    // records that were kept appear in the list again.
    const std::size_t kept = RemoveAllRecords(m_folder);
    if (kept > 0)
        TaskDialog::Show(this, TaskDialog::Refusal(
                                   QStringLiteral("%1 Einträge werden gerade in einem anderen Korvel-Fenster "
                                                  "zurückgenommen und bleiben.")
                                       .arg(kept)));
    emit historyCleared();
    Refresh();
}

}  // namespace korvel
