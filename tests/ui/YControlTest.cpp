/*
 * Checks trees of YControl objects: their construction, naming, locking, deletion, hit testing,
 * tab order, file drops, timers and styles. A test builds a small tree by passing the parent to
 * each constructor, performs an operation on it and reads the outcome through getters. Where the
 * window manager or window system takes part, YTestWindows is created first and its recorded calls
 * are compared as text. Controls on the stack are declared parent before child, so children are
 * destroyed first, while controls deleted inside a test live on the heap. Expected exceptions set
 * a flag, so a call that fails to throw is noticed as well.
 */
#include "core/YException.h"
#include "core/YThread.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTestWindows.h"
#include "ui/YControl.h"
#include "ui/YLayout.h"

#include <chrono>
#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// A control that reports its destruction, so a test sees every descendant deleted exactly once.
class CountedControl : public YControl {
public:
    CountedControl(YControl* parent, const char* name, std::map<std::string, int>& deaths)
        : YControl(parent, name), m_deaths(deaths), m_name(name) {}
    // Indexing the map creates a zero entry on the first death, so a double deletion reads as 2
    // and a missing one as 0.
    ~CountedControl() override { ++m_deaths[m_name]; }

private:
    // Borrowed from the test and written in the destructor, so the map must outlive every control
    // that was given it.
    std::map<std::string, int>& m_deaths;
    std::string m_name;
};

// Takes dropped files and remembers them.
class DropTarget : public YControl {
public:
    using YControl::YControl;
    // Returning true ends the climb through the parents. The base version asks the parent instead
    // and returns false at the top.
    bool OnFilesDropped(const YList<YString>& files) override
    {
        received = files.GetCount();
        return true;
    }
    // The value -1 means never called, which keeps it apart from a drop with an empty list, which
    // gives 0.
    int received = -1;
};

// Records the closed event of windows, in the order they fire.
struct ClosedRecorder : YEventTarget {
    // Must be set before the first event fires, because OnClosed uses it without a null check.
    std::vector<std::string>* order = nullptr;
    // Static, so the recorder arrives as the target that was passed to Connect and has to be cast
    // back to its own type.
    static void OnClosed(YEventTarget* target, const YOnNotifyParams* params)
    {
        auto* self = static_cast<ClosedRecorder*>(target);
        self->order->push_back("closed " + std::string(params->sender ? "window" : "?"));
    }
};

// The origin is in window coordinates, not relative to the parent: a button placed at 20,20 inside
// a panel at 10,10 is hit at 25,25.
void Place(YControl& control, int x, int y, int width, int height)
{
    control.SetOrigin({x, y});
    control.SetSize(width, height);
}

} // namespace

