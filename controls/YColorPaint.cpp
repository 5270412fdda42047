/*
 * Draws the colour editor's preview and its two-dimensional field with marker, strip and ticks,
 * and supplies their minimal sizes and saved colour. The functions keep no state: YPaintColorField
 * takes everything from the view, asks YColorFieldMarker where the marker and the strip component
 * lie, and draws the field before the circle, so the circle lies on top.
 */
#include "controls/YColorPaint.h"

#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"
#include "ui/YStyle.h"

#include <algorithm>

void YPaintColorPreview(YDrawer& drawer, const YRect& contentRect, YColor color)
{
    drawer.FillRectangle(contentRect.left, contentRect.top, contentRect.right, contentRect.bottom,
                         color, YColorOp::Alphablend);
}

YSize YColorEditorMinimalSize(YStyle* style)
{
    return style ? YSize{style->ScaleX(32), style->ScaleY(32)} : YSize{32, 32};
}

bool YSaveColorState(YXMLItem& item, YColor color)
{
    item.SetAttribute("color", color.ToText());
    return true;
}

YSize YColorFieldMinimalSize()
{
    return {312, 256};
}

YPoint YColorFieldMarker(const YColorFieldView& view, uint8_t& strip)
{
    // With components 10, 20, 30, mode 0 gives x 20, y 30 and strip 10; mode 1 gives 10, 30 and
    // 20; mode 2 gives 10, 20 and 30. Larger y components lie higher, so y 30 becomes row 225.
    const uint8_t* c = view.components;
    int x = c[1], y = c[2];
    strip = c[0];
    if (view.mode == 1) {
        x = c[0];
        strip = c[1];
    } else if (view.mode == 2) {
        x = c[0];
        y = c[1];
        strip = c[2];
    }
    return {x, 255 - y};
}

void YPaintColorField(YDrawer& drawer, const YRect& clientRect, const YColorFieldView& view)
{
    const int32_t left = clientRect.left, top = clientRect.top;
    int32_t fieldWidth = 256;
    if (YBitmap* field = view.field) {
        fieldWidth = field->GetWidth();
        if (fieldWidth > 0 && field->GetHeight() > 0)
            drawer.BitBlt(left, top, left + fieldWidth - 1, top + field->GetHeight() - 1, field, 0,
                          0, 255, YColorOp::Copy);
    }
    uint8_t strip = 0;
    const YPoint marker = YColorFieldMarker(view, strip);
    YColor under{0, 0, 0, 255};
    // Without a field, or with the marker outside a smaller bitmap, the contrast is taken against
    // opaque black.
    if (view.field && marker.x < view.field->GetWidth() && marker.y < view.field->GetHeight())
        under = view.field->GetColor(marker.x, marker.y);
    drawer.Circle(left + marker.x, top + marker.y, 4, under.GetContrastColor(),
                  YColorOp::Alphablend);
    const int32_t stripX = left + fieldWidth + 16;
    if (YBitmap* bitmap = view.strip; bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0)
        drawer.BitBlt(stripX, top, stripX + bitmap->GetWidth() - 1, top + bitmap->GetHeight() - 1,
                      bitmap, 0, 0, 255, YColorOp::Copy);
    const YColor shape = drawer.GetStdColor(YStdColor::Shape);
    // Strip value 255 is the top row and 0 the row 255 pixels below it.
    const int32_t row = top + 255 - strip;
    drawer.FillRectangle(stripX - 8, row, stripX - 1, row, shape, YColorOp::Alphablend);
    drawer.FillRectangle(stripX + 24, row, stripX + 32, row, shape, YColorOp::Alphablend);
}
