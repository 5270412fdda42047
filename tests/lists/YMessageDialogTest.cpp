/*
 * Shows message boxes on a headless GUI and checks their contents, their answers and what they
 * leave behind: forced cursor, owner, activation and window list. A handler set with OnBoxShown
 * runs while a box is up, and the call that shows the box returns once the box has been ended. A
 * test therefore sets its handler first, makes the call next and compares the recorded values
 * last. Script bundles this by recording a box before ending it. Later tests ask for boxes from
 * worker threads, where the test's own thread must process messages for a box to appear.
 */
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/lists/YMessageBoxTestSupport.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a box showed when it came up.
struct Seen {
    std::u16string title;
    // The -1 here and in the fields below is a start value outside what the tests expect, so a
    // field that was not recorded fails its comparison instead of passing as zero.
    int imageKind = -1;
    int imageIndex = -1;
    std::string info;
    int infoTextFlags = -1;
    int infoAlignment = -1;
    struct Button {
        std::string name;
        std::string text;
        int iconKind = -1;
        // Stays -1 for a button whose content lacks the icon flag, so a button without an icon is
        // told apart from one showing icon 0.
        int iconIndex = -1;
        int modal = -1;
        bool isDefault = false;
    };
    std::vector<Button> buttons;
    std::string focused;
    // Starts at -2 because -1 is a real reading: it means that no cursor is forced. With -1 as the
    // start, a box that was never recorded would pass the wait cursor test.
    int cursor = -2;
    bool closesOnEscape = false;
};

// Fixture with a GUI of its own for each test. A handler stays set for later boxes until another
// one replaces it, so one Script call can serve a whole loop. The counter runs on over the boxes
// of a test, while the record holds the latest scripted box.
class YMessageDialogTest : public ::testing::Test {
public:
    // Records the box, then runs finish on it.
    void Script(std::function<void(YMessageDialogTest&, YMessageDialogWindow&)> finish)
    {
        // The handler keeps its own copy of finish, as it runs after Script has returned.
        // Recording comes before finish, which may close the box or throw; the box itself is gone
        // once the showing call returns, so later checks can use nothing but the copied values.
        g.OnBoxShown([this, finish](YMessageDialogWindow& box) {
            ++shown;
            seen = Record(box);
            finish(*this, box);
        });
    }
    // Copies values and names out of the box rather than pointers to its controls, so the record
    // can be read after the box is destroyed.
    Seen Record(YMessageDialogWindow& box)
    {
        Seen s;
        s.title = g.Title(&box);
        const YContentDataRef image = YDialogsGui::ContentOf(box.GetImage());
        s.imageKind = image->iconKind;
        s.imageIndex = image->GetIconIndex();
        const YContentDataRef info = YDialogsGui::ContentOf(box.GetInfo());
        s.info = YToSystemText(info.GetText());
        s.infoTextFlags = info->textFlags;
        s.infoAlignment = info->alignment;
        for (int i = 0; i < box.GetButtonCount(); ++i) {
            YButton* button = box.GetButton(i);
            const YContentDataRef content = button->GetContent();
            // The index is read only when the icon flag is set; otherwise the entry gets -1. Names
            // matter as much as texts here, since the tests press buttons by name and compare the
            // focused control by name.
            s.buttons.push_back({YToSystemText(button->GetName()), YToSystemText(content.GetText()),
                                 int(content->iconKind),
                                 (content->flags & YContentData::kIcon) ? content->GetIconIndex() : -1,
                                 int(button->GetModalValue()), button->IsDefault()});
        }
        // With no default button nothing has the focus, so a null focus is an expected state and
        // leaves the name empty.
        if (YControl* focus = box.GetFocusedControl())
            s.focused = YToSystemText(focus->GetName());
        s.cursor = g.gui.windows->GetCursorOverride();
        s.closesOnEscape = box.GetFlag(YControlFlag::CloseOnEscape);
        return s;
    }

    YDialogsGui g;
    Seen seen;
    int shown = 0;
};

// Builds content with the text flags 24, the value that the wrapping test below expects a box to
// show as 8.
YContentDataRef Message(const char* text)
{
    return YContentDataRef(text, 24);
}

