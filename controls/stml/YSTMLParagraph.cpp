/*
 * Breaks runs of text and objects into lines, measures them and paints them. A cursor presents the
 * runs as a flat sequence of elements, and BreakLine takes one line from it, leaving it at the
 * next. Measuring and painting both go through BreakLine, so for the same width and fonts they
 * agree on where lines end. A line with no elements means the cursor could not move on, and each
 * loop over lines must stop there or run forever.
 */
#include "controls/stml/YSTMLParagraph.h"

#include "controls/stml/YSTMLObject.h"
#include "core/YMulDiv.h"
#include "drawer/YDrawer.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"

#include <algorithm>
#include <limits>

using namespace YSTMLMath;

namespace {

// Painting works in 64 bits and compares with these bounds before it narrows a coordinate, as a
// narrowed value would wrap to a wrong place.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

bool IsBlank(YChar c) { return c == 32 || c == 9; }

// Items that are not graphic objects report no size of their own here and get a default YSize.
YSize ObjectSize(YSTMLContext& context, YSTMLItem* item)
{
    auto* object = dynamic_cast<YSTMLObject*>(item);
    return object ? object->GetSize(context) : YSize{};
}

YFont* FontOf(YSTMLContext& context, int32_t index)
{
    return context.drawer->GetStdFont(YStdFont(index == -1 ? context.font : index));
}

// Walks a paragraph's elements: each character of each run with text, and each object run as
// one element, with the attributes of the run it is in.
class RunCursor {
public:
    // Borrows the context and the run list, so both must outlive the cursor. Copies are cheap and
    // independent, which BreakLine and Draw use to remember a position.
    RunCursor(YSTMLContext& context, const YSTMLParagraph& paragraph)
        : m_context(&context), m_runs(&paragraph.runs)
    {
        Enter();
    }

    // Run, Object and Char may be called only while this is false.
    bool AtEnd() const noexcept { return m_run >= m_runs->GetCount(); }
    YSTMLRun& Run() const { return *(*m_runs)[m_run]; }
    YSTMLItem* Object() const { return Run().object; }
    YChar Char() const { return Run().text[m_position]; }

    void Next()
    {
        // The object test comes first, so an object run is left after one step however long its
        // text is.
        if (Object() || ++m_position >= Run().text.GetLength()) {
            ++m_run;
            m_position = 0;
            Enter();
        }
    }

    YFont* font = nullptr;
    YColor color{0, 0, 0, 0};
    bool highlight = false;

private:
    // Skips runs without text and loads the attributes of the one it stops at.
    void Enter()
    {
        // The test looks at text alone, so an object run must carry some text too or it is passed
        // over.
        while (!AtEnd() && Run().text.IsEmpty())
            ++m_run;
        if (AtEnd())
            return;
        const YSTMLRun& run = Run();
        highlight = run.highlight;
        // An object has no use for colour or font, so those keep the values of the text run before
        // it.
        if (run.object)
            return;
        color = run.color == -1 ? m_context->color
                                : m_context->drawer->GetStdColor(YStdColor(run.color));
        font = FontOf(*m_context, run.font);
    }

