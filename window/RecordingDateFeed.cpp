#include "window/RecordingDateFeed.h"

#include <utility>

namespace korvel {

RecordingDateFeed::RecordingDateFeed(RecordingDateReader::ReadFunction read, QObject* parent)
    : QObject(parent),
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
    bool taken = false;
    for (RecordingDateResult& result : arrived) {
        if (result.visit != m_visit)
            continue;  // of a list read before the one shown
        if (const auto pending = m_pending.find(result.name); pending != m_pending.end())
            m_pending.erase(pending);
        m_dates.insert_or_assign(std::move(result.name), std::move(result.date));
        taken = true;
    }
    if (taken)
        emit datesArrived();
}

void RecordingDateFeed::NewList(const std::string& folder)
{
    // The window never reads the list again while a batch holds the dates.
    Q_ASSERT(m_holds == 0);
    m_visit = folder == m_folder ? m_reader->ListReadAgain() : m_reader->SetFolder(folder);
    m_folder = folder;
    m_dates.clear();
    m_pending.clear();
}

void RecordingDateFeed::Ask(const std::vector<std::string>& names)
{
    m_pending.clear();
    m_pending.insert(names.begin(), names.end());
    m_reader->Request(names);
}

void RecordingDateFeed::Stop()
{
    m_reader->Cancel();
    m_pending.clear();
}

RecordingDateFeed::Lookup RecordingDateFeed::Find(std::string_view name) const
{
    if (const auto known = m_dates.find(name); known != m_dates.end()) {
        if (known->second)
            return {State::Dated, &*known->second};
        return {State::Undated, nullptr};
    }
    return {State::NotRead, nullptr};
}

}  // namespace korvel
