/*
 * Connects setup work on other threads with the windows that show it. The displays pass text and
 * progress to controls that may not be built yet, and YWaitingRelay carries a flag from a worker
 * to a handler on the GUI thread. The two YWaitForThreadEnd functions let the GUI thread wait for
 * a worker while still running the calls posted to it.
 */
#include "setupui/YControlDisplays.h"

#include "controls/YProgressBar.h"
#include "controls/stml/YSTMLContent.h"
#include "core/YException.h"
#include "core/YThread.h"
#include "drawer/YTextFlags.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

namespace {

constexpr int kPollMilliseconds = 10;

} // namespace

YContentDataRef YMakeSTMLContent(const YString& text)
{
    auto document = std::make_unique<YSTMLContentDocument>();
    document->Parse(text);
    YContentDataRef content(std::unique_ptr<YRichTextDocument>(std::move(document)));
    // The source stays readable as the record's text (finding rows, reading boxes); the document
    // is what is drawn.
    content.Edit().text = text;
    return content;
}

YWaitingRelay::YWaitingRelay(std::function<void(bool waiting)> onGuiThread)
    : m_handler(std::move(onGuiThread))
{
    m_changed.Connect(this, &YWaitingRelay::OnChanged);
}

void YWaitingRelay::Set(bool waiting)
{
    // Stored before the event is raised, so IsWaiting answers correctly even before the handler
    // has run. Without a window system the flag is all that changes.
    m_waiting = waiting;
    if (YWindows* windows = YGetWindows()) {
        m_changed.Raise(windows, YOnWaitingParams{windows, waiting});
        windows->WakeUp();
    }
}

void YWaitingRelay::OnChanged(YEventTarget* target, const YOnWaitingParams* params)
{
    static_cast<YWaitingRelay*>(target)->m_handler(params->waiting);
}

void YControlStatusDisplay::SetText(const YString& text)
{
    // m_control refers to the window's own pointer, so it is looked at afresh on each call; text
    // set before the control exists is dropped.
    if (!m_control)
        return;
    if (!m_stml) {
        m_control->SetContent(YContentDataRef(text, kSingleLineText));
        return;
    }
    auto document = std::make_unique<YSTMLContentDocument>();
    document->SetSingleLine(true);
    document->Parse(text);
    m_control->SetContent(YContentDataRef(std::unique_ptr<YRichTextDocument>(std::move(document))));
}

void YControlProgressDisplay::SetRange(double minimum, double maximum, double value)
{
    if (m_bar)
        m_bar->SetRange(minimum, maximum, value);
}

void YControlProgressDisplay::AddValue(double delta)
{
    if (m_bar)
        m_bar->AddValue(delta);
}

void YWaitForThreadEnd(YThread& thread)
{
    YWindows* windows = YGetWindows();
    // Other threads have no posted calls to serve, so they can simply block.
    if (!windows || !windows->IsGuiThread()) {
        thread.WaitForEnd(-1);
        return;
    }
    while (!thread.WaitForEnd(kPollMilliseconds))
        YCatchAll("YWaitForThreadEnd", [windows] { windows->RunPostedCalls(); });
}

void YWaitForThreadEnd(YThread& thread, const std::function<void()>& look)
{
    YWindows* windows = YGetWindows();
    const bool gui = windows && windows->IsGuiThread();
    // look runs before each wait and not after the one that sees the end: a thread found ended at
    // the third wait has had three looks.
    for (look(); !thread.WaitForEnd(kPollMilliseconds); look())
        if (gui)
            YCatchAll("YWaitForThreadEnd", [windows] { windows->RunPostedCalls(); });
}
