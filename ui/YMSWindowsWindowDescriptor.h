#pragma once
// YMSWindowsWindowDescriptor: the per-window record of the window system, kept owned in the
// window's tagged slots under "W3WD". It is a drawer whose target is the window's own bitmap, so
// the style paints controls straight into what the backend presents.
#include "core/YRect.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YBitmap.h"
#include "platform/YWindowBackend.h"
#include "ui/YWindowSystem.h"

class YControl;

class YMSWindowsWindowDescriptor : public YDrawerToYBitmap {
public:
    static constexpr uint32_t kTag = 'W' | '3' << 8 | 'W' << 16 | uint32_t('D') << 24;

    YMSWindowsWindowDescriptor() : YDrawerToYBitmap(&m_bitmap) {}
    ~YMSWindowsWindowDescriptor() override = default;

    // The descriptor of a window, null when it has none.
    static YMSWindowsWindowDescriptor* Of(YControl* window);

    YBitmap& GetBitmap() noexcept { return m_bitmap; }

    YBackendWindow nativeWindow = 0;
    YNativeWindowHandle foreignParent = 0;
    YRect savedRect{0, 0, -1, -1};  // before Maximize, inclusive
    bool maximized = false;
    // While a window manager's maximize runs: the rectangle it had before, which Restore brings
    // back (the window manager may have resized it already).
    YRect managerRestoreRect{0, 0, -1, -1};

private:
    YBitmap m_bitmap;
};
