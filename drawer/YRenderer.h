#pragma once
// YRenderer: what the window system and the controls ask of the style's renderer: collect dirty
// areas, repaint a control into its cached bitmap and its window, hand out measuring drawers and
// keep cached bitmaps fresh. The bitmap renderer implements it with the styles.
#include "core/YObject.h"

class YBitmap;
class YControl;
class YDrawer;
class YWindows;
struct YRect;

class YRenderer : public YObject {
public:
    virtual void Attach(YWindows* windows) = 0;
    // The control's size changed.
    virtual void ControlResized(YControl* control) = 0;
    // Adds rect (control coordinates) to the control's dirty area; false when nothing new.
    virtual bool InvalidateRect(YControl* control, const YRect* rect) = 0;
    virtual void Paint(YControl* control, const YRect* rect) = 0;
    // A drawer without target for measuring and style questions; the caller releases it.
    virtual YDrawer* CreateDrawer(YControl* control) = 0;
    virtual void ReleaseDrawer(YControl* control, YDrawer* drawer) = 0;
    // The bitmap's pixels changed: drop what was derived from them.
    virtual void UpdateBitmap(YBitmap* bitmap) = 0;
    virtual void CreateBitmap(YBitmap* bitmap, int width, int height) = 0;
    // Free the control's cached bitmap (a renewed layout; a control no longer prepared).
    virtual void DropControlBitmap(YControl* control) = 0;
    virtual void ReleaseControl(YControl* control) = 0;
};
