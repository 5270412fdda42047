#pragma once
// Test helper: the recording style with the bitmap renderer. DrawControl fills the drawer's whole
// area with the control's colour when it was given one (and draws nothing otherwise), so a frame
// shows which control was repainted where. Metrics answer 100 + index; the standard font asked for is remembered.
#include "drawer/YDrawer.h"
#include "tests/support/YRecordingStyle.h"
#include "ui/YRenderer_YBitmap.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class YPaintingStyle : public YRecordingStyle {
public:
    // renderer: the renderer to own (null: a plain bitmap renderer).
    explicit YPaintingStyle(std::unique_ptr<YRenderer_YBitmap> renderer = nullptr)
    {
        m_renderer = renderer ? renderer.get() : new YRenderer_YBitmap;
        SetRenderer(renderer ? std::move(renderer) : std::unique_ptr<YRenderer>(m_renderer));
    }

    void Initialize(YWindows* windows) override
    {
        YRecordingStyle::Initialize(windows);
        m_renderer->Attach(windows);
    }
    YRenderer_YBitmap& Renderer() { return *m_renderer; }

    void SetColour(YControl* control, YColor colour)
    {
        std::lock_guard lock(m_colourLock);
        m_colours[control] = colour;
    }
    void ForgetColour(YControl* control)
    {
        std::lock_guard lock(m_colourLock);
        m_colours.erase(control);
    }
    std::optional<YColor> ColourOf(YControl* control)
    {
        std::lock_guard lock(m_colourLock);
        auto found = m_colours.find(control);
        return found == m_colours.end() ? std::nullopt : std::optional<YColor>(found->second);
    }

    void DrawControl(YControl* control, YDrawer& drawer) override
    {
        YRecordingStyle::DrawControl(control, drawer);
        ++drawCount;
        if (std::optional<YColor> colour = ColourOf(control))
            drawer.FillRectangle(0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1, *colour,
                                 YColorOp::Copy);
    }
    // With colourHides set, a control given a colour answers that its fill hides what lies below.
    bool HidesBackground(YControl* control, const YRect&) override
    {
        return colourHides && ColourOf(control).has_value();
    }
    int GetMetric(int metric) override { return 100 + metric; }
    uint8_t GetTextShadowAlpha(YControl*) override { return 77; }
    YFont* GetStdFont(int font, YControl*, int) override
    {
        lastFont = font;
        return nullptr;
    }

    std::atomic<int> drawCount{0};
    std::atomic<bool> colourHides{false};
    std::atomic<int> lastFont{-100};

private:
    YRenderer_YBitmap* m_renderer;
    std::mutex m_colourLock;
    std::map<YControl*, YColor> m_colours;
};
