/*
 * Exercises a callback list that runs its handlers during Call itself. A Counter is both target
 * and recorder: it counts its calls, can add itself to a shared order list and can run an action.
 * Through that action a handler can destroy the callback while it is still calling.
 */
#include "core/YCallback.h"
#include "core/YEvent.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using NotifyCallback = YCallback<YOnNotifyParams>;

struct Counter : YEventTarget {
    int calls = 0;
    std::vector<Counter*>* order = nullptr;
    std::function<void()> action;
    static void OnNotify(YEventTarget* target, const YOnNotifyParams* params)
    {
        auto* self = static_cast<Counter*>(target);
        EXPECT_EQ(params->processor, nullptr);
        ++self->calls;
        if (self->order)
            self->order->push_back(self);
        // Runs last, after the call is counted, because the action may destroy the callback that
        // is calling.
        if (self->action)
            self->action();
    }
};

} // namespace

TEST(YCallback, CallsRecordsInOrderAtOnceAndDisconnectsEveryRecordOfATarget)
{
    NotifyCallback callback;
    callback.Call(YOnNotifyParams{});  // no handlers: nothing happens

    std::vector<Counter*> order;
    Counter twice, once;
    twice.order = once.order = &order;
    callback.Connect(&twice, &Counter::OnNotify);
    callback.Connect(&once, &Counter::OnNotify);
    callback.Connect(&twice, &Counter::OnNotify);
    callback.Call(YOnNotifyParams{nullptr, &once});
    EXPECT_EQ(order, (std::vector<Counter*>{&twice, &once, &twice}));
    EXPECT_EQ(twice.GetEventCount(), 0) << "targets do not list callbacks";

    callback.DisconnectTarget(&twice);
    EXPECT_EQ(callback.GetHandlerCount(), 1);
    callback.Call(YOnNotifyParams{});
    // Both calls of twice come from the first Call, whereas once got one from each.
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(once.calls, 2);
}

TEST(YCallback, HandlerDestroyingTheCallbackEndsTheCall)
{
    auto callback = std::make_unique<NotifyCallback>();
    Counter closer, later;
    // Drops the later record too, so later must stay at 0 calls.
    closer.action = [&] { callback.reset(); };
    callback->Connect(&closer, &Counter::OnNotify);
    callback->Connect(&later, &Counter::OnNotify);
    callback->Call(YOnNotifyParams{});
    EXPECT_EQ(closer.calls, 1);
    EXPECT_EQ(later.calls, 0);
}
