// The entry function with the recording setup windows and the running executable pointed at a
// fixture: the arguments it hands over, and its failure boundary with what reaches standard error.
#include "app/YEntry.h"
#include "app/YModule.h"
#include "core/YSystemText.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compared byte for byte with what reaches standard error and the dialog, so the spelling here has
// to match the program's.
constexpr const char* kFatal = "Fatal exception occured. Please contact the developer.";

// Records the application object's arguments and whether it is the global one when the main
// routine asks for the GUI singleton, before any mode runs.
class ArgumentsHost : public YFakeWindowsHost {
public:
    using YFakeWindowsHost::YFakeWindowsHost;

    // Taken down during the run, because after a normal run the application object is gone when
    // YEntryMain returns. The units are copied one by one, so surrogates show as they arrived, and
    // the list is cleared first since one host serves several runs.
    YObject* CreateWindows(YModule& module, YObject* style, YObject* windowSystem) override
    {
        arguments.clear();
        for (const YString& argument : module.GetArguments()) {
            std::u16string units;
            for (int i = 0; i < argument.GetLength(); ++i)
                units.push_back(argument[i]);
            arguments.push_back(units);
        }
        wasGlobal = YGetModuleInstance() == &module;
        return YFakeWindowsHost::CreateWindows(module, style, windowSystem);
    }

    std::vector<std::u16string> arguments;
    bool wasGlobal = false;
};

// Enters the program as the system would, with an installer built in the sandbox as the running
// executable and a recording host in place of the windows. The members depend on their order: host
// takes the log of ui, and m_oldHost is last, so host is complete when the constructor installs
// it.
class YEntryTest : public testing::Test {
protected:
    YEntryTest() : m_oldHost(YSetWindowsHost(&host))
    {
        // An installer: whatever the arguments, the wizard runs.
        box.WriteFile("def.xml", "<install name=\"Sample\"/>");
        box.MakeDirectory("src");
        box.MakeDirectory("bin");
        box.WriteFile("stub", "#!/bin/sh\nexit 0\n# the installer's program\n");
        YPackBuild(Y("def.xml"), Y("src"), Y("setup.dat"), YPackMethod::ZLib);
        YPackWriteSfx(Y("stub"), Y("setup.dat"), Y("bin/setup.exe"));
        YPlatformSetExecutablePath(box.Path("bin/setup.exe"));
    }
    ~YEntryTest() override
    {
        // Some runs leave the application object behind; it goes while the fake host is still in
        // place, before the old one returns.
        YDestroyModuleInstance();
        YSetWindowsHost(m_oldHost);
        YPlatformSetExecutablePath("");
    }

    YString Y(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }

    // YEntryMain over the arguments after the program's name; standard error into error (standard
    // output, which the md5 mode writes, is dropped).
    int Enter(std::vector<std::string> arguments)
    {
        // The name goes in before any pointer is taken: an insertion afterwards would move the
        // strings and leave argv pointing at their old places.
        arguments.insert(arguments.begin(), "ysetup");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = YEntryMain(int(arguments.size()), argv.data());
        error = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return result;
    }

    // The files of the process that name path.
    static int OpenDescriptors(const std::string& path)
    {
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            // With the error code, an entry that cannot be read gives an empty path and no
            // exception, so it simply does not count.
            std::error_code failed;
            if (fs::read_symlink(entry.path(), failed) == fs::path(path))
                ++count;
        }
        return count;
    }

    YTestSandbox box;
    YSetupUIFakes ui;
    ArgumentsHost host{ui.log};
    std::string error;

private:
    YWindowsHost* m_oldHost;
};

