#include "platform/YPlatformThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int NiceFor(int priority)
{
    if (priority >= 15)
        return -20;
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
    if (priority <= -15)
        return sched_setscheduler(threadId, SCHED_IDLE, &param) == 0;
    // Real-time policies are left alone: only the normal time-sharing levels are ours to set.
    int policy = sched_getscheduler(threadId);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH && policy != SCHED_IDLE)
        return false;
    if (policy != SCHED_OTHER && sched_setscheduler(threadId, SCHED_OTHER, &param) != 0)
        return false;
    return setpriority(PRIO_PROCESS, id_t(threadId), NiceFor(priority)) == 0;
}
