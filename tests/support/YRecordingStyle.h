/*
 * Stands in for a drawing style and appends a line of text to a list when it is initialised, draws
 * a control or removes a caption. The other operations do nothing or give simple answers that need
 * no images, fonts or library. Record adds to the list and Calls copies it, both under one mutex,
 * so a test may look at it while another thread is still drawing. A test can set failInitialize
 * beforehand to see how the framework copes with a style that throws.
 */
#pragma once
// Test helper: a style that draws nothing and records what the framework asks of it. A control
// is hit where it lies: inside its size, from its own top-left corner.
#include "core/YColor.h"
#include "core/YRect.h"
#include "ui/YControl.h"
#include "ui/YStyle.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class YRecordingStyle : public YStyle {
public:
    // Counts destructions, so tests see the style deleted.
    explicit YRecordingStyle(std::atomic<int>* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~YRecordingStyle() override
    {
        // The counter belongs to the caller and must outlive the style; null means nobody counts.
        if (m_destroyed)
            ++*m_destroyed;
    }

    std::vector<std::string> Calls()
    {
        // The copy is made under the lock, so the caller can walk it while new calls are recorded.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int CountOf(const std::string& call)
    {
        int count = 0;
        // Whole lines are compared: "DrawControl a" does not count "DrawControl ab".
        for (const std::string& c : Calls())
            count += c == call;
        return count;
    }

    void Initialize(YWindows* windows) override
    {
        // The base class goes first and the call is recorded before the throw, so a failed start
        // still shows up in Calls.
        YStyle::Initialize(windows);
        Record("Initialize");
        if (failInitialize)
            throw YException("style failed");
    }
    void GetDescription(YStyleDescription& out) override { out.name = "YRecordingStyle"; }
    void LoadLibrary(YStream&) override {}
    void SaveLibrary(YStream&) override {}
    YBitmap* GetStdIcon(int, YControl*, int) override { return nullptr; }
    YBitmap* GetStdBitmap(int, YControl*, int) override { return nullptr; }
    YFont* GetStdFont(int, YControl*, int) override { return nullptr; }
    YCursor* GetStdCursor(int, YControl*, int) override { return nullptr; }
    YColor& GetStdColor(YColor& out, int colour, YControl*, int flags) override
    {
        // The arguments come back in the first two channels, each cut to 8 bits: colour 3 with
        // flags 1 gives {3, 1, 0, 255}, which shows a test what was asked for.
        out = YColor{uint8_t(colour), uint8_t(flags), 0, 255};
        return out;
    }
    int GetMetric(int) override { return 0; }
    void AdjustRectForCaption(YControl*, YRect&) override {}
    // Borders have no width here, so adding and removing one both keep the length.
    int AddBorder(YControl*, bool, int length) override { return length; }
    int RemoveBorder(YControl*, bool, int length) override { return length; }
    void GetClientRects(YControl*, YRect&, YRect&) override {}
    bool HitTest(YControl* control, int x, int y) override
    {
        YSize size = control->GetSize();
        // The far edges are outside: a 10 x 5 control is hit at 9,4 but not at 10,4, and one of
        // size 0 is never hit.
        return x >= 0 && y >= 0 && x < size.width && y < size.height;
    }
    bool IsOnCaption(YControl*, int, int) override { return false; }
    void GetMinimalClientSize(YControl*, int& width, int& height) override { width = height = 0; }
    void GetDefaultSize(YControl*, int& width, int& height) override { width = height = 0; }
    void GetCaptionSize(YControl*, int& width, int& height) override { width = height = 0; }
    void GetFrameSizes(YControl*, int innerWidth, int innerHeight, int& outerWidth,
                       int& outerHeight, int) override
    {
        outerWidth = innerWidth;
        outerHeight = innerHeight;
    }
    void PrepareControl(YControl*) override {}
    int QueryZero(YControl*, YSystemEvent&) override { return 0; }
    void DrawControl(YControl* control, YDrawer&) override
    {
        Record("DrawControl " + Name(control));
    }
    void RemoveCaption(YControl* control) override { Record("RemoveCaption " + Name(control)); }
    void GetContentMove(YControl*, YRect&) override {}
    long double GetValueFromPosition(YControl*, int) override { return 0; }
    void GetValueButtonRect(YRect& out, YControl*) override { out = YRect(); }
    int HandleScrollBarMouse(YControl*, YSystemEvent&) override { return 0; }
    int GetScrollBarCursor(YControl*, int, int) override { return 0; }
    void DrawCheckIcon(YControl*, YDrawer&, int, const YRect&) override {}
    void DrawItem(YControl*, YDrawer&, const YRect&, int, bool) override {}
    void DrawTreeCross(YControl*, YDrawer&, const YRect&, int, int, bool) override {}
    void DrawTreeLine(YControl*, YDrawer&, int, int, int, int) override {}
    void DrawTabItem(YControl*, YDrawer&, int, int, int, int, bool) override {}
    void DrawMenuBarItem(YControl*, YDrawer&, int, int, int, int, bool, bool) override {}
    void DrawSplitter(YControl*, YDrawer&, int, int, int, int, int, bool) override {}

    // Read without the lock, so set it before another thread can initialise the style.
    bool failInitialize = false;

private:
    // The control's name, read without its lock: the style is called under it already.
    static std::string Name(YControl* control)
    {
        YString name = control->GetName();
        std::string ascii;
        // Each character is cut to one char, so only ASCII names come out unchanged.
        for (int i = 0; i < name.GetLength(); ++i)
            ascii.push_back(char(name[i]));
        return ascii;
    }
    void Record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    std::atomic<int>* m_destroyed;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};