TEST(YControl, ConstructionGivesTheInitialFieldsAndFlags)
{
    YControl window(nullptr, "window");
    YControl child(&window, "child");

    // Comparing the whole byte image catches a changed default of any flag, including those that
    // have no check of their own below.
    EXPECT_EQ(window.GetFlagBytes(),
              (std::array<uint8_t, 11>{0x00, 0x86, 0xE1, 0x85, 0xC1, 0x36, 0xD0, 0x14, 0x44, 0x45,
                                       0x00}));
    EXPECT_EQ(child.GetFlagBytes(), window.GetFlagBytes());
    EXPECT_TRUE(window.GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(window.GetFlag(YControlFlag::TextShadow));
    EXPECT_FALSE(window.GetFlag(YControlFlag::WindowCreated));

    EXPECT_EQ(window.GetTopWindow(), &window);
    EXPECT_EQ(window.GetParent(), nullptr);
    EXPECT_EQ(child.GetTopWindow(), &window);
    EXPECT_EQ(child.GetParent(), &window);
    ASSERT_EQ(window.GetChildren().GetCount(), 1);
    EXPECT_EQ(window.GetChildren()[0], &child);

    EXPECT_EQ(child.GetControlType(), YControlType::Control);
    EXPECT_EQ(child.GetCaptionType(), YCaptionType::None);
    EXPECT_EQ(child.GetFont(), 0);
    EXPECT_EQ(child.GetMaximalSize(), (YSize{INT32_MAX, INT32_MAX}));
    EXPECT_EQ(child.GetLayoutRatio(), (YPoint{100, 100}));
    EXPECT_EQ(child.GetLayoutPlacement(), 1);
    EXPECT_EQ(child.GetCaptionButtonsShown(), 15);
    EXPECT_EQ(child.GetGripWidth(), 6);
    EXPECT_EQ(child.GetModalResult(), 0);
    EXPECT_TRUE(child.GetContentRect().IsEmpty());
    EXPECT_TRUE(child.GetVisibleRect().IsEmpty());
    EXPECT_EQ(child.GetSize(), (YSize{0, 0}));
    EXPECT_EQ(child.GetNextInTabRing(), nullptr);

    // Starting from -1 proves that GetMinimalSize writes both results, since an untouched variable
    // would not read 0.
    int width = -1, height = -1;
    child.GetMinimalSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

// The counter is shared by the whole program, so the first number depends on which controls were
// made before. The test therefore reads it and checks only the step: if the first control is
// called 7, the second is called 8, although a named one was made in between.
TEST(YControl, UnnamedControlsCountUpAcrossTheProgram)
{
    YControl first(nullptr, "");
    YControl named(nullptr, "named");
    YControl second(&first, "");
    int64_t a = first.GetName().ToInt64();
    EXPECT_EQ(U16(first.GetName()), U16(YString::FromInt64(a))) << "decimal text";
    EXPECT_EQ(second.GetName().ToInt64(), a + 1) << "a named control takes no number";
    EXPECT_EQ(U16(named.GetName()), u"named");
}

TEST(YControl, AWindowWithoutLockRunsUnguardedOnAnyThread)
{
    YControl window(nullptr, "window");
    YControl child(&window, "child");
    EXPECT_EQ(window.GetLock(), nullptr);
    EXPECT_EQ(child.GetLock(), nullptr);
    // A guard on a null lock must be accepted and hold nothing, which is what lets the setters run
    // in a window that has no lock.
    YSynchronizationGuard nothingHeld(window.GetLock(), YERWLock::Exclusive);
    std::thread worker([&] { child.SetHelp("from a worker"); });
    worker.join();
    EXPECT_EQ(U16(child.GetHelp()), u"from a worker");

    // The lock is made after the child, yet the child reports it at once, so the child must look
    // it up through its top window rather than keep a copy from construction.
    window.CreateWindowLock();
    EXPECT_NE(window.GetLock(), nullptr);
    EXPECT_EQ(child.GetLock(), window.GetLock()) << "one lock guards the whole tree";
    child.CreateWindowLock();
    EXPECT_EQ(child.GetLock(), window.GetLock()) << "only a top window has a lock";
}

// The main thread holds the lock shared while a worker calls a setter, which needs it exclusively.
// The setter may finish only after the guard's scope ends. The checks use EXPECT rather than
// ASSERT, because an early return would destroy a thread that is still joinable and end the
// program.
TEST(YControl, AWorkerSetterWaitsWhileTheGuiThreadReads)
{
    YControl window(nullptr, "window");
    YControl child(&window, "child");
    window.CreateWindowLock();

    // The worker sets started just before the setter and done just after it, so done staying unset
    // shows that the setter is still blocked.
    TestSignal started, done;
    std::thread worker;
    {
        YSynchronizationGuard reading(window.GetLock(), YERWLock::Shared);
        worker = std::thread([&] {
            started.Set();
            child.SetHelp("changed");
            done.Set();
        });
        // Without this wait the pause below could pass before the worker has even begun, and the
        // check would prove nothing.
        started.Wait();
        // A broken lock lets the setter through at once; a working one never does.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.IsSet());
        EXPECT_EQ(U16(child.GetHelp()), u"") << "the reader still sees the old value";
    }
    // Has to come after the scope of the shared guard. Waiting for the worker while still holding
    // the lock would block both threads for good.
    done.Wait();
    worker.join();
    EXPECT_EQ(U16(child.GetHelp()), u"changed");
}

// The lock must be re-entrant for its holder, and a thread that already reads must be able to go
// on to write. Here one thread goes from shared to exclusive, and the setter and BuildTabRing then
// ask for it again. A failure shows up as a hang, not as a failed check.
TEST(YControl, NestedOperationsOnTheHoldingThreadDoNotDeadlock)
{
    YControl window(nullptr, "window");
    YControl child(&window, "child");
    YControl grandchild(&child, "grandchild");
    window.CreateWindowLock();

    YSynchronizationGuard reading(window.GetLock(), YERWLock::Shared);
    {
        YSynchronizationGuard writing(window.GetLock(), YERWLock::Exclusive);
        grandchild.SetHelp("nested");
        window.BuildTabRing();  // exclusive inside exclusive inside shared
        EXPECT_EQ(U16(grandchild.GetName()), u"grandchild");
    }
    // The inner guard has ended but the shared one is still held, so the read also shows that
    // leaving the exclusive level keeps the outer one usable.
    EXPECT_EQ(U16(grandchild.GetHelp()), u"nested");
    EXPECT_EQ(window.GetNextInTabRing(), &child);
}

// The window stands in the middle of a chain: owner owns it and it owns owned, while a and b are
// its children. Deleting it must remove the children with it, but only cut the links to the other
// two windows.
TEST(YControl, DeletingAWindowDeletesEveryDescendantOnceAndLeavesNoPointers)
{
    YTestWindows gui;
    std::map<std::string, int> deaths;
    std::vector<std::string> order;
    ClosedRecorder recorder;
    recorder.order = &order;

    auto* owner = new CountedControl(nullptr, "owner", deaths);
    auto* window = new CountedControl(nullptr, "window", deaths);
    auto* a = new CountedControl(window, "a", deaths);
    auto* a1 = new CountedControl(a, "a1", deaths);
    new CountedControl(a1, "a1x", deaths);
    new CountedControl(a1, "a1y", deaths);
    new CountedControl(a, "a2", deaths);
    new CountedControl(window, "b", deaths);
    auto* owned = new CountedControl(nullptr, "owned", deaths);
    window->CreateWindowLock();
    window->SetFlag(YControlFlag::NativeWindow, true);
    gui.windows->AddWindow(window);
    window->SetOwner(owner);
    owned->SetOwner(window);
    // The recorder is connected to the owned window, so an entry in order shows that this window
    // was closed when its owner went.
    owned->GetClosedEvent().Connect(&recorder, &ClosedRecorder::OnClosed);
    window->SetFocusedControl(a1);
    ASSERT_EQ(owner->GetOwnedWindows().GetCount(), 1);

    delete window;

    // Seven names, the window and its six descendants, each with exactly one death. A control that
    // was never deleted would read as 0 here.
    for (const char* name : {"window", "a", "a1", "a1x", "a1y", "a2", "b"})
        EXPECT_EQ(deaths[name], 1) << name;
    EXPECT_EQ(deaths["owned"], 0) << "an owned window is closed, not deleted";
    EXPECT_FALSE(gui.windows->Contains(window));
    EXPECT_TRUE(gui.windows->GetWindowList().IsEmpty());
    EXPECT_TRUE(owner->GetOwnedWindows().IsEmpty());
    // The link back must be cleared, or deleting owned further down would reach into the freed
    // window.
    EXPECT_EQ(owned->GetOwner(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"closed window"}));
    // The native window goes last, after the owned windows were closed and the pointers cleared.
    EXPECT_EQ(gui.windowSystem->Calls().back(), "DestroyNativeWindow window");
    delete owned;
    delete owner;
}

// The two owned windows differ only in the Modeless flag and in visibility. The modal one gets
// EndModal with result 2. The modeless one is hidden instead, but its modal result becomes 2 as
// well. Both requests come before the owner's native window is destroyed, and neither window is
// deleted.
TEST(YControl, OwnedWindowsGetTheirCloseRequestBeforeTheOwnerGoes)
{
    YTestWindows gui;
    auto* window = new YControl(nullptr, "owner");
    auto* modal = new YControl(nullptr, "modal");
    auto* modeless = new YControl(nullptr, "modeless");
    for (YControl* control : {window, modal, modeless}) {
        control->SetFlag(YControlFlag::NativeWindow, true);
        gui.windows->AddWindow(control);
    }
    modal->SetOwner(window);
    modal->SetFlag(YControlFlag::ShownByOwner, true);
    modeless->SetOwner(window);
    modeless->SetFlag(YControlFlag::ShownByOwner, true);
    modeless->SetFlag(YControlFlag::Modeless, true);
    // The fake window system has to regard it as visible, so that there is something to hide.
    gui.windowSystem->SetVisible(modeless, true);

    delete window;

    std::vector<std::string> calls = gui.windowSystem->Calls();
    std::vector<std::string> expected = {"Attach", "EndModal modal 2", "HideNativeWindow modeless",
                                         "DestroyNativeWindow owner"};
    // Hiding the last visible window ends the program's loop.
    calls.erase(std::remove(calls.begin(), calls.end(), "PostQuit"), calls.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(modeless->GetModalResult(), 2);
    delete modal;
    delete modeless;
}

// Every kind of child pointer is set by hand on two levels, window to panel and panel to button.
// Deleting the button and then the panel must clear each level in turn, because a pointer left
// behind would be followed on the next input event.
TEST(YControl, DeletingAChildClearsEveryPointerItsWindowHeld)
{
    YTestWindows gui;
    YControl window(nullptr, "window");
    auto* panel = new YControl(&window, "panel");
    auto* button = new YControl(panel, "button");
    auto* other = new YControl(&window, "other");
    // Links window, panel, button, other. Once the button is gone, panel and other must point at
    // each other.
    window.BuildTabRing();
    window.SetFocusedControl(button);
    window.SetFocusPathChild(panel);
    panel->SetFocusPathChild(button);
    panel->SetHoverChild(button);
    panel->SetCaptureChild(button);
    panel->SetOverlayControl(button);
    button->RegisterWindowHandler();
    window.SetHoverChild(panel);
    window.SetCaptureChild(panel);
    window.SetOverlayControl(panel);

    delete button;
    EXPECT_EQ(window.GetFocusedControl(), nullptr);
    EXPECT_EQ(panel->GetFocusPathChild(), nullptr);
    EXPECT_EQ(panel->GetHoverChild(), nullptr);
    EXPECT_EQ(panel->GetCaptureChild(), nullptr);
    EXPECT_EQ(panel->GetOverlayControl(), nullptr);
    EXPECT_TRUE(window.GetWindowHandlers().IsEmpty());
    EXPECT_EQ(panel->GetNextInTabRing(), other) << "the ring closes over the gap";
    EXPECT_EQ(other->GetPreviousInTabRing(), panel);

    delete panel;
    EXPECT_EQ(window.GetFocusPathChild(), nullptr);
    EXPECT_EQ(window.GetHoverChild(), nullptr);
    EXPECT_EQ(window.GetCaptureChild(), nullptr);
    EXPECT_EQ(window.GetOverlayControl(), nullptr);
    ASSERT_EQ(window.GetChildren().GetCount(), 1);
    EXPECT_EQ(window.GetChildren()[0], other);
}

TEST(YControl, DeletingAControlTakesItOutOfItsLayoutAndDeletesItsOwn)
{
    YControl window(nullptr, "window");
    auto* layout = new YLayout;
    // From here on the layout belongs to the window, so the test does not delete it.
    window.AddLayout(layout);
    auto* child = new YControl(&window, "child");
    layout->AddControl(child);
    EXPECT_TRUE(child->GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(child->GetOwningLayout(), layout);

    delete child;
    EXPECT_TRUE(layout->GetControls().IsEmpty());

    // Removing a control that the layout does not hold is an error, not a quiet no-op. The flag
    // makes the test fail if nothing is thrown.
    bool thrown = false;
    YControl stranger(nullptr, "stranger");
    try {
        layout->RemoveControl(&stranger);
    } catch (const YException& e) {
        thrown = true;
        EXPECT_EQ(U16(e.message), u"Index out of range.");
    }
    EXPECT_TRUE(thrown);
}

TEST(YControl, DeepestChildAtFollowsVisibleHitsDownTheTree)
{
    YTestWindows gui;
    YControl window(nullptr, "window");
    YControl hidden(&window, "hidden");
    YControl panel(&window, "panel");
    YControl button(&panel, "button");
    YControl later(&window, "later");
    Place(window, 0, 0, 100, 100);
    Place(hidden, 0, 0, 100, 100);
    // It covers the whole window and is the first child, so if hidden controls were hit it would
    // win at every point inside.
    hidden.SetFlag(YControlFlag::Visible, false);
    Place(panel, 10, 10, 50, 50);
    Place(button, 20, 20, 10, 10);
    Place(later, 10, 10, 80, 80);  // overlaps the panel but comes after it

    struct Case { int x, y; const YControl* expected; };
    // Right and bottom edges are exclusive: the button covers 20 to 29, so 29,29 hits it and 30,30
    // falls to the panel, which ends at 59. Where panel and later overlap, the earlier child wins.
    // At 150,5 the point is outside the window, yet the window is returned, because the control
    // asked does not test its own bounds.
    const Case cases[] = {
        {25, 25, &button}, {29, 29, &button}, {30, 30, &panel}, {10, 10, &panel},
        {59, 59, &panel},  {60, 60, &later},  {5, 5, &window},  {150, 5, &window},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.DeepestChildAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(window.ChildAt(25, 25), &panel) << "one level only";
    // ChildAt gives null when no child is hit, whereas DeepestChildAt falls back to the control it
    // was called on.
    EXPECT_EQ(window.ChildAt(5, 5), nullptr);
}

TEST(YControl, TabRingLinksTheSubtreeInPreOrder)
{
    YControl window(nullptr, "w");
    YControl a(&window, "a");
    YControl a1(&a, "a1");
    YControl a1x(&a1, "a1x");
    YControl a2(&a, "a2");
    YControl b(&window, "b");

    window.BuildTabRing();
    std::vector<const YControl*> forward;
    const YControl* at = &window;
    // The walk starts at the window, so the end can be tested only after the first step. The limit
    // of 10 stops a broken ring from looping for ever; an intact one ends after six controls.
    do {
        forward.push_back(at);
        EXPECT_EQ(at->GetNextInTabRing()->GetPreviousInTabRing(), at);
        at = at->GetNextInTabRing();
    } while (at != &window && forward.size() < 10);
    EXPECT_EQ(forward, (std::vector<const YControl*>{&window, &a, &a1, &a1x, &a2, &b}));

    YControl lone(nullptr, "lone");
    // A control without children forms a ring of one, so code that follows the links never meets
    // null once the ring is built.
    lone.BuildTabRing();
    EXPECT_EQ(lone.GetNextInTabRing(), &lone);
    EXPECT_EQ(lone.GetPreviousInTabRing(), &lone);
}

TEST(YControl, ComputePlasticSizeIsNotProvidedByTheBase)
{
    YControl control(nullptr, "control");
    bool thrown = false;
    try {
        control.ComputePlasticSize(0, 100);
    } catch (const YException& e) {
        thrown = true;
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(U16(e.message), u"Service \"compute plastic control size\" is not implemented.");
    }
    EXPECT_TRUE(thrown);
}

TEST(YControl, DroppedFilesGoUpToTheFirstControlThatTakesThem)
{
    YControl window(nullptr, "window");
    DropTarget target(&window, "target");
    YControl panel(&target, "panel");
    YControl leaf(&panel, "leaf");
    YList<YString> files;
    files.Add("a.txt");
    files.Add("b.txt");

    // The call climbs from leaf through panel to target, which takes both files and stops it. The
    // window above is not asked.
    EXPECT_TRUE(leaf.OnFilesDropped(files));
    EXPECT_EQ(target.received, 2);
    EXPECT_FALSE(window.OnFilesDropped(files)) << "no parent, nobody takes them";
    YControl alone(nullptr, "alone");
    EXPECT_FALSE(alone.OnFilesDropped(files));
}

TEST(YControl, TimersRunThroughTheWindowSystem)
{
    YTestWindows gui;
    {
        YControl window(nullptr, "window");
        YControl ticking(&window, "ticking");
        // Must leave no trace in the recorded calls: the list at the end has four entries for two
        // starts, one explicit stop and the stop on destruction.
        ticking.StopTimer();  // not running: nothing to stop
        ticking.StartTimer(250);
        EXPECT_TRUE(ticking.GetFlag(YControlFlag::TimerActive));
        ticking.StopTimer();
        EXPECT_FALSE(ticking.GetFlag(YControlFlag::TimerActive));
        ticking.StopTimer();
        ticking.StartTimer(40);
    }  // a running timer is stopped when the control goes
    // An interval of 0 is how the window system is told to stop. The inner scope has ended by now,
    // so the last entry comes from the destructor.
    EXPECT_EQ(gui.windowSystem->CallsStartingWith("SetControlTimer"),
              (std::vector<std::string>{"SetControlTimer ticking 250", "SetControlTimer ticking 0",
                                        "SetControlTimer ticking 40",
                                        "SetControlTimer ticking 0"}));
}

TEST(YControl, StyleQuestionsGoToTheWindowsStyleElseTheDefault)
{
    YTestWindows gui;
    YControl window(nullptr, "window");
    YControl child(&window, "child");
    EXPECT_EQ(child.GetStyle(), gui.style);
    YRecordingStyle own;
    window.SetOwnStyle(&own);
    EXPECT_EQ(child.GetStyle(), &own);

    // Hovered and Hot are both set, but the draw state reports them as the single highlighted bit.
    child.SetFlag(YControlFlag::Hovered, true);
    child.SetFlag(YControlFlag::Hot, true);
    window.SetFocusedControl(&child);
    int state = 0;
    child.GetDrawState(state);
    EXPECT_EQ(state, YControl::kDrawEnabled | YControl::kDrawFocused | YControl::kDrawHighlighted);
    // The window is disabled, not the child, yet the enabled bit disappears from the child's
    // state.
    window.SetFlag(YControlFlag::Enabled, false);
    child.GetDrawState(state);
    EXPECT_EQ(state & YControl::kDrawEnabled, 0) << "the window passes its state on";
    YColor colour{};
    // The recording style answers with its own arguments: blue holds the colour index 3, green the
    // draw state, now without the enabled bit.
    child.GetColor(colour, 3);
    EXPECT_EQ(colour.B, 3);
    EXPECT_EQ(colour.G, YControl::kDrawFocused | YControl::kDrawHighlighted);
    // The style was declared after the window and is destroyed before it, so the window must let
    // go of it first.
    window.SetOwnStyle(nullptr);
}
