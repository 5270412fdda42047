#pragma once
// Queued events. Raising an event queues a copy of its parameters and registers the raise with
// an event processor; the processor's thread later delivers each raise to the handlers, in the
// order the raises were made across all its events.
#include "core/YEventFwd.h"
#include "core/YEventHandler.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YSynchronizer.h"

#include <utility>

// An object that receives events. It lists the events holding handlers that name it, and its
// destruction disconnects them, so a destroyed object is never called.
class YEventTarget : public YObject {
public:
    YEventTarget() = default;
    YEventTarget(const YEventTarget&) = delete;
    YEventTarget& operator=(const YEventTarget&) = delete;
    ~YEventTarget() override;

    // Adds the event unless it is listed already.
    void AddEvent(YEventBase* event);
    // Removes the first occurrence of the event, if any.
    void RemoveEvent(YEventBase* event);
    int GetEventCount() const;

private:
    YList<YEventBase*> m_events;
};

// Delivers the raises registered with it on its own thread. It must outlive every event raised
// through it.
class YEventProcessor : public YObject {
public:
    YEventProcessor() = default;
    YEventProcessor(const YEventProcessor&) = delete;
    YEventProcessor& operator=(const YEventProcessor&) = delete;

    // Asks the processor's thread to run the pending raises soon; raisers on other threads call
    // it after raising.
    virtual void WakeUp() {}

    // One registration per raise, in raise order; the same event may stand many times.
    void AddEvent(YEventBase* event);
    // Removes every registration of the event.
    void RemoveEvent(YEventBase* event);
    // Delivers the pending raises one at a time, oldest first, until none is left, raises made
    // meanwhile included. A handler's exception leaves at once; later raises stay pending.
    void ProcessEvents();
    int GetPendingCount() const;

private:
    YList<YEventBase*> m_pending;
};

// The parameter-free face of every event, through which targets and processors reach it.
class YEventBase : public YEventTarget {
public:
    // Calls the handlers with the oldest queued raise; "Index out of range." when none is queued.
    void Deliver();
    // Drops every queued raise together with its registrations.
    virtual void CancelPending() = 0;
    // Removes every handler record naming the target.
    virtual void DisconnectTarget(YEventTarget* target) = 0;

protected:
    // Entered with the event lock held once, through lock: takes the oldest raise, lets the lock
    // go and calls the handlers. Taking the registration and its raise in one locked step keeps
    // the processor from reaching an event destroyed or cancelled in between.
    virtual void DeliverHeld(YSynchronizerGuard& lock) = 0;

    friend class YEventProcessor;
};

// An event whose raises carry Params. Every Params record starts with the field
// "YEventProcessor* processor": a raise sets it, an immediate call leaves it as given (null).
template <class Params, class Additionals>
class YEvent : public YEventBase {
public:
    using Handler = YEventHandler<Params, Additionals>;

    YEvent() = default;
    ~YEvent() override;

    // Appends a copy of the record; its target must not be null. A record connected twice is
    // called twice.
    void Connect(const Handler& record);
    void Connect(YEventTarget* target, typename Handler::Function handler);

    // Queues a copy of params (its processor set to the given one, which must not be null) and
    // registers the raise. False, with nothing queued, when no handler is connected. The processor
    // is not woken.
    bool Raise(YEventProcessor* processor, const Params& params);
    // Calls the handlers at once on this thread; true when at least one was called.
    bool Call(const Params& params);

    void CancelPending() override;
    void DisconnectTarget(YEventTarget* target) override;

    // A handler passing a raise on to the event it is connected with as target: raised through
    // the same processor when the params carry one, else called at once.
    static void Forward(YEventTarget* target, const Params* params);

    int GetHandlerCount() const;
    int GetQueuedCount() const;

protected:
    void DeliverHeld(YSynchronizerGuard& lock) override;

    // The lock is held for these.
    void Queue(YEventProcessor* processor, Params params);
    Params TakeOldest();

    YEventProcessor* m_processor = nullptr;  // of the latest raise
    YEventHandlerList<Handler> m_handlers;
    YList<Params> m_queue;  // one record per undelivered raise, oldest first
};

// Parameters of plain notifications (controls, repaint requests).
struct YOnNotifyParams {
    YEventProcessor* processor = nullptr;
    YObject* sender = nullptr;
};

// The records below name the window system's classes by pointer only; core stays below it.
class YControl;
class YMenu;

