#pragma once
// The setup engine's progress bars and status lines over the setup windows' controls, and the
// wait for a setup thread on the GUI thread.
#include "app/YProgressDisplay.h"
#include "core/YEvent.h"
#include "ui/YControlContent.h"

#include <atomic>
#include <functional>

class YControl;
class YControlContent;
class YProgressBar;
class YThread;

// A rich-text document parsed from STML source, as a content record whose text is the source.
YContentDataRef YMakeSTMLContent(const YString& text);

// A line of plain text, or of STML parsed, shown by a content control; one line, not wrapped.
class YControlStatusDisplay : public YStatusDisplay {
public:
    YControlStatusDisplay(YControlContent*& control, bool stml) noexcept
        : m_control(control), m_stml(stml)
    {
    }
    void SetText(const YString& text) override;

private:
    YControlContent*& m_control;  // the window's member: null until built
    bool m_stml;
};

class YControlProgressDisplay : public YProgressDisplay {
public:
    explicit YControlProgressDisplay(YProgressBar*& bar) noexcept : m_bar(bar) {}
    void SetRange(double minimum, double maximum, double value) override;
    void AddValue(double delta) override;

private:
    YProgressBar*& m_bar;
};

struct YOnWaitingParams {
    YEventProcessor* processor = nullptr;
    bool waiting = false;
};

// A worker's wait for another run of the product, told to its window on the GUI thread: the
// handler runs there with each change, through the window system's events, and never once the
// relay is gone (it is destroyed on the GUI thread, with its window, after the worker ended).
class YWaitingRelay : public YEventTarget {
public:
    explicit YWaitingRelay(std::function<void(bool waiting)> onGuiThread);
    // Any thread.
    void Set(bool waiting);
    bool IsWaiting() const noexcept { return m_waiting.load(); }

private:
    static void OnChanged(YEventTarget* target, const YOnWaitingParams* params);

    std::function<void(bool)> m_handler;
    std::atomic<bool> m_waiting{false};
    YEvent<YOnWaitingParams> m_changed;
};

// Waits for the thread to end. On the GUI thread it keeps running the calls other threads post
// meanwhile, so that a worker waiting there for a message box gets its answer instead of both
// threads waiting for each other.
void YWaitForThreadEnd(YThread& thread);
// The same, with look run on the waiting thread every few milliseconds until the end.
void YWaitForThreadEnd(YThread& thread, const std::function<void()>& look);
