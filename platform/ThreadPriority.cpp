#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvel {

// On Linux a thread has a nice value of its own, set by its thread id.
void LowerThisThreadsPriority()
{
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, 10);
}

}  // namespace korvel
