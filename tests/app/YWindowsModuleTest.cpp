/*
 * Checks a YWindowsModule from three sides: the table of services it registers, the path from a
 * service name through the argument slots to a handler, and the ownership of the one windows
 * object. The dispatch tests call Initialize before CallService, and StyleModule records what
 * arrives. The ownership tests read the fake host, which holds the published pointer and counts
 * creations and deletions. Fakes are declared before the module that uses them, so they are still
 * alive when its destructor deletes through the host.
 */
#include "app/YServiceText.h"
#include "app/YWindowsModule.h"
#include "core/YObjectSlot.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches its two style operations; CreateStyle makes a counted object for a name
// other than "none".
class StyleModule : public YWindowsModule {
public:
    YObject* CreateStyle(const YString& name) override
    {
        calls.push_back("CreateStyle " + Utf8(name));
        return Utf8(name) == "none" ? nullptr : new YCountedObject(styleDeletions);
    }
    void RegisterStyle(bool withObject) override
    {
        calls.push_back(std::string("RegisterStyle ") + (withObject ? "true" : "false"));
    }

    std::vector<std::string> calls;
    // Handed to each style made, so the module has to outlive its styles; the tests end every
    // style's life in an inner block.
    int styleDeletions = 0;
};

TEST(YWindowsModule, InitializeRegistersThreeServicesInOrder)
{
    YWindowsModule module;
    module.Initialize();
    // ASSERT rather than EXPECT: with another count the test stops here, before the loop indexes
    // the table.
    ASSERT_EQ(module.GetServiceCount(), 3);
    const char* names[] = {"YWindowsConfiguration", "YWindowsCreateStyle",
                           "YWindowsRegisterStyle"};
    const YServiceHandler handlers[] = {&YWindowsModule::OnWindowsConfiguration,
                                        &YWindowsModule::OnWindowsCreateStyle,
                                        &YWindowsModule::OnWindowsRegisterStyle};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(module.GetService(i).name, names[i]);
        EXPECT_EQ(module.GetService(i).handler, handlers[i]);
    }
}

// Each service reached by its name in another case, with the slots it reads and what it answers.
TEST(YWindowsModule, ServicesReachTheirHandlers)
{
    YSetupUIFakes fakes;
    StyleModule module;
    module.Initialize();
    YObject windows;

    {
        // Borrowed because windows is on the stack; an owning slot would delete it.
        YServiceArgs args(YObjectSlot::kBorrowed, &windows);
        EXPECT_EQ(module.CallService("ywindowsconfiguration", args), 0);
        EXPECT_EQ(fakes.host.windows, &windows);
    }
    {
        YServiceArgs args(YObjectSlot::kOwned, new YServiceText("dark"));
        // The answer tells whether a style was made: 1 with the object in slot 1, 0 with that slot
        // null, as for "none" below.
        EXPECT_EQ(module.CallService("YWINDOWSCREATESTYLE", args), 1);
        EXPECT_EQ(args[1].GetKind(), YObjectSlot::kOwned);
        EXPECT_NE(args[1].Get(), nullptr);
    }
    EXPECT_EQ(module.styleDeletions, 1);  // the record owned the style it carried back
    {
        YServiceArgs args(YObjectSlot::kOwned, new YServiceText("none"));
        EXPECT_EQ(module.CallService("YWindowsCreateStyle", args), 0);
        EXPECT_EQ(args[1].Get(), nullptr);
    }
    {
        YServiceArgs args(YObjectSlot::kBorrowed, &windows);  // not a text: the empty name
        EXPECT_EQ(module.CallService("YWindowsCreateStyle", args), 1);
        YObject* style = args[1].Get();
        args[1].Set(YObjectSlot::kBorrowed, style);  // a caller keeping the style takes it over
        delete style;
    }
    {
        YServiceArgs with(YObjectSlot::kBorrowed, &windows);
        // A null in slot 0 reaches RegisterStyle as false, yet the answer is 0 either way.
        YServiceArgs without(YObjectSlot::kBorrowed, nullptr);
        EXPECT_EQ(module.CallService("ywindowsregisterstyle", with), 0);
        EXPECT_EQ(module.CallService("YWindowsRegisterStyle", without), 0);
    }
    EXPECT_EQ(module.calls, (std::vector<std::string>{"CreateStyle dark", "CreateStyle none",
                                                      "CreateStyle ", "RegisterStyle true",
                                                      "RegisterStyle false"}));
    // One deletion came with the "dark" record and one from the explicit delete; "none" made no
    // object.
    EXPECT_EQ(module.styleDeletions, 2);
    // The local windows object dies before the module and the fakes, so the host must not keep
    // pointing at it.
    fakes.host.windows = nullptr;
}

