#pragma once

#include "filelist/RecordingDates.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvel {

class FileListModel;

// The recording dates of the rows of the list shown. They are read off the window's
// thread by a RecordingDateReader; whatever arrived during one turn of the event loop is
// put into the list's rows at once on the window's thread and announced by one
// datesArrived(), so a thousand dates from the cache cost one refresh, not a thousand.
// The rows asked for (the selection) are read first, then every other row of the list.
class RecordingDateFeed : public QObject {
    Q_OBJECT
public:
    RecordingDateFeed(FileListModel& rows, RecordingDateReader::ReadFunction read = ReadRecordingDate,
                      QObject* parent = nullptr);
    // The reads under way end first (each is bounded), then the feed goes.
    ~RecordingDateFeed() override;

    // The list of folder was read (at every fill): its rows know no date yet. The reader
    // keeps what it read of the folder's files as long as the folder stays, so after a
    // rename or an undo the unchanged files come from its cache.
    void NewList(const std::string& folder);

    // These names are to be read, in this order, in place of those asked for before.
    // A name whose date is known is read again too: the reader answers from its cache
    // unless the file changed.
    void Ask(const std::vector<std::string>& names);
    // These are read when no name asked for waits, each once for the list shown.
    void ReadAfterwards(std::vector<std::string> names);
    // Nothing more is read; the reads under way still arrive.
    void Stop();

    // While an object of this lives, the rows' dates stay exactly as they are (a batch
    // works on them); what arrives meanwhile is taken over afterwards.
    class Held {
    public:
        explicit Held(RecordingDateFeed& feed);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        RecordingDateFeed& m_feed;
    };

    // Names of the last Ask that have not arrived yet.
    std::size_t PendingCount() const { return m_pending.size(); }
    bool IsPending(std::string_view name) const { return m_pending.find(name) != m_pending.end(); }

signals:
    // asked: among the dates were some of the names asked for.
    void datesArrived(bool asked);

private:
    void Deliver(RecordingDateResult result);
    void TakeArrived();

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    FileListModel& m_rows;
    int m_holds = 0;
    std::mutex m_inboxLock;
    std::vector<RecordingDateResult> m_inbox;
    bool m_takeOverPosted = false;

    std::string m_folder;
    std::uint64_t m_visit = 0;
    std::unordered_set<std::string, NameHash, std::equal_to<>> m_pending;
    // Last, so that it goes first: its threads deliver into the members above.
    std::unique_ptr<RecordingDateReader> m_reader;
};

}  // namespace korvel
