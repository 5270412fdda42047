#pragma once
// Test helpers of the X11 tests: one Xvfb server for the whole executable, and a sink that
// records the backend's raw input.
#include "platform/YPlatformClock.h"
#include "platform/YWindowBackend.h"
#include "tests/support/YTestDeadline.h"
#include "tests/support/YXvfbServer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The display of the executable's Xvfb server, started on first use.
inline const std::string& YX11TestDisplay()
{
    static std::unique_ptr<YXvfbServer> server = std::make_unique<YXvfbServer>();
    return server->Display();
}

class YRecordingSink : public YWindowInputSink {
public:
    void OnRawInput(const YRawInput& input) override
    {
        std::lock_guard lock(m_lock);
        m_inputs.push_back(input);
    }
    // Drops are taken wherever the window accepts them, unless a test says otherwise.
    bool TakesDrop(void*, int32_t, int32_t) override { return takesDrops.load(); }
    std::atomic<bool> takesDrops{true};
    std::vector<YRawInput> Take()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_inputs, {});
    }
    std::vector<YRawInput> Peek()
    {
        std::lock_guard lock(m_lock);
        return m_inputs;
    }

private:
    std::mutex m_lock;
    std::vector<YRawInput> m_inputs;
};

// Lets the backend read input until done() holds or the time is up; returns done(). The time is
// milliseconds when given (a wait that lets a moment pass), else until the test's deadline: a
// loaded machine makes the wait long, never failed.
inline bool YWaitFor(YWindowBackend& backend, const std::function<bool()>& done,
                     int64_t milliseconds = -1)
{
    const int64_t until =
        YPlatformMilliseconds() + (milliseconds >= 0 ? milliseconds : YTestMillisecondsLeft());
    while (!done()) {
        int64_t now = YPlatformMilliseconds();
        if (now >= until)
            return false;
        backend.Wait(std::min(until, now + 20));
    }
    return true;
}
