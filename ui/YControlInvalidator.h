#pragma once
// YControlInvalidator: the repaint request of a control whose content changes on other threads.
// Owners write a dirty rectangle from any thread; YControlInvalidatorThread, one for the process,
// looks at every invalidator every 50 ms while any is dirty and hands a dirty one to the GUI
// thread, which empties it and repaints that area of the owner. While none is dirty the thread
// sleeps until an owner writes one.
#include "core/YEvent.h"
#include "core/YList.h"
#include "core/YRect.h"
#include "core/YThread.h"

#include <atomic>
#include <mutex>

class YControl;
class YWindows;

class YControlInvalidator : public YEventTarget {
public:
    // Registers with the invalidator thread; a null owner repaints nothing.
    explicit YControlInvalidator(YControl* owner);
    // Leaves the registry; waits for a pass that is looking at it.
    ~YControlInvalidator() override;

    // Merges rect (owner coordinates, inclusive) into the dirty rectangle and wakes the
    // invalidator thread; any thread. An empty rect adds nothing.
    void AddDirtyRect(const YRect& rect);
    YRect GetDirtyRect() const;

    // The invalidator thread's look: a dirty rectangle raises the invalidate event through
    // windows and asks for a wake-up. The rectangle stays until the GUI thread takes it. True
    // when the rectangle was dirty (raised or not).
    bool Process(YWindows* windows);
    // GUI thread: takes and empties the rectangle and repaints that area of the owner.
    static void OnInvalidateHandler(YEventTarget* target, const YOnNotifyParams* params);

private:
    YControl* m_owner;
    YEvent<YOnNotifyParams> m_invalidateEvent;
    YRect m_dirty;
    mutable std::mutex m_rectLock;
};

class YControlInvalidatorThread : public YThread {
public:
    static constexpr int kPassMilliseconds = 50;

    // The process-wide thread and registry.
    static YControlInvalidatorThread& Global();
    ~YControlInvalidatorThread() override;

    // Started and stopped by the GUI singleton, whose event queue receives the raises.
    void StartFor(YWindows* windows);
    void Stop();

    void Register(YControlInvalidator* invalidator);
    // Nothing when the invalidator is not registered.
    void Unregister(YControlInvalidator* invalidator);
    int GetCount();
    // An owner has written a dirty area: ends the thread's sleep; any thread.
    void NotifyDirty() noexcept;
    // One pass over every registered invalidator, in registration order. True when any was dirty.
    bool ProcessAll();

protected:
    int Run() override;

private:
    YControlInvalidatorThread() = default;

    std::atomic<YWindows*> m_windows{nullptr};
    // Set by owners, cleared before each pass: one wake per pass however many areas are written.
    std::atomic<bool> m_dirtyNotified{false};
    std::mutex m_registryLock;
    YList<YControlInvalidator*> m_invalidators;
};
