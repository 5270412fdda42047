#pragma once
// Test helper: the gallery, one headless window drawn by the default style built into the test
// program. Tests add controls to it (plain ones of a control type held in one draw state, fakes
// of the style's data interfaces, or the real controls of the higher libraries), paint it once
// and read each control's pixels back from the frame the window presented. Link the styles and
// "ybuiltinresources".
//
//   YStyleGallery gallery;
//   auto* box = new YFixedStateControl<YCheckBox>(YControl::kDrawEnabled, &gallery.Window(), "c");
//   gallery.Place(*box, 120, 24);
//   gallery.Paint();
//   YGalleryImage pixels = gallery.Cut(*box);
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "styles/YTexturedStyle.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Loads the default style from the block built into the program, as the start of a program
// does, at a scale (ResizeX = ResizeY). The style is initialised by the window system later.
inline void YLoadBuiltInStyle(YBaseStyle& style, double resize = 1.0)
{
    YResourceBlock block = YGetEmbeddedResources();
    YMemoryStream memory;
    memory.AttachBuffer(const_cast<void*>(block.data), block.size);
    YResourceLibrary builtIn;
    builtIn.LoadFromMemory(memory);
    YResourceLibrary::Resource* entry = builtIn.FindResource("ystyle");
    if (entry->compressed) {
        entry->zlibStream.Open(&entry->memoryStream, 0, 100);
        style.LoadLibrary(entry->zlibStream);
        entry->zlibStream.Close();
    } else {
        style.LoadLibrary(*entry->GetMemoryStream());
    }
    YXMLItem settings;
    settings.SetAttributeDouble("ResizeX", resize);
    settings.SetAttributeDouble("ResizeY", resize);
    style.YBaseStyle::LoadSettings(settings);
}

// A control always drawn in one draw state (YControl::kDraw* bits), whatever the pointer and
// the focus do. Base is YControl or any control class; its constructor gets the other arguments.
template <class Base = YControl> class YFixedStateControl : public Base {
public:
    template <class... Args>
    explicit YFixedStateControl(int state, Args&&... args)
        : Base(std::forward<Args>(args)...), drawState(state)
    {
    }
    void GetDrawState(int& bits) override { bits = drawState; }

    int drawState;
};

// WCAG contrast ratio of two opaque colours.
inline double YGalleryContrast(YColor a, YColor b)
{
    auto luminance = [](YColor c) {
        auto linear = [](uint8_t v) {
            double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Colours equal within tolerance per channel (alpha ignored: frames are opaque).
inline bool YGalleryNear(YColor a, YColor b, int tolerance = 3)
{
    auto near = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return near(a.R, b.R) && near(a.G, b.G) && near(a.B, b.B);
}

// The pixels of one control cut out of a presented frame.
struct YGalleryImage {
    int width = 0;
    int height = 0;
    std::vector<YColor> pixels;

    YColor At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    size_t CountColours() const
    {
        std::set<uint32_t> colours;
        for (YColor c : pixels)
            colours.insert(uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B);
        return colours.size();
    }
    // The largest contrast of any pixel against background.
    double MaxContrast(YColor background) const
    {
        double best = 1;
        for (YColor c : pixels)
            best = std::max(best, YGalleryContrast(c, background));
        return best;
    }
    friend bool operator==(const YGalleryImage&, const YGalleryImage&) = default;
};

class YStyleGallery {
public:
    static constexpr int kGap = 8;

    // A window of width x height at the scale, drawn by the built-in default style.
    explicit YStyleGallery(int width = 1000, int height = 740, double resize = 1.0)
        : gui(LoadedStyle(resize)), m_width(width), m_height(height)
    {
        m_window = std::make_unique<YControl>(nullptr, "gallery");
        SetGeometry(*m_window, YControlType::Window, 0, 0, width, height);
        gui.MakeNative(m_window.get(), 0, 0, width, height);
        m_window->SetFlag(YControlFlag::WindowCreated, true);
    }
    ~YStyleGallery() { m_window.reset(); }

    YTexturedStyle& Style() { return static_cast<YTexturedStyle&>(*gui.windows->GetDefaultStyle()); }
    // The parent of every control of the gallery.
    YControl& Window() { return *m_window; }

    // Places control, a child of Window(), in the next free cell of width x height: left to
    // right, then row by row, kGap apart and kGap from the window's edges.
    void Place(YControl& control, int width, int height)
    {
        if (m_x + width + kGap > m_width && m_x > kGap) {
            m_x = kGap;
            m_y += m_rowHeight + kGap;
            m_rowHeight = 0;
        }
        if (m_y + height + kGap > m_height)
            throw YException("The gallery is full.");
        SetGeometry(control, control.GetControlType(), m_x, m_y, width, height);
        m_x += width + kGap;
        m_rowHeight = std::max(m_rowHeight, height);
    }
    // Places control at x, y of the window, outside the cells.
    static void PlaceAt(YControl& control, int x, int y, int width, int height)
    {
        SetGeometry(control, control.GetControlType(), x, y, width, height);
    }

    // Repaints the whole window and keeps the frame it presented.
    void Paint()
    {
        m_window->Invalidate();
        while (gui.system->ProcessPendingMessages() > 0) {
        }
        m_frame = gui.backend->GetFrame(gui.Native(m_window.get()));
        if (m_frame.width != m_width || m_frame.height != m_height)
            throw YException("The gallery presented no frame.");
    }

    // A pixel of the last frame in window coordinates.
    YColor At(int x, int y) const
    {
        uint32_t p = m_frame.pixels[size_t(y) * size_t(m_frame.width) + size_t(x)];
        return YColor{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
    }
    // The control's pixels in the last frame.
    YGalleryImage Cut(const YControl& control) const
    {
        const YPoint origin = const_cast<YControl&>(control).GetOrigin();
        const YSize size = const_cast<YControl&>(control).GetSize();
        YGalleryImage image;
        image.width = size.width;
        image.height = size.height;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                image.pixels.push_back(At(origin.x + x, origin.y + y));
        return image;
    }
    // The window's own body, where no control lies (the first gap of the cells).
    YColor Background() const { return At(kGap / 2, m_height / 2); }

    YHeadlessFixture gui;

private:
    static YStyle* LoadedStyle(double resize)
    {
        auto style = std::make_unique<YTexturedStyle>();
        YLoadBuiltInStyle(*style, resize);
        return style.release();
    }
    static void SetGeometry(YControl& control, YControlType type, int x, int y, int width,
                            int height)
    {
        control.SetControlType(type);
        control.SetPosition({x, y});
        control.SetSizeField({width, height});
        control.SetVisibleRect({0, 0, width - 1, height - 1});
        control.ComputeLayout();
    }

    int m_width;
    int m_height;
    std::unique_ptr<YControl> m_window;
    YHeadlessWindowBackend::Frame m_frame;
    int m_x = kGap;
    int m_y = kGap;
    int m_rowHeight = 0;
};
