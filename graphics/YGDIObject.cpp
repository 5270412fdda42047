/*
 * Shares device-layer handles among wrappers through a counted record and builds pens, brushes and
 * regions on top of it. A constructor makes a record holding one reference, copying adds one, and
 * DropRecord takes one away, freeing an owned handle with the last. The count is a plain integer
 * without locking, so wrappers sharing a record belong on one thread.
 */
#include "graphics/YGDIObject.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "graphics/YColorOps.h"

#include <utility>

namespace {

YGDIHandleRecord* NewRecord(YGdiHandle handle, bool owned)
{
    auto* record = new YGDIHandleRecord;
    record->handle = handle;
    record->owned = owned ? 1 : 0;
    return record;
}

// The constructors below start from an empty record and fill in the handle; when they throw, the
// base destructor deletes that record again.
void SetHandleOrThrow(YGDIHandleRecord& record, YGdiHandle handle, const char* failure)
{
    record.handle = handle;
    if (handle == YGdiHandle::None)
        throw YException(YTranslate(failure));
}

} // namespace

void YGDIPreObject::DropRecord() noexcept
{
    // Handles two cases at once: no record, and a record that other wrappers still hold. Either
    // way this object just forgets the pointer.
    if (!m_record || --m_record->references > 0) {
        m_record = nullptr;
        return;
    }
    if (m_record->handle != YGdiHandle::None && m_record->owned) {
        Release();
        m_record->handle = YGdiHandle::None;
    }
    delete std::exchange(m_record, nullptr);
}

void YGDIPreObject::ShareRecord(const YGDIPreObject& other) noexcept
{
    // Needed for self-assignment: with one reference left, DropRecord would delete the record
    // before it could be shared again.
    if (other.m_record == m_record)
        return;
    DropRecord();
    m_record = other.m_record;
    if (m_record)
        ++m_record->references;
}

YGDIObject::YGDIObject(YGdiHandle handle, bool owned) : YGDIPreObject(NewRecord(handle, owned)) {}

YGDIObject::YGDIObject(const YGDIObject& other) noexcept : YGDIPreObject(other.m_record)
{
    if (m_record)
        ++m_record->references;
}

YGDIObject& YGDIObject::operator=(const YGDIObject& other) noexcept
{
    ShareRecord(other);
    return *this;
}

YGDIObject::~YGDIObject() { DropRecord(); }

void YGDIObject::Release() noexcept { YGdi::DeleteObject(m_record->handle); }

// The record is marked owned before there is a handle; if creation fails, DropRecord sees None and
// skips Release.
YWin32Pen::YWin32Pen(int32_t width, YColor color, int style) : YGDIObject(YGdiHandle::None, true)
{
    SetHandleOrThrow(*m_record, YGdi::CreatePen(style, width, YColorToGDI(color)),
                     "Could not create system pen.");
}

YWin32Brush::YWin32Brush() : YGDIObject(YGdiHandle::None, false)
{
    // A stock object: not owned, so it is never deleted.
    SetHandleOrThrow(*m_record, YGdi::GetStockObject(YGdi::kHollowBrush),
                     "Could not create hollow brush.");
}

YWin32Brush::YWin32Brush(YColor color) : YGDIObject(YGdiHandle::None, true)
{
    SetHandleOrThrow(*m_record, YGdi::CreateSolidBrush(YColorToGDI(color)),
                     "Could not create solid brush.");
}

YWin32Region::YWin32Region() : YGDIObject(YGdiHandle::None, false) {}

YWin32Region::YWin32Region(YGdiHandle region) : YGDIObject(region, true) {}

YWin32Region::YWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           bool rectangular)
    : YGDIObject(YGdiHandle::None, true)
{
    // Left 0 and right 9 go out as 0 and 10, ten columns. With left 10 and right 9 both edges are
    // 10, which gives the empty region.
    int32_t r = YExclusiveEdge(right);
    int32_t b = YExclusiveEdge(bottom);
    SetHandleOrThrow(*m_record,
                     rectangular ? YGdi::CreateRectRgn(left, top, r, b)
                                 : YGdi::CreateEllipticRgn(left, top, r, b),
                     "Could not create rectangular region.");
}
