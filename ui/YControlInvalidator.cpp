#include "ui/YControlInvalidator.h"

#include "core/YException.h"
#include "ui/YControl.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <utility>

YControlInvalidator::YControlInvalidator(YControl* owner) : m_owner(owner)
{
    YCatchAll("YControlInvalidator::YControlInvalidator",
              [this] { YControlInvalidatorThread::Global().Register(this); });
    m_invalidateEvent.Connect(this, &YControlInvalidator::OnInvalidateHandler);
}

YControlInvalidator::~YControlInvalidator()
{
    YCatchAll("YControlInvalidator::~YControlInvalidator",
              [this] { YControlInvalidatorThread::Global().Unregister(this); });
}

void YControlInvalidator::AddDirtyRect(const YRect& rect)
{
    if (rect.IsEmpty())
        return;
    std::lock_guard lock(m_rectLock);
    if (m_dirty.IsEmpty())
        m_dirty = rect;
    else
        m_dirty = {std::min(m_dirty.left, rect.left), std::min(m_dirty.top, rect.top),
                   std::max(m_dirty.right, rect.right), std::max(m_dirty.bottom, rect.bottom)};
}

YRect YControlInvalidator::GetDirtyRect() const
{
    std::lock_guard lock(m_rectLock);
    return m_dirty;
}

void YControlInvalidator::Process(YWindows* windows)
{
    YCatchAll("YControlInvalidator::Process", [this, windows] {
        if (GetDirtyRect().IsEmpty() || !windows)
            return;
        // The event lock is taken only after the rectangle lock is let go.
        m_invalidateEvent.Raise(windows, YOnNotifyParams{nullptr, this});
        windows->RequestEventExecution();
    });
}

void YControlInvalidator::OnInvalidateHandler(YEventTarget* target, const YOnNotifyParams*)
{
    auto* self = static_cast<YControlInvalidator*>(target);
    YCatchAll("YControlInvalidator::OnInvalidateHandler", [self] {
        if (!self->m_owner)
            return;
        YRect taken;
        {
            std::lock_guard lock(self->m_rectLock);
            taken = std::exchange(self->m_dirty, YRect());
        }
        if (!taken.IsEmpty())
            self->m_owner->InvalidateRect(taken);
    });
}

// ---- the thread ----

YControlInvalidatorThread& YControlInvalidatorThread::Global()
{
    static YControlInvalidatorThread thread;
    return thread;
}

YControlInvalidatorThread::~YControlInvalidatorThread()
{
    // Run reaches the registry: stop before the members go.
    Stop();
}

void YControlInvalidatorThread::StartFor(YWindows* windows)
{
    m_windows.store(windows);
    Start();
    SetPriority(YThread::Idle);
}

void YControlInvalidatorThread::Stop()
{
    SignalStop();
    WaitForEnd(-1);
    ResetState();
    m_windows.store(nullptr);
}

void YControlInvalidatorThread::Register(YControlInvalidator* invalidator)
{
    std::lock_guard lock(m_registryLock);
    m_invalidators.Add(invalidator);
}

void YControlInvalidatorThread::Unregister(YControlInvalidator* invalidator)
{
    std::lock_guard lock(m_registryLock);
    auto found = std::find(m_invalidators.begin(), m_invalidators.end(), invalidator);
    if (found != m_invalidators.end())
        m_invalidators.Remove(int(found - m_invalidators.begin()));
}

int YControlInvalidatorThread::GetCount()
{
    std::lock_guard lock(m_registryLock);
    return m_invalidators.GetCount();
}

void YControlInvalidatorThread::ProcessAll()
{
    std::lock_guard lock(m_registryLock);
    YWindows* windows = m_windows.load();
    for (YControlInvalidator* invalidator : m_invalidators)
        invalidator->Process(windows);
}

int YControlInvalidatorThread::Run()
{
    while (!IsStopping()) {
        // One failing pass must not end every later repaint.
        YCatchAll("YControlInvalidatorThread::Thread", [this] { ProcessAll(); },
                  [](const YException& e) { YDebugLog(e.message); });
        WaitForWakeUp(kPassMilliseconds);
    }
    return 0;
}
