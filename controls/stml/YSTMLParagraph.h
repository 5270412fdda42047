#pragma once
// Paragraphs of STML: runs of text in one font, colour and highlight, or one inline object each,
// broken into lines for a box and drawn glyph by glyph.
#include "controls/stml/YSTMLItem.h"
#include "core/YString.h"

#include <cstdint>
#include <memory>

// A piece of a paragraph: text, or an inline object standing as the one element " ".
struct YSTMLRun {
    YSTMLRun() = default;
    YSTMLRun(const YSTMLRun& other);
    YSTMLRun& operator=(const YSTMLRun&) = delete;
    // Deletes the object, then the text.
    ~YSTMLRun();

    YSTMLItem* object = nullptr;  // owned
    YString text;
    int32_t font = -1;   // YStdFont index, -1: the context's
    int32_t color = -1;  // YStdColor index, -1: the context's
    bool highlight = false;
};

class YSTMLParagraph : public YSTMLItem {
public:
    static constexpr uint8_t kAlignment = 3;  // 0 left, 1 center, 2 right, 3 justify
    static constexpr uint8_t kSingleLine = 0x10;

    YSTMLParagraph() = default;
    YSTMLParagraph(const YSTMLParagraph& other);

    std::unique_ptr<YSTMLItem> Clone() const override;
    int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft) override;
    int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(YSTMLContext& context) override;
    int32_t GetLineHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state) override;
    bool CanWrap() const override;

    bool IsSingleLine() const noexcept { return (flags & kSingleLine) != 0; }

    YOwnedList<YSTMLRun> runs;
    uint8_t flags = 0;

private:
    // The sum of the line heights and the widest line in a box width wide.
    int64_t MeasureLines(YSTMLContext& context, int64_t width, int64_t& usedWidth);
    // The same, an empty paragraph being one line high.
    int64_t Measure(YSTMLContext& context, int64_t width, int64_t& usedWidth);
};
