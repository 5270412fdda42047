/*
 * Holds the run's outcome in one atomic integer, where 0 means that no failure was reported. Any
 * thread may report without a lock.
 */
#include "app/YExitStatus.h"

#include "core/YSystemText.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {
std::atomic<int> g_reportedExitStatus{0};
}

void YReportExitStatus(YExitStatus status) noexcept
{
    if (status == YExitStatus::kSuccess)
        return;
    int expected = 0;
    // Stores only while the value is still 0: after kFailed (1), a later kAborted (2) finds 1 and
    // changes nothing.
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

void YTellWithoutDisplay(const YDisplayLost& lost, const YString& outcome) noexcept
{
    // Building the text can allocate and throw, which would end the process if it left this
    // noexcept function.
    try {
        std::string text = YToSystemText(lost.message) + "\n";
        if (!outcome.IsEmpty())
            text += YToSystemText(outcome) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    } catch (...) {
        // Standard error is the last place to tell it.
    }
}
