#include "app/YExitStatus.h"

#include <atomic>

namespace {
std::atomic<int> g_reportedExitStatus{0};
}

void YReportExitStatus(YExitStatus status) noexcept
{
    if (status == YExitStatus::kSuccess)
        return;
    int expected = 0;
    g_reportedExitStatus.compare_exchange_strong(expected, int(status));
}

YExitStatus YGetReportedExitStatus() noexcept
{
    return YExitStatus(g_reportedExitStatus.load());
}

YExitStatus YExitStatusOf(const YException& failure, YExitStatus fallback) noexcept
{
    const auto* carrying = dynamic_cast<const YStatusException*>(&failure);
    return carrying ? carrying->status : fallback;
}

void YResetExitStatus() noexcept
{
    g_reportedExitStatus.store(0);
}
