#include "window/RecordingDateFeed.h"

#include "window/FileListModel.h"

#include <utility>

namespace korvel {

RecordingDateFeed::RecordingDateFeed(FileListModel& rows, RecordingDateReader::ReadFunction read, QObject* parent)
    : QObject(parent),
      m_rows(rows),
      m_reader(std::make_unique<RecordingDateReader>([this](RecordingDateResult result) { Deliver(std::move(result)); },
                                                     2, std::move(read)))
{
}

RecordingDateFeed::~RecordingDateFeed()
{
    m_reader.reset();
}

// On a reader thread: the result waits in the inbox, and the first one of a turn posts
// the take-over.
void RecordingDateFeed::Deliver(RecordingDateResult result)
{
    const std::lock_guard lock(m_inboxLock);
    m_inbox.push_back(std::move(result));
    if (std::exchange(m_takeOverPosted, true))
        return;
    QMetaObject::invokeMethod(this, &RecordingDateFeed::TakeArrived, Qt::QueuedConnection);
}

RecordingDateFeed::Held::Held(RecordingDateFeed& feed) : m_feed(feed)
{
    ++m_feed.m_holds;
}

RecordingDateFeed::Held::~Held()
{
    if (--m_feed.m_holds == 0)
        QMetaObject::invokeMethod(&m_feed, &RecordingDateFeed::TakeArrived, Qt::QueuedConnection);
}

void RecordingDateFeed::TakeArrived()
{
    if (m_holds > 0)
        return;  // taken over when the hold ends; no more take-overs are posted meanwhile
    std::vector<RecordingDateResult> arrived;
    {
        const std::lock_guard lock(m_inboxLock);
        arrived.swap(m_inbox);
        m_takeOverPosted = false;
    }
    std::erase_if(arrived, [this](const RecordingDateResult& result) { return result.visit != m_visit; });
    if (arrived.empty())
        return;  // of a list read before the one shown
    bool asked = false;
    for (const RecordingDateResult& result : arrived) {
        if (const auto pending = m_pending.find(result.name); pending != m_pending.end()) {
            m_pending.erase(pending);
            asked = true;
        }
    }
    m_rows.TakeRecordingDates(arrived);
    emit datesArrived(asked);
}

void RecordingDateFeed::NewList(const std::string& folder)
{
    // The window never reads the list again while a batch holds the dates.
    Q_ASSERT(m_holds == 0);
    m_visit = folder == m_folder ? m_reader->ListReadAgain() : m_reader->SetFolder(folder);
    m_folder = folder;
    m_pending.clear();
}

void RecordingDateFeed::Ask(const std::vector<std::string>& names)
{
    m_pending.clear();
    m_pending.insert(names.begin(), names.end());
    m_reader->Request(names);
}

void RecordingDateFeed::ReadAfterwards(std::vector<std::string> names)
{
    m_reader->ReadAfterwards(std::move(names));
}

void RecordingDateFeed::Stop()
{
    m_reader->Cancel();
    m_pending.clear();
}

}  // namespace korvel
