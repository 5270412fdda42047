#pragma once
// YRenderer_YBitmap: the renderer of the styles. Every control that is not of type "empty" keeps
// its picture in a cached bitmap under the tag "YBCP"; a paint redraws the requested rectangle of
// that bitmap over the background of its nearest drawing ancestor and copies it into the top
// window's bitmap.
#include "drawer/YRenderer.h"

#include <cstdint>

class YStyle;

class YRenderer_YBitmap : public YRenderer {
public:
    static constexpr uint32_t kBitmapTag = 'Y' | 'B' << 8 | 'C' << 16 | uint32_t('P') << 24;

    void Attach(YWindows* windows) override;
    void ControlResized(YControl*) override {}
    bool InvalidateRect(YControl* control, const YRect* rect) override;
    // A null rect paints the whole control.
    void Paint(YControl* control, const YRect* rect) override;
    YDrawer* CreateDrawer(YControl* control) override;
    void ReleaseDrawer(YControl* control, YDrawer* drawer) override;
    void UpdateBitmap(YBitmap* bitmap) override;
    void CreateBitmap(YBitmap* bitmap, int width, int height) override;
    void DropControlBitmap(YControl* control) override;
    void ReleaseControl(YControl* control) override;

    YWindows* GetWindows() const noexcept { return m_windows; }
    uint8_t GetSystemShapes() const noexcept { return m_systemShapes; }
    void SetSystemShapes(uint8_t flag) noexcept { m_systemShapes = flag; }
    uint8_t GetClearBackground() const noexcept { return m_clearBackground; }
    void SetClearBackground(uint8_t flag) noexcept { m_clearBackground = flag; }

    // The control's cached bitmap, null before its first paint.
    static YBitmap* FindControlBitmap(YControl* control);

private:
    // The style of the control's top window, else the default style.
    YStyle* StyleFor(YControl* control) const;

    YWindows* m_windows = nullptr;  // not owned
    uint8_t m_systemShapes = 0;
    uint8_t m_clearBackground = 1;
};