constexpr int kStdIcon = YContentData::kIconStdIcon;
constexpr int kStdBitmap = YContentData::kIconStdBitmap;

} // namespace

TEST_F(YMessageDialogTest, InformationShowsTheOkIconAloneAndEscapeClosesIt)
{
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Key(&box, kKeyEscape); });
    YShowInformation(Message("Done."), nullptr, YString());
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(seen.title, u"Information");
    EXPECT_EQ(seen.imageKind, kStdBitmap);
    EXPECT_EQ(seen.imageIndex, int(YStdBitmap::Notice));
    EXPECT_EQ(seen.info, "Done.");
    // Stops the test when the count is wrong, because the lines below index the vector and would
    // read past its end.
    ASSERT_EQ(seen.buttons.size(), 1u);
    EXPECT_EQ(seen.buttons[0].name, "Button0");
    EXPECT_EQ(seen.buttons[0].text, "");
    EXPECT_EQ(seen.buttons[0].iconKind, kStdIcon);
    EXPECT_EQ(seen.buttons[0].iconIndex, int(YStdIcon::Ok));
    EXPECT_EQ(seen.buttons[0].modal, int(YModalValue::Ok));
    EXPECT_TRUE(seen.buttons[0].isDefault);
    EXPECT_EQ(seen.focused, "Button0");
    EXPECT_TRUE(seen.closesOnEscape);
    // The box is gone with the call.
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 0);
}

TEST_F(YMessageDialogTest, ErrorShowsCloseWithTheCloseIcon)
{
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Press(&box, "Button0"); });
    YShowError(Message("Disk full."), nullptr, YString());
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(seen.title, u"Error");
    EXPECT_EQ(seen.imageIndex, int(YStdBitmap::Exclamation));
    ASSERT_EQ(seen.buttons.size(), 1u);
    EXPECT_EQ(seen.buttons[0].text, "Close");
    EXPECT_EQ(seen.buttons[0].iconIndex, int(YStdIcon::Close));
    EXPECT_EQ(seen.buttons[0].modal, int(YModalValue::Ok));

    // Escape closes the error box too.
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Key(&box, kKeyEscape); });
    YShowError(Message("Disk full."), nullptr, YString());
    EXPECT_EQ(shown, 2);
}

TEST_F(YMessageDialogTest, CaptionsEmptyGiveTheDefaultOthersAreShownUnchanged)
{
    struct Case {
        const char* what;
        std::function<void(const YString&)> run;
        const char16_t* defaultTitle;
    };
    const Case cases[] = {
        {"information", [](const YString& c) { YShowInformation(Message("m"), nullptr, c); },
         u"Information"},
        {"error", [](const YString& c) { YShowError(Message("m"), nullptr, c); }, u"Error"},
        {"question", [](const YString& c) { YAskQuestion(Message("m"), nullptr, true, c); },
         u"Question"},
    };
    // One handler serves all nine boxes, three captions for each of the three kinds. Button0
    // exists in every kind, and the answer to the question box is not looked at here.
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Press(&box, "Button0"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run(YString());
        EXPECT_EQ(seen.title, c.defaultTitle);
        // A given caption is not translated, even when it is a default's text.
        c.run(YString("Error"));
        EXPECT_EQ(seen.title, u"Error");
        c.run(YString("My product setup"));
        EXPECT_EQ(seen.title, u"My product setup");
    }
}

