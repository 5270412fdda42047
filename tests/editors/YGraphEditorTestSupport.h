#pragma once
// Test helper of the graph editor and its graphs: the editors' headless GUI with the fixed-metric
// test font, an editor hosted with a graph rectangle of a chosen size, input in the editor's own
// coordinates, and small readers of the recording drawer's log.
#include "core/YSystemEvent.h"
#include "editors/YGraphEditor.h"
#include "tests/drawer/YFakeFont.h"
#include "tests/drawer/YRecordingDrawer.h"
#include "tests/editors/YEditorsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GraphTestStyle : public YControlsTestStyle {
public:
    YFont* GetStdFont(int, YControl*, int) override { return &font; }
    FakeFont font{10, 8, 10};  // every character 10 px wide, lines 10 px high
};

class YGraphHostTest : public ::testing::Test {
protected:
    YGraphHostTest() : g(style = new GraphTestStyle) {}

    // An editor whose graph rectangle is graphWidth x graphHeight (the layout is linear in the
    // window's size).
    YGraphEditor* HostGraph(int graphWidth, int graphHeight)
    {
        const int w = 400, h = 300;
        Host(w, h);
        const YRect r = editor->GetGraphRect();
        Host(w + graphWidth - (r.right - r.left + 1), h + graphHeight - (r.bottom - r.top + 1));
        return editor;
    }
    // A shown window of width x height filled by a new editor.
    void Host(int width, int height)
    {
        editor = nullptr;
        g.window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        g.window->SetFlag(YControlFlag::AutoSaveState, false);
        g.window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        g.window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        g.gui.system->SetNativeRect(g.window.get(), {0, 0, width - 1, height - 1});
        editor = new YGraphEditor(g.window.get(), "graph");
        g.window->SetOverlayControl(editor);
        g.window->Show();
        g.Pump();
        g.gui.backend->InjectFocus(g.Native());
        g.Pump();
    }
    std::vector<std::string> Paint(RecordingDrawer& drawer)
    {
        drawer.calls.clear();
        editor->Paint(drawer);
        return drawer.calls;
    }
    // Window coordinates of a pixel of the control.
    YPoint Window(int x, int y) const
    {
        const YPoint o = editor->GetOrigin();
        return {o.x + x, o.y + y};
    }
    YPoint GraphCentre() const
    {
        const YRect r = editor->GetGraphRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Move(YPoint control) { g.MouseMove(Window(control.x, control.y)); }
    void Press(YPoint control, bool down, uint8_t button = YRawInput::Left)
    {
        const YPoint w = Window(control.x, control.y);
        if (down)
            g.gui.backend->InjectMouseMove(g.Native(), w.x, w.y);
        g.gui.backend->InjectButton(g.Native(), button, down, w.x, w.y);
        g.Pump();
    }
    void Drag(YPoint from, YPoint to, uint8_t modifiers)
    {
        YFakeClock::Advance(1000);
        g.gui.backend->SetModifiers(modifiers);
        Press(from, true);
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        Move(to);
        Press(to, false);
        g.gui.backend->SetModifiers(0);
    }
    void Character(char16_t c)
    {
        editor->SetFocus();
        g.gui.backend->InjectCharacter(g.Native(), c);
        g.Pump();
    }
    void Key(int key)
    {
        editor->SetFocus();
        g.gui.backend->InjectKey(g.Native(), key, true);
        g.gui.backend->InjectKey(g.Native(), key, false);
        g.Pump();
    }
    struct View {
        double xs, xe, ys, ye;
    };
    View GetView() const
    {
        return {editor->GetViewXStart(), editor->GetViewXEnd(), editor->GetViewYStart(),
                editor->GetViewYEnd()};
    }
    static void ExpectView(const View& v, double xs, double xe, double ys, double ye)
    {
        EXPECT_NEAR(v.xs, xs, 1e-6);
        EXPECT_NEAR(v.xe, xe, 1e-6);
        EXPECT_NEAR(v.ys, ys, 1e-6);
        EXPECT_NEAR(v.ye, ye, 1e-6);
    }

    // Graphs outlive the editor: they are destroyed after the window.
    template <class G, class... Args> G& Make(Args&&... args)
    {
        auto graph = std::make_unique<G>(std::forward<Args>(args)...);
        G& made = *graph;
        graphs.push_back(std::move(graph));
        return made;
    }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<YGraph>> graphs;
    GraphTestStyle* style = nullptr;
    YEditorsGui g;
    YGraphEditor* editor = nullptr;
};

inline int Count(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c.rfind(prefix, 0) == 0;
    return n;
}

inline std::string Colour(YColor c)
{
    return "{" + std::to_string(c.B) + " " + std::to_string(c.G) + " " + std::to_string(c.R) + " " +
           std::to_string(c.A) + "}";
}

inline YColor Alpha(YColor c, int factor)
{
    c.A = uint8_t(((c.A + 1) * factor) >> 8);
    return c;
}

inline YColor Inverted(YColor c)
{
    return {uint8_t(255 - c.B), uint8_t(255 - c.G), uint8_t(255 - c.R), c.A};
}