// Parameters of a click: the control and the mouse position in window coordinates.
struct YOnClickParams {
    YEventProcessor* processor = nullptr;
    YControl* control = nullptr;
    int x = 0;
    int y = 0;
};

// Parameters of a menu choice: the bar, the opened menu (null for an entry of the bar itself)
// and the chosen item (a menu item when the menu is set, else the bar's entry).
struct YOnMenuParams {
    YEventProcessor* processor = nullptr;
    YControl* menuBar = nullptr;
    YMenu* menu = nullptr;
    YObject* item = nullptr;
};

// Parameters of an item event of lists, trees, menus and caption buttons: YOnItemParams<Item*>.
template <class ItemPointer> struct YOnItemParams;
template <class Item> struct YOnItemParams<Item*> {
    YEventProcessor* processor = nullptr;
    YControl* control = nullptr;
    Item* item = nullptr;
};

// Parameters of a notification carrying a text.
struct YOnStringParams {
    YEventProcessor* processor = nullptr;
    YObject* sender = nullptr;
    YString text;
};

// ---- implementation ----

template <class Params, class Additionals>
YEvent<Params, Additionals>::~YEvent()
{
    YSynchronizerGuard lock(YEventLock());
    // Only undelivered raises are registered: once delivered, the processor may be gone already.
    if (!m_queue.IsEmpty())
        m_processor->RemoveEvent(this);
    m_handlers.ForEachRecord([this](const Handler& record) { record.target->RemoveEvent(this); });
    m_handlers.Clear();
    m_queue.DeleteAll();
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::Connect(const Handler& record)
{
    YSynchronizerGuard lock(YEventLock());
    m_handlers.Add(record);
    try {
        record.target->AddEvent(this);
    } catch (...) {
        m_handlers.RemoveLast();
        throw;
    }
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::Connect(YEventTarget* target, typename Handler::Function handler)
{
    Handler record{};
    record.target = target;
    record.handler = handler;
    record.thunk = &YEventHandlerThunk<Params>;
    Connect(record);
}

template <class Params, class Additionals>
bool YEvent<Params, Additionals>::Raise(YEventProcessor* processor, const Params& params)
{
    YSynchronizerGuard lock(YEventLock());
    if (m_handlers.IsEmpty())
        return false;
    m_processor = processor;
    Queue(processor, params);
    return true;
}

template <class Params, class Additionals>
bool YEvent<Params, Additionals>::Call(const Params& params)
{
    bool called = false;
    YSynchronizerGuard lock(YEventLock());
    m_handlers.Run(lock, false, [&](const Handler& record) {
        called = true;
        record.thunk(record.target, record.handler, &params);
    });
    return called;
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::CancelPending()
{
    YSynchronizerGuard lock(YEventLock());
    if (m_queue.IsEmpty())
        return;
    m_processor->RemoveEvent(this);
    m_queue.DeleteAll();
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::DisconnectTarget(YEventTarget* target)
{
    YSynchronizerGuard lock(YEventLock());
    if (m_handlers.RemoveTarget(target) > 0)
        target->RemoveEvent(this);
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::Forward(YEventTarget* target, const Params* params)
{
    auto* event = static_cast<YEvent*>(target);
    if (params->processor)
        event->Raise(params->processor, *params);
    else
        event->Call(*params);
}

template <class Params, class Additionals>
int YEvent<Params, Additionals>::GetHandlerCount() const
{
    YSynchronizerGuard lock(YEventLock());
    return m_handlers.GetCount();
}

template <class Params, class Additionals>
int YEvent<Params, Additionals>::GetQueuedCount() const
{
    YSynchronizerGuard lock(YEventLock());
    return m_queue.GetCount();
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::DeliverHeld(YSynchronizerGuard& lock)
{
    Params params = TakeOldest();
    m_handlers.Run(lock, true, [&params](const Handler& record) {
        record.thunk(record.target, record.handler, &params);
    });
}

template <class Params, class Additionals>
void YEvent<Params, Additionals>::Queue(YEventProcessor* processor, Params params)
{
    params.processor = processor;
    m_queue.Add(std::move(params));
    try {
        processor->AddEvent(this);
    } catch (...) {
        m_queue.Remove(m_queue.GetCount() - 1);
        throw;
    }
}

template <class Params, class Additionals>
Params YEvent<Params, Additionals>::TakeOldest()
{
    Params oldest = std::move(m_queue[0]);  // "Index out of range." when nothing is queued
    m_queue.Remove(0);
    return oldest;
}