TEST_F(YMessageDialogTest, QuestionDefaultsFocusAndAnswers)
{
    struct Case {
        const char* what;
        bool yesIsDefault;
        std::function<void(YMessageDialogTest&, YMessageDialogWindow&)> finish;
        bool expected;
    };
    // The clicks are paired with the opposite default: Yes is clicked while No is the default, and
    // the reverse. The result can then come only from the click. The close command is likewise
    // tried with Yes as default, which shows that closing counts as No and not as the default
    // answer.
    const Case cases[] = {
        {"Enter with Yes as default", true,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) { t.g.Key(&b, kKeyEnter); }, true},
        {"Enter with No as default", false,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) { t.g.Key(&b, kKeyEnter); }, false},
        {"click on Yes", false,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) { t.g.Press(&b, "Button0"); }, true},
        {"click on No", true,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) { t.g.Press(&b, "Button1"); }, false},
        {"the window's close command", true,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) {
             t.g.gui.backend->InjectClose(t.g.gui.Native(&b));
         },
         false},
        // Escape is ignored: the box is still there for the click after it.
        {"Escape, then Yes", false,
         [](YMessageDialogTest& t, YMessageDialogWindow& b) {
             // Were Escape to end the box, the answer would be No and the case would fail, since
             // it expects the Yes of the press that follows.
             t.g.Key(&b, kKeyEscape);
             t.g.Press(&b, "Button0");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.finish);
        EXPECT_EQ(YAskQuestion(Message("Go on?"), nullptr, c.yesIsDefault, YString()), c.expected);
        EXPECT_EQ(seen.imageIndex, int(YStdBitmap::Question));
        ASSERT_EQ(seen.buttons.size(), 2u);
        EXPECT_EQ(seen.buttons[0].text, "Yes");
        EXPECT_EQ(seen.buttons[0].iconIndex, int(YStdIcon::Ok));
        EXPECT_EQ(seen.buttons[0].modal, int(YModalValue::Yes));
        EXPECT_EQ(seen.buttons[1].text, "No");
        EXPECT_EQ(seen.buttons[1].iconIndex, int(YStdIcon::Close));
        EXPECT_EQ(seen.buttons[1].modal, int(YModalValue::No));
        // Yes is button 0 and No is button 1, so the other button is 1 minus the default: with No
        // as default, 1 is the default and 1 - 1 = 0 must not be.
        const int defaultIndex = c.yesIsDefault ? 0 : 1;
        EXPECT_TRUE(seen.buttons[size_t(defaultIndex)].isDefault);
        EXPECT_FALSE(seen.buttons[size_t(1 - defaultIndex)].isDefault);
        EXPECT_EQ(seen.focused, seen.buttons[size_t(defaultIndex)].name);
        EXPECT_FALSE(seen.closesOnEscape);
    }
}

TEST_F(YMessageDialogTest, ASingleLineMessageIsWrappedAndCentredInTheBoxOnly)
{
    struct Case {
        uint8_t flags;
        int shownFlags;
    };
    // Only the single-line value of labels is switched to wrapping.
    const Case cases[] = {{24, 8}, {8, 8}, {16, 16}, {25, 25}};
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Press(&box, "Button0"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        YContentDataRef message("A message that is long enough to need more than one line "
                                "in a box a quarter of the screen wide.",
                                c.flags);
        YShowInformation(message, nullptr, YString());
        EXPECT_EQ(seen.infoTextFlags, c.shownFlags);
        EXPECT_EQ(seen.infoAlignment, int(YAlignment::CenterCenter));
        // The box changes the flags and the alignment in content of its own, so a caller can reuse
        // its message. A reference count of 1 shows that nothing of the box still holds the
        // caller's content after the call.
        EXPECT_EQ(message->textFlags, c.flags);
        EXPECT_EQ(message->alignment, 5);
        EXPECT_EQ(message.GetRefCount(), 1);
    }
}

TEST_F(YMessageDialogTest, TheBoxIsAQuarterOfTheWorkAreaWideAndItsMessageWraps)
{
    const YRect area = YGetWorkArea(nullptr);
    // Both edges belong to the rectangle, hence the + 1: edges 0 and 1023 span 1024 pixels, a
    // quarter of which is 256. Without it the division would give 255.
    const int quarter = (area.right - area.left + 1) / 4;
    // The reading helper sets its own handler and closes the box itself, so this test needs no
    // Script.
    const YShownBox brief = YShowBoxAndRead(g, "Short.");
    EXPECT_EQ(brief.rect.right - brief.rect.left + 1, quarter);
    EXPECT_EQ(brief.read.lines, std::vector<std::string>{"Short."});
    const YShownBox longer = YShowBoxAndRead(
        g, "A message that is long enough to need more than one line in a box a quarter of the "
           "screen wide, and then some more words.");
    EXPECT_EQ(longer.rect.right - longer.rect.left + 1, quarter);
    EXPECT_TRUE(longer.read.allRead);
    EXPECT_GT(longer.read.lines.size(), 1u) << YJoinedLines(longer.read.lines);
}

