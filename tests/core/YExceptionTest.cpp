/*
 * These tests follow an error from its creation to the point where it is stopped. A YException
 * carries a context, a message and a code, and it can be copied out of a catch block without
 * losing its text. YCatchAll runs a callable and turns a throw into a false return. Foreign
 * exceptions leave one debug log line there, while a YException goes to the optional handler or is
 * dropped.
 */
#include "core/YException.h"
#include "core/YObject.h"
#include "tests/support/YDebugLogRecorder.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

TEST(YObject, DeletesTheMostDerivedObjectThroughTheBase)
{
    // Static because a local class cannot use an automatic variable of the enclosing function; it
    // is set to 0 separately so that a repeated run starts afresh.
    static int destroyed;
    destroyed = 0;
    struct Derived : YObject { ~Derived() override { ++destroyed; } };
    std::unique_ptr<YObject> object = std::make_unique<Derived>();
    object.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(YException, CarriesContextMessageAndCode)
{
    YException e("Could not read required data from stream.", Y_ERROR_STREAM);
    EXPECT_TRUE(e.context.IsEmpty());
    EXPECT_EQ(U16(e.message), u"Could not read required data from stream.");
    EXPECT_EQ(e.code, 256);
    YException full(YString("where"), YString("what"), 512);
    EXPECT_EQ(U16(full.context), u"where");
    EXPECT_EQ(full.code, 512);
}

TEST(YException, ACopyOutlivesTheCaughtException)
{
    std::unique_ptr<YException> copy;
    try {
        // Owned text rather than a literal, so the share count checked below means something.
        YString message = YString::FromBytes("Index out of range.");
        throw YException(message, Y_ERROR_GENERAL);
    } catch (const YException& e) {
        copy = std::make_unique<YException>(e);
        EXPECT_EQ(copy->message.GetUnits(), e.message.GetUnits()) << "texts are shared";
    }
    EXPECT_EQ(U16(copy->message), u"Index out of range.");
    // The caught exception and the local message are gone by now, which leaves the copy as the
    // sole holder.
    EXPECT_EQ(copy->message.GetShareCount(), 1);
    EXPECT_EQ(copy->code, 0);
}

TEST(YException, NotImplementedNamesTheOperation)
{
    YException e = YNotImplemented("write to stream");
    EXPECT_EQ(U16(e.message), u"Service \"write to stream\" is not implemented.");
    EXPECT_EQ(e.code, Y_ERROR_NOT_IMPLEMENTED);
    EXPECT_TRUE(e.context.IsEmpty());
}

TEST(YCatchAll, ForeignExceptionsAreLoggedOnceAndProcessingGoesOn)
{
    DebugLogRecorder recorder;
    EXPECT_FALSE(YCatchAll("YThreadProc", [] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(YCatchAll("YWindowProc (events)", [] { throw 42; }));
    EXPECT_EQ(g_recordedDebugLog, (std::vector<std::u16string>{u"SYSTEM EXCEPTION! YThreadProc",
                                                    u"SYSTEM EXCEPTION! YWindowProc (events)"}));
}

TEST(YCatchAll, YExceptionsAreDroppedOrHandedToTheBoundary)
{
    DebugLogRecorder recorder;
    EXPECT_FALSE(YCatchAll("YThreadProc", [] { throw YException("dropped"); }));
    // -1 differs from the expected 257, so the check below also proves that the handler ran.
    int shownCode = -1;
    EXPECT_FALSE(YCatchAll(
        "Main", [] { throw YException("shown", Y_ERROR_OPEN); },
        [&](const YException& e) { shownCode = e.code; }));
    EXPECT_EQ(shownCode, 257);
    bool ran = false;
    EXPECT_TRUE(YCatchAll("Main", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(g_recordedDebugLog.empty()) << "a YException is never logged";
}
