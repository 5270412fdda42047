/*
 * Drives a library holder through its life against small test libraries: load, connection to a
 * host module, calls by name, release. Loading alone gives no service entry; the host's DLLLoaded
 * makes the connection, so the service calls come after it. What reached the library is read back
 * through a function it exports and compared with the host's own objects. The later tests take the
 * ways this can stop short: no singleton in the host, no service access in the library, an empty
 * holder, a path with no file.
 */
#include "app/YDynamicLibrary.h"
#include "app/YServiceText.h"
#include "app/YWindowsModule.h"
#include "core/YEventHandler.h"
#include "core/YMemory.h"
#include "core/YObjectSlot.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/app/libraries/YTestLibraryState.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The library's own record of what it was given, reached through its exported function. The tests
// use the reference while the library is still loaded, before Release.
const YTestLibraryState& StateOf(const YDynamicLibrary& library)
{
    auto getState =
        reinterpret_cast<YTestLibraryGetStateFunction>(library.GetFunction("YTestLibraryGetState"));
    EXPECT_NE(getState, nullptr);
    return *getState();
}

// The library gets the host's memory functions, event lock and its own name, offers its module
// object, and through "YWindowsConfiguration" shares the host's GUI singleton.
TEST(YDynamicLibrary, ALibraryWithServicesSharesTheHostsState)
{
    YSetupUIFakes fakes;
    YWindowsModule host;
    host.Initialize();
    host.CreateWindows();

    YDynamicLibrary library;
    library.Load(Y_TEST_SERVICE_LIBRARY);
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.GetServiceEntry(), nullptr);
    host.DLLLoaded(library);
    ASSERT_NE(library.GetServiceEntry(), nullptr);

    const YTestLibraryState& state = StateOf(library);
    // Equal addresses, not merely equal contents, show that both sides use one set of memory
    // functions and one lock.
    EXPECT_EQ(state.memoryFunctions, &YMemoryFunctions);
    EXPECT_EQ(state.eventLock, &YEventLock());
    EXPECT_EQ(state.name, Y_TEST_SERVICE_LIBRARY);
    // Two null pointers would compare equal as well, so the next line rules out that nothing was
    // handed over.
    EXPECT_EQ(state.windows, fakes.host.windows);
    EXPECT_NE(state.windows, nullptr);

    YServiceArgs withObject(YObjectSlot::kBorrowed, &host);
    YServiceArgs empty(YObjectSlot::kBorrowed, nullptr);
    // The answer tells whether the object arrived: 42 with the host in the slot, 41 with null. The
    // two spellings show that service names match in any case, and an unknown name answers -1
    // instead of throwing.
    EXPECT_EQ(library.CallService("testanswer", withObject), 42);
    EXPECT_EQ(library.CallService("TestAnswer", empty), 41);
    EXPECT_EQ(library.CallService("NoSuchService", empty), -1);
    YServiceArgs plugins(YObjectSlot::kOwned, new YServiceText("effects"));
    EXPECT_EQ(library.CallService("YRegisterAllPlugins", plugins), 0);
    EXPECT_EQ(StateOf(library).plugins, "effects");

    library.Release();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetServiceEntry(), nullptr);
}

// Without a GUI singleton in the host nothing is handed over, and a plain module connects too.
TEST(YDynamicLibrary, NoSingletonIsHandedOverWhenTheHostHasNone)
{
    YSetupUIFakes fakes;
    YModule host;
    YDynamicLibrary library;
    library.Load(Y_TEST_SERVICE_LIBRARY);
    host.DLLLoaded(library);
    ASSERT_NE(library.GetServiceEntry(), nullptr);
    EXPECT_EQ(StateOf(library).windows, nullptr);
    EXPECT_EQ(StateOf(library).initializations, 1);
}

// Libraries that offer no module object stay without a service entry, and calls refuse.
TEST(YDynamicLibrary, LibrariesWithoutServiceAccessRefuseServices)
{
    YSetupUIFakes fakes;
    YWindowsModule host;
    host.Initialize();
    host.CreateWindows();
    for (const char* path : {Y_TEST_PLAIN_LIBRARY, Y_TEST_NULL_SERVICE_LIBRARY}) {
        SCOPED_TRACE(path);
        YDynamicLibrary library;
        library.Load(path);
        host.DLLLoaded(library);
        EXPECT_EQ(library.GetServiceEntry(), nullptr);
        YServiceArgs args(YObjectSlot::kBorrowed, nullptr);
        EXPECT_YEXCEPTION(library.CallService("YWindowsConfiguration", args),
                          "The library does not support Korvanta service access.", 0);
    }
    YDynamicLibrary plain;
    plain.Load(Y_TEST_PLAIN_LIBRARY);
    // Ordinary functions stay reachable without service access. A name the library lacks gives
    // null here, whereas a holder with nothing loaded throws.
    auto function = reinterpret_cast<int (*)()>(plain.GetFunction("YTestPlainFunction"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 7);
    EXPECT_EQ(plain.GetFunction("NoSuchFunction"), nullptr);
}

TEST(YDynamicLibrary, EmptyHoldersAndMissingFilesThrow)
{
    YDynamicLibrary library;
    YServiceArgs args(YObjectSlot::kBorrowed, nullptr);
    EXPECT_YEXCEPTION(library.GetFunction("YLibraryDLLInitialize"),
                      "Dynamic link library has not been loaded.", 0);
    EXPECT_YEXCEPTION(library.CallService("YRegisterAllPlugins", args),
                      "Dynamic link library has not been loaded.", 0);

    YModule host;
    host.DLLLoaded(library);  // dropped

    YException failure = Thrown([&] { library.Load("/nonexistent/library.so"); });
    EXPECT_EQ(failure.code, 0);
    const std::string message = Utf8(failure.message);
    const std::string expected =
        "Dynamic link library \"/nonexistent/library.so\" could not be loaded. ";
    // The holder's own sentence is constant; the reason after it comes from the system, so the
    // next line looks for a fragment of it.
    EXPECT_EQ(message.substr(0, expected.size()), expected);
    EXPECT_NE(message.find("No such file"), std::string::npos) << message;
    EXPECT_FALSE(library.IsLoaded());

    // A failed load after a good one leaves the holder empty.
    library.Load(Y_TEST_PLAIN_LIBRARY);
    EXPECT_EQ(Thrown([&] { library.Load("/nonexistent/library.so"); }).code, 0);
    EXPECT_FALSE(library.IsLoaded());
}

} // namespace
