/*
 * Carries dirty areas from the threads that write them to the GUI thread. AddDirtyRect merges an
 * area under the rectangle lock and sets the notice flag, which ends the sleep in Run. Run then
 * has ProcessAll call Process on the registered invalidators; a dirty one raises its event, and
 * OnInvalidateHandler later swaps the rectangle for an empty one and invalidates the owner. The
 * registry lock is held for a whole pass and the rectangle lock is taken inside it, so code
 * holding a rectangle lock must not reach for the registry.
 */
#include "ui/YControlInvalidator.h"

#include "core/YException.h"
#include "ui/YControl.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <utility>

YControlInvalidator::YControlInvalidator(YControl* owner) : m_owner(owner)
{
    // A pass can reach this object as soon as it is registered. The rectangle is still empty then,
    // so Process returns before touching the event that is connected below.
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
    {
        std::lock_guard lock(m_rectLock);
        // Keeps one bounding box: {0,0,9,9} and {20,20,29,29} become {0,0,29,29}, gap included. An
        // empty m_dirty is replaced, since its coordinates would stretch the box.
        if (m_dirty.IsEmpty())
            m_dirty = rect;
        else
            m_dirty = {std::min(m_dirty.left, rect.left), std::min(m_dirty.top, rect.top),
                       std::max(m_dirty.right, rect.right), std::max(m_dirty.bottom, rect.bottom)};
    }
    // After the write: a pass that clears the notice sees the area.
    YControlInvalidatorThread::Global().NotifyDirty();
}

YRect YControlInvalidator::GetDirtyRect() const
{
    std::lock_guard lock(m_rectLock);
    return m_dirty;
}

bool YControlInvalidator::Process(YWindows* windows)
{
    bool dirty = false;
    YCatchAll("YControlInvalidator::Process", [this, windows, &dirty] {
        // Set before windows is tested, so an area that cannot be raised yet still counts as work
        // left.
        dirty = !GetDirtyRect().IsEmpty();
        if (!dirty || !windows)
            return;
        // The event lock is taken only after the rectangle lock is let go.
        m_invalidateEvent.Raise(windows, YOnNotifyParams{nullptr, this});
        windows->RequestEventExecution();
    });
    return dirty;
}

void YControlInvalidator::OnInvalidateHandler(YEventTarget* target, const YOnNotifyParams*)
{
    auto* self = static_cast<YControlInvalidator*>(target);
    YCatchAll("YControlInvalidator::OnInvalidateHandler", [self] {
        if (!self->m_owner)
            return;
        YRect taken;
        {
            // Held only for the swap, so the owner's locks are never taken under it. An event
            // raised twice for one area finds the rectangle empty the second time and does
            // nothing.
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
    // Stored before the start so that the first pass already finds it; Stop clears it only after
    // the thread has ended.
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

void YControlInvalidatorThread::NotifyDirty() noexcept
{
    // Only the caller that turns the flag from false to true wakes the thread.
    if (!m_dirtyNotified.exchange(true))
        Wake();
}

bool YControlInvalidatorThread::ProcessAll()
{
    // The mutex is not recursive: nothing called from Process may create or destroy an invalidator
    // on this thread.
    std::lock_guard lock(m_registryLock);
    YWindows* windows = m_windows.load();
    bool dirty = false;
    // Process stands left of ||, so it runs for later invalidators even once dirty is true.
    for (YControlInvalidator* invalidator : m_invalidators)
        dirty = invalidator->Process(windows) || dirty;
    return dirty;
}

int YControlInvalidatorThread::Run()
{
    while (!IsStopping()) {
        // Cleared before the pass: an area written after it wakes the sleep below.
        m_dirtyNotified.store(false);
        // One failing pass must not end every later repaint; it counts as work left.
        bool dirty = true;
        YCatchAll("YControlInvalidatorThread::Thread", [this, &dirty] { dirty = ProcessAll(); },
                  [](const YException& e) { YDebugLog(e.message); });
        if (dirty)
            WaitUnlessStopped(kPassMilliseconds);  // raised again each pass until taken
        else
            WaitForWakeUp(-1);
    }
    return 0;
}
