#pragma once

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) as events of the
// program instead of an end on the spot: the handler only writes the signal's number
// into a pipe, which the event loop reads; the program then ends as a close does, after
// a batch under way has been turned back.
//
// A second of these signals ends the process at once, the way the signal itself would:
// whatever is still under way is left as a crash leaves it, for the next start's
// recovery.

namespace korvel {

class TerminationSignals {
public:
    // Installs the handlers; one object at a time. The previous handlers come back when
    // it ends.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The read end of the pipe: readable once a signal has arrived. -1 when the pipe
    // could not be made (the signals then keep their usual effect).
    int Handle() const { return m_readEnd; }

    // The signal that arrived, taken out of the pipe; 0 when none is waiting.
    int Take();

private:
    int m_readEnd = -1;
};

}  // namespace korvel
