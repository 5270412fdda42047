/*
 * Stands in for a drawer so that a test can compare the exact calls some code makes. Each override
 * hands its arguments to Log, which picks a Write overload per argument, appends the finished line
 * to calls and may then throw. Queries log first and answer afterwards, from fields or with fixed
 * values. SetClipRect is the one call that changes a later answer, that of GetClipRect. Objects
 * must be named before the call that receives them, as the text is built at once.
 */
#pragma once
// A drawer that draws nothing and logs each call with its arguments as one line of text, e.g.
// "FillRectangle(5, 5, 10, 10, {1 2 3 4}, 3)". Objects passed by pointer are logged by the names
// a test gives them. Queries answer from its public fields.
#include "core/YList.h"
#include "core/YException.h"
#include "drawer/YDrawer.h"
#include "tests/graphics/YGraphicsTestSupport.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

class RecordingDrawer : public YDrawer {
public:
    std::vector<std::string> calls;
    // The point list the last PolyLine or FillPolygon received.
    const YPointList* lastList = nullptr;
    // A call of this name throws a YException after it is logged.
    std::string throwOn;

    // Width and height differ, and so do the four channels of pixel, so a mix-up shows in the
    // result. The clip is independent of both sizes.
    int32_t width = 200;
    int32_t height = 100;
    YRect clip{0, 0, 99, 99};
    YColor pixel{1, 2, 3, 4};

    // The address alone is the key: naming it again replaces the name, and the object is neither
    // owned nor kept alive. An object later created at the same address would be logged under the
    // old name.
    void Name(const void* object, std::string name) { m_names[object] = std::move(name); }

    // The comma operator runs Log first and then yields the answer, so a query named in throwOn is
    // logged but returns nothing.
    int32_t GetWidth() override { return Log("GetWidth"), width; }
    int32_t GetHeight() override { return Log("GetHeight"), height; }
    YBitmap* GetStdIcon(YStdIcon index) override { return Log("GetStdIcon", int(index)), nullptr; }
    YBitmap* GetStdBitmap(YStdBitmap index) override
    {
        return Log("GetStdBitmap", int(index)), nullptr;
    }
    YFont* GetStdFont(YStdFont index) override { return Log("GetStdFont", int(index)), nullptr; }
    YColor GetStdColor(YStdColor index) override { return Log("GetStdColor", int(index)), pixel; }
    int32_t GetMetric(int32_t index) override { return Log("GetMetric", index), 7; }
    int32_t GetStateAlpha() override { return Log("GetStateAlpha"), 128; }
    // The axes scale by different factors, so a swap shows: 10 becomes 20 across and 30 down.
    int32_t ScaleX(int32_t value) override { return Log("ScaleX", value), value * 2; }
    int32_t ScaleY(int32_t value) override { return Log("ScaleY", value), value * 3; }
    uint8_t GetState() override { return Log("GetState"), 5; }
    // Logged but not stored: GetState keeps answering 5.
    void SetState(uint8_t state) override { Log("SetState", int(state)); }
    YRect GetClipRect() override { return Log("GetClipRect"), clip; }
    void SetClipRect(const YRect& r) override
    {
        Log("SetClipRect", r.left, r.top, r.right, r.bottom);
        // Stored after logging, so a SetClipRect that throws leaves the old clip in place.
        clip = r;
    }
    void PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source, int32_t sx1,
                int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha, YColorOp op) override
    {
        Log("PatBlt", x1, y1, x2, y2, Object(source), sx1, sy1, sx2, sy2, alpha, op);
    }
    void BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source, int32_t sx,
                int32_t sy, int32_t alpha, YColorOp op) override
    {
        Log("BitBlt", x1, y1, x2, y2, Object(source), sx, sy, alpha, op);
    }
    void DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YAlphaMask* mask,
                       int32_t sx, int32_t sy, YColor color, YColorOp op) override
    {
        Log("DrawAlphaMask", x1, y1, x2, y2, Object(mask), sx, sy, color, op);
    }
    void StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                    int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                    YColorOp op) override
    {
        Log("StretchBlt", x1, y1, x2, y2, Object(source), sx1, sy1, sx2, sy2, alpha, op);
    }
    // Same argument order as StretchBlt and StretchBltV; the name at the start of the line tells
    // them apart.
    void StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                     YColorOp op) override
    {
        Log("StretchBltH", x1, y1, x2, y2, Object(source), sx1, sy1, sx2, sy2, alpha, op);
    }
    void StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YBitmap* source,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t alpha,
                     YColorOp op) override
    {
        Log("StretchBltV", x1, y1, x2, y2, Object(source), sx1, sy1, sx2, sy2, alpha, op);
    }
    void DrawBitmapFitted(const YRect& d, YBitmap* bitmap, const YRect& s, int32_t flags,
                          int32_t alpha, YColorOp op) override
    {
        Log("DrawBitmapFitted", d.left, d.top, d.right, d.bottom, Object(bitmap), s.left, s.top,
            s.right, s.bottom, flags, alpha, op);
    }
    void AlignedTextOut(YFont* font, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const YString& text, int32_t flags, YColor color, YColorOp op) override
    {
        Log("AlignedTextOut", Object(font), x1, y1, x2, y2, text, flags, color, op);
    }
    void MoveTo(const YPoint& p) override { Log("MoveTo", p.x, p.y); }
    void LineTo(const YPoint& p, YColor color, YColorOp op) override
    {
        Log("LineTo", p.x, p.y, color, op);
    }
    void MoveToD(const YPointD& p) override { Log("MoveToD", p.x, p.y); }
    void LineToD(const YPointD& p, YColor color, YColorOp op) override
    {
        Log("LineToD", p.x, p.y, color, op);
    }
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                   YColorOp op) override
    {
        Log("Rectangle", x1, y1, x2, y2, color, op);
    }
    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                       YColorOp op) override
    {
        Log("FillRectangle", x1, y1, x2, y2, color, op);
    }
    void FillRectangleGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor first,
                               YColor second, int32_t direction, YColorOp op) override
    {
        Log("FillRectangleGradient", x1, y1, x2, y2, first, second, direction, op);
    }
    void RoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                        YColor color, YColorOp op) override
    {
        Log("RoundRectangle", x1, y1, x2, y2, radius, color, op);
    }
    void FillRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius,
                            YColor color, YColorOp op) override
    {
        Log("FillRoundRectangle", x1, y1, x2, y2, radius, color, op);
    }
    void Circle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op) override
    {
        Log("Circle", x, y, radius, color, op);
    }
    void FillCircle(int32_t x, int32_t y, int32_t radius, YColor color, YColorOp op) override
    {
        Log("FillCircle", x, y, radius, color, op);
    }
    void PolyLine(const YPointList& points, YColor color, YColorOp op) override
    {
        // Set before Log, so it is known even when the call throws. It lets a test check that the
        // caller's own list arrived and not a copy, and it is valid just as long as that list
        // lives.
        lastList = &points;
        Log("PolyLine", points, color, op);
    }
    void FillPolygon(const YPointList& points, YColor color, YColorOp op) override
    {
        lastList = &points;
        Log("FillPolygon", points, color, op);
    }
    YColor GetPixel(const YPoint& p) override { return Log("GetPixel", p.x, p.y), pixel; }
    // Does not change what GetPixel returns.
    void SetPixel(const YPoint& p, YColor color) override { Log("SetPixel", p.x, p.y, color); }