TEST_F(YMessageDialogTest, AFourThousandCharacterPathStaysOnTheWorkArea)
{
    std::string path;
    // The size is read before the append, which makes each part different: the first ends in 0 and
    // is 18 characters long, so the second ends in 18. There are no blanks in the path to break
    // at.
    while (path.size() < 4000)
        path += "/quillmere-notes-" + std::to_string(path.size());
    const std::string text = "Could not create path \"" + path + "\". File name too long";
    YRect rect{};
    YSize info{};
    // Serves both boxes below and overwrites the same two variables, so the one-line height has to
    // be copied out before the second box is shown. Here the sizes are read as the box first comes
    // up, without the size limits being applied by the test.
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        g.gui.system->GetNativeRect(rect, &box);
        info = box.GetInfo()->GetSize();
        g.Press(&box, "Button0");
    });
    YShowError(Message("Short."), nullptr, YString());
    const int oneLine = info.height;
    YShowError(YContentDataRef(YString::FromBytes(text.c_str()), 24), nullptr, YString());
    const YRect area = YGetWorkArea(nullptr);
    EXPECT_GE(rect.left, area.left);
    EXPECT_GE(rect.top, area.top);
    EXPECT_LE(rect.right, area.right);
    EXPECT_LE(rect.bottom, area.bottom);
    // The message runs over many lines rather than out of the box.
    EXPECT_GT(info.height, 5 * oneLine);
}

TEST_F(YMessageDialogTest, ADefaultIndexOutsideTheButtonsMakesNoneDefault)
{
    // Tries an index below the range, the first one past two buttons, and one far beyond. The
    // boxes are built directly and never run, so no handler is needed and they go at the end of
    // their scope.
    for (int index : {-1, 2, 9}) {
        SCOPED_TRACE(index);
        YMessageDialogWindow box(nullptr, "Box", Message("m"), YContentDataRef(YStdBitmap::Notice, 0),
                                 2, index);
        EXPECT_EQ(box.GetButtonCount(), 2);
        EXPECT_FALSE(box.GetButton(0)->IsDefault());
        EXPECT_FALSE(box.GetButton(1)->IsDefault());
        EXPECT_EQ(box.GetFocusedControl(), nullptr);
    }
    // More than eight buttons are not made.
    YMessageDialogWindow crowded(nullptr, "Box", Message("m"), YContentDataRef(), 12, 11);
    EXPECT_EQ(crowded.GetButtonCount(), 8);
    EXPECT_EQ(crowded.GetButton(8), nullptr);
    EXPECT_EQ(YHeadlessFixture::Find(&crowded, "Button8"), nullptr);
}

TEST_F(YMessageDialogTest, TheWaitCursorIsOffDuringTheBoxAndBackAfterIt)
{
    // A cursor is forced beforehand so that there is something to put back. During the box the
    // override must read -1, and afterwards the wait cursor again.
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    Script([](YMessageDialogTest& t, YMessageDialogWindow& box) { t.g.Press(&box, "Button1"); });
    EXPECT_FALSE(YAskQuestion(Message("Go on?"), nullptr, true, YString()));
    EXPECT_EQ(seen.cursor, -1);
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));

    // Left through an exception: the box goes and the cursor comes back all the same.
    g.OnBoxShown([](YMessageDialogWindow&) { throw YException("Handler failed.", 7); });
    try {
        YShowError(Message("m"), nullptr, YString());
        ADD_FAILURE() << "the exception did not pass";
    } catch (const YException& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 0);
    g.gui.windows->SetCursorOverride(-1);
}

TEST_F(YMessageDialogTest, ABoxOwnedByAWindowBlocksItAndGivesTheActivationBack)
{
    YWindow owner(nullptr, "Owner", "Owner", true);
    owner.SetFlag(YControlFlag::AutoSaveState, false);
    owner.Show();
    g.Pump();
    bool blocked = false;
    YControl* boxOwner = nullptr;
    // Blocking lasts only as long as the box, so it has to be read inside the handler; after the
    // call the owner must be free again. The box's owner pointer is kept just to compare it with
    // the window.
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        blocked = owner.IsBlocked();
        boxOwner = box.GetOwner();
        g.Press(&box, "Button0");
    });
    YShowInformation(Message("m"), &owner, YString());
    EXPECT_TRUE(blocked);
    EXPECT_EQ(boxOwner, &owner);
    EXPECT_FALSE(owner.IsBlocked());
    EXPECT_EQ(g.gui.backend->GetActiveWindow(), g.gui.Native(&owner));
}

