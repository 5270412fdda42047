#include "drawer/YTextLayout.h"

#include <algorithm>
#include <limits>

namespace {

// The boxes of the measures: as wide and tall as 32-bit layouts can be.
constexpr int32_t kUnbounded = 2147483645;
constexpr int32_t kUnboundedHeight = 2147483646;

bool IsBlank(YChar c) noexcept { return c == 32 || c == 9; }

int32_t Clamped(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// A layout of the whole text in the box, measured from its start.
YTextLayout Layout(YTextSource& source, int32_t right, int32_t bottom, int flags)
{
    YTextLayout layout;
    layout.Start(0, 0, right, bottom, &source, flags);
    return layout;
}

} // namespace

// --- YTextLayout ---

void YTextLayout::ClearLine() noexcept
{
    lineWidth = 0;
    lineHeight = lineHeightCheck = 0;
    lineAscent = 0;
    blankCount = 0;
    drawCount = lineLength = 0;
    endOfLine = endOfText = 0;
    justificationRemainder = justificationStep = 0;
}

void YTextLayout::LayLine(int64_t limit)
{
    ClearLine();
    YTextSource& text = *source;
    const int32_t fontHeight = text.font->GetLineHeight();
    const int32_t fontAscent = text.font->GetAscent();
    int64_t width = 0;
    int32_t count = 0;
    // The last break: the count with the breaking character, and the line as it was before it.
    int32_t breakCount = 0;
    int64_t breakWidth = 0;
    int32_t breakAscent = 0, breakHeight = 0, breakHeightCheck = 0;
    // The last '/' of the line: where a word too long for the box is cut first (paths).
    int32_t slashCount = 0;
    int64_t slashWidth = 0;
    bool ended = false;
    while (!text.AtEnd()) {
        YChar c = text.Read();
        lineHeight = std::max(lineHeight, fontHeight);
        lineHeightCheck = std::max(lineHeightCheck, fontHeight);
        lineAscent = std::max(lineAscent, fontAscent);
        if (c <= 32) {
            breakCount = count + 1;
            breakWidth = width;
            breakAscent = lineAscent;
            breakHeight = lineHeight;
            breakHeightCheck = lineHeightCheck;
            if (c == 10) {
                endOfLine = 1;
                ended = true;
                break;
            }
            if (IsBlank(c)) {
                ++blankCount;
            } else {
                ++count;  // taken, not measured
                continue;
            }
        }
        int64_t next = width + text.Advance(c);
        if (next > limit) {
            ended = true;  // read, not taken
            break;
        }
        width = next;
        ++count;
        if (c == u'/') {
            slashCount = count;
            slashWidth = width;
        }
    }
    if (!ended) {
        // The end of the text: the line is drawn in full, a trailing blank too.
        endOfLine = endOfText = 1;
        lineLength = drawCount = count;
        lineWidth = width;
    } else if (breakCount > 0) {
        // Back to the last break: the breaking character is taken, not drawn.
        lineLength = breakCount;
        drawCount = breakCount - 1;
        --blankCount;
        lineWidth = breakWidth;
        lineAscent = breakAscent;
        lineHeight = breakHeight;
        lineHeightCheck = breakHeightCheck;
    } else if (slashCount > 0 && slashCount < count) {
        // A word wider than the box is cut after its last '/' that fits...
        lineLength = drawCount = slashCount;
        lineWidth = slashWidth;
    } else {
        // ... or, without one, where it stops fitting.
        lineLength = drawCount = count;
        lineWidth = width;
    }
    if (lineHeightCheck == 0)
        lineAscent = lineHeight - 1;
}

void YTextLayout::LaySingleLine()
{
    YTextSource& text = *source;
    lineWidth = 0;
    lineHeight = lineHeightCheck = 0;
    endOfLine = endOfText = 0;
    const int32_t fontHeight = text.font->GetLineHeight();
    const int32_t fontAscent = text.font->GetAscent();
    int64_t width = 0;
    int32_t count = 0;
    bool lineFeed = false;
    while (!text.AtEnd()) {
        YChar c = text.Read();
        lineHeight = std::max(lineHeight, fontHeight);
        lineHeightCheck = std::max(lineHeightCheck, fontHeight);
        lineAscent = std::max(lineAscent, fontAscent);
        if (c == 10) {
            endOfLine = 1;
            lineFeed = true;
            break;
        }
        if (IsBlank(c))
            ++blankCount;
        if (c >= 32 || c == 9)
            width += text.Advance(c);
        ++count;
    }
    // Everything up to the line feed or the end is drawn, a closing blank or tab included.
    if (!lineFeed)
        endOfLine = endOfText = 1;
    lineLength = drawCount = count;
    lineWidth = width;
    if (lineHeightCheck == 0)
        lineAscent = lineHeight - 1;
}

void YTextLayout::PlaceLine() noexcept
{
    lineTop = nextLineTop;
    lineLeft = boxLeft;
    justificationStep = justificationRemainder = 0;
    int64_t free = boxWidth - lineWidth;
    switch (flags & kAlignment) {
    case kCentered: lineLeft += (free + 1) >> 1; break;
    case kRight: lineLeft += free; break;
    case kJustified:
        if (!endOfLine) {
            int64_t gaps = lineLength - 1;
            justificationStep = gaps > 0 ? free / gaps : 0;
            justificationRemainder = free - gaps * justificationStep;
        }
        break;
    default: break;
    }
}

void YTextLayout::Start(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        YTextSource* textSource, int layoutFlags)
{
    lineAscent = -1;
    drawCount = -1;
    boxLeft = left;
    boxTop = top;
    boxRight = right;
    boxBottom = bottom;
    source = textSource;
    flags = layoutFlags;
    blankCount = 0;
    justificationRemainder = 0;
    boxWidth = int64_t(right) - left + 1;
    boxHeight = int64_t(bottom) - top + 1;

    // The block: its lines counted, their heights summed, the widest kept.
    if (flags & kSingleLine) {
        lineCount = 1;
        source->position = 0;
        LaySingleLine();
        textHeight = lineHeight;
        textWidth = lineWidth;
    } else {
        lineCount = 0;
        textHeight = textWidth = 0;
        int at = 0;
        for (;;) {
            source->position = at;
            LayLine(boxWidth);
            if (lineLength == 0)
                break;
            at += lineLength;
            textHeight += lineHeight;
            textWidth = std::max(textWidth, lineWidth);
            ++lineCount;
        }
    }

    int64_t offset = 0;
    if (flags & kVerticalCenter)
        offset = (boxHeight - textHeight) / 2;
    else if (flags & kBottom)
        offset = boxHeight - textHeight;
    nextLineTop = top + std::max<int64_t>(offset, 0);

    // The first line again; a single line is still in the line fields.
    consumed = 0;
    source->position = 0;
    if (!(flags & kSingleLine)) {
        LayLine(boxWidth);
        source->position = 0;
    }
    if (lineLength == 0)
        return;
    consumed = lineLength;
    PlaceLine();
    nextLineTop += lineHeight;
}

bool YTextLayout::NextLine()
{
    if (flags & kSingleLine) {
        ClearLine();
        return false;
    }
    source->position = consumed;
    LayLine(boxWidth);
    source->position = consumed;
    if (lineLength == 0)
        return false;
    consumed += lineLength;
    PlaceLine();
    nextLineTop += lineHeight;
    return true;
}

// --- measures ---

int32_t YTextMeasure::GetLongestWordWidth(YTextSource& source)
{
    source.position = 0;
    int64_t best = 0, run = 0;
    while (!source.AtEnd()) {
        YChar c = source.Read();
        if (c > 32) {
            run += source.Advance(c);
        } else {
            best = std::max(best, run);
            run = 0;
        }
    }
    return Clamped(std::max(best, run));
}

int32_t YTextMeasure::GetWidestCharacterWidth(YTextSource& source)
{
    source.position = 0;
    int32_t best = 0;
    while (!source.AtEnd()) {
        YChar c = source.Read();
        if (c > 32)
            best = std::max(best, source.Advance(c));
    }
    return best;
}

int32_t YTextMeasure::GetMinimalWidth(YTextSource& source, int flags)
{
    if (!(flags & YTextLayout::kSingleLine))
        return (flags & YTextLayout::kBreakLongWords) ? GetWidestCharacterWidth(source)
                                                      : GetLongestWordWidth(source);
    return Clamped(Layout(source, kUnbounded, kUnbounded, flags).textWidth);
}

int32_t YTextMeasure::GetWidthForHeight(YTextSource& source, int32_t height, int flags)
{
    if (flags & YTextLayout::kSingleLine)
        return Clamped(Layout(source, kUnbounded, kUnbounded, 0).textWidth);
    // Only widths above low are tried: it starts below the minimal width, which may be the only
    // one that fits.
    int64_t low = int64_t(GetMinimalWidth(source, flags)) - 1;
    int64_t high = Layout(source, kUnbounded, kUnboundedHeight, 0).textWidth;
    // high only falls (to a width below mid) and low only rises (to mid): the gap closes.
    while (high - low > 1) {
        int64_t mid = (high + low) / 2;
        YTextLayout layout = Layout(source, Clamped(mid - 1), kUnboundedHeight, 0);
        if (layout.textHeight <= height)
            high = layout.textWidth;
        else
            low = mid;
    }
    return Clamped(high);
}

int32_t YMeasureTextForWidth(YTextSource& source, int32_t width, int32_t* outWidth, int flags)
{
    YTextLayout layout = Layout(source, Clamped(int64_t(width) - 1), kUnboundedHeight, flags);
    if (outWidth)
        *outWidth = Clamped(layout.textWidth);
    return Clamped(layout.textHeight);
}

// Declared with the font; defined here, where the layout is.
YSize YFont::GetTextSize(const YString& text)
{
    YTextSource source{text, this, 0};
    YTextLayout layout = Layout(source, kUnbounded, kUnbounded, 0);
    return {Clamped(layout.textWidth), Clamped(layout.textHeight)};
}
