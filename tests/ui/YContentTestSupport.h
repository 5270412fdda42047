/*
 * Stands in for real painting: a test hands YContentTestDrawer to the code being tested, then
 * reads texts, icons and clipsWhileDrawing. Both drawing overrides append to clipsWhileDrawing in
 * call order, so once text and bitmaps are mixed its index follows neither of the other two
 * vectors. YFakeDocument is reached through the rich-text factory, which YRegisterFakeDocument
 * sets for the whole process, so a test that registers it should also clear it.
 */
#pragma once
// Test helpers for contents: a drawer that answers with the fixed-metric test font and records
// the text and bitmaps drawn, a fake rich-text document, and XML text loaded into an element.
#include "core/YException.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "tests/drawer/YFakeFont.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTestXml.h"
#include "ui/YControlContent.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Keeps just the low byte of each character, so comparisons mean something for ASCII text alone:
// U+0141 would come out as 'A' (0x41).
inline std::string Narrow(const YString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(char(text[i]));
    return out;
}

// Characters 10 px wide, lines 12 px high; metrics 0 unless a test sets them.
class YContentTestDrawer : public YDrawer {
public:
    struct Text {
        YRect rect;
        std::string text;
        int flags;
        YColor colour;
    };
    struct Icon {
        YRect rect;
        YBitmap* bitmap;
        // Copied during the draw call, so a test can still check the colour after the bitmap has
        // changed or gone. The bitmap pointer itself is merely remembered, not owned.
        YColor firstPixel;
        int flags;
        int alpha;
    };

    FakeFont font{12, 10, 10};
    // GetMetric indexes this directly, without a range check, so the metrics asked for must lie in
    // 0 to 26.
    std::array<int32_t, 27> metrics{};
    std::array<YColor, 8> colours{};
    int32_t stateAlpha = 255;
    YBitmap* stdIcon = nullptr;
    YRect clip{0, 0, 9999, 9999};
    std::vector<Text> texts;
    std::vector<Icon> icons;
    std::vector<YRect> clipsWhileDrawing;

    YFont* GetStdFont(YStdFont) override { return &font; }
    // The mask wraps the index into the eight slots: colour 9 reads slot 1, so two standard
    // colours eight apart can't be told apart here.
    YColor GetStdColor(YStdColor index) override { return colours[size_t(index) & 7]; }
    int32_t GetMetric(int32_t index) override { return metrics[size_t(index)]; }
    int32_t GetStateAlpha() override { return stateAlpha; }
    YBitmap* GetStdIcon(YStdIcon) override { return stdIcon; }
    YBitmap* GetStdBitmap(YStdBitmap) override { return stdIcon; }
    YRect GetClipRect() override { return clip; }
    void SetClipRect(const YRect& rect) override { clip = rect; }
    void AlignedTextOut(YFont*, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const YString& text, int32_t flags, YColor colour, YColorOp) override
    {
        texts.push_back({{x1, y1, x2, y2}, Narrow(text), flags, colour});
        // Stored with each draw because the caller may put the old clip back before the test gets
        // to look.
        clipsWhileDrawing.push_back(clip);
    }
    void DrawBitmapFitted(const YRect& destination, YBitmap* bitmap, const YRect&, int32_t flags,
                          int32_t alpha, YColorOp) override
    {
        // A null or empty bitmap has no pixel to read; the draw is still recorded, with a default
        // colour.
        YColor first{};
        if (bitmap && !bitmap->IsEmpty())
            first = bitmap->GetColor(0, 0);
        icons.push_back({destination, bitmap, first, flags, alpha});
        clipsWhileDrawing.push_back(clip);
    }
};

// A rich-text document with fixed answers that remembers what it was asked.
class YFakeDocument : public YRichTextDocument {
public:
    // Both constructors count up and the destructor counts down, so a leaked copy shows as a
    // difference. It is shared by all tests in the program.
    static inline int live = 0;
    YFakeDocument() { ++live; }
    // Takes over just the settings and the parsed text; the record of drawing starts afresh in the
    // copy.
    YFakeDocument(const YFakeDocument& other)
        : YRichTextDocument(), singleLine(other.singleLine), parsed(other.parsed) { ++live; }
    ~YFakeDocument() override { --live; }

    std::unique_ptr<YRichTextDocument> Copy() const override
    {
        return std::make_unique<YFakeDocument>(*this);
    }
    void SetSingleLine(bool value) override { singleLine = value; }
    // Appends, so a second Parse shows up: "a" and then "b" leaves "ab".
    void Parse(const YString& text) override { parsed += Narrow(text); }
    bool CanWrap() const override { return !singleLine; }
    int32_t GetLineHeight(YDrawer&, int32_t) override { return 15; }
    int32_t GetWidthForHeight(YDrawer&, int32_t, int32_t) override { return 70; }
    int32_t GetHeightForWidth(YDrawer&, int32_t, int32_t* used, int32_t) override
    {
        if (used)
            *used = 50;
        return 30;
    }
    int32_t GetMinimalWidth(YDrawer&, int32_t) override { return 20; }
    void Draw(YDrawer&, const YRect& rect, uint8_t, int32_t font, YColor colour) override
    {
        drawnRect = rect;
        drawnFont = font;
        drawnColour = colour;
        ++draws;
    }

    bool singleLine = false;
    std::string parsed;
    YRect drawnRect{};
    // Stays -2 until Draw runs.
    int32_t drawnFont = -2;
    YColor drawnColour{1, 1, 1, 1};
    int draws = 0;
};

inline void YRegisterFakeDocument()
{
    YRichTextDocument::SetFactory([]() -> std::unique_ptr<YRichTextDocument> {
        return std::make_unique<YFakeDocument>();
    });
}