TEST_F(YMessageDialogTest, TheRegisteredAskerConfirmsClosingAWindow)
{
    YWindow window(nullptr, "Main", "Main", true);
    window.SetFlag(YControlFlag::AutoSaveState, false);
    window.SetFlag(YControlFlag::ConfirmClose, true);
    window.Show();
    g.Pump();
    // Answers No first and Yes second on the same window, which must still be usable after a
    // refusal. QueryClose returns the answer, and Yes is expected to be the default.
    for (const char* answer : {"Button1", "Button0"}) {
        SCOPED_TRACE(answer);
        Script([answer](YMessageDialogTest& t, YMessageDialogWindow& box) {
            t.g.Press(&box, answer);
        });
        const bool yes = std::string(answer) == "Button0";
        EXPECT_EQ(window.QueryClose(), yes);
        EXPECT_EQ(seen.info, "Are you sure you want to close the application?");
        EXPECT_EQ(seen.title, u"Question");
        EXPECT_TRUE(seen.buttons[0].isDefault);
    }
}

// The update installer's processing thread shows information boxes itself: the box comes up on
// the GUI thread, which goes on repainting its windows, and the worker waits for the answer.
TEST_F(YMessageDialogTest, ABoxAskedForOnAWorkerRunsOnTheGuiThread)
{
    YWindow main(nullptr, "Main", "Main", true);
    main.SetFlag(YControlFlag::AutoSaveState, false);
    main.SetFlag(YControlFlag::AutoDetectMinimalSize, false);
    g.gui.system->SetNativeRect(&main, {100, 100, 399, 299});
    auto* bar = new YProgressBar(&main, "bar", 0.0, 100.0);
    bar->SetSizeField({200, 20});
    main.Show();
    g.Pump();

    const std::thread::id guiThread = std::this_thread::get_id();
    std::atomic<bool> boxUp{false};
    std::atomic<bool> onGuiThread{false};
    std::atomic<int> pressX{0}, pressY{0};
    YBackendWindow boxNative = 0;
    // Does not press anything: the box stays up for the user thread. The atomic flag boxUp must be
    // set last, because boxNative is a plain variable. A thread that sees the flag true also sees
    // the handle and the coordinates written before it.
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        onGuiThread = std::this_thread::get_id() == guiThread;
        YControl* button = box.GetButton(0);
        pressX = button->GetOrigin().x + button->GetSize().width / 2;
        pressY = button->GetOrigin().y + button->GetSize().height / 2;
        boxNative = g.gui.Native(&box);
        boxUp = true;
    });

    std::atomic<bool> returned{false};
    std::atomic<bool> repainted{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        // An exception leaving a thread function ends the program, so it is carried over to the
        // test thread. The pointer is written before the flag and read after the join, so the two
        // threads do not touch it at once.
        try {
            YShowInformation(Message("Update installed."), nullptr, YString());
        } catch (...) {
            failure = std::current_exception();
        }
        returned = true;
    });
    // The user: waits for the box, sees the main window still repaint, then clicks.
    std::thread user([&] {
        while (!boxUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Counted before the value changes, so a higher count afterwards shows a present made
        // while the box was up. The loop allows at least five seconds for it, 5000 rounds of one
        // millisecond, and clicks in either case so that the box ends.
        const uint64_t before = g.gui.backend->GetPresentCount(g.gui.Native(&main));
        bar->SetValue(50.0);
        for (int i = 0; i < 5000 && !repainted; ++i) {
            repainted = g.gui.backend->GetPresentCount(g.gui.Native(&main)) > before;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Moves to the button's centre before pressing and releasing there. A button at x 10 that
        // is 80 wide is hit at 10 + 80 / 2 = 50.
        g.gui.backend->InjectMouseMove(boxNative, pressX, pressY);
        g.gui.backend->InjectButton(boxNative, YRawInput::Left, true, pressX, pressY);
        g.gui.backend->InjectButton(boxNative, YRawInput::Left, false, pressX, pressY);
    });
    // The GUI thread keeps pumping until the worker has its answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The worker's box runs inside ProcessPendingMessages, so that call lasts as long as the box
    // and the deadline is looked at between calls. A result of 0 means nothing was waiting, and
    // the short sleep keeps the loop from spinning.
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        if (g.gui.system->ProcessPendingMessages() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    user.join();
    worker.join();
    // Rethrown on the test thread, after both joins, because a thread object destroyed while still
    // joinable ends the program.
    if (failure)
        std::rethrow_exception(failure);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(repainted);
    // One window is left, the main one; the worker's box must be gone.
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 1);
}

TEST_F(YMessageDialogTest, BoxesAreSavedAsPictures)
{
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        g.Pump();
        EXPECT_GT(g.SaveFrame(&box, "question-box"), 2u);
        // The box must be at least two button heights tall, which leaves room above the button for
        // the message: a button 25 high asks for a box of 50 or more.
        EXPECT_GE(box.GetSize().height, box.GetButton(0)->GetSize().height * 2);
        g.Press(&box, "Button1");
    });
    YAskQuestion(Message("Are you sure you want to delete directory \"/srv/data\" and all "
                         "subdirectories?"),
                 nullptr, false, YString());
}