TEST(YWindowsModule, CreatesOneSingletonAndDeletesItOnce)
{
    YSetupUIFakes fakes;
    YObject style, system;
    {
        YWindowsModule module;
        module.CreateWindows(&style, &system);
        // With a singleton in place this does nothing: created stays 1 and the host still shows
        // the style and system of the first call.
        module.CreateWindows();
        EXPECT_EQ(fakes.host.created, 1);
        EXPECT_EQ(fakes.host.lastModule, &module);
        EXPECT_EQ(fakes.host.lastStyle, &style);
        EXPECT_EQ(fakes.host.lastWindowSystem, &system);
        EXPECT_TRUE(module.HasCreatedWindows());

        module.DestroyWindows();
        EXPECT_EQ(fakes.host.deletions, 1);
        EXPECT_EQ(fakes.host.windows, nullptr);
        EXPECT_FALSE(module.HasCreatedWindows());
        module.DestroyWindows();
    }
    // Still 1 after the second DestroyWindows and the destructor, since the first call left
    // nothing to delete.
    EXPECT_EQ(fakes.host.deletions, 1);
    EXPECT_EQ(fakes.log.Lines(), (std::vector<std::string>{"CreateWindows", "SetWindows null"}));

    {
        YWindowsModule module;  // its destructor deletes what it made
        module.CreateWindows();
    }
    EXPECT_EQ(fakes.host.deletions, 2);
    EXPECT_EQ(fakes.host.windows, nullptr);
}

// A singleton that came from elsewhere is never deleted here, also when it replaced the module's
// own one; the module's own is deleted once.
TEST(YWindowsModule, ASingletonHandedInSurvivesTheModule)
{
    YSetupUIFakes fakes;
    int foreignDeletions = 0;
    YCountedObject foreign(foreignDeletions);
    {
        YWindowsModule module;
        module.Initialize();
        YServiceArgs args(YObjectSlot::kBorrowed, &foreign);
        module.CallService("YWindowsConfiguration", args);
        module.CreateWindows();  // one exists: nothing made
        EXPECT_EQ(fakes.host.created, 0);
        EXPECT_FALSE(module.HasCreatedWindows());
    }
    EXPECT_EQ(foreignDeletions, 0);
    EXPECT_EQ(fakes.host.windows, &foreign);

    // Clears the foreign object so that the next CreateWindows finds none and makes the module's
    // own.
    fakes.host.windows = nullptr;
    {
        YWindowsModule module;
        module.Initialize();
        module.CreateWindows();
        YServiceArgs args(YObjectSlot::kBorrowed, &foreign);
        // Replaces the published pointer only. The module still remembers the object it made, so
        // its destructor deletes that one and must leave the foreign pointer in the host.
        module.CallService("YWindowsConfiguration", args);
    }
    EXPECT_EQ(fakes.host.deletions, 1);
    EXPECT_EQ(foreignDeletions, 0);
    EXPECT_EQ(fakes.host.windows, &foreign);  // still published
    fakes.host.windows = nullptr;
}

TEST(YWindowsModule, CreateWindowsPassesFailuresOn)
{
    {
        // This block has to run before the fakes are constructed, because they supply the host.
        YWindowsModule module;  // no host registered
        EXPECT_YEXCEPTION(module.CreateWindows(), "Service \"YWindowsHost\" is not implemented.",
                          1);
        EXPECT_FALSE(module.HasCreatedWindows());
    }
    YSetupUIFakes fakes;
    fakes.host.createFailure = YException("No display.");
    YWindowsModule module;
    EXPECT_YEXCEPTION(module.CreateWindows(), "No display.", 0);
    // A failed creation leaves no ownership behind, so the destructor has nothing to delete.
    EXPECT_FALSE(module.HasCreatedWindows());
}

} // namespace
