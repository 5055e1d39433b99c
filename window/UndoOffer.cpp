#include "window/UndoOffer.h"

#include "engine/RenameBatch.h"
#include "platform/FolderAccessLinux.h"
#include "platform/HistoryFiles.h"
#include "platform/ThreadPriority.h"

#include <QMetaObject>
#include <ctime>

namespace korvel {

namespace {

// The newest record of the folder, read whole, if Zurücknehmen may take it back.
std::shared_ptr<UndoOffer::Offer> FindOffer(const std::vector<HistoryRecord>& records, const std::string& folderPath,
                                            const std::stop_token& stop)
{
    const HistoryRecord* newest = NewestRecordOf(records, folderPath);
    if (newest == nullptr || !MayBeTakenBack(*newest) || stop.stop_requested())
        return nullptr;
    const std::unique_ptr<FolderAccess> folder = OpenFolderAccess(folderPath);
    if (!SameFile(newest->folder, folder->Identity(), IdentityRule::Exact))
        return nullptr;
    // Read without the record's lock, so that a look never stands in the way of another
    // instance taking the record back: what is offered is checked again, locked, when the
    // user takes it back.
    DecodedRunJournal record = LoadRecord(newest->location);
    if (!record.error.empty() || stop.stop_requested())
        return nullptr;
    const std::vector<FileIdentity> now = folder->IdentitiesOf(record.journal.files.newNames);
    if (FilesStillUnderTheirNames(record.journal.files, now, IdentityRuleOf(*folder)) == 0)
        return nullptr;
    auto offer = std::make_shared<UndoOffer::Offer>();
    offer->folderPath = folderPath;
    offer->location = newest->location;
    offer->files = std::move(record.journal.files);
    return offer;
}

}  // namespace

UndoOffer::UndoOffer(QObject* parent) : QObject(parent), m_historyFolder(RunJournalFolder())
{
    qRegisterMetaType<std::shared_ptr<korvel::OfferedUndo>>();
}

UndoOffer::~UndoOffer()
{
    // The jthreads are asked to stop and joined as they go; they post nothing once the
    // generation has moved on.
    ++m_generation;
    m_workers.clear();
}

void UndoOffer::LookFor(const std::string& folderPath)
{
    const std::uint64_t generation = ++m_generation;
    const bool prune = !m_pruned;
    m_pruned = true;
    // Workers that have ended are joined at once; those still looking are told to stop
    // and joined later, so the window never waits for them.
    std::erase_if(m_workers, [](Worker& worker) { return worker.done->load(); });
    for (Worker& worker : m_workers)
        worker.thread.request_stop();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({done, std::jthread([this, generation, prune, folderPath, done,
                                             folder = m_historyFolder](std::stop_token stop) {
                             // The window's start and its list come first.
                             LowerThisThreadsPriority();
                             std::vector<HistoryRecord> records = ReadHistory(folder);
                             std::shared_ptr<Offer> offer = FindOffer(records, folderPath, stop);
                             if (!stop.stop_requested())
                                 QMetaObject::invokeMethod(
                                     this,
                                     [this, generation, offer = std::move(offer)]() mutable {
                                         Deliver(generation, std::move(offer));
                                     },
                                     Qt::QueuedConnection);
                             // Once per run of the program, after the offer: nobody waits
                             // for the removal of old records.
                             if (prune)
                                 PruneHistory(records, std::time(nullptr));
                             *done = true;
                         })});
}

void UndoOffer::Drop()
{
    ++m_generation;
    for (Worker& worker : m_workers)
        worker.thread.request_stop();
}

void UndoOffer::Deliver(std::uint64_t generation, std::shared_ptr<Offer> offer)
{
    if (generation != m_generation)
        return;
    if (offer)
        emit found(std::move(offer));
    emit looked();
}

}  // namespace korvel
