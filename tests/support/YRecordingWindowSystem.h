/*
 * Plays the part of the platform's window layer without opening a window: operations a test may
 * check are written to a list, and the rest do nothing or give fixed answers. The list, the set of
 * visible windows, the wake-up count and the attaching thread share one mutex, so the framework
 * and the test may run on different threads. Showing, hiding and destroying a window also update
 * the visible set, which a test can change directly as well. The loops return at once, so code
 * that would normally block runs straight through.
 */
#pragma once
// Test helper: a window system without windows that records the calls the framework makes, as
// "Operation name[ argument]" lines with the window's name. Visibility is what the test sets;
// wake-ups can be waited for.
#include "core/YPoint.h"
#include "core/YRect.h"
#include "core/YSize.h"
#include "ui/YControl.h"
#include "ui/YWindowSystem.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class YRecordingWindowSystem : public YWindowSystem {
public:
    explicit YRecordingWindowSystem(std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~YRecordingWindowSystem() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The recorded calls that start with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix)
    {
        std::vector<std::string> found;
        // Searching backwards from position 0 can only match at the start of the line. The order
        // of the calls is kept, and the prefix "SetTitle a" also finds "SetTitle ab".
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    void SetVisible(YControl* window, bool visible)
    {
        // Takes the mutex itself, which is not recursive, so callers must not hold it. Setting the
        // same state twice changes nothing.
        std::lock_guard lock(m_mutex);
        if (visible)
            m_visible.insert(window);
        else
            m_visible.erase(window);
    }
    int GetWakeUps()
    {
        std::lock_guard lock(m_mutex);
        return m_wakeUps;
    }
    // Waits until more than seen wake-ups arrived; returns their number.
    int WaitForWakeUp(int seen)
    {
        // Take seen from GetWakeUps before starting the work that should wake the system. A
        // wake-up that comes before the wait is then not lost: with seen 2 and a count of 3 this
        // returns 3 at once. There is no time limit, so it blocks for good if none comes.
        std::unique_lock lock(m_mutex);
        m_woken.wait(lock, [&] { return m_wakeUps > seen; });
        return m_wakeUps;
    }
    std::thread::id GetAttachThread()
    {
        // Holds the id of no thread until Attach has run.
        std::lock_guard lock(m_mutex);
        return m_attachThread;
    }

    void GetKind(int& kind) override { kind = kReportsMouseLeave | kLiveResize; }
    void GetDescription(YWindowSystemDescription& out) override { out.name = "recording"; }
    int Attach(YWindows*) override
    {
        // One lock covers both the thread and the line, so a test that sees "Attach" also gets the
        // right thread. Record would lock the same mutex again and cannot be used here.
        std::lock_guard lock(m_mutex);
        m_attachThread = std::this_thread::get_id();
        m_calls.push_back("Attach");
        return 7;
    }
    // The right and bottom edges are inclusive, so this is a screen of 1024 x 768.
    void GetWorkArea(YRect& out, const YPoint*) override { out = YRect{0, 0, 1023, 767}; }
    void SetInputEnabled(bool, bool) override {}
    void CreateNativeWindow(YControl* window, const YString&, bool, const YPoint&, const YSize&,
                            int) override
    {
        Record("CreateNativeWindow", window);
    }
    void DestroyNativeWindow(YControl* window) override
    {
        Record("DestroyNativeWindow", window);
        // Forgets the pointer too, so a later control at the same address does not start out
        // visible. Record and SetVisible lock one after the other, so another thread can see the
        // line shortly before the visibility changes.
        SetVisible(window, false);
    }
    void ReservedA(YControl*) override {}
    void SetOwnerWindow(YControl*, YControl*, bool) override {}
    void EmbedInto(YControl*, YNativeWindowHandle) override {}
    YNativeWindowHandle GetNativeHandle(YControl*) override { return 0; }
    int ReservedB(int) override { return 0; }
    bool IsNativeVisible(YControl* window) override
    {
        std::lock_guard lock(m_mutex);
        // The pointer is only a key and is never followed.
        return m_visible.count(window) != 0;
    }
    void SetTitle(YControl* window) override { Record("SetTitle", window); }
    void SetNativePosition(YControl*, const YPoint&) override {}
    void SetNativeSize(YControl*, const YSize&) override {}
    void SetNativeRect(YControl*, const YRect&) override {}
    void SetWindowRegion(YControl*, YAlphaMask&) override {}
    void GetNativeRect(YRect& out, YControl*) override { out = YRect(); }
    void Maximize(YControl*) override {}
    void Restore(YControl*) override {}
    void Minimize(YControl*) override {}
    bool IsMaximized(YControl*) override { return false; }
    bool IsMinimized(YControl*) override { return false; }
    void ShowNativeWindow(YControl* window) override
    {
        Record("ShowNativeWindow", window);
        SetVisible(window, true);
    }
    void HideNativeWindow(YControl* window) override
    {
        Record("HideNativeWindow", window);
        SetVisible(window, false);
    }
    void ActivateWindow(YControl* window) override { Record("ActivateWindow", window); }
    YControl* GetForegroundOwnWindow() override { return foreground; }
    int ProcessPendingMessages() override
    {
        Record("ProcessPendingMessages");
        // Zero says that nothing was processed, which ends a loop that runs until the queue is
        // empty.
        return 0;
    }
    // Returns without waiting for EndModal, so the caller goes on immediately.
    void RunModalLoop(YControl* window) override { Record("RunModalLoop", window); }
    void EndModal(YControl* window, int result) override
    {
        Record("EndModal", window, std::to_string(result));
    }
    void RunMessageLoop() override { Record("RunMessageLoop"); }
    void PostQuit() override { Record("PostQuit"); }
    void WakeUp() override
    {
        std::lock_guard lock(m_mutex);
        // Wake-ups are counted but do not appear in Calls. Counting under the mutex keeps a waiter
        // from missing one between its check and its sleep.
        ++m_wakeUps;
        m_woken.notify_all();
    }
    void DrawDragFrame(YControl*, int, int, int, int, int) override {}
    void InvalidateNative(YControl*, const YRect&, bool) override {}
    void UpdateNative(YControl*) override {}
    YDrawer* GetWindowDrawer(YControl*) override { return nullptr; }
    bool CaptureWindowImage(YControl*, YBitmap&) override { return true; }
    void SetMouseCapture(YControl*, bool) override {}
    void SetNativeCursor(YCursor&) override {}
    void GetScreenCursorPos(YPoint& out) override { out = {500, 400}; }
    void GetClientCursorPos(YControl*, YPoint& out) override { out = {50, 40}; }
    bool SetClientCursorPos(YControl* window, const YPoint& position) override
    {
        // Gives a line such as "SetClientCursorPos main 12,34".
        Record("SetClientCursorPos", window,
               std::to_string(position.x) + "," + std::to_string(position.y));
        return true;
    }
    void TrackMouseLeave(YControl*, bool) override {}
    void GetModifierState(uint8_t& modifiers) override { modifiers = 0; }
    void SetControlTimer(YControl* control, int interval) override
    {
        Record("SetControlTimer", control, std::to_string(interval));
    }

    // Set directly by the test and read without the lock, so change it only while no other thread
    // asks for it.
    YControl* foreground = nullptr;

private:
    void Record(const std::string& operation, YControl* window = nullptr,
                const std::string& argument = std::string())
    {
        // The text is finished before the mutex is taken, so the window's own code never runs
        // under it. A window with an empty name still adds its space, as in "SetTitle ", while a
        // call without a window has none.
        std::string call = operation;
        if (window) {
            YString name = window->GetName();
            call += ' ';
            for (int i = 0; i < name.GetLength(); ++i)
                call.push_back(char(name[i]));
        }
        if (!argument.empty())
            call += ' ' + argument;
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    std::atomic<int>* m_destroyed;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    // In the order in which the calls got the mutex.
    std::vector<std::string> m_calls;
    std::set<YControl*> m_visible;
    std::thread::id m_attachThread;
    int m_wakeUps = 0;
};
