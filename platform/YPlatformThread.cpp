#include "platform/YPlatformThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int NiceFor(int priority)
{
    if (priority >= 15)
        return -20;
    // The idle level is the last time-sharing one, not SCHED_IDLE: an idle-policy thread gets
    // nothing while other work keeps every processor busy, and repaints requested from worker
    // threads would stall for as long as that lasts.
    if (priority <= -15)
        return 19;
    switch (priority) {
    case -2: return 10;
    case -1: return 5;
    case 1: return -5;
    case 2: return -10;
    default: return 0;
    }
}

} // namespace

int YPlatformCurrentThreadId()
{
    return int(gettid());
}

bool YPlatformSetThreadPriority(int threadId, int priority)
{
    sched_param param{};
    // Real-time policies are left alone: only the normal time-sharing levels are ours to set.
    int policy = sched_getscheduler(threadId);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH && policy != SCHED_IDLE)
        return false;
    if (policy != SCHED_OTHER && sched_setscheduler(threadId, SCHED_OTHER, &param) != 0)
        return false;
    return setpriority(PRIO_PROCESS, id_t(threadId), NiceFor(priority)) == 0;
}