// What the worker sees is what a caller on the GUI thread would: the answer, or the exception
// that left the box, with the forced cursor put back either way.
TEST_F(YMessageDialogTest, AWorkersBoxGivesBackItsAnswerOrItsException)
{
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    struct Case {
        const char* what;
        bool throws;
    };
    for (Case c : {Case{"answer", false}, Case{"exception", true}}) {
        SCOPED_TRACE(c.what);
        // Starts at -2 so that the expected -1 proves the handler ran.
        int cursorDuring = -2;
        g.OnBoxShown([&](YMessageDialogWindow& box) {
            cursorDuring = g.gui.windows->GetCursorOverride();
            if (c.throws)
                throw YException("Handler failed.", 9);
            g.Press(&box, "Button0");
        });
        std::atomic<bool> returned{false};
        // Both start values double as the outcome for the path not taken. Without a throw the
        // answer becomes true and the code stays -1; with one the answer stays false and the code
        // becomes 9. No is the default button, so a true answer must come from pressing Button0.
        bool answer = false;
        int code = -1;
        std::thread worker([&] {
            try {
                answer = YAskQuestion(Message("Go on?"), nullptr, false, YString());
            } catch (const YException& e) {
                code = e.code;
            }
            returned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            if (g.gui.system->ProcessPendingMessages() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The worker holds references to variables of this round, so it must be joined before the
        // round ends.
        worker.join();
        EXPECT_EQ(cursorDuring, -1);
        EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
        EXPECT_EQ(answer, !c.throws);
        EXPECT_EQ(code, c.throws ? 9 : -1);
        EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 0);
    }
    g.gui.windows->SetCursorOverride(-1);
}

// The singleton goes while a worker's box is still queued: the worker is told instead of waiting
// for ever.
TEST(YMessageDialogWorkerTest, ABoxTheGuiThreadNeverRanEndsTheWaitWithAnError)
{
    std::exception_ptr failure;
    // Declared outside the inner block because the worker has to outlive the GUI. It is the end of
    // that block, destroying the GUI, that releases the worker, so the join has to come after it.
    std::thread worker;
    {
        YDialogsGui g;
        worker = std::thread([&] {
            try {
                YShowInformation(YContentDataRef("m", 24), nullptr, YString());
            } catch (...) {
                failure = std::current_exception();
            }
        });
        // The wake-up reaches the queue only after the call was queued.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Looks at the queue without processing it; pumping here would show the box and leave
        // nothing to abandon.
        while (g.gui.system->GetQueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(g.gui.system->GetQueuedCount(), 0);
    }
    worker.join();
    // Stops here when no exception arrived, as rethrowing a null pointer is undefined.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const YException& e) {
        EXPECT_EQ(YToSystemText(e.message),
                  "The window system closed before the dialog could be shown.");
    }
}

// The main loop has ended and the program joins its workers: a worker that asks for a box now is
// told at once instead of waiting for a loop that will not come round again.
TEST(YMessageDialogWorkerTest, AfterTheMainLoopEndsAWorkersBoxFailsAtOnce)
{
    std::exception_ptr failure;
    std::atomic<bool> returned{false};
    std::thread worker;
    {
        YDialogsGui g;
        // The quit is posted before the loop starts, so the loop ends instead of blocking this
        // thread. Unlike in the test above, the GUI is still alive when the worker asks, so the
        // error must come from the ended loop and not from the GUI's destruction.
        g.gui.system->PostQuit();
        g.gui.system->RunMessageLoop();
        worker = std::thread([&] {
            try {
                YShowInformation(YContentDataRef("m", 24), nullptr, YString());
            } catch (...) {
                failure = std::current_exception();
            }
            returned = true;
        });
        // Nobody pumps from here on, as in a join.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Does not stop the test on failure: returning from here would destroy a thread object
        // that is still joinable. Going on closes the GUI first and then joins.
        EXPECT_TRUE(returned) << "the worker waited for a loop that had ended";
    }
    worker.join();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const YException& e) {
        EXPECT_EQ(YToSystemText(e.message),
                  "The window system closed before the dialog could be shown.");
    }
}

// A worker names a dialog as the owner of its box; the box is built later on the GUI thread. A
// dialog still open owns the box; one closed and deleted meanwhile leaves the box without owner.
TEST_F(YMessageDialogTest, AWorkersBoxOwnerIsDroppedWhenDeletedBeforeTheBoxIsBuilt)
{
    for (bool deleteFirst : {false, true}) {
        SCOPED_TRACE(deleteFirst ? "owner deleted" : "owner open");
        auto* dialog = new YWindow(nullptr, "Dialog", "Dialog", false);
        dialog->SetFlag(YControlFlag::AutoSaveState, false);
        dialog->Show();
        g.Pump();
        // Null is one of the expected results, so the start value is an address that matches
        // neither outcome. It is compared and never followed.
        YControl* ownerSeen = reinterpret_cast<YControl*>(intptr_t(1));
        g.OnBoxShown([&](YMessageDialogWindow& box) {
            ownerSeen = box.GetOwner();
            g.Press(&box, "Button0");
        });
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            try {
                YShowError(Message("Failed."), dialog, YString());
            } catch (...) {
            }
            returned = true;
        });
        // The box is queued: the user closes the dialog before the GUI thread gets to it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits without processing messages, so the call is queued but the box is not yet built
        // when the dialog may be deleted. Pumping here would build the box too early and the
        // deleted case would test nothing.
        while (g.gui.system->GetQueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Taken before the deletion, since dialog is set to null below. That also makes the delete
        // at the end of the round harmless in the deleted case, while it frees the dialog that
        // stayed open.
        YControl* const expected = deleteFirst ? nullptr : dialog;
        if (deleteFirst) {
            delete dialog;
            dialog = nullptr;
        }
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            if (g.gui.system->ProcessPendingMessages() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        worker.join();
        EXPECT_EQ(ownerSeen, expected);
        delete dialog;
    }
}

// Another thread changes the forced cursor while a box is up: closing the box keeps that change
// instead of writing back the value it saved.
TEST_F(YMessageDialogTest, ACursorSetWhileABoxIsUpIsKeptWhenItCloses)
{
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        // Joined before the button is pressed, so the change surely falls within the box's life.
        // Cross differs from both the saved wait cursor and the -1 in force during the box, so the
        // check tells a kept change from either being written back.
        std::thread other([&] { g.gui.windows->SetCursorOverride(int(YStdCursor::Cross)); });
        other.join();
        g.Press(&box, "Button0");
    });
    YShowInformation(Message("Done."), nullptr, YString());
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Cross));

    // Untouched meanwhile: the saved value comes back.
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    g.OnBoxShown([&](YMessageDialogWindow& box) { g.Press(&box, "Button0"); });
    YShowInformation(Message("Done."), nullptr, YString());
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
    // Takes the forced cursor off again at the end, as the tests above do.
    g.gui.windows->SetCursorOverride(-1);
}
