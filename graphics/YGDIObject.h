#pragma once
// The owners of device-layer handles: a shared, reference-counted handle record, the deletable
// objects (YGDIObject) and their kinds YWin32Pen, YWin32Brush and YWin32Region. Every failure to
// make one throws a YException (code 0) with its message.
#include "core/YObject.h"
#include "core/YColor.h"
#include "platform/YPlatformGDI.h"

#include <cstdint>

// The exclusive edge the device layer takes for an inclusive right or bottom coordinate; the
// largest coordinate stays as it is instead of wrapping.
constexpr int32_t YExclusiveEdge(int32_t inclusive) noexcept
{
    return inclusive == INT32_MAX ? inclusive : inclusive + 1;
}

// One handle and what its owners need to release it; shared by the wrappers that copy it.
struct YGDIHandleRecord {
    YGdiHandle handle = YGdiHandle::None;    // null when not initialised
    YGdiHandle previous = YGdiHandle::None;  // what this object replaced when it was selected
    int32_t owned = 0;                       // 1: released when the last owner goes
    int32_t kind = 0;                        // 1: a window's device context (released, not deleted)
    YGdiWindow window = YGdiWindow::Screen;  // the window of a kind-1 context
    int32_t references = 1;
};

class YGDIPreObject : public YObject {
public:
    YGDIPreObject(const YGDIPreObject&) = delete;
    YGDIPreObject& operator=(const YGDIPreObject&) = delete;
    // Does nothing with the record: the classes below drop their reference.
    ~YGDIPreObject() override = default;

    YGDIHandleRecord* GetRecord() const noexcept { return m_record; }
    YGdiHandle GetHandle() const noexcept
    {
        return m_record ? m_record->handle : YGdiHandle::None;
    }

protected:
    explicit YGDIPreObject(YGDIHandleRecord* record) noexcept : m_record(record) {}
    // Frees the handle.
    virtual void Release() noexcept = 0;
    // Drops this owner's reference; the last owner releases an owned, non-null handle with
    // Release and deletes the record. Called by the destructors of the classes that define
    // Release, so the call reaches theirs.
    void DropRecord() noexcept;
    // Drops this record and shares other's.
    void ShareRecord(const YGDIPreObject& other) noexcept;

    YGDIHandleRecord* m_record;
};

// An object released with DeleteObject: a bitmap, pen, brush or region.
class YGDIObject : public YGDIPreObject {
public:
    // Wraps a handle (None gives an uninitialised object); an owned one is deleted at the end.
    YGDIObject(YGdiHandle handle, bool owned);
    // Copies share the record.
    YGDIObject(const YGDIObject& other) noexcept;
    YGDIObject& operator=(const YGDIObject& other) noexcept;
    ~YGDIObject() override;

protected:
    // DeleteObject; its result is not checked.
    void Release() noexcept override;
};

class YWin32Pen : public YGDIObject {
public:
    // "Could not create system pen." when the pen cannot be made.
    YWin32Pen(int32_t width, YColor color, int style);
};

class YWin32Brush : public YGDIObject {
public:
    // The hollow stock brush, which is never deleted; "Could not create hollow brush.".
    YWin32Brush();
    // A solid brush; "Could not create solid brush.".
    explicit YWin32Brush(YColor color);
};

class YWin32Region : public YGDIObject {
public:
    // An uninitialised region (no handle).
    YWin32Region();
    // The inclusive rectangle, or the ellipse inside it when not rectangular; the region is empty
    // when right < left or bottom < top. "Could not create rectangular region." (both shapes).
    YWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom, bool rectangular);
    // Owns a region the device layer has made.
    explicit YWin32Region(YGdiHandle region);
};
