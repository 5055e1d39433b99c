#pragma once

#include "filelist/FileList.h"
#include "filelist/media/RecordingTime.h"
#include "platform/FileVersion.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel {

// A file's recording date, or nothing for an entry without one (a folder, a document, a
// photo without EXIF, a damaged file), which keeps its modification date.
using RecordingDateOrNone = std::optional<RecordingDate>;

// A photo's date as its camera wrote it; a video's UTC moment on the local clock.
RecordingDate RecordingDateOf(const RecordedTime& time);

// The recording date of the file at path; reads the file (see ReadRecordedTime).
RecordingDateOrNone ReadRecordingDate(const std::string& path);

// The recording dates read during one folder visit, by the version of the file they were
// read from, so a renamed file keeps its date and a replaced or rewritten one is read
// again. Safe to use from several threads at once.
class RecordingDateCache {
public:
    // The date stored for this version: a date, or the fact that it has none; nothing
    // when the version was never read.
    std::optional<RecordingDateOrNone> Find(const FileVersion& version) const;
    void Store(const FileVersion& version, const RecordingDateOrNone& date);
    void Clear();

private:
    struct VersionHash {
        std::size_t operator()(const FileVersion& version) const;
    };

    mutable std::mutex m_lock;
    std::unordered_map<FileVersion, RecordingDateOrNone, VersionHash> m_dates;
};

// One answer of the reader: the date of one name of the folder visit it belongs to.
struct RecordingDateResult {
    std::uint64_t visit = 0;
    std::string name;
    RecordingDateOrNone date;
};

// Reads the recording dates of a folder's entries on threads of its own, each file once
// per folder visit, and hands each result over as soon as it is known. No call waits for
// a file: the caller (the window's thread) asks and goes on, and the answers come
// through the delivery function, on a reader thread.
//
// The window sets the folder at every change of folder, asks for the dates it does not
// know yet of the rows it needs first (the selected ones) whenever that set changes,
// hands over the names of all rows to be read after them, and fills in its rows as the
// dates arrive; after a refill of the list (a rename, an undo) it asks again, and the
// unchanged files then come from the cache without being read. The delivery function
// is called on a reader thread, by two at a time where there are two; it should pass
// the result to the window's thread (a queued call) and return. A result whose visit is
// not the current one came from an earlier folder and is to be dropped.
class RecordingDateReader {
public:
    using ReadFunction = std::function<RecordingDateOrNone(const std::string& path)>;
    using DeliverFunction = std::function<void(RecordingDateResult result)>;

    // threadCount readers are started at once and wait for work; read is replaceable
    // for tests.
    explicit RecordingDateReader(DeliverFunction deliver, unsigned threadCount = 2,
                                 ReadFunction read = ReadRecordingDate);
    // Drops what waits, lets the reads under way end (their results are still
    // delivered), and ends the threads. The delivery function must stay callable until
    // the reader is gone.
    ~RecordingDateReader();

    RecordingDateReader(const RecordingDateReader&) = delete;
    RecordingDateReader& operator=(const RecordingDateReader&) = delete;

    // Starts a visit of folder (with or without its final "/"): forgets every date read
    // and every name still waiting. Returns the new visit's number, which its results
    // carry.
    std::uint64_t SetFolder(const std::string& folder);

    // Starts a new visit of the same folder after its list was read again (after a
    // rename or an undo the names may stand for other files): drops every name still
    // waiting and the results under way, like SetFolder, but keeps the dates read, which
    // belong to the files' versions, not to their names. Returns the new visit's number.
    std::uint64_t ListReadAgain();

    // The dates of these names of the folder, read in this order before anything else.
    // Names still waiting from an earlier request and not among these are no longer
    // read. Each name of the request is delivered exactly once (a name asked for twice
    // too), unless a later request, a cancel or a new visit drops it before its read
    // began; a name whose read is under way is delivered by that read. Before the
    // first folder is set nothing is read.
    void Request(const std::vector<std::string>& names);

    // Names to be read when no requested one waits, in this order, in place of those
    // handed over before: each one not yet delivered or under way in this visit, once.
    // A new visit drops them; a request goes before them, a cancel stops them too.
    void ReadAfterwards(std::vector<std::string> names);

    // Drops every name still waiting, requested or handed over to be read afterwards;
    // the reads under way end and are delivered.
    void Cancel();

    // The names requested in this visit and not delivered yet.
    std::size_t Waiting() const;

    // Waits until nothing is waiting (requested or to be read afterwards) or being read,
    // or the time is up; true when idle. Not for the window's thread.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

private:
    void Work();
    void ForgetVisit();
    bool NextName(std::string& name);
    bool Idle() const;
    RecordingDateOrNone DateOf(const std::string& path);

    DeliverFunction m_deliver;
    ReadFunction m_read;
    RecordingDateCache m_cache;

    mutable std::mutex m_lock;
    std::condition_variable m_workArrived;
    std::condition_variable m_becameIdle;
    std::string m_folder;
    std::uint64_t m_visit = 0;
    std::deque<std::string> m_waiting;
    std::vector<std::string> m_afterwards;       // read when nothing waits, from m_nextAfterwards on
    std::size_t m_nextAfterwards = 0;
    std::unordered_set<std::string> m_delivered; // names of the current visit delivered
    std::unordered_set<std::string> m_underWay;  // names of the current visit being read
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace korvel
