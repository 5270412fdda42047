// The pictures of the nine segment types in the envelope graph's menu. Kept apart from the window
// code: the bitmap's own line and dot primitives come with the raster helpers.
#include "drawer/YBitmapCircles.h"
#include "drawer/YBitmapLines.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YEnvelopeGraphMenu.h"
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"

#include <cmath>

namespace {

// Gives the height at t of the sample curve for types 0 to 6 on a unit square. DrawTypeIcons draws
// types 7 and 8 from fixed points instead, and 5 and 6 share the default cubic.
double IconCurve(int type, double t)
{
    const YVector2D a{0, 0}, b{1, 1};
    switch (type) {
    case 0: return t * t;
    case 1: return t * t * t * t;
    case 2: return YEnvelopeComputer::ItemExponencial(a, b, 0.9).GetValue(t);
    case 3: return YEnvelopeComputer::ItemBezier(a, b, 1.0, 0.2).GetValue(t);
    case 4: return YEnvelopeComputer::ItemDouble(a, b, 0.9).GetValue(t);
    default: {
        YEnvelopeComputer::CubicCoefficients k;
        k.SetHermite(a, 2.0, b, 3.0);
        return ((k.A * t + k.B) * t + k.C) * t + k.D;
    }
    }
}

} // namespace

void YEnvelopeGraphMenu::DrawTypeIcons(std::array<std::unique_ptr<YBitmap>, 9>& icons,
                                       YColor colour)
{
    const YPixelOp<YColorOp::Overlay> op{colour};
    for (int type = 0; type < 9; ++type) {
        auto bitmap = std::make_unique<YBitmap>(kIconSize, kIconSize, false);
        bitmap->Fill(YColor{0, 0, 0, 0});
        YBitmap& b = *bitmap;
        // The plot area runs from 3 to 61 both ways and rows grow downward, so value 0 lies at y
        // 61 and value 1 at y 3.
        b.currentXD = 3;
        b.currentYD = 61;
        auto to = [&](double x, double y) { b.LineToD(YPointD{x, y}, op); };
        if (type <= 6) {
            double dotX = 0, dotY = 0;
            for (int k = 1; k <= 57; ++k) {
                // At k = 29, t is 0.5: type 0 gives 0.25, so py is 61 - 14.5 = 46.5 at px 32, and
                // the dot lands on (32, 46).
                const double px = k + 3, py = 61 - IconCurve(type, k / 58.0) * 58;
                to(px, py);
                if (k == 29) {
                    dotX = px;
                    dotY = py;
                }
            }
            if (type == 0 || type == 1 || type == 2 || type == 4)
                b.FillCircle(int32_t(std::trunc(dotX)), int32_t(std::trunc(dotY)), 2, op);
            // The loop ends at px 60, so type 2 needs this last stroke to reach the corner.
            if (type == 2)
                to(61, 3);
            // The dot marks the values 1.0 and 0.2 that IconCurve gives to ItemBezier, so both
            // places must change together: x is 3 + 58 = 61, y is 61 - 11 = 50.
            if (type == 3)
                b.FillCircle(3 + int32_t(std::trunc(58 * 1.0)), 61 - int32_t(std::trunc(58 * 0.2)),
                             2, op);
        } else if (type == 7) {
            for (YPointD p : {YPointD{17.5, 61}, YPointD{17.5, 41.86}, YPointD{32, 41.86},
                              YPointD{32, 22.72}, YPointD{46.5, 22.72}, YPointD{46.5, 3},
                              YPointD{61, 3}})
                to(p.x, p.y);
        } else {
            for (YPointD p : {YPointD{3, 3}, YPointD{17.5, 3}, YPointD{17.5, 61}, YPointD{32, 61},
                              YPointD{32, 3}, YPointD{46.5, 3}, YPointD{46.5, 61}, YPointD{61, 61},
                              YPointD{61, 3}})
                to(p.x, p.y);
        }
        icons[size_t(type)] = std::move(bitmap);
    }
}