    YSTMLContext* m_context;
    const YOwnedList<YSTMLRun>* m_runs;
    int m_run = 0;
    int m_position = 0;
};

// count tells how far the cursor moved and drawCount how much is painted; they differ when the
// last element taken is an undrawn blank or line feed.
struct Line {
    int32_t count = 0;      // elements taken, a breaking blank or line feed included
    int32_t drawCount = 0;  // elements drawn from the start
    int64_t width = 0;
    int32_t ascent = 0;
    int32_t height = 0;
    int32_t blanks = 0;     // blanks that take a share of a justified line's rest
    bool overflow = false;  // ended because the next element did not fit
};

// Breaks the line that starts at the cursor and leaves the cursor at the start of the next.
Line BreakLine(YSTMLContext& context, RunCursor& cursor, int64_t boxWidth, bool singleLine)
{
    int64_t x = 0;
    int32_t height = 0, textHeight = 0, ascent = 0, count = 0, blanks = 0;
    bool found = false;
    // Remembers the position just behind the latest place to break; the break variables hold the
    // line's measures there, for going back when a later element does not fit.
    RunCursor after = cursor;
    int64_t breakX = 0;
    int32_t breakHeight = 0, breakText = 0, breakAscent = 0, breakCount = 0, breakBlanks = 0;
    enum { kEndOfText, kOverflow, kHard } end = kEndOfText;
    bool lastIsControl = false;

    while (!cursor.AtEnd()) {
        if (YSTMLItem* object = cursor.Object()) {
            YSize size = ObjectSize(context, object);
            // An object is not itself a place to break, so one that does not fit takes the word
            // joined to it to the next line.
            if (!singleLine && x + size.width > boxWidth) {
                end = kOverflow;
                break;
            }
            x += size.width;
            height = std::max(height, size.height);
            ++count;
            lastIsControl = false;
            cursor.Next();
            continue;
        }
        YChar c = cursor.Char();
        YFont* font = cursor.font;
        if (font) {
            height = std::max(height, font->GetLineHeight());
            textHeight = std::max(textHeight, font->GetLineHeight());
            ascent = std::max(ascent, font->GetAscent());
        }
        if (c <= 32) {
            // A single line ends before the line feed and leaves the cursor on it, which is why
            // callers must not ask for a second line.
            if (c == 10 && singleLine) {
                end = kHard;
                break;
            }
            found = true;
            // The count includes this character, but width and blanks are saved before it is
            // added, so a blank swallowed by the break neither widens the line nor shares in
            // justification.
            breakCount = count + 1;
            breakX = x;
            breakAscent = ascent;
            breakHeight = height;
            breakText = textHeight;
            breakBlanks = blanks;
            after = cursor;
            after.Next();
            if (c == 10) {
                end = kHard;
                break;
            }
            // Other control characters allow a break and count as elements, but take no width.
            if (!IsBlank(c)) {
                ++count;
                lastIsControl = true;
                cursor.Next();
                continue;
            }
            ++blanks;
        }
        int64_t advance = font ? int64_t(font->GetCharSpacing()) + font->GetGlyph(c)->advanceX : 0;
        // A blank that does not fit was just saved as the place to break, so the line ends right
        // before it and the next starts after it.
        if (!singleLine && x + advance > boxWidth) {
            end = kOverflow;
            break;
        }
        x += advance;
        ++count;
        lastIsControl = c <= 32;
        cursor.Next();
    }

    Line line;
    // With a box of 50 and advances of 10, "aaa bbb" overflows at the second b. The line goes back
    // to the blank: count 4, drawCount 3, width 30, and the cursor returns to the first b.
    if (!singleLine && end != kEndOfText && found) {
        line.count = breakCount;
        line.drawCount = breakCount - 1;  // the blank or line feed it broke at is not drawn
        line.width = breakX;
        line.ascent = breakAscent;
        line.height = breakHeight;
        textHeight = breakText;
        line.blanks = breakBlanks;
        cursor = after;
    } else {
        // Reached at the end of the text, for single lines, or when a word is wider than the box.
        // Such a word is split where it stops fitting; if not even its first element fits, count
        // is 0.
        line.count = count;
        // A trailing blank of a single line keeps its width but is not drawn.
        line.drawCount = singleLine && end == kEndOfText && lastIsControl ? count - 1 : count;
        line.width = x;
        line.ascent = ascent;
        line.height = height;
        line.blanks = blanks;
    }
    line.overflow = end == kOverflow;
    // Without text there is no font to set a baseline, so it falls on the bottom row.
    if (textHeight == 0)
        line.ascent = line.height - 1;
    return line;
}

} // namespace

// ---------------------------------------------------------------- run

YSTMLRun::YSTMLRun(const YSTMLRun& other)
    : object(other.object ? other.object->Clone().release() : nullptr), text(other.text),
      font(other.font), color(other.color), highlight(other.highlight)
{
}

// The run owns its object. Copying a run clones the object, so no two runs delete the same one.
YSTMLRun::~YSTMLRun()
{
    delete object;
    text = YString();
}

// ---------------------------------------------------------------- paragraph

YSTMLParagraph::YSTMLParagraph(const YSTMLParagraph& other) : YSTMLItem(other), flags(other.flags)
{
    for (const YSTMLRun* run : other.runs)
        runs.Add(new YSTMLRun(*run));
}

std::unique_ptr<YSTMLItem> YSTMLParagraph::Clone() const
{
    return std::make_unique<YSTMLParagraph>(*this);
}

