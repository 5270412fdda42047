#include "lists/dialogs/YGuiThreadCall.h"

#include "core/YException.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

struct CallState {
    std::mutex lock;
    std::condition_variable answered;
    bool finished = false;
    std::exception_ptr error;

    void Finish(std::exception_ptr failure)
    {
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
        error = std::move(failure);
        answered.notify_all();
    }
};

// Lives as long as the queued call: when the singleton drops the call unrun, the waiting thread
// still gets an answer.
struct QueuedCall {
    std::shared_ptr<CallState> state;
    const std::function<void()>* work;  // the caller's, alive while it waits
    bool ran = false;

    ~QueuedCall()
    {
        if (!ran)
            state->Finish(std::make_exception_ptr(
                YException("The window system closed before the dialog could be shown.",
                           Y_ERROR_GENERAL)));
    }
};

} // namespace

void YRunOnGuiThread(const std::function<void()>& work)
{
    YWindows* windows = YGetWindows();
    if (!windows || windows->IsGuiThread()) {
        work();
        return;
    }
    auto state = std::make_shared<CallState>();
    auto call = std::make_shared<QueuedCall>();
    call->state = state;
    call->work = &work;
    windows->PostToGuiThread([call] {
        std::exception_ptr failure;
        try {
            (*call->work)();
        } catch (...) {
            failure = std::current_exception();
        }
        call->ran = true;
        call->state->Finish(std::move(failure));
    });
    call.reset();
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> guard(state->lock);
        state->answered.wait(guard, [&] { return state->finished; });
        // Taken out under the lock: the GUI thread may drop the state last, and must not be the
        // one that frees the exception this thread is still handling.
        error = std::move(state->error);
    }
    if (error)
        std::rethrow_exception(error);
}
