#pragma once
// Test helper: a recording style with fixed geometry. Windows and panels have a frame of
// (frameX, frameY) on each side, every other control none; the layout spacing, the default size
// of every control and the height a collapsed control keeps (its caption strip) are fixed too.
// It counts how often each control is prepared and can hand out one font.
#include "tests/support/YRecordingStyle.h"
#include "ui/YLayout.h"

#include <map>

class YFakeGeometryStyle : public YRecordingStyle {
public:
    int frameX = 2, frameY = 3;
    int spacing = 5;
    int captionHeight = 7;
    YSize defaultSize{40, 20};
    int scale = 1;  // style units to pixels
    YFont* font = nullptr;

    int FrameX(YControl* control) { return HasFrame(control) ? frameX : 0; }
    int FrameY(YControl* control) { return HasFrame(control) ? frameY : 0; }
    int PreparedCount(YControl* control)
    {
        std::lock_guard lock(m_preparedMutex);
        return m_prepared[control];
    }

    int GetMetric(int metric) override { return metric == 0 ? spacing : 0; }
    int ScaleX(int value) override { return value * scale; }
    int ScaleY(int value) override { return value * scale; }
    int AddBorder(YControl* control, bool vertical, int length) override
    {
        return length + 2 * (vertical ? FrameY(control) : FrameX(control));
    }
    int RemoveBorder(YControl* control, bool vertical, int length) override
    {
        return length - 2 * (vertical ? FrameY(control) : FrameX(control));
    }
    void GetClientRects(YControl* control, YRect& content, YRect& client) override
    {
        YSize size = control->GetEffectiveSize();
        int bx = FrameX(control), by = FrameY(control);
        content = client = YRect{bx, by, size.width - bx - 1, size.height - by - 1};
    }
    void GetDefaultSize(YControl*, int& width, int& height) override
    {
        width = defaultSize.width;
        height = defaultSize.height;
    }
    void GetCaptionSize(YControl*, int& width, int& height) override
    {
        width = 0;
        height = captionHeight;
    }
    void GetFrameSizes(YControl* control, int innerWidth, int innerHeight, int& outerWidth,
                       int& outerHeight, int) override
    {
        outerWidth = YClampInt32(innerWidth + 2 * int64_t(FrameX(control)));
        outerHeight = YClampInt32(innerHeight + 2 * int64_t(FrameY(control)));
    }
    void PrepareControl(YControl* control) override
    {
        std::lock_guard lock(m_preparedMutex);
        ++m_prepared[control];
    }
    YFont* GetStdFont(int, YControl*, int) override { return font; }

private:
    static bool HasFrame(YControl* control)
    {
        YControlType type = control->GetControlType();
        return type == YControlType::Window || type == YControlType::Panel;
    }

    std::mutex m_preparedMutex;
    std::map<YControl*, int> m_prepared;
};
