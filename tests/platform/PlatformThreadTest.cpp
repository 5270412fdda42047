#include "platform/YPlatformThread.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

// Lowering needs no privileges; the test checks what the system reports for the thread.
TEST(PlatformThread, LowersAThreadToBelowNormalAndIdle)
{
    id_t mainThread = id_t(YPlatformCurrentThreadId());
    int mainNice = getpriority(PRIO_PROCESS, mainThread);
    std::thread([] {
        int self = YPlatformCurrentThreadId();
        EXPECT_GT(self, 0);
        ASSERT_TRUE(YPlatformSetThreadPriority(self, -1));
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), 5);
        ASSERT_TRUE(YPlatformSetThreadPriority(self, -2));
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), 10);
        ASSERT_TRUE(YPlatformSetThreadPriority(self, -15));
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), 19);
        // Still scheduled while other work keeps every processor busy.
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    }).join();
    EXPECT_EQ(getpriority(PRIO_PROCESS, mainThread), mainNice) << "only that thread changed";
}
