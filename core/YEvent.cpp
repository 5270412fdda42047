/*
 * Keeps two kinds of list under one shared lock: the events a target is connected to, and the
 * raises a processor still has to deliver. Calls nest while the lock is held: a target being
 * destroyed asks an event to disconnect it, which calls back into RemoveEvent. The lock must
 * therefore let its owning thread enter again.
 */
#include "core/YEvent.h"

#include "core/YLock.h"

#include <new>

YSynchronizer& YEventLock()
{
    // Never destroyed: events inside other globals take it while they are torn down at exit.
    alignas(YLock) static unsigned char storage[sizeof(YLock)];
    static YLock* lock = new (storage) YLock;
    return *lock;
}

void YAcquireEventLock()
{
    YEventLock().Acquire(Y_WAIT_FOREVER);
}

void YReleaseEventLock()
{
    YEventLock().Release();
}

YEventTarget::~YEventTarget()
{
    YSynchronizerGuard lock(YEventLock());
    // Each call removes the event from the list: it held a record naming this target.
    while (!m_events.IsEmpty())
        m_events[0]->DisconnectTarget(this);
    m_events.DeleteAll();
}

void YEventTarget::AddEvent(YEventBase* event)
{
    YSynchronizerGuard lock(YEventLock());
    for (YEventBase* listed : m_events)
        if (listed == event)
            return;
    m_events.Add(event);
}

void YEventTarget::RemoveEvent(YEventBase* event)
{
    YSynchronizerGuard lock(YEventLock());
    for (int i = 0; i < m_events.GetCount(); ++i) {
        if (m_events[i] == event) {
            m_events.Remove(i);
            return;
        }
    }
}

int YEventTarget::GetEventCount() const
{
    YSynchronizerGuard lock(YEventLock());
    return m_events.GetCount();
}

void YEventProcessor::AddEvent(YEventBase* event)
{
    YSynchronizerGuard lock(YEventLock());
    m_pending.Add(event);
}

void YEventProcessor::RemoveEvent(YEventBase* event)
{
    YSynchronizerGuard lock(YEventLock());
    // Runs backwards so that a removal shifts only entries already checked.
    for (int i = m_pending.GetCount() - 1; i >= 0; --i)
        if (m_pending[i] == event)
            m_pending.Remove(i);
}

void YEventProcessor::ProcessEvents()
{
    for (;;) {
        YSynchronizerGuard lock(YEventLock());
        if (m_pending.IsEmpty())
            return;
        YEventBase* event = m_pending[0];
        // The entry goes before delivery, so a handler that throws or calls ProcessEvents itself
        // does not meet the same registration again.
        m_pending.Remove(0);
        event->DeliverHeld(lock);
    }
}

int YEventProcessor::GetPendingCount() const
{
    YSynchronizerGuard lock(YEventLock());
    return m_pending.GetCount();
}

void YEventBase::Deliver()
{
    YSynchronizerGuard lock(YEventLock());
    DeliverHeld(lock);
}
