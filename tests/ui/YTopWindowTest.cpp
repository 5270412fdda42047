/*
 * Exercises top-level windows against a headless backend: modal and modeless showing, closing,
 * ownership, resize borders, dragging, monitor placement, saved state and fitting to content. The
 * fixture makes a window with a known rectangle, the test injects native input, and the checks
 * read the geometry back from the backend. Since ShowModal does not return until the window
 * closes, a modal test first registers an action for the moment the window is shown; that action
 * injects a character, and the window's own event handling turns it into a scripted call. Native
 * rectangles are given with inclusive edges, while the backend reports position and size, so 100
 * to 399 is a width of 300.
 */
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "core/YSystemText.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YReadFile.h"
#include "ui/YQuestion.h"
#include "ui/YWindow.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kEscape = 27;

// A window whose character input runs a scripted action (the test's stand-in for a button's
// click handler) and that counts the presses it receives.
class ScriptedWindow : public YWindow {
public:
    // The name doubles as the caption. OnShown looks windows up by this name, so windows used
    // together in a test need different ones.
    ScriptedWindow(YControl* parent, const YString& name) : YWindow(parent, name, name, true) {}
    bool ProcessEvent(YSystemEvent& event) override
    {
        // Counts presses that really reach the window, before the base class handles them. A press
        // held back by a modal child never gets here, which is how a test tells that the owner is
        // blocked.
        if (event.kind == YSystemEvent::LeftDown)
            ++presses;
        if (event.kind == YSystemEvent::Character) {
            // A scripted character is consumed here and the base class does not see it; a
            // character without an entry goes on to the normal handling.
            auto found = actions.find(event.character);
            if (found != actions.end()) {
                // The action may run a whole nested modal loop before it returns. It must not
                // erase its own entry from the map, because the function being executed is stored
                // there.
                found->second();
                return true;
            }
        }
        return YWindow::ProcessEvent(event);
    }
    // Counts the loads and still performs them, so a test can tell a second load from a position
    // that merely happens to be right.
    void LoadState(YXMLItem& item) override
    {
        ++stateLoads;
        YWindow::LoadState(item);
    }
    // Keyed by the injected character. The actions usually capture the test's locals by reference,
    // so they may run only while the test body is active.
    std::map<char16_t, std::function<void()>> actions;
    int presses = 0;
    int stateLoads = 0;
};

class TopWindowTest : public ::testing::Test {
public:
    // The hook's actions refer to locals of the test body, which are gone by now. It is cleared
    // here while the backend still exists, since members are destroyed after this body.
    ~TopWindowTest() override { gui.backend->SetOnWindowShown(nullptr); }

    // A window that keeps its own size and place and writes no state unless a test asks.
    std::unique_ptr<ScriptedWindow> MakeWindow(const YString& name, YControl* parent = nullptr)
    {
        auto window = std::make_unique<ScriptedWindow>(parent, name);
        // These three flags would let a saved state, the content's measured size or centring
        // replace the rectangle set below when the window is shown.
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        // Inclusive edges: 399 - 100 + 1 = 300 wide and 299 - 100 + 1 = 200 high. Most expected
        // numbers in the tests start from this rectangle.
        gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
        return window;
    }
    // What the backend holds, as position and size, rather than what the window believes about
    // itself; the two are compared in the resizing tests.
    YBackendRect Geometry(YControl* window) { return gui.backend->GetGeometry(gui.Native(window)); }
    fs::path DataFile(const std::string& name)
    {
        return fs::path(YToSystemText(gui.application.GetDataDirectory())) / name;
    }
    // When a window named name is shown, run action.
    void OnShown(std::map<std::string, std::function<void(YControl*)>> actions)
    {
        // The map is captured by value because the hook outlives this call. Windows whose names
        // have no entry are shown without any action.
        gui.backend->SetOnWindowShown([actions](YControl* window) {
            auto found = actions.find(YToSystemText(window->GetName()));
            if (found != actions.end())
                found->second(window);
        });
    }
    // A press followed by its release, as a real keystroke would arrive.
    void Key(YControl* window, int key)
    {
        gui.backend->InjectKey(gui.Native(window), key, true);
        gui.backend->InjectKey(gui.Native(window), key, false);
    }

    YHeadlessFixture gui;
};

// ---- showing modally and closing ----

