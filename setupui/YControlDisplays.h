#pragma once
// The setup engine's progress bars and status lines over the setup windows' controls, and the
// wait for a setup thread on the GUI thread.
#include "app/YProgressDisplay.h"
#include "ui/YControlContent.h"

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

// Waits for the thread to end. On the GUI thread it keeps running the calls other threads post
// meanwhile, so that a worker waiting there for a message box gets its answer instead of both
// threads waiting for each other.
void YWaitForThreadEnd(YThread& thread);