int64_t YSTMLParagraph::MeasureLines(YSTMLContext& context, int64_t width, int64_t& usedWidth)
{
    RunCursor cursor(context, *this);
    int64_t sum = 0;
    usedWidth = 0;
    while (!cursor.AtEnd()) {
        Line line = BreakLine(context, cursor, width, IsSingleLine());
        if (line.count == 0)
            break;  // the box is narrower than the next element
        sum += line.height;
        usedWidth = std::max(usedWidth, line.width);
        // The cursor may still stand on a line feed, which a single line never passes.
        if (IsSingleLine())
            break;
    }
    return sum;
}

int64_t YSTMLParagraph::Measure(YSTMLContext& context, int64_t width, int64_t& usedWidth)
{
    int64_t result = MeasureLines(context, width, usedWidth);
    // Keeps a paragraph that yields no line, such as one whose runs are all empty, from
    // collapsing. One without runs stays at height 0.
    if (result == 0 && !runs.IsEmpty()) {
        // No line: one line of the first run's font (the drawer's own for -1).
        YFont* font = context.drawer->GetStdFont(YStdFont(runs[0]->font));
        result = font ? font->GetLineHeight() : 0;
    }
    return result;
}

// The height left is ignored: a paragraph reports its full height and the container limits the
// sum.
int32_t YSTMLParagraph::Layout(YSTMLContext& context, int32_t width, int32_t)
{
    int64_t used = 0;
    laidOutHeight = YClampInt32(Measure(context, width, used));
    return laidOutHeight;
}

int32_t YSTMLParagraph::GetHeightForWidth(YSTMLContext& context, int32_t width,
                                          int32_t& usedWidth)
{
    int64_t used = 0;
    int64_t result = Measure(context, width, used);
    usedWidth = YClampInt32(used);
    return YClampInt32(result);
}

int32_t YSTMLParagraph::GetMinimalWidth(YSTMLContext& context)
{
    if (IsSingleLine()) {
        int64_t used = 0;
        // A single line cannot wrap, so its minimal width is that of the whole line in a
        // practically unlimited box.
        MeasureLines(context, 2147483646, used);
        return YClampInt32(used);
    }
    // Finds the widest stretch without a place to break. An object adds to the word it touches, as
    // in BreakLine. With advances of 10, "ab cde" gives 20, starts again at the blank and ends at
    // 30.
    int64_t widest = 0, word = 0;
    for (RunCursor cursor(context, *this); !cursor.AtEnd(); cursor.Next()) {
        if (YSTMLItem* object = cursor.Object()) {
            word += ObjectSize(context, object).width;
        } else if (YChar c = cursor.Char(); c > 32) {
            if (cursor.font)
                word += int64_t(cursor.font->GetCharSpacing()) + cursor.font->GetGlyph(c)->advanceX;
        } else {
            word = 0;
        }
        widest = std::max(widest, word);
    }
    return YClampInt32(widest);
}

int32_t YSTMLParagraph::GetLineHeight(YSTMLContext& context)
{
    int32_t result = 0;
    for (const YSTMLRun* run : runs) {
        // Takes the tallest font over all runs, including empty and object runs, which the cursor
        // would skip or leave without a font.
        if (YFont* font = FontOf(context, run->font))
            result = std::max(result, font->GetLineHeight());
    }
    return result;
}

bool YSTMLParagraph::CanWrap() const { return !IsSingleLine(); }

