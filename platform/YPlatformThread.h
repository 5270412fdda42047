#pragma once
// Thread identity and scheduling levels of the system's threads.

// The system's id of the calling thread.
int YPlatformCurrentThreadId();

// Applies a scheduling level to a live thread of this process: -15 idle, -2 and -1 below normal,
// 0 normal, 1 and 2 above normal, 15 time-critical. Below normal lowers the thread's nice value
// (idle uses the idle policy); above normal raises it, which the system allows only with
// privileges. False when the system refuses.
bool YPlatformSetThreadPriority(int threadId, int priority);
