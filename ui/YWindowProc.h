#pragma once
// YWindowProc: the window procedure of the portable window system. It turns the queue's messages
// for a window into input records for the control tree (YControl::DispatchEvent) and calls the
// control operations for focus, size, timers, capture, leave and dropped files; painting, closing
// and the other window messages keep the window system's own handling.
#include "ui/YWindowMessage.h"

class YControl;
class YWindowSystemPortable;

class YWindowProc final : public YWindowProcedure {
public:
    // Longest title of a foreign window read for the deactivation rule.
    static constexpr size_t kTitleLength = 256;

    explicit YWindowProc(YWindowSystemPortable& system) : m_system(system) {}

    void HandleMessage(YWindowMessage& message) override;
    // The mouse part: activation of an inactive window, the input block, then dispatch. The
    // answer is non-zero when the event counts as handled.
    int WndProcMouse(YWindowMessage& message, int kind, int wheelDelta, bool readStateNow,
                     bool press);

private:
    void HandleKey(YWindowMessage& message, int kind, const char* context);
    void HandleKillFocus(YWindowMessage& message);
    void HandleDrop(YWindowMessage& message);

    YWindowSystemPortable& m_system;
};
