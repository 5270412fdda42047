#pragma once
// A handler list without a queue: calling it runs the handlers at once on the calling thread.
// Targets do not list callbacks: whoever connects a target removes it before the target goes.
#include "core/YEventHandler.h"
#include "core/YObject.h"

template <class Params, class Additionals>
class YCallback : public YObject {
public:
    using Handler = YEventHandler<Params, Additionals>;

    YCallback() = default;
    YCallback(const YCallback&) = delete;
    YCallback& operator=(const YCallback&) = delete;
    ~YCallback() override
    {
        YSynchronizerGuard lock(YEventLock());
        m_handlers.Clear();
    }

    void Connect(const Handler& record)
    {
        YSynchronizerGuard lock(YEventLock());
        m_handlers.Add(record);
    }
    void Connect(YEventTarget* target, typename Handler::Function handler)
    {
        Handler record{};
        record.target = target;
        record.handler = handler;
        record.thunk = &YEventHandlerThunk<Params>;
        Connect(record);
    }

    // Calls every handler in connection order, those connected meanwhile included.
    void Call(Params params)
    {
        YSynchronizerGuard lock(YEventLock());
        m_handlers.Run(lock, false, [&params](const Handler& record) {
            record.thunk(record.target, record.handler, &params);
        });
    }

    // Removes every record naming the target, keeping the others in order.
    virtual void DisconnectTarget(YEventTarget* target)
    {
        YSynchronizerGuard lock(YEventLock());
        m_handlers.RemoveTarget(target);
    }

    int GetHandlerCount() const
    {
        YSynchronizerGuard lock(YEventLock());
        return m_handlers.GetCount();
    }

private:
    YEventHandlerList<Handler> m_handlers;
};
