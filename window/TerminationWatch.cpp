/*
 * Brings termination signals into the event loop: a notifier on their descriptor calls Read, which
 * emits the number it takes.
 */
#include "window/TerminationWatch.h"

#include <QSocketNotifier>

namespace korvel {

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent)
{
    // Without a descriptor there is no notifier, so requested is never emitted.
    if (m_signals.Handle() < 0)
        return;
    m_notifier = new QSocketNotifier(m_signals.Handle(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatch::Read);
}

TerminationWatch::~TerminationWatch() = default;

void TerminationWatch::Read()
{
    if (const int signalNumber = m_signals.Take(); signalNumber != 0)
        emit requested(signalNumber);
}

}  // namespace korvel
