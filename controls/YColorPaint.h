#pragma once
// The drawing, minimal sizes and saved state shared by the colour editor and its
// two-dimensional colour field; their classes call these from their own operations.
#include "core/YColor.h"
#include "core/YPoint.h"
#include "core/YRect.h"
#include "core/YSize.h"

#include <cstdint>

class YBitmap;
class YDrawer;
class YStyle;
class YXMLItem;

// The editor's preview: its content rectangle filled with the colour.
void YPaintColorPreview(YDrawer& drawer, const YRect& contentRect, YColor color);
// 32 × 32 style units (1 pixel each without a style).
YSize YColorEditorMinimalSize(YStyle* style);
// Writes "color" = RRGGBBAA; true.
bool YSaveColorState(YXMLItem& item, YColor color);

// What the colour field shows: the three component bytes, which of them the strip shows (mode 0,
// 1 or 2), the field of the other two (256 × 256) and the strip.
struct YColorFieldView {
    uint8_t components[3] = {0, 0, 0};
    int32_t mode = 0;
    YBitmap* field = nullptr;  // not owned
    YBitmap* strip = nullptr;  // not owned
};

// The field's fixed size, 312 × 256.
YSize YColorFieldMinimalSize();
// The marker's point in the field (x to the right, y down from the top) for the components and
// mode; strip gets the component the strip shows.
YPoint YColorFieldMarker(const YColorFieldView& view, uint8_t& strip);
// The field at the client rectangle's top left, a circle around the marker in the contrast
// colour of the pixel under it, the strip 16 pixels right of the field and two ticks beside the
// strip at the strip component's row.
void YPaintColorField(YDrawer& drawer, const YRect& clientRect, const YColorFieldView& view);
