/*
 * Wraps device contexts, selects objects into them and draws through them. The three creating
 * methods first swap in a new record through Reopen, and the record's kind later tells Release how
 * to give the handle back. Selection stores the replaced handle in the selected object's record,
 * so Select and Deselect must be paired on the same context. The tiling methods cut the target
 * into blocks and draw each through AlphaBlend.
 */
#include "graphics/YWin32DC.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>

namespace {

[[noreturn]] void ThrowDCError()
{
    // Carries Y_ERROR_GDI, unlike the creation failures below, which pass a message alone.
    throw YException(YTranslate("GDI operation error."), Y_ERROR_GDI);
}

void Check(bool succeeded)
{
    if (!succeeded)
        ThrowDCError();
}

// The size of the inclusive range first..last as the device layer takes it; never wraps.
int32_t Extent(int64_t first, int64_t last)
{
    // 10..19 gives 10. The subtraction is done in 64 bits, since INT32_MIN..INT32_MAX spans 2^32
    // values and is cut to INT32_MAX.
    return int32_t(std::clamp<int64_t>(last - first + 1, INT32_MIN, INT32_MAX));
}

} // namespace

YWin32DC::YWin32DC(YGdiHandle dc, bool owned)
    : YGDIPreObject(new YGDIHandleRecord{dc, YGdiHandle::None, owned ? 1 : 0, 0,
                                         YGdiWindow::Screen, 1})
{
}

YWin32DC::YWin32DC(const YWin32DC& other) noexcept : YGDIPreObject(other.m_record)
{
    if (m_record)
        ++m_record->references;
}

YWin32DC& YWin32DC::operator=(const YWin32DC& other) noexcept
{
    ShareRecord(other);
    return *this;
}

YWin32DC::~YWin32DC() { DropRecord(); }

void YWin32DC::Release() noexcept
{
    if (m_record->kind == 1)
        YGdi::ReleaseDC(m_record->window, m_record->handle);
    else
        YGdi::DeleteDC(m_record->handle);
}

// Copies of this wrapper keep the old record and handle. The new record holds None until the
// caller fills it, so if creation then throws, the destructor has nothing to release, but this
// wrapper has already let go of its former context.
void YWin32DC::Reopen(int32_t kind, YGdiWindow window)
{
    DropRecord();
    m_record = new YGDIHandleRecord{YGdiHandle::None, YGdiHandle::None, 1, kind, window, 1};
}

void YWin32DC::CreateCompatibleWithDesktop()
{
    Reopen(0, YGdiWindow::Screen);
    m_record->handle = YGdi::CreateCompatibleDC(YGdiHandle::None);
    if (m_record->handle == YGdiHandle::None)
        throw YException(YTranslate("Could not create device context compatible with desktop."));
}

void YWin32DC::CreateCompatible(const YWin32DC& other)
{
    YGdiHandle like = other.GetHandle();
    Reopen(0, YGdiWindow::Screen);
    m_record->handle = YGdi::CreateCompatibleDC(like);
    if (m_record->handle == YGdiHandle::None)
        throw YException(YTranslate("Could not create compatible device context."));
}

void YWin32DC::FromWindow(YGdiWindow window)
{
    Reopen(1, window);
    m_record->handle = YGdi::GetDC(window);
    if (m_record->handle == YGdiHandle::None)
        throw YException(YTranslate("Could create device context for a window."));
}

// The previous handle is kept in the object's record, shared by its copies, so it remembers one
// selection at a time: selecting it again before Deselect overwrites the handle to restore.
YGDIHandleRecord* YWin32DC::Select(YGDIPreObject& object)
{
    YGDIHandleRecord* record = object.GetRecord();
    if (!record || record->handle == YGdiHandle::None)
        throw YException(YTranslate("Not initialized GDI object specified to select."));
    // Failure is read from the last error, not from the returned handle, so an error left by an
    // earlier call must be cleared first.
    YGdi::SetLastError(0);
    YGdiHandle previous = YGdi::SelectObject(GetHandle(), record->handle);
    if (YGdi::GetLastError() != 0)
        ThrowDCError();
    record->previous = previous;
    return record;
}

void YWin32DC::Deselect(YGDIPreObject& object)
{
    YGDIHandleRecord* record = object.GetRecord();
    if (!record)
        throw YException(YTranslate("Not initialized GDI object specified to select."));
    // None means there is nothing to restore. Clearing it afterwards makes a second Deselect do
    // nothing; a restore that fails raises no error.
    if (record->previous != YGdiHandle::None) {
        YGdi::SelectObject(GetHandle(), record->previous);
        record->previous = YGdiHandle::None;
    }
}

void YWin32DC::SelectClipRegion(YWin32Region& region)
{
    if (region.GetHandle() == YGdiHandle::None)
        throw YException(YTranslate("Not initialized clipping region specified to select."));
    if (YGdi::SelectClipRgn(GetHandle(), region.GetHandle()) == YGdi::kRegionError)
        ThrowDCError();
}

void YWin32DC::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Corners 0 and 9 are passed as 0 and 10, so that column and row 9 are covered too.
    Check(YGdi::Rectangle(GetHandle(), left, top, YExclusiveEdge(right), YExclusiveEdge(bottom)));
}

