/*
 * Draws one cycle of a signal generator's table as a curve, filled column by column towards the
 * centre line. The constructor takes the generator into the holder, and Paint reads its table
 * directly, holding the control's read lock and then the generator's lock while it draws the
 * curve. Each column turns into a phase, the phase into a table position, and the interpolated
 * value into a height.
 */
#include "editors/YSignalGeneratorViewer.h"

#include "drawer/YDrawer.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>

YSignalGeneratorViewer::YSignalGeneratorViewer(YControl* parent, const YString& name,
                                               const YSignalGeneratorHolder& source)
    : YControl(parent, name)
{
    m_holder.TakeFrom(source);
    SetFlag(YControlFlag::TabStop, false);
    SetControlType(YControlType::NoBackground);
}

YSignalGeneratorViewer::~YSignalGeneratorViewer() = default;

void YSignalGeneratorViewer::GetMinimalClientSize(int& width, int& height)
{
    YStyle* style = GetStyle();
    width = 1;
    height = style ? style->ScaleY(92) : 92;
}

void YSignalGeneratorViewer::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YRect r = GetContentRect();
    if (r.right < r.left || r.bottom < r.top)
        return;
    const YColor shape = drawer.GetStdColor(YStdColor::Shape);
    auto withAlpha = [&](int factor) {
        YColor c = shape;
        // The + 1 makes a full alpha of 255 yield the factor itself: (256 * 200) >> 8 = 200.
        c.A = uint8_t(((int(shape.A) + 1) * factor) >> 8);
        return c;
    };
    const YColor curve = withAlpha(200), fill = withAlpha(100), centre = withAlpha(80);
    constexpr YColorOp op = YColorOp::Alphablend;

    const int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int32_t mid = int32_t((top + bottom) / 2);
    drawer.MoveTo({int32_t(left + 5), mid});
    drawer.LineTo({int32_t(right - 5), mid}, centre, op);
    // The number of columns from left + 5 to right - 5: edges 0 and 109 give 100 columns with
    // phases 0 to 0.99, so phase 1 is not reached.
    const int64_t W = right - left - 9;
    const int64_t h = (bottom - top - 9) / 2;
    if (W <= 0 || h <= 0)
        return;

    YSignalGenerator& generator = *m_holder.generator;
    YSynchronizerGuard lock(generator.GetLock());
    const float* table = generator.GetTable();
    const double base = double(bottom - 5);
    auto y = [&](double v) {
        // The table is normalised; anything else must still land near the control.
        v = std::isfinite(v) ? std::clamp(v, -2.0, 2.0) : 0.0;
        // With top 0 and bottom 109, h is 50: value -1 lands on row 104, 0 on 54 and 1 on 4.
        return base - (double(h) + v * double(h));
    };
    drawer.MoveToD({double(left + 5), y(generator.GetValue(0))});
    for (int64_t x = left + 5; x <= right - 5; ++x) {
        const double phase = double(x - left - 5) / double(W);
        const double p = phase * YSignalGenerator::kLength;
        // At the last index, table[i + 1] reads one entry past the cycle, so the table needs
        // kLength + 1 entries.
        const int i = int(p) & YSignalGenerator::kMask;
        const float f = float(p - std::trunc(p));
        const double yx = y(double(float(table[i] * (1 - f) + f * table[i + 1])));
        const double fl = std::floor(yx);
        const int32_t yr = int32_t(fl) + (yx - fl >= 0.5 ? 1 : 0);
        drawer.FillRectangle(int32_t(x), std::min(yr, mid), int32_t(x), std::max(yr, mid), fill, op);
        drawer.LineToD({double(x), yx}, curve, op);
    }
}
