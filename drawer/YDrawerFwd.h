#pragma once
// Forward declarations of the drawer classes, for headers that only hand a drawer on (a paint
// handler's YDrawer&). The interface is in drawer/YDrawer.h.

class YDrawer;
class YDrawerToYBitmap;
class YDrawerClipGuard;
class YTextLayout;
struct YTextSource;
struct YTextMeasure;
