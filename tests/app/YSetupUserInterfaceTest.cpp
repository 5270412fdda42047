/*
 * Checks that the three service getters throw until a YSetupUIFakes object exists, return that
 * object's own members while it lives, and throw again once it is gone, so registration follows
 * the scope of the fakes. The second test obtains a progress window through the getter, drives it
 * past its cancel point, and compares the log the fakes share with the calls that took effect, in
 * order.
 */
#include "app/YSetupUserInterface.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(YSetupUserInterface, UseWithoutARegistrationThrows)
{
    const auto unregistered = [] {
        EXPECT_YEXCEPTION(YGetWindowsHost(), "Service \"YWindowsHost\" is not implemented.", 1);
        EXPECT_YEXCEPTION(YGetSetupDialogs(), "Service \"YSetupDialogs\" is not implemented.", 1);
        EXPECT_YEXCEPTION(YGetSetupRunners(), "Service \"YSetupRunners\" is not implemented.", 1);
    };
    unregistered();
    // This lookup reports a missing host as null, where YGetWindowsHost throws.
    EXPECT_EQ(YFindWindowsHost(), nullptr);

    {
        YSetupUIFakes fakes;
        EXPECT_EQ(&YGetWindowsHost(), &fakes.host);
        EXPECT_EQ(&YGetSetupDialogs(), &fakes.dialogs);
        EXPECT_EQ(&YGetSetupRunners(), &fakes.runners);
    }
    unregistered();
}

// The fake progress window behaves as the real one does after a confirmed Cancel: the next
// checking call throws, every later one too, unless the check was switched off.
TEST(YSetupUserInterface, TheFakeProgressWindowIsCancelledAfterNCalls)
{
    YSetupUIFakes fakes;
    // The range call and the first position call still go through. The position call also confirms
    // the cancel, and the call after it is the first to throw.
    fakes.dialogs.cancelAfter = 2;
    auto window = YGetSetupDialogs().CreateProgressWindow("Working", nullptr, 0, 10, 0, true, "");
    window->ShowAndUpdate();
    window->SetRange(0, 10, 0);
    EXPECT_FALSE(window->IsCancelled());
    window->SetPosition(4, 0);
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_YEXCEPTION(window->SetPosition(5, 0), "Processing has been cancelled.", 0);
    EXPECT_YEXCEPTION(window->SetInfo("next", 0), "Processing has been cancelled.", 0);
    // Switching the check off lets calls through again but does not undo the cancel. The two
    // refused calls above leave no line in the log.
    window->SetCancelCheck(false);
    window->SetRange(0, 20, 0);
    EXPECT_TRUE(window->IsCancelled());
    // Destroyed before the log is read, because closing the window writes the last expected line.
    window.reset();
    EXPECT_EQ(fakes.log.Lines(),
              (std::vector<std::string>{"progress window: Working 0..10 = 0 with cancel",
                                        "progress show", "progress range 0: 0..10",
                                        "progress position 0: 4",
                                        "progress cancel confirmed", "progress cancel check off",
                                        "progress range 0: 0..20", "progress closed"}));
}

} // namespace
