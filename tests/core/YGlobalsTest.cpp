/*
 * Runs sequences of named build and clean-up steps and compares the order of events with an
 * expected log. The steps and the observer write to the same log, so its entries show how notices
 * and work interleave. Destroying a sequence still runs clean-ups that write there, so the log
 * must be declared before the sequence and outlive it.
 */
#include "core/YException.h"
#include "core/YGlobals.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Adds a step whose build and clean-up write to log; they fail when asked.
void AddStep(YGlobalSequence& sequence, Log& log, const char* name, bool failBuild = false,
             bool failCleanUp = false)
{
    // Both functions copy the name pointer and the flags but refer to the log. Each writes its
    // entry before it may throw, so a failing step still leaves a trace.
    sequence.Add(
        name,
        [=, &log] {
            log.push_back(std::string("build ") + name);
            if (failBuild)
                throw YException("build failed");
        },
        [=, &log] {
            log.push_back(std::string("clean ") + name);
            if (failCleanUp)
                throw std::runtime_error("clean-up failed");
        });
}

void Observe(YGlobalSequence& sequence, Log& log)
{
    // The expected logs fix the timing: "built" comes after a step's build, "turn of" before its
    // clean-up.
    sequence.SetObserver([&log](const char* step, bool built) {
        log.push_back(std::string(built ? "built " : "turn of ") + step);
    });
}

// The debug log observer below captures nothing, so it needs a variable with static storage to
// write to.
Log g_debugLog;

} // namespace

TEST(YGlobalSequence, BuildsInOrderAndCleansUpInReverseWhenDestroyed)
{
    Log log;
    {
        YGlobalSequence sequence;
        Observe(sequence, log);
        AddStep(sequence, log, "a");
        AddStep(sequence, log, "b");
        sequence.Add("c", {}, {});  // a step with nothing to do still takes its turn
        AddStep(sequence, log, "d");
        sequence.Start();
        sequence.Start();  // once only
        EXPECT_EQ(log, (Log{"build a", "built a", "build b", "built b", "built c", "build d",
                            "built d"}));
        log.clear();
    }
    EXPECT_EQ(log, (Log{"turn of d", "clean d", "turn of c", "turn of b", "clean b", "turn of a",
                        "clean a"}));
}

TEST(YGlobalSequence, StopCleansUpOnce)
{
    Log log;
    {
        YGlobalSequence sequence;
        AddStep(sequence, log, "a");
        AddStep(sequence, log, "b");
        sequence.Start();
        sequence.Stop();
        sequence.Stop();
    }
    EXPECT_EQ(log, (Log{"build a", "build b", "clean b", "clean a"}));
}

TEST(YGlobalSequence, AFailedBuildCleansUpWhatWasBuiltAndPassesTheFailureOn)
{
    Log log;
    YGlobalSequence sequence;
    Observe(sequence, log);
    AddStep(sequence, log, "a");
    AddStep(sequence, log, "b");
    // The failing step gets neither a "built" notice nor a clean-up, and d is not started. The
    // steps that did finish, b and a, are undone in reverse.
    AddStep(sequence, log, "c", true);
    AddStep(sequence, log, "d");
    EXPECT_YEXCEPTION(sequence.Start(), u"build failed", 0) << "the failed build is passed on";
    EXPECT_EQ(log, (Log{"build a", "built a", "build b", "built b", "build c", "turn of b",
                        "clean b", "turn of a", "clean a"}));
    // Emptied so that the check after Stop shows that the failed start left nothing to clean up.
    log.clear();
    sequence.Stop();
    EXPECT_TRUE(log.empty());
}

TEST(YGlobalSequence, AFailingCleanUpIsReportedAndTheOthersStillRun)
{
    g_debugLog.clear();
    YSetDebugLogObserver([](const YString& text) {
        std::string bytes;
        // Narrowing each 16-bit unit to a char keeps the text intact because the expected message
        // is plain ASCII.
        for (char16_t c : U16(text))
            bytes.push_back(char(c));
        g_debugLog.push_back(bytes);
    });
    Log log;
    {
        YGlobalSequence sequence;
        AddStep(sequence, log, "a");
        AddStep(sequence, log, "b", false, true);
        AddStep(sequence, log, "c");
        sequence.Start();
        log.clear();
    }
    // Removed only after the inner scope, since the failing clean-up runs in the sequence's
    // destructor.
    YSetDebugLogObserver(nullptr);
    EXPECT_EQ(log, (Log{"clean c", "clean b", "clean a"}));
    EXPECT_EQ(g_debugLog, (Log{"SYSTEM EXCEPTION! b"}));
}
