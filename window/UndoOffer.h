#pragma once

#include "engine/History.h"
#include "engine/UndoJournal.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korvel {

// What Zurücknehmen offers for the folder shown: the newest record of the folder when it
// is a batch not yet taken back with at least one file still under its new name. Found
// off the window's thread: a record of 100,000 files is read and each file looked up,
// which must not stop the window. The first look also applies the history's bound.
struct OfferedUndo {
    std::string folderPath;
    std::string location;  // the record
    UndoJournal files;
};

class UndoOffer : public QObject {
    Q_OBJECT
public:
    using Offer = OfferedUndo;

    explicit UndoOffer(QObject* parent = nullptr);
    ~UndoOffer() override;

    // Looks for the offer of a folder; an earlier look still under way is dropped.
    void LookFor(const std::string& folderPath);
    // Drops the look under way.
    void Drop();

    // Test seam: where the records are; the user's state folder by default.
    void SetHistoryFolder(std::string folder) { m_historyFolder = std::move(folder); }

signals:
    // Only the answer to the latest look; none when there is nothing to offer.
    void found(std::shared_ptr<korvel::OfferedUndo> offer);
    // Every look ends with this, offer or not (for tests and the history window).
    void looked();

private:
    void Deliver(std::uint64_t generation, std::shared_ptr<Offer> offer);

    struct Worker {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };

    std::string m_historyFolder;
    std::uint64_t m_generation = 0;
    bool m_pruned = false;
    std::vector<Worker> m_workers;
};

}  // namespace korvel
