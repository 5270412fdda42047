// The adapters of the setup engine's seams: message boxes asked from a worker thread, the progress
// window, the clipboard and the GUI singleton made for a module.
#include "app/YModule.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YProgressWindow.h"
#include "io/streams/YClipboard.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/support/YRecordingStyle.h"
#include "ui/YWindowSystemPortable.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks the dialog, progress window, clipboard and GUI singleton adapters against the real window
// classes. The test body runs on the GUI thread, so a script that answers a window has to be
// registered with ThenBox or OnWindow before the call that opens it. Only the worker test needs
// PumpUntil, because its question is asked on another thread and waits to be shown on this one.
// The last test does without the fixture and builds its own host, module and window system.
class YSetupAdaptersTest : public ::testing::Test {
protected:
    // Runs the posted calls on this (the GUI) thread until done is set.
    void PumpUntil(const std::atomic<bool>& done)
    {
        // A plain join would leave the worker waiting for a thread that no longer runs posted
        // calls. There is no time limit, so the worker has to set done.
        while (!done.load()) {
            m_gui.gui.windows->RunPostedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    YSetupUiGui m_gui;
};

TEST_F(YSetupAdaptersTest, AQuestionFromAWorkerBlocksItUntilAnswered)
{
    YSetupDialogs& dialogs = YGetSetupDialogs();
    for (const char* answer : {"Button0", "Button1"}) {
        SCOPED_TRACE(answer);
        std::atomic<bool> done{false};
        bool result = false;
        bool answeredBeforeReturn = false;
        // Registered before the worker starts, since the box may come up in the first round of
        // pumping.
        m_gui.ThenBox([&, answer](YMessageDialogWindow& box) {
            // Shown on this thread while the worker still waits for it.
            answeredBeforeReturn = !done.load();
            m_gui.Press(&box, answer);
        });
        std::thread worker([&] {
            // The result is written before the atomic flag is set, so it is complete once
            // PumpUntil returns.
            result = dialogs.AskQuestion("Go on?", nullptr, true, YString());
            done = true;
        });
        PumpUntil(done);
        // Needed before the round ends: the worker refers to locals of this round, and destroying
        // a joinable std::thread ends the program.
        worker.join();
        EXPECT_TRUE(answeredBeforeReturn);
        EXPECT_EQ(result, std::string(answer) == "Button0");
    }
    EXPECT_EQ(m_gui.BoxTexts(), (std::vector<std::string>{"Go on?", "Go on?"}));
}

TEST_F(YSetupAdaptersTest, BoxesShowTheirTextsAndOwners)
{
    YSetupDialogs& dialogs = YGetSetupDialogs();
    auto owner = std::make_unique<YWindow>(nullptr, "owner", "Owner", true);
    YObject notAControl;
    dialogs.ShowError("Disk full.", owner.get(), YString());
    dialogs.ShowInformation("<b>Done</b>", &notAControl, true, YString());
    dialogs.ShowInformation("a < b", nullptr, false, "Caption");
    const std::vector<YSeenBox> boxes = m_gui.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Disk full.");
    EXPECT_EQ(boxes[0].owner, "owner");
    EXPECT_EQ(boxes[1].text, "<b>Done</b>");
    EXPECT_EQ(boxes[1].owner, "") << "an object that is not a control owns nothing";
    EXPECT_EQ(boxes[2].text, "a < b");

    dialogs.SetClipboardText("copied");
    EXPECT_EQ(Utf8(YGetClipboardText()), "copied");
}

TEST_F(YSetupAdaptersTest, TheTextPromptReturnsTheEditedTextOnlyWhenConfirmed)
{
    YSetupDialogs& dialogs = YGetSetupDialogs();
    std::string prompt;
    m_gui.OnWindow("EditDialog", [&](YControl& window) {
        // The cast to a reference throws if another kind of window comes up under this name.
        auto& dialog = dynamic_cast<YEditTextDialog&>(window);
        prompt = YDialogsGui::TextOf(dialog.GetInfo());
        m_gui.gui.backend->InjectCharacters(m_gui.gui.Native(&dialog), u"Beta");
        m_gui.Press(&dialog, "Ok");
    });
    YString text = "Alpha";
    EXPECT_TRUE(dialogs.AskForText("Name:", text, true, nullptr, "Rename"));
    // Exactly "Beta", not "AlphaBeta": the typed characters replace the initial text.
    EXPECT_EQ(Utf8(text), "Beta");
    EXPECT_EQ(prompt, "Name:");

    m_gui.OnWindow("EditDialog", [&](YControl& window) {
        m_gui.gui.backend->InjectCharacters(m_gui.gui.Native(&window), u"Gamma");
        m_gui.Press(&window, "Cancel");
    });
    EXPECT_FALSE(dialogs.AskForText("Name:", text, true, nullptr, "Rename"));
    // "Gamma" was typed before Cancel, yet the caller's string keeps the value of the first
    // prompt.
    EXPECT_EQ(Utf8(text), "Beta");
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
}

TEST_F(YSetupAdaptersTest, ProgressWindowOfOneLevel)
{
    std::unique_ptr<YProgressWindowContext> progress =
        YGetSetupDialogs().CreateProgressWindow("Copying", nullptr, 0, 10, 2, false, YString());
    progress->ShowAndUpdate();
    progress->SetRange(0, 4, 0);
    progress->SetPosition(3, 0);
    progress->SetInfo("Still copying", 0);
    EXPECT_FALSE(progress->IsCancelled());
    EXPECT_EQ(m_gui.Windows().size(), 1u);
    // The window is changed through the context and read back from the window list, which shows
    // that both are the same window.
    auto* window = dynamic_cast<YProgressWindow*>(m_gui.gui.windows->GetWindowList()[0]);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetLevelCount(), 1);
    EXPECT_EQ(window->GetPosition(0), 3);
    EXPECT_EQ(YDialogsGui::TextOf(window->GetInfoControl(0)), "Still copying");
    // Dropping the context closes the window, so the window pointer must not be used from here on.
    progress.reset();
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
}

TEST(YSetupWindowsHostTest, TheSingletonReadsTheModuleAndIsPublished)
{
    YTestSandbox box;
    YWindowsHostImpl host;
    YModule module;
    module.SetModuleName("sample");
    auto backend = std::make_shared<YHeadlessWindowBackend>();
    // The style and the window system are handed over and not deleted here; the returned object is
    // the test's to delete.
    YObject* made = host.CreateWindows(module, new YRecordingStyle, new YWindowSystemPortable(backend));
    auto* windows = dynamic_cast<YWindows*>(made);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(host.GetWindows(), made);
    EXPECT_EQ(YGetWindows(), windows);
    EXPECT_EQ(Utf8(windows->GetApplication()->GetModuleName()), "sample");
    EXPECT_EQ(windows->GetApplication()->GetBuiltInResources(), &module.GetGlobalResources());
    // Clearing only withdraws the singleton. The object stays alive and is published again below.
    host.SetWindows(nullptr);
    EXPECT_EQ(YGetWindows(), nullptr);
    YObject other;
    host.SetWindows(made);
    host.SetWindows(&other);
    EXPECT_EQ(YGetWindows(), nullptr) << "only a GUI singleton is published";
    delete made;

    // Something that is not a style is refused, and what was handed over is deleted.
    EXPECT_EQ(Failure([&] { host.CreateWindows(module, new YObject, nullptr); }),
              "The GUI singleton needs a style and a window system./0");
    EXPECT_EQ(YGetWindows(), nullptr);
}

} // namespace
