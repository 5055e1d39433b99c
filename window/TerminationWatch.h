#pragma once

#include "platform/TerminationSignals.h"

#include <QObject>

class QSocketNotifier;

namespace korvel {

// The termination signals read by the event loop: `requested` is emitted once, for the
// first SIGTERM, SIGHUP or SIGINT; the main window then ends as a close does. Made once,
// before the main window is first shown, so that a signal during the start's questions
// counts too.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;

signals:
    void requested(int signalNumber);

private:
    void Read();

    TerminationSignals m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace korvel