TEST_F(YEntryTest, ArgumentsArriveInOrderAsCharacters)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::u16string> expected;
        int status = 0;  // the md5 mode of a file that is not there fails
    };
    const std::string path = box.Path("bin/setup.exe");
    // Widened byte by byte, which is right as long as the sandbox path is plain ASCII.
    const std::u16string wide(path.begin(), path.end());
    // Well-formed UTF-8 is decoded, so F0 9F 8E B5 arrives as the surrogate pair of U+1F3B5. An
    // ill-formed argument falls back to one character for each byte: ED A0 80 gives U+00ED, U+00A0
    // and U+0080. Empty arguments keep their place.
    const std::vector<Case> cases = {
        {"none: the executable's full path", {}, {wide}},
        {"a keyword and a name with a blank", {"md5", "a b.dat"}, {u"md5", u"a b.dat"}, 1},
        {"UTF-8", {"\xC3\x9Cn\xC3\xAF.dat"}, {u"\u00DCn\u00EF.dat"}},
        {"beyond the basic plane", {"\xF0\x9F\x8E\xB5"}, {u"\U0001F3B5"}},
        {"bytes that are no UTF-8", {"\xFF\x80"}, {u"\u00FF\u0080"}},
        {"a sequence cut short", {"a\xC3"}, {u"a\u00C3"}},
        {"an encoded surrogate", {"\xED\xA0\x80"}, {u"\u00ED\u00A0\u0080"}},
        {"an overlong form", {"\xC0\xAF"}, {u"\u00C0\u00AF"}},
        {"an empty argument among others", {"x", "", "y"}, {u"x", u"", u"y"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Enter(row.arguments), row.status);
        EXPECT_EQ(host.arguments, row.expected);
        EXPECT_TRUE(host.wasGlobal);
        EXPECT_EQ(YGetModuleInstance(), nullptr);
    }
}

TEST_F(YEntryTest, ARunEndsWithItsResultAndNoApplicationObject)
{
    EXPECT_EQ(Enter({}), 0);
    EXPECT_EQ(ui.log.Lines(), (std::vector<std::string>{"CreateWindows", "wizard", "SetWindows null"}));
    EXPECT_EQ(YGetModuleInstance(), nullptr);
    EXPECT_EQ(host.deletions, 1);
    EXPECT_EQ(error, "");
    // The run reads its payload from this executable, so a descriptor still open on it would be
    // one the run forgot to close.
    EXPECT_EQ(OpenDescriptors(box.Path("bin/setup.exe")), 0);
}

TEST_F(YEntryTest, AYExceptionIsShownOnStandardErrorAndTheObjectDestroyed)
{
    for (const char* message : {"No display is available.", ""}) {
        SCOPED_TRACE(message);
        ui.log.Clear();
        // Raised while the singleton is being made, so there is no GUI yet to show a box. An empty
        // message still writes its line end.
        host.createFailure = YException(message);
        EXPECT_EQ(Enter({}), -1);
        EXPECT_EQ(error, std::string(message) + "\n");
        EXPECT_EQ(YGetModuleInstance(), nullptr);
        EXPECT_EQ(ui.log.Lines(), std::vector<std::string>{"CreateWindows"}) << "no GUI, no box";
    }
}

TEST_F(YEntryTest, AForeignExceptionGetsTheFatalBoxAndLeavesTheObject)
{
    // Thrown from inside the wizard, when the singleton exists and the payload is held, so the
    // unwinding has both to let go.
    ui.runners.onRun = [] { throw std::runtime_error("not ours"); };
    EXPECT_EQ(Enter({}), -1);
    EXPECT_EQ(error, std::string(kFatal) + "\n");
    EXPECT_NE(YGetModuleInstance(), nullptr);
    // What the main routine held went with its scope: the singleton it made and the payload.
    EXPECT_EQ(host.deletions, 1);
    EXPECT_EQ(OpenDescriptors(box.Path("bin/setup.exe")), 0);
    YDestroyModuleInstance();
    EXPECT_EQ(YGetModuleInstance(), nullptr);
}

TEST_F(YEntryTest, TheMessageBoxReachesTheDialogsOnlyWithAGUI)
{
    testing::internal::CaptureStderr();
    YShowMessageBox(YFromSystemText("Fehlgeschlagen: \xC3\xA4"));
    YObject windows;
    // From here the host has a GUI, so the text goes both to standard error and to the dialogs;
    // the message before it stays out of the log.
    host.windows = &windows;
    YShowFatalErrorBox();
    // Taken back before the local object ends, so the host keeps no pointer to it.
    host.windows = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fehlgeschlagen: \xC3\xA4\n" + std::string(kFatal) + "\n");
    EXPECT_EQ(ui.log.Lines(), std::vector<std::string>{std::string("error: ") + kFatal});
}

} // namespace