void YWin32DC::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    YGdiRect rect{left, top, YExclusiveEdge(right), YExclusiveEdge(bottom)};
    Check(YGdi::DrawFocusRect(GetHandle(), rect));
}

void YWin32DC::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                         int32_t height)
{
    Check(YGdi::RoundRect(GetHandle(), left, top, YExclusiveEdge(right), YExclusiveEdge(bottom),
                          width, height));
}

void YWin32DC::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Check(YGdi::Ellipse(GetHandle(), left, top, YExclusiveEdge(right), YExclusiveEdge(bottom)));
}

void YWin32DC::Polygon(const YGdiPoint* points, int count)
{
    Check(YGdi::Polygon(GetHandle(), points, count));
}

void YWin32DC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YWin32DC& source,
                      int32_t sourceX, int32_t sourceY, uint32_t rop)
{
    Check(YGdi::BitBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY,
                       rop));
}

void YWin32DC::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                          const YWin32DC& source, int32_t sourceX, int32_t sourceY,
                          int32_t sourceWidth, int32_t sourceHeight, uint32_t rop)
{
    Check(YGdi::StretchBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY,
                           sourceWidth, sourceHeight, rop));
}

void YWin32DC::AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                          int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                          bool perPixelAlpha)
{
    // An empty target is no error: nothing is drawn and nothing thrown. The source rectangle is
    // not tested here; the tiling methods do that themselves.
    if (right < left || bottom < top)
        return;
    YGdiBlendFunction blend{YGdi::kAcSrcOver, 0, alpha,
                            perPixelAlpha ? YGdi::kAcSrcAlpha : uint8_t(0)};
    Check(YGdi::AlphaBlend(GetHandle(), left, top, Extent(left, right), Extent(top, bottom),
                           source.GetHandle(), sourceLeft, sourceTop,
                           Extent(sourceLeft, sourceRight), Extent(sourceTop, sourceBottom),
                           blend));
}

// Repeats the source downwards at its own height while each tile is fitted to the full target
// width. Source rows 0..9 on target rows 0..24 give tiles 0..9, 10..19 and 20..24.
void YWin32DC::TileRows(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                        int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                        bool perPixelAlpha)
{
    if (sourceRight < sourceLeft || sourceBottom < sourceTop || right < left || bottom < top)
        return;
    int64_t blockHeight = int64_t(sourceBottom) - sourceTop + 1;
    // y is 64-bit so that stepping past a bottom near INT32_MAX ends the loop instead of wrapping;
    // blockHeight is at least 1 after the test above.
    for (int64_t y = top; y <= bottom; y += blockHeight) {
        int64_t tileBottom = std::min<int64_t>(y + blockHeight - 1, bottom);
        // The source is cut by the same amount as the last tile, rows 0..4 for 20..24 in the
        // example; passing the whole block would squeeze it instead.
        AlphaBlend(left, int32_t(y), right, int32_t(tileBottom), source, sourceLeft, sourceTop,
                   sourceRight, int32_t(sourceTop + (tileBottom - y)), alpha, perPixelAlpha);
    }
}

void YWin32DC::TileColumns(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                           int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                           bool perPixelAlpha)
{
    if (sourceRight < sourceLeft || sourceBottom < sourceTop || right < left || bottom < top)
        return;
    int64_t blockWidth = int64_t(sourceRight) - sourceLeft + 1;
    for (int64_t x = left; x <= right; x += blockWidth) {
        int64_t tileRight = std::min<int64_t>(x + blockWidth - 1, right);
        AlphaBlend(int32_t(x), top, int32_t(tileRight), bottom, source, sourceLeft, sourceTop,
                   int32_t(sourceLeft + (tileRight - x)), sourceBottom, alpha, perPixelAlpha);
    }
}

// Repeats in both directions, row by row, without scaling. An 8 by 8 source on a target 20 wide
// and 10 high takes six calls: widths 8, 8 and 4 at height 8, then again at height 2. If one call
// throws, the tiles before it stay drawn.
void YWin32DC::Tile(int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const YWin32DC& source, int32_t sourceLeft, int32_t sourceTop,
                    int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, bool perPixelAlpha)
{
    if (sourceRight < sourceLeft || sourceBottom < sourceTop || right < left || bottom < top)
        return;
    int64_t blockWidth = int64_t(sourceRight) - sourceLeft + 1;
    int64_t blockHeight = int64_t(sourceBottom) - sourceTop + 1;
    for (int64_t y = top; y <= bottom; y += blockHeight) {
        int64_t tileBottom = std::min<int64_t>(y + blockHeight - 1, bottom);
        for (int64_t x = left; x <= right; x += blockWidth) {
            int64_t tileRight = std::min<int64_t>(x + blockWidth - 1, right);
            AlphaBlend(int32_t(x), int32_t(y), int32_t(tileRight), int32_t(tileBottom), source,
                       sourceLeft, sourceTop, int32_t(sourceLeft + (tileRight - x)),
                       int32_t(sourceTop + (tileBottom - y)), alpha, perPixelAlpha);
        }
    }
}
