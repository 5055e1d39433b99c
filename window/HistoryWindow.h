#pragma once

#include "window/HistoryModels.h"

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

namespace korvel {

// "Verlauf": the records of the history, newest first, and every pair of the one
// chosen. "Zurücknehmen" asks the main window to take the chosen record back (the main
// window runs it, with its progress, cancel and journal); "Verlauf löschen" removes the
// records after a question. Records and pairs are read off the window's thread.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent);
    ~HistoryWindow() override;

    // Reads the records again; the chosen one stays chosen where it is still there.
    void Refresh();

    // Test seam: where the records are.
    void SetHistoryFolder(std::string folder) { m_folder = std::move(folder); }

    const HistoryListModel& Records() const { return *m_records; }
    const RecordPairsModel& Pairs() const { return *m_pairs; }

signals:
    void takeBackRequested(const std::string& location);
    void historyCleared();
    // Records or pairs have arrived (for tests).
    void recordsShown();
    void pairsShown();

private:
    void ShowRecords(std::uint64_t generation, std::vector<HistoryListModel::Entry> entries);
    void ShowPairs(std::uint64_t generation, RunJournal record, std::string error);
    void ChosenRecordChanged();
    void UpdateButtons();
    void TakeBackChosen();
    void ClearHistory();
    const HistoryListModel::Entry* Chosen() const;
    template <typename Work>
    void OffThread(Work work);

    std::string m_folder;
    HistoryListModel* m_records = nullptr;
    RecordPairsModel* m_pairs = nullptr;
    QLabel* lblVerlaufOrt = nullptr;
    QTreeView* tvVerlauf = nullptr;
    QLabel* lblVerlaufPaare = nullptr;
    QTreeView* tvVerlaufPaare = nullptr;
    QPushButton* bbVerlaufZuruecknehmen = nullptr;
    QPushButton* bbVerlaufLoeschen = nullptr;
    QPushButton* bbVerlaufSchliessen = nullptr;
    std::string m_chosen;  // location of the chosen record
    std::uint64_t m_recordsGeneration = 0;
    std::uint64_t m_pairsGeneration = 0;
    struct Worker {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::vector<Worker> m_workers;
};

}  // namespace korvel