void YSTMLParagraph::Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t state)
{
    YDrawer& drawer = *context.drawer;
    YColor text = drawer.GetStdColor(YStdColor::Text);
    if (state)
        text = InvertRGB(text);
    uint8_t content = DrawBackground(context, left, top, right, bottom, state, 0, 255);

    const int64_t boxWidth = int64_t(right) - left + 1;
    const int alignment = flags & kAlignment;
    RunCursor cursor(context, *this);
    int64_t lineTop = top;
    for (bool first = true; !cursor.AtEnd(); first = false) {
        // The first line is drawn even in a rectangle without height; later ones only if they
        // start inside it, so the last may reach below the bottom.
        if (!first && lineTop > bottom)
            break;
        // Copied before BreakLine moves the cursor on, so the line just measured can be walked
        // again for painting.
        RunCursor walk = cursor;
        Line line = BreakLine(context, cursor, boxWidth, IsSingleLine());
        if (line.count == 0)
            break;

        int64_t x = left;
        int64_t perElement = 0, rest = 0;
        int32_t blanksLeft = line.blanks;
        if (alignment == 1) {
            // A box of 100 and a line of 30 give (70 + 1) >> 1 = 35. A single line wider than the
            // box gives a negative shift and sticks out on both sides.
            x += (boxWidth - line.width + 1) >> 1;
        } else if (alignment == 2) {
            // Only lines that ended for lack of room are justified; the last line and those ended
            // by a line feed keep their natural spacing.
            x += boxWidth - line.width;
        } else if (alignment == 3 && line.overflow) {
            int64_t extra = boxWidth - line.width;
            // Extra room is first spread evenly over the elements, and the remainder goes to the
            // blanks. An extra of 20 over 8 elements gives 20 / 7 = 2 each and leaves 6, so two
            // blanks get 3 more each. A single element would divide by zero.
            perElement = line.count > 1 ? extra / (line.count - 1) : 0;
            rest = extra - perElement * (line.count - 1);
        }
        int64_t y = lineTop;
        const int64_t cellBottom = lineTop + line.height - 1;
        for (int32_t i = 0; i < line.drawCount; ++i, walk.Next()) {
            int64_t width = 0;
            YSTMLItem* object = walk.Object();
            YGlyph* glyph = nullptr;
            YChar c = 0;
            if (object) {
                width = ObjectSize(context, object).width;
            } else {
                c = walk.Char();
                // Control characters other than tab are stepped over without any advance, matching
                // their zero width in BreakLine.
                if (c < 32 && c != 9)
                    continue;
                if (!walk.font)
                    continue;
                glyph = walk.font->GetGlyph(c);
                width = int64_t(walk.font->GetCharSpacing()) + glyph->advanceX;
                if (IsBlank(c) && blanksLeft > 0) {
                    // Dividing what remains by the blanks still to come loses no pixel: 7 over two
                    // blanks gives 3, then 4.
                    int64_t share = rest / blanksLeft;
                    rest -= share;
                    --blanksLeft;
                    width += share;
                }
            }
            const int64_t cellRight = x + width - 1;
            // An element outside the 32-bit plane is not painted, but x still advances, so later
            // elements keep their places.
            const bool inPlane = x >= kInt32Min && cellRight <= kInt32Max &&
                                 lineTop >= kInt32Min && cellBottom <= kInt32Max;
            if (inPlane && walk.highlight)
                drawer.FillRectangle(int32_t(x), int32_t(lineTop), int32_t(cellRight),
                                     int32_t(cellBottom), text, YColorOp::Alphablend);
            if (object) {
                // The object gets the full line height as its cell, so its vertical alignment
                // works against the line.
                if (inPlane)
                    object->Draw(context, int32_t(x), int32_t(lineTop), int32_t(cellRight),
                                 int32_t(cellBottom), content);
            } else if (glyph->mask) {
                const YAlphaMask& mask = *glyph->mask;
                int64_t gx = x + glyph->left;
                // Puts all fonts on one baseline: in a line of ascent 20, glyphs of a font with
                // ascent 12 are moved down by 8.
                int64_t gy = y + line.ascent - walk.font->GetAscent() + glyph->top;
                int64_t gr = gx + mask.GetWidth() - 1, gb = gy + mask.GetHeight() - 1;
                if (gx >= kInt32Min && gy >= kInt32Min && gr <= kInt32Max && gb <= kInt32Max) {
                    // Highlight and inversion cancel each other. The highlight is filled with the
                    // current text colour, so glyphs flip on it over normal ground and keep their
                    // colour over inverted ground.
                    bool invertValue = walk.highlight ? content == 0 : content != 0;
                    YColor color = invertValue ? InvertValue(walk.color) : walk.color;
                    drawer.DrawAlphaMask(int32_t(gx), int32_t(gy), int32_t(gr), int32_t(gb),
                                         &mask, 0, 0, color, YColorOp::Alphablend);
                }
            }
            x += width + perElement;
            // A glyph may also move the pen vertically; the shift adds up within the line and
            // starts afresh with the next.
            if (glyph)
                y += glyph->advanceY;
        }
        lineTop += line.height;
        if (IsSingleLine())
            break;
    }
}
