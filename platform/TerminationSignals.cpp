#include "platform/TerminationSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::array<int, 3> Watched = {SIGTERM, SIGHUP, SIGINT};

// Read and written by the handler: only lock-free atomics and plain handles.
volatile sig_atomic_t g_received = 0;
int g_writeEnd = -1;
std::array<struct sigaction, Watched.size()> g_previous {};

// Async-signal-safe calls only: write, signal, raise. The second signal takes back its
// usual disposition and is raised again, which ends the process once the handler
// returns.
void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    if (g_received != 0) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
    } else {
        g_received = signalNumber;
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up; nothing is lost.
        (void)!write(g_writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Every watched signal waits while the handler runs for another one.
    for (const int watched : Watched)
        sigaddset(&action.sa_mask, watched);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Watched.size(); ++i)
        sigaction(Watched[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_readEnd < 0)
        return;
    for (std::size_t i = 0; i < Watched.size(); ++i)
        sigaction(Watched[i], &g_previous[i], nullptr);
    close(m_readEnd);
    close(g_writeEnd);
    g_writeEnd = -1;
    g_received = 0;
}

int TerminationSignals::Take()
{
    unsigned char byte = 0;
    int taken = 0;
    while (read(m_readEnd, &byte, 1) == 1)
        taken = byte;
    return taken;
}

}  // namespace korvel