TEST_F(TopWindowTest, ShowModalReturnsHowTheWindowWasClosed)
{
    // The end function runs from inside ShowModal, once the window is shown; expected is the value
    // ShowModal must then return.
    struct Case {
        const char* what;
        std::function<void(TopWindowTest&, ScriptedWindow&)> end;
        int expected;
    };
    const Case cases[] = {
        {"escape", [](TopWindowTest& t, ScriptedWindow& w) { t.Key(&w, kEscape); }, 2},
        {"caption close button",
         [](TopWindowTest& t, ScriptedWindow& w) {
             // Called from a character action so that the close comes out of the window's own
             // event handling, like a click on a real button, and not straight from the shown
             // hook.
             w.actions[u'c'] = [&w] { w.OnCloseButton(); };
             t.gui.backend->InjectCharacter(t.gui.Native(&w), u'c');
         },
         2},
        {"a handler's Close(3)",
         [](TopWindowTest& t, ScriptedWindow& w) {
             w.actions[u'x'] = [&w] { w.Close(3); };
             t.gui.backend->InjectCharacter(t.gui.Native(&w), u'x');
         },
         3},
        {"native close", [](TopWindowTest& t, ScriptedWindow& w) {
             // A native close of an ownerless modal window yields 0, not the 2 of Escape and the
             // caption button, so callers can tell the two apart.
             t.gui.backend->InjectClose(t.gui.Native(&w));
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeWindow("Dialog");
        // Must be registered before ShowModal, which blocks: without an action that ends the
        // window there would be nothing to close it.
        OnShown({{"Dialog", [&](YControl*) { c.end(*this, *window); }}});
        EXPECT_EQ(window->ShowModal(nullptr), c.expected);
        EXPECT_FALSE(window->IsWindowVisible());
        EXPECT_FALSE(window->GetFlag(YControlFlag::Shown));
    }
}

TEST_F(TopWindowTest, EscapeWithoutCloseOnEscapeLeavesTheDialogOpen)
{
    auto window = MakeWindow("Dialog");
    window->SetFlag(YControlFlag::CloseOnEscape, false);
    // The way out after Escape has been ignored. Had Escape closed the dialog, the result would be
    // 2 and not the 1 given here.
    window->actions[u'x'] = [&] { window->Close(1); };
    OnShown({{"Dialog", [&](YControl*) {
                  Key(window.get(), kEscape);
                  gui.backend->InjectCharacter(gui.Native(window.get()), u'x');
              }}});
    EXPECT_EQ(window->ShowModal(nullptr), 1);
}

TEST_F(TopWindowTest, NestedModalDialogsEachEndByInput)
{
    auto outer = MakeWindow("Outer");
    auto inner = MakeWindow("Inner");
    int innerResult = -1;
    // Runs inside the outer window's event handling: 'n' opens the inner dialog, Escape ends that
    // with 2, and then 'x' closes the outer one with 4. The 'x' is sent after the inner ShowModal
    // has returned, because until then the outer window is blocked.
    outer->actions[u'n'] = [&] {
        innerResult = inner->ShowModal(outer.get());
        gui.backend->InjectCharacter(gui.Native(outer.get()), u'x');
    };
    outer->actions[u'x'] = [&] { outer->Close(4); };
    OnShown({{"Outer", [&](YControl*) { gui.backend->InjectCharacter(gui.Native(outer.get()), u'n'); }},
             {"Inner", [&](YControl*) { Key(inner.get(), kEscape); }}});
    EXPECT_EQ(outer->ShowModal(nullptr), 4);
    EXPECT_EQ(innerResult, 2);
    // The owner passed to ShowModal is still recorded after the dialog has closed.
    EXPECT_EQ(inner->GetOwner(), outer.get());
}

// A taskbar's close requests to a window while it asks a question of its own: the question comes
// to the front each time and nothing new is asked; once answered, a close request asks again.
TEST_F(TopWindowTest, CloseRequestsToABlockedWindowBringItsBlockerForward)
{
    // Counts how often the window is asked whether it may close, and agrees each time, so a close
    // request that gets through does end it.
    struct Asking : ScriptedWindow {
        using ScriptedWindow::ScriptedWindow;
        bool QueryClose() override
        {
            ++asked;
            return true;
        }
        int asked = 0;
    };
    // Set up by hand because MakeWindow creates a plain ScriptedWindow, which lacks the counter.
    auto outer = std::make_unique<Asking>(nullptr, "Outer");
    outer->SetFlag(YControlFlag::AutoSaveState, false);
    outer->SetFlag(YControlFlag::MoveToScreenCenter, false);
    gui.system->SetNativeRect(outer.get(), {100, 100, 399, 299});
    auto inner = MakeWindow("Inner");
    int innerResult = -1, askedWhileBlocked = -1;
    YBackendWindow activeWhileBlocked = 0;
    outer->actions[u'n'] = [&] {
        innerResult = inner->ShowModal(outer.get());
        // The inner dialog has ended, so this request is no longer held back: QueryClose runs
        // once, agrees, and the outer ShowModal returns 0.
        gui.backend->InjectClose(gui.Native(outer.get()));
    };
    // Samples are taken while the inner dialog is still open, before its Close. The start value -1
    // of askedWhileBlocked shows that this action really ran.
    inner->actions[u'x'] = [&] {
        askedWhileBlocked = outer->asked;
        activeWhileBlocked = gui.backend->GetActiveWindow();
        inner->Close(5);
    };
    OnShown({{"Outer", [&](YControl*) { gui.backend->InjectCharacter(gui.Native(outer.get()), u'n'); }},
             {"Inner", [&](YControl*) {
                  // Puts the blocked window in front first; otherwise the later check that the
                  // inner dialog is active would hold even if the close requests did nothing.
                  gui.backend->Activate(gui.Native(outer.get()));
                  for (int i = 0; i < 5; ++i)
                      gui.backend->InjectClose(gui.Native(outer.get()));
                  // Sent after the five close requests, so the samples show their effect.
                  gui.backend->InjectCharacter(gui.Native(inner.get()), u'x');
              }}});
    EXPECT_EQ(outer->ShowModal(nullptr), 0);
    EXPECT_EQ(innerResult, 5);
    EXPECT_EQ(askedWhileBlocked, 0);
    EXPECT_EQ(activeWhileBlocked, gui.Native(inner.get()));
    EXPECT_EQ(outer->asked, 1);
}

TEST_F(TopWindowTest, ConfirmCloseAsksTheQuestion)
{
    // Stands in for the question dialog: it records the text and the owner and gives a preset
    // answer, so no real dialog has to be run.
    struct Asker : YQuestionAsker {
        bool AskQuestion(const YString& text, YControl* owner) override
        {
            asked = YToSystemText(text);
            askedOwner = owner;
            return answer;
        }
        bool answer = false;
        std::string asked;
        YControl* askedOwner = nullptr;
    } asker;
    // The asker is a global setting and this one lives on the stack, so the previous one is put
    // back before the test ends.
    YQuestionAsker* previous = YSetQuestionAsker(&asker);
    auto window = MakeWindow("Main");
    window->SetFlag(YControlFlag::ConfirmClose, true);
    EXPECT_FALSE(window->QueryClose());
    EXPECT_EQ(asker.asked, "Are you sure you want to close the application?");
    EXPECT_EQ(asker.askedOwner, window.get());
    asker.answer = true;
    EXPECT_TRUE(window->QueryClose());
    window->SetFlag(YControlFlag::ConfirmClose, false);
    // Forgets the earlier question, so that its text cannot be mistaken for a new one; without
    // ConfirmClose the window agrees to close without asking.
    asker.asked.clear();
    EXPECT_TRUE(window->QueryClose());
    EXPECT_EQ(asker.asked, "");
    YSetQuestionAsker(previous);
}

TEST_F(TopWindowTest, ClosingTheLastVisibleModelessWindowEndsTheMainLoop)
{
    auto first = MakeWindow("First");
    auto second = MakeWindow("Second");
    first->ShowModeless(nullptr);
    second->ShowModeless(nullptr);
    ASSERT_TRUE(first->IsWindowVisible());
    // Event handlers are static functions that receive their target as a YEventTarget; the cast
    // back is valid because the counter itself is what gets connected below.
    struct Counter : YEventTarget {
        int closed = 0;
        static void OnClosed(YEventTarget* target, const YOnNotifyParams*)
        {
            ++static_cast<Counter*>(target)->closed;
        }
    } counter;
    first->GetClosedEvent().Connect(&counter, &Counter::OnClosed);

    first->CloseRequest();
    EXPECT_EQ(counter.closed, 1);
    EXPECT_FALSE(first->IsWindowVisible());
    // With a window still open and no input to come, the loop would wait forever. The limit makes
    // the headless backend throw instead, which proves that closing the first window posted no
    // quit.
    gui.backend->SetIdleLimit(50);
    // One window is still open: the loop waits and the idle guard ends the test's wait.
    EXPECT_THROW(gui.system->RunMessageLoop(), YIdleGuardFailure);

    second->Close(1);
    EXPECT_FALSE(second->IsWindowVisible());
    gui.system->RunMessageLoop();  // returns: the quit was posted
}

TEST_F(TopWindowTest, OwnedWindowsFollowTheirOwner)
{
    auto owner = MakeWindow("Owner");
    auto owned = MakeWindow("Owned");
    owner->ShowModeless(nullptr);
    // The window was created without a parent; showing it modelessly with an owner is what
    // establishes the ownership, both in the window and in the backend.
    owned->ShowModeless(owner.get());
    ASSERT_EQ(owned->GetOwner(), owner.get());
    EXPECT_EQ(gui.backend->GetOwner(gui.Native(owned.get())), gui.Native(owner.get()))
        << "natively owned too, so that a task bar groups it with its owner";

    // From here on the test acts on the owner alone; the owned window's visibility has to change
    // through it.
    owner->Hide();
    EXPECT_FALSE(owned->IsWindowVisible());
    owner->Show();
    EXPECT_TRUE(owned->IsWindowVisible());

    owner->CloseModeless();
    EXPECT_FALSE(owned->IsWindowVisible());
    EXPECT_FALSE(owner->IsWindowVisible());
}

TEST_F(TopWindowTest, TheWindowManagersCloseClosesAModelessWindowShownByItsOwner)
{
    struct Case {
        const char* what;
        std::function<void(TopWindowTest&, YControl*)> close;
    };
    const Case cases[] = {
        {"close request",
         [](TopWindowTest& t, YControl* w) { t.gui.backend->InjectClose(t.gui.Native(w)); }},
        {"Alt+F4",
         [](TopWindowTest& t, YControl* w) {
             // The modifier is backend state that outlasts a key press, so it is set before F4 and
             // cleared afterwards, lest it affect later input.
             t.gui.backend->SetModifiers(Y_MODIFIER_ALT);
             t.gui.backend->InjectKey(t.gui.Native(w), YWindowSystemPortable::kVirtualKeyF4,
                                      true);
             t.gui.backend->SetModifiers(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto owner = MakeWindow("Owner");
        auto tool = MakeWindow("Tool");
        owner->ShowModeless(nullptr);
        tool->ShowModeless(owner.get());
        // A precondition of the case: the checks below are about a window that is marked as shown
        // by its owner.
        ASSERT_TRUE(tool->GetFlag(YControlFlag::ShownByOwner));
        c.close(*this, tool.get());
        gui.system->ProcessPendingMessages();
        EXPECT_FALSE(tool->IsWindowVisible()) << "closed as by its caption's close button";
        // The result is 2, as for the caption's close button, whereas the ownerless modal window
        // in the first test returns 0 for the same native request.
        EXPECT_EQ(tool->GetModalResult(), 2);
        EXPECT_TRUE(owner->IsWindowVisible());
    }
}

TEST_F(TopWindowTest, ADisplayedModalChildBlocksItsOwner)
{
    auto owner = MakeWindow("Owner");
    auto dialog = MakeWindow("Dialog");
    owner->ShowModeless(nullptr);
    YBackendWindow active = 0;
    int pressesWhileBlocked = -1;
    // Reads the owner's press count after the click was injected and before the dialog closes.
    // Activating the owner must then leave the dialog as the active window. The count starts at
    // -1, so 0 means both that this ran and that no press arrived.
    dialog->actions[u'q'] = [&] {
        pressesWhileBlocked = owner->presses;
        owner->Activate();
        active = gui.backend->GetActiveWindow();
        dialog->Close(1);
    };
    OnShown({{"Dialog", [&](YControl*) {
                  YBackendWindow native = gui.Native(owner.get());
                  // The point 150, 100 is the middle of the 300 by 200 owner, away from its resize
                  // borders, so an unblocked owner would have counted the press.
                  gui.backend->InjectButton(native, YRawInput::Left, true, 150, 100);
                  gui.backend->InjectButton(native, YRawInput::Left, false, 150, 100);
                  gui.backend->InjectCharacter(gui.Native(dialog.get()), u'q');
              }}});
    // Checked before and after the modal run: creating the dialog does not block the owner, and
    // closing it lifts the block.
    EXPECT_TRUE(owner->FindBlockingWindow() == nullptr);
    EXPECT_EQ(dialog->ShowModal(owner.get()), 1);
    EXPECT_EQ(pressesWhileBlocked, 0);
    EXPECT_EQ(active, gui.Native(dialog.get()));
    EXPECT_TRUE(owner->FindBlockingWindow() == nullptr);
}

// ---- resize borders, dragging and placement ----

TEST_F(TopWindowTest, ResizeBordersAndWhatAnEmbeddedWindowMayDo)
{
    auto window = MakeWindow("Main");
    gui.system->SetNativeRect(window.get(), {100, 100, 399, 399});
    ASSERT_EQ(window->GetGripWidth(), 6);
    // The point is relative to the window. The edges are bits: 1 left, 2 right, 4 top, 8 bottom; a
    // corner is the sum of two, so 5 is top left and 10 bottom right.
    struct Case {
        int x, y, edges;
    };
    // The window is 300 by 300 with a grip of 6, so x = 3 is on the left border and x = 297, at or
    // past 294, on the right. The corner zone starts at 300 - 24 = 276 on the far sides, so 280,
    // 290 gives 10; near the top left 20, 20 gives 5 while 25, 20 is just outside it.
    const Case cases[] = {
        {3, 150, 1}, {30, 150, 0}, {297, 150, 2}, {150, 3, 4}, {150, 297, 8},
        {20, 20, 5},   // near a corner the zone is 24 pixels
        {280, 290, 10}, {25, 20, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that is no valid result, so an expected 0 has to be written by the
        // call.
        int edges = -1;
        window->GetResizeBorders(edges, c.x, c.y);
        EXPECT_EQ(edges, c.edges) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(window->CanMove());
    EXPECT_TRUE(window->CanMinimize());

    // An embedded window keeps its left and top edges fixed: 3, 150 and the corner 20, 20 now give
    // 0, while the right and bottom borders go on working.
    window->SetFlag(YControlFlag::Embedded, true);
    const Case embedded[] = {{3, 150, 0}, {297, 150, 2}, {150, 3, 0}, {20, 20, 0}, {297, 297, 10}};
    for (const Case& c : embedded) {
        int edges = -1;
        window->GetResizeBorders(edges, c.x, c.y);
        EXPECT_EQ(edges, c.edges) << "embedded " << c.x << ", " << c.y;
    }
    EXPECT_FALSE(window->CanMove());
    EXPECT_FALSE(window->CanMinimize());
}

TEST_F(TopWindowTest, TheGripResizesOverAChildThatCoversTheWindow)
{
    // Content over all but the outermost pixel, as a style's client area covers a window.
    auto window = MakeWindow("Main");
    gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
    // Declared after the window and therefore destroyed before it, which matters for a child on
    // the stack.
    YControl content(window.get(), "content");
    content.SetPosition({1, 1});
    // From 1, 1 this covers 1 to 298 across and 1 to 198 down, leaving one uncovered pixel on each
    // side of the 300 by 200 window.
    content.SetSizeField({298, 198});
    content.ComputeOrigin();
    struct Case {
        int x, y, edges;
    };
    // Twice the grip width of 6 is 12, so the grip starts at 300 - 12 = 288 across and 200 - 12 =
    // 188 down. Thus 288, 188 resizes and 287, 196 does not. The point 296, 187 would lie on the
    // right border of a bare window, but here the content covers it.
    const Case cases[] = {
        {296, 196, 10}, {288, 188, 10},  // on the grip: within twice the grip width
        {287, 196, 0}, {296, 187, 0},    // beside it the content keeps its presses
        {299, 100, 2}, {150, 199, 8},    // the outermost pixels
        {150, 100, 0},
    };
    for (const Case& c : cases) {
        int edges = -1;
        window->GetResizeBorders(edges, c.x, c.y);
        EXPECT_EQ(edges, c.edges) << c.x << ", " << c.y;
    }
}

TEST_F(TopWindowTest, DraggingTheLeftEdgePastTheMinimalWidthKeepsTheRightEdge)
{
    auto window = MakeWindow("Main");
    window->Show();
    window->SetMinimalSizeField({200, 100});
    YBackendWindow native = gui.Native(window.get());

    // Three pixels into the window is on the left resize border, so this press starts a resize and
    // not a move.
    gui.backend->InjectButton(native, YRawInput::Left, true, 3, 100);
    gui.backend->InjectMouseMove(native, 50, 100);
    gui.system->ProcessPendingMessages();
    YBackendRect during = Geometry(window.get());
    // The edge goes to the pointer: 100 + 50 = 150 on the screen. The right edge stays at 400,
    // which leaves a width of 250.
    EXPECT_EQ(during.x, 150);
    EXPECT_EQ(during.width, 250);
    EXPECT_TRUE(window->GetFlag(YControlFlag::Dragging));

    // Positions are relative to the window, which now starts at 150, so the pointer is at 350.
    // That would leave only 50 pixels; the width stops at the minimal 200 and the left edge at 400
    // - 200 = 200.
    gui.backend->InjectMouseMove(native, 200, 100);
    gui.backend->InjectButton(native, YRawInput::Left, false, 200, 100);
    gui.system->ProcessPendingMessages();
    YBackendRect after = Geometry(window.get());
    EXPECT_EQ(after.x + after.width, 400) << "the right edge stays";
    EXPECT_EQ(after.width, 200);
    EXPECT_EQ(after.y, 100);
    EXPECT_EQ(after.height, 200);
    EXPECT_FALSE(window->GetFlag(YControlFlag::Dragging));
    EXPECT_EQ(window->GetSize(), (YSize{200, 200}));
}

TEST_F(TopWindowTest, DraggingInsideMovesTheWindow)
{
    auto window = MakeWindow("Main");
    // Lets a press anywhere inside the window move it; the second half of the test turns the flag
    // on again for contrast.
    window->SetFlag(YControlFlag::DragOnAreasOnly, false);
    window->Show();
    YBackendWindow native = gui.Native(window.get());
    gui.backend->InjectButton(native, YRawInput::Left, true, 150, 100);
    gui.backend->InjectMouseMove(native, 160, 95);
    gui.backend->InjectButton(native, YRawInput::Left, false, 160, 95);
    gui.system->ProcessPendingMessages();
    YBackendRect after = Geometry(window.get());
    // The pointer went from 150, 100 to 160, 95, so the window follows by +10 and -5, from 100,
    // 100 to 110, 95, with its size unchanged.
    EXPECT_EQ(after.x, 110);
    EXPECT_EQ(after.y, 95);
    EXPECT_EQ(after.width, 300);
    EXPECT_FALSE(window->GetFlag(YControlFlag::Moving));

    // With drag on areas only, a press off the style's drag areas does not move it.
    window->SetFlag(YControlFlag::DragOnAreasOnly, true);
    gui.backend->InjectButton(native, YRawInput::Left, true, 150, 100);
    gui.backend->InjectMouseMove(native, 170, 100);
    gui.backend->InjectButton(native, YRawInput::Left, false, 170, 100);
    gui.system->ProcessPendingMessages();
    EXPECT_EQ(Geometry(window.get()).x, 110);
}

TEST_F(TopWindowTest, DraggingByTheCaptionKeepsItOnTheWorkArea)
{
    // The headless work area is 0, 0 to 1919, 1039; the recording style draws no caption, so
    // the whole window's height counts as its caption.
    auto window = MakeWindow("Main");
    window->SetFlag(YControlFlag::DragOnAreasOnly, false);
    window->Show();
    YBackendWindow native = gui.Native(window.get());
    struct Case {
        int32_t pointerX, pointerY;  // on the screen; grabbed 50, 10 into the window
        YBackendRect expected;
    };
    // Without limits the window lands at the pointer less 50, 10: 700, 500 gives 650, 490.
    // Vertically the whole caption, here the whole window, must stay on the work area, so y ends
    // between 0 and 840. Horizontally 200 pixels must remain visible, so x ends between -100 and
    // 1720.
    const Case cases[] = {
        {700, 500, {650, 490, 300, 200}},
        {700, 5000, {650, 1040 - 200, 300, 200}},
        {700, -900, {650, 0, 300, 200}},
        {-5000, 500, {200 - 300, 490, 300, 200}},
        {5000, 500, {1920 - 200, 490, 300, 200}},
    };
    for (const Case& c : cases) {
        YFakeClock::Advance(1000);  // each press a first one, not a double click
        YBackendRect at = Geometry(window.get());
        gui.backend->InjectButton(native, YRawInput::Left, true, 50, 10);
        // Injected positions are relative to the window, so the screen position is converted with
        // the window's place before the drag.
        gui.backend->InjectMouseMove(native, c.pointerX - at.x, c.pointerY - at.y);
        gui.backend->InjectButton(native, YRawInput::Left, false, c.pointerX - at.x,
                                  c.pointerY - at.y);
        gui.system->ProcessPendingMessages();
        EXPECT_EQ(Geometry(window.get()), c.expected) << c.pointerX << ", " << c.pointerY;
        // Back to the starting rectangle, so one case's result does not influence the next.
        gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
    }
}

TEST_F(TopWindowTest, MaximizeAndCentringUseTheMonitorTheWindowIsOn)
{
    // Each monitor is given as its screen and its work area, in position and size. The second one
    // lies to the right of the first and its work area starts 30 pixels down.
    gui.backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                              {{1920, 0, 1280, 1024}, {1920, 30, 1280, 994}}});
    auto owner = MakeWindow("Owner");
    // Starts at x = 2000, so it lies on the second monitor, which begins at 1920.
    gui.system->SetNativeRect(owner.get(), {2000, 100, 2299, 299});
    owner->CenterOnOwner();
    // The middle of the monitor's work area, 1920 to 3199 across and 30 to 1023 down.
    EXPECT_EQ(Geometry(owner.get()), (YBackendRect{(1920 + 3200) / 2 - 150,
                                                   (30 + 1024) / 2 - 100, 300, 200}))
        << "an ownerless window on its own monitor";
    // Created at 100, 100 on the first monitor. Ending at 2560 - 150 = 2410 therefore shows that
    // the owner's monitor was used and not its own.
    auto owned = MakeWindow("Owned");
    owned->ShowModeless(owner.get());
    owned->CenterOnOwner();
    EXPECT_EQ(Geometry(owned.get()).x, (1920 + 3200) / 2 - 150) << "on its owner's monitor";
    owner->Maximize();
    EXPECT_EQ(Geometry(owner.get()), (YBackendRect{1920, 30, 1280, 994}));
}

TEST_F(TopWindowTest, AWindowManagersResizeKeepsToTheWindowsLimits)
{
    auto window = MakeWindow("Main");
    window->Show();
    window->SetMinimalSizeField({200, 150});
    gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
    YBackendWindow native = gui.Native(window.get());
    // The limits travel in a rectangle: the first pair is the minimal width and height, the second
    // the maximal ones, where 0 stands for no limit.
    EXPECT_EQ(gui.backend->GetSizeLimits(native), (YBackendRect{200, 150, 0, 0}))
        << "the window manager is told the limits";
    struct Case {
        bool resizableH;
        YSize proposed, expected;
    };
    // A proposed size is raised per axis to the minimum of 200 by 150: 120 by 300 becomes 200 by
    // 300, and 500 by 100 becomes 500 by 150. A size within the limits is taken as it is.
    const Case cases[] = {
        {true, {120, 300}, {200, 300}},
        {true, {500, 100}, {500, 150}},
        {true, {400, 250}, {400, 250}},
        {false, {500, 250}, {200, 250}},  // not resizable across: the minimal width
    };
    for (const Case& c : cases) {
        window->SetFlag(YControlFlag::ResizableH, c.resizableH);
        gui.backend->InjectResize(native, c.proposed.width, c.proposed.height);
        gui.system->ProcessPendingMessages();
        EXPECT_EQ(window->GetSize(), c.expected) << c.proposed.width << "x" << c.proposed.height;
        // The window manager has already applied its size, so the corrected one must also be sent
        // back to the backend and not just kept in the window.
        const YBackendRect shown = Geometry(window.get());
        EXPECT_EQ((YSize{shown.width, shown.height}), c.expected);
    }
    // After the last case the window is not resizable across, so the maximal width equals the
    // minimal 200 while the height stays unlimited.
    EXPECT_EQ(gui.backend->GetSizeLimits(native), (YBackendRect{200, 150, 200, 0}));
}

TEST_F(TopWindowTest, AWindowManagersMaximizeIsTheEmulatedOne)
{
    auto window = MakeWindow("Main");
    window->Show();
    YBackendWindow native = gui.Native(window.get());
    const YBackendRect before{100, 100, 300, 200}, workArea{0, 0, 1920, 1040};
    // The window manager resized the window before its notice came.
    gui.backend->InjectResize(native, 1920, 1080);
    gui.backend->InjectMaximize(native, true, before);
    gui.system->ProcessPendingMessages();
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(Geometry(window.get()), workArea) << "onto the work area, not the screen";
    window->Restore();
    EXPECT_EQ(Geometry(window.get()), before);

    // Its own restore restores too.
    gui.backend->InjectMaximize(native, true, before);
    gui.system->ProcessPendingMessages();
    ASSERT_TRUE(window->IsMaximized());
    // The notice for leaving the maximized state comes without a rectangle; the window has to go
    // back to the one it remembered.
    gui.backend->InjectMaximize(native, false);
    gui.system->ProcessPendingMessages();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(Geometry(window.get()), before);
}

TEST_F(TopWindowTest, PlacementOnTheWorkArea)
{
    // The headless monitor's work area is 0, 0 to 1919, 1039.
    auto window = MakeWindow("Main");
    // The window is pushed back until it fits: 1920 - 300 = 1620 across and 1040 - 200 = 840 down.
    // The negative x below is raised to 0.
    window->MoveOnScreen({1800, 1000});
    EXPECT_EQ(Geometry(window.get()).x, 1620);
    EXPECT_EQ(Geometry(window.get()).y, 840);
    window->MoveOnScreen({-50, 10});
    EXPECT_EQ(Geometry(window.get()).x, 0);

    // Centred: as much of the work area on either side.
    window->CenterOnOwner();
    EXPECT_EQ(Geometry(window.get()).x, 960 - 150);
    EXPECT_EQ(Geometry(window.get()).y, 520 - 100);
    EXPECT_EQ(YGetWorkArea(nullptr), (YRect{0, 0, 1919, 1039}));

    // A known rectangle before maximizing, to compare with after the restore.
    gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
    window->Maximize();
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(Geometry(window.get()), (YBackendRect{0, 0, 1920, 1040}));
    int edges = -1;
    // The point 3, 500 would be on the left border if the window were not maximized.
    window->GetResizeBorders(edges, 3, 500);
    EXPECT_EQ(edges, 0) << "a maximized window has no borders";
    // The button toggles: on a maximized window it restores.
    window->OnMaximizeButton();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(Geometry(window.get()), (YBackendRect{100, 100, 300, 200}));

    // A window that can be resized in neither direction ignores Maximize, and its largest size is
    // its minimal size.
    window->SetFlag(YControlFlag::ResizableH, false);
    window->SetFlag(YControlFlag::ResizableV, false);
    window->Maximize();
    EXPECT_FALSE(window->IsMaximized());
    window->SetMinimalSizeField({120, 80});
    EXPECT_EQ(window->GetMaxTrackSize(), (YSize{120, 80}));
}

// ---- the layout pass and saved state ----

class LayoutPassTest : public TopWindowTest {
protected:
    // A window that loads and saves its state and starts centred.
    std::unique_ptr<ScriptedWindow> MakeStateWindow()
    {
        // Turns two of the flags that MakeWindow clears back on; the minimal size is still not
        // detected from the content, so the size stays 300 by 200 unless the saved state changes
        // it.
        auto window = MakeWindow("Main");
        window->SetFlag(YControlFlag::AutoSaveState, true);
        window->SetFlag(YControlFlag::MoveToScreenCenter, true);
        return window;
    }
    void WriteState(const std::string& attributes)
    {
        // The file name follows the window's name, Main. The stream is a temporary and closes at
        // the end of the statement, so the file is complete before a window reads it. The
        // attributes are inserted as they are and must be well-formed XML.
        std::ofstream(DataFile("Main.winstate"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ControlState " << attributes
            << "/>\n";
    }
};

TEST_F(LayoutPassTest, SavedPlacementAndCentring)
{
    struct Case {
        const char* what;
        std::string attributes;  // empty: no file
        YBackendRect expected;
        bool maximized;
    };
    // The place of a 300 by 200 window in the middle of the 1920 by 1040 work area: 810, 420.
    const YBackendRect centred{960 - 150, 520 - 100, 300, 200};
    // A saved position slightly outside is corrected: 1670 + 300 = 1970 is 50 past the edge, so x
    // becomes 1620. One as far off as -2000 is discarded and the window is centred as if no
    // position had been saved.
    const Case cases[] = {
        {"no file", "", centred, false},
        {"no position", "maximized=\"0\"", centred, false},
        {"restored", "windowposx=\"40\" windowposy=\"30\" windowsizex=\"320\" windowsizey=\"210\"",
         {40, 30, 320, 210}, false},
        {"50 beyond the right edge",
         "windowposx=\"1670\" windowposy=\"30\" windowsizex=\"300\" windowsizey=\"200\"",
         {1620, 30, 300, 200}, false},
        {"far left is ignored",
         "windowposx=\"-2000\" windowposy=\"30\" windowsizex=\"300\" windowsizey=\"200\"",
         centred, false},
        {"maximized", "maximized=\"1\"", {0, 0, 1920, 1040}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier pass left, so the case without attributes really starts without
        // a file.
        fs::remove(DataFile("Main.winstate"));
        if (!c.attributes.empty())
            WriteState(c.attributes);
        auto window = MakeStateWindow();
        window->SetFlag(YControlFlag::AutoSaveState, true);
        window->Show();
        EXPECT_EQ(Geometry(window.get()), c.expected);
        EXPECT_EQ(window->IsMaximized(), c.maximized);
        // Centring applies to the first showing only; the flag is used up even when a saved
        // position was taken instead.
        EXPECT_FALSE(window->GetFlag(YControlFlag::MoveToScreenCenter));
        window->SetFlag(YControlFlag::AutoSaveState, false);
    }
}

TEST_F(LayoutPassTest, StateIsLoadedOnceAndWrittenOnHide)
{
    WriteState("windowposx=\"40\" windowposy=\"30\" windowsizex=\"320\" windowsizey=\"210\"");
    auto window = MakeStateWindow();
    window->Show();
    EXPECT_EQ(window->stateLoads, 1);
    // Moves the window between the showings, so that what is written can be told from the 40, 30
    // that was loaded.
    gui.system->SetNativePosition(window.get(), {60, 70});
    window->Hide();
    window->Show();
    // The position alone could not show a reload, since hiding may already have stored 60 in the
    // file; the counter does.
    EXPECT_EQ(window->stateLoads, 1);
    EXPECT_EQ(Geometry(window.get()).x, 60);
    window->Hide();

    std::string text = YReadFile(DataFile("Main.winstate"));
    EXPECT_NE(text.find("windowposx=\"60\""), std::string::npos) << text;
    EXPECT_NE(text.find("windowposy=\"70\""), std::string::npos) << text;
}

TEST_F(LayoutPassTest, SaveStateOnlyWhenAcceptedSkipsACancelledDialog)
{
    // Result 2 is what Escape and the close button give and counts as cancelled; 1 counts as
    // accepted and must leave a state file.
    for (int result : {2, 1}) {
        SCOPED_TRACE(result);
        // The file must be absent at the start, or its existence below would say nothing about
        // this run.
        fs::remove(DataFile("Main.winstate"));
        auto window = MakeStateWindow();
        window->SetFlag(YControlFlag::SaveStateOnlyWhenAccepted, true);
        window->actions[u'x'] = [&] { window->Close(result); };
        OnShown({{"Main", [&](YControl*) {
                      gui.backend->InjectCharacter(gui.Native(window.get()), u'x');
                  }}});
        EXPECT_EQ(window->ShowModal(nullptr), result);
        EXPECT_EQ(fs::exists(DataFile("Main.winstate")), result == 1);
        window->SetFlag(YControlFlag::AutoSaveState, false);
    }
}

TEST_F(LayoutPassTest, ANonResizableWindowGetsExactlyItsMinimalSize)
{
    auto window = MakeWindow("Main");
    window->SetFlag(YControlFlag::AutoDetectMinimalSize, true);
    // Owned by the window, so it is not deleted here. A spacer has layout ratios of 0, 0 and does
    // not stretch, which leaves the window nothing to resize for.
    new YSpacer(window.get(), "spacer", {50, 40});
    window->Show();
    EXPECT_FALSE(window->GetFlag(YControlFlag::ResizableH));
    EXPECT_FALSE(window->GetFlag(YControlFlag::ResizableV));
    const YSize minimal = window->GetMinimalSizeField();
    // Compared with the measured field and not with 50 by 40, because the window's minimal size
    // may include more than the spacer.
    EXPECT_EQ(window->GetMaxTrackSize(), minimal);
}

// ---- the plain classes ----

TEST_F(TopWindowTest, PlainClasses)
{
    YWindow window(nullptr, "Plain", "Caption", true);
    EXPECT_EQ(window.GetSize(), (YSize{1, 1}));
    EXPECT_TRUE(window.IsTopWindow());
    EXPECT_EQ(window.GetControlType(), YControlType::Window);
    EXPECT_EQ(window.GetCaptionType(), YCaptionType::Large);
    EXPECT_EQ(YToSystemText(window.GetCaption()), "Caption");
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_FALSE(window.GetFlag(YControlFlag::TabStop));
    // A window is entered in the list when it is constructed; this one has never been shown.
    EXPECT_NE(std::find(gui.windows->GetWindowList().begin(), gui.windows->GetWindowList().end(),
                        &window),
              gui.windows->GetWindowList().end());

    // A window given as the parent of another window becomes its owner, without any call to show
    // it.
    YWindow owned(&window, "Owned", "", false);
    EXPECT_EQ(owned.GetOwner(), &window);

    // The last argument decides the control type: an unfilled panel reports Empty, a filled one
    // Panel.
    YPanel plain(&window, "plain", false);
    YPanel filled(&window, "filled", true);
    EXPECT_EQ(plain.GetControlType(), YControlType::Empty);
    EXPECT_EQ(filled.GetControlType(), YControlType::Panel);
    EXPECT_FALSE(plain.GetFlag(YControlFlag::TabStop));
    EXPECT_TRUE(plain.GetFlag(YControlFlag::Transparent));

    YSpacer spacer(&window, "spacer", {12, 7});
    // The size passed to the constructor becomes the minimal client size, and the ratios of 0, 0
    // keep a layout from stretching the spacer.
    EXPECT_EQ(spacer.GetMinimalClientSizeField(), (YSize{12, 7}));
    EXPECT_EQ(spacer.GetLayoutRatio(), (YPoint{0, 0}));
}

} // namespace

namespace {

// Text that flows: a fixed area of 60000 pixels in any shape.
class FlowingWindow : public YWindow {
public:
    FlowingWindow() : YWindow(nullptr, "Flow", "", true) {}
    // Rounds up, so the returned extent never gives too little area: 300 yields 200, and 7 yields
    // 8572 where 60000 / 7 is about 8571.4. The axis is ignored because the area rule is the same
    // both ways, and an extent below 1 counts as 1 to avoid dividing by zero.
    int ComputePlasticSize(int, int extent) override
    {
        ++calls;
        return int((60000 + std::max(extent, 1) - 1) / std::max(extent, 1));
    }
    int calls = 0;
};

TEST_F(TopWindowTest, APlasticWindowFitsItsContentAndNeverShrinks)
{
    FlowingWindow window;
    gui.system->SetNativeRect(&window, {100, 100, 399, 299});
    // Both values are passed by reference and replaced by the result. 10 by 10 is only 100 pixels
    // of area against the 60000 needed, so the size has to grow.
    int width = 10, height = 10;
    window.FitPlasticToWorkArea(width, height);
    EXPECT_FALSE(window.GetFlag(YControlFlag::Plastic));
    // Multiplied in 64 bits, so that a large result cannot overflow the check.
    EXPECT_GE(int64_t(width) * height, 60000) << width << " x " << height;
    EXPECT_GT(width, 10);
    EXPECT_GT(height, 10);

    // Never smaller than what it was given.
    int bigWidth = 1500, bigHeight = 900;
    window.FitPlasticToWorkArea(bigWidth, bigHeight);
    EXPECT_GE(bigWidth, 1500);
    EXPECT_GE(bigHeight, 900);
}

} // namespace
