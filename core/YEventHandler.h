#pragma once
// Handler records of events and callbacks, and the list that holds them in connection order.
// A list is read one record at a time under the event lock and its handlers run without it, so
// handlers may connect, disconnect and destroy anything, the list's owner included.
#include "core/YEventFwd.h"
#include "core/YList.h"
#include "core/YSynchronizer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// The one re-entrant lock guarding every handler list, queue, target list and pending list.
// It is never held while a handler runs.
YSynchronizer& YEventLock();
void YAcquireEventLock();
void YReleaseEventLock();


// {Additionals, target, handler, thunk}. The owner always calls the handler through the thunk.
template <class Params, class Additionals>
struct YEventHandler : Additionals {
    using Function = void (*)(YEventTarget* target, const Params* params);
    using Thunk = void (*)(YEventTarget* target, Function handler, const Params* params);

    YEventTarget* target = nullptr;
    Function handler = nullptr;
    Thunk thunk = nullptr;
};

// The thunk of every record the framework makes: calls the handler and nothing else.
template <class Params>
void YEventHandlerThunk(YEventTarget* target, void (*handler)(YEventTarget*, const Params*),
                        const Params* params)
{
    handler(target, params);
}

// Handler records in connection order. Every operation but Run expects the event lock held.
template <class Record>
class YEventHandlerList {
public:
    YEventHandlerList() = default;
    YEventHandlerList(const YEventHandlerList&) = delete;
    YEventHandlerList& operator=(const YEventHandlerList&) = delete;

    int GetCount() const { return m_entries.GetCount(); }
    bool IsEmpty() const { return m_entries.IsEmpty(); }

    void Add(const Record& record) { m_entries.Add(Entry{record, ++m_lastSerial}); }
    // Undoes the latest Add (when what must follow it failed).
    void RemoveLast() { m_entries.Remove(m_entries.GetCount() - 1); }

    // Removes every record naming the target, keeping the others in order; returns how many went.
    int RemoveTarget(const YEventTarget* target)
    {
        int removed = 0;
        for (int i = m_entries.GetCount() - 1; i >= 0; --i) {
            if (m_entries[i].record.target == target) {
                m_entries.Remove(i);
                ++removed;
            }
        }
        return removed;
    }

    template <class Visit> void ForEachRecord(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            visit(entry.record);
    }

    // Ends the passes in progress (their handlers are not called any more) and empties the list.
    void Clear()
    {
        for (Pass* pass = m_passes; pass; pass = pass->next)
            pass->listAlive = false;
        m_passes = nullptr;
        m_entries.DeleteAll();
    }

    // Calls visit(record) for the records in order, one at a time, with the lock released, which
    // the caller holds once through lock on entry. A record removed before its turn is skipped.
    // With onlyPresent, records connected after the start are left out; otherwise the pass goes
    // on to the end of the list as it grows. Stops when the list is cleared meanwhile.
    template <class Visit> void Run(YSynchronizerGuard& lock, bool onlyPresent, Visit&& visit)
    {
        Pass pass;
        pass.next = m_passes;
        pass.limit = onlyPresent ? m_lastSerial : std::numeric_limits<uint64_t>::max();
        m_passes = &pass;
        lock.Release();
        PassEnd end{this, &pass};
        for (;;) {
            Record record;
            {
                YSynchronizerGuard relock(YEventLock());
                if (!pass.listAlive || !Next(pass, record))
                    return;
            }
            visit(record);
        }
    }

private:
    struct Entry {
        Record record;
        uint64_t serial;  // increases with each connection: the list is sorted by it
    };

    struct Pass {
        Pass* next = nullptr;
        bool listAlive = true;
        uint64_t last = 0;   // serial of the record called last
        uint64_t limit = 0;  // the greatest serial the pass may call
    };

    // Unlinks the pass when the list still exists, whichever way the pass ends.
    struct PassEnd {
        YEventHandlerList* list;
        Pass* pass;
        ~PassEnd()
        {
            YSynchronizerGuard relock(YEventLock());
            if (!pass->listAlive)
                return;
            Pass** link = &list->m_passes;
            while (*link != pass)
                link = &(*link)->next;
            *link = pass->next;
        }
    };

    bool Next(Pass& pass, Record& record) const
    {
        const Entry* next = std::upper_bound(
            m_entries.begin(), m_entries.end(), pass.last,
            [](uint64_t serial, const Entry& entry) { return serial < entry.serial; });
        if (next == m_entries.end() || next->serial > pass.limit)
            return false;
        record = next->record;
        pass.last = next->serial;
        return true;
    }

    YList<Entry> m_entries;
    uint64_t m_lastSerial = 0;
    Pass* m_passes = nullptr;
};