private:
    // A type of its own selects the Write without quotes: a bitmap named tile logs as tile, the
    // text tile as "tile".
    struct ObjectName {
        std::string name;
    };

    ObjectName Object(const void* object) const
    {
        if (!object)
            return {"null"};
        auto found = m_names.find(object);
        // An object without a name logs as ?, so the call still appears. find leaves the map
        // unchanged, which this const method needs.
        return {found == m_names.end() ? "?" : found->second};
    }

    static void Write(std::ostream& out, int32_t v) { out << v; }
    // Default stream formatting: six significant digits and no trailing zeros, so 2.0 logs as 2
    // and 0.5 as 0.5.
    static void Write(std::ostream& out, double v) { out << v; }
    static void Write(std::ostream& out, YColorOp op) { out << int(op); }
    static void Write(std::ostream& out, const ObjectName& o) { out << o.name; }
    static void Write(std::ostream& out, YColor c)
    {
        // Without the int casts the stream would write the bytes as characters.
        out << '{' << int(c.B) << ' ' << int(c.G) << ' ' << int(c.R) << ' ' << int(c.A) << '}';
    }
    static void Write(std::ostream& out, const YString& text)
    {
        out << '"';
        for (int i = 0; i < text.GetLength(); ++i)
            out << char(text[i]);
        out << '"';
    }
    static void Write(std::ostream& out, const YPointList& points)
    {
        out << '[';
        // A blank goes between points and a comma inside one: (0, 0) and (10, 5) give [0,0 10,5],
        // an empty list gives [].
        for (int i = 0; i < points.GetCount(); ++i)
            out << (i ? " " : "") << points[i].x << ',' << points[i].y;
        out << ']';
    }

    template <class... Args> void Log(const char* name, const Args&... args)
    {
        std::ostringstream line;
        line << name << '(';
        // Empty before the first argument and ", " from then on; the fold below runs left to
        // right. A call without arguments expands to nothing and leaves the variable unused, hence
        // the attribute.
        [[maybe_unused]] const char* separator = "";
        ((line << separator, Write(line, args), separator = ", "), ...);
        line << ')';
        // Recorded before the throw, so the failing call is the last line in calls. The throw
        // repeats on each call of that name until the test changes throwOn.
        calls.push_back(line.str());
        if (throwOn == name)
            throw YException("recorded failure");
    }

    std::map<const void*, std::string> m_names;
};
