#pragma once
// Test helpers for the device layer: a scope that logs its calls and clears injected failures,
// picking calls out of the log, and small bitmaps read and drawn through memory contexts.
#include "platform/YPlatformGDI.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Logs the device layer's calls for the scope's life; the hooks are cleared at both ends.
class YGdiLogScope {
public:
    YGdiLogScope()
    {
        YGdi::ResetTestHooks();
        YGdi::SetLogging(true);
    }
    YGdiLogScope(const YGdiLogScope&) = delete;
    YGdiLogScope& operator=(const YGdiLogScope&) = delete;
    ~YGdiLogScope() { YGdi::ResetTestHooks(); }

    // The calls logged since the last Take.
    std::vector<YGdiCall> Take() { return YGdi::TakeLog(); }
};

inline void PrintTo(const YGdiRect& r, std::ostream* out)
{
    *out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

inline std::vector<YGdiCall> CallsNamed(const std::vector<YGdiCall>& log, const std::string& name)
{
    std::vector<YGdiCall> calls;
    for (const YGdiCall& call : log)
        if (call.name == name)
            calls.push_back(call);
    return calls;
}

inline std::vector<std::string> CallNames(const std::vector<YGdiCall>& log)
{
    std::vector<std::string> names;
    for (const YGdiCall& call : log)
        names.push_back(call.name);
    return names;
}

inline int64_t HandleValue(YGdiHandle handle) { return int64_t(uint32_t(handle)); }

// A 32-bit bitmap's pixels as B | G << 8 | R << 16 | A << 24, rows top-down; empty when unreadable.
inline std::vector<uint32_t> ReadPixels32(YGdiHandle bitmap)
{
    YGdiBitmapData data{};
    if (!YGdi::GetObject(bitmap, data))
        return {};
    std::vector<uint32_t> pixels(size_t(data.width) * size_t(data.height));
    YGdiBitmapInfo info;
    info.width = data.width;
    info.height = -data.height;
    info.bitCount = 32;
    YGdiHandle screen = YGdi::GetDC(YGdiWindow::Screen);
    int rows = YGdi::GetDIBits(screen, bitmap, 0, uint32_t(data.height), pixels.data(), info,
                               YGdi::kDibRgbColors);
    YGdi::ReleaseDC(YGdiWindow::Screen, screen);
    return rows == data.height ? pixels : std::vector<uint32_t>{};
}

// A 32-bit top-down DIB section of width x height holding pixels (B | G << 8 | R << 16 | A << 24).
inline YGdiHandle MakeSection32(int width, int height, const std::vector<uint32_t>& pixels = {})
{
    YGdiBitmapInfo info;
    info.width = width;
    info.height = -height;
    info.bitCount = 32;
    void* bits = nullptr;
    YGdiHandle section = YGdi::CreateDIBSection(YGdiHandle::None, info, YGdi::kDibRgbColors, &bits);
    if (bits && !pixels.empty())
        std::memcpy(bits, pixels.data(), 4 * pixels.size());
    return section;
}

// A memory context with bitmap selected; Done puts the stock bitmap back and deletes it.
class YGdiMemoryDC {
public:
    explicit YGdiMemoryDC(YGdiHandle bitmap)
        : m_dc(YGdi::CreateCompatibleDC(YGdiHandle::None)),
          m_previous(YGdi::SelectObject(m_dc, bitmap))
    {
    }
    YGdiMemoryDC(const YGdiMemoryDC&) = delete;
    YGdiMemoryDC& operator=(const YGdiMemoryDC&) = delete;
    ~YGdiMemoryDC()
    {
        YGdi::SelectObject(m_dc, m_previous);
        YGdi::DeleteDC(m_dc);
    }
    YGdiHandle Get() const { return m_dc; }

private:
    YGdiHandle m_dc;
    YGdiHandle m_previous;
};
