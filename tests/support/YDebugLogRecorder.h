#pragma once
// Test helper: the lines written to the debug log while the recorder observes it, as
// std::u16string values. A mutex guards them, as threads may log while a test reads.
#include "core/YException.h"
#include "tests/support/YTestText.h"

#include <mutex>
#include <string>
#include <vector>

inline std::mutex g_recordedDebugLogMutex;
inline std::vector<std::u16string> g_recordedDebugLog;

inline void RecordDebugLog(const YString& text)
{
    std::lock_guard lock(g_recordedDebugLogMutex);
    g_recordedDebugLog.push_back(U16(text));
}

// Clears the lines and observes the log for its lifetime.
struct DebugLogRecorder {
    DebugLogRecorder()
    {
        g_recordedDebugLog.clear();
        YSetDebugLogObserver(&RecordDebugLog);
    }
    ~DebugLogRecorder() { YSetDebugLogObserver(nullptr); }
    DebugLogRecorder(const DebugLogRecorder&) = delete;
    DebugLogRecorder& operator=(const DebugLogRecorder&) = delete;
};
