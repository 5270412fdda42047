/*
 * Turns STML text into a tree of paragraphs, runs, rows, cells and objects. Parse resets the style
 * state and drives the tokenizer, which hands tags to OnElement and text to OnText. OnTag sorts
 * each tag: it defines a tag set, is recorded into one, is replayed from one, or acts as a
 * built-in. Built-ins change the font, colour and highlight state, which RunSwitch and
 * NewParagraph copy into runs, or move m_container and m_paragraph, the places where the next
 * content goes. Containers own what is built; those pointers and the row stack only refer into the
 * tree.
 */
#include "controls/stml/YSTML.h"

#include "controls/stml/YSTMLObject.h"
#include "controls/stml/YSTMLParagraph.h"
#include "controls/stml/YSTMLTable.h"
#include "core/YEnumNames.h"
#include "core/YMulDiv.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "io/xml/YTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

// The kinds of work OnTag switches on; several tag names can share one kind and differ only in
// their value.
enum class Tag {
    Font, Color, Highlight, Align, Paragraph, Row, Cell, Bullet, Image, Line, Rectangle,
    Indicator, TagSet
};

struct BuiltIn {
    const char* name;
    Tag tag;
    int32_t value;
};

// The value means something only together with its tag: a font index, a colour index, a highlight
// entry or an alignment from 0 to 3. Where the tag alone says everything, it is 0 and not read.
const BuiltIn kBuiltIns[] = {
    {"b", Tag::Font, 1},       {"i", Tag::Font, 2},          {"s", Tag::Font, 3},
    {"l1", Tag::Font, 4},      {"l2", Tag::Font, 5},         {"l3", Tag::Font, 6},
    {"l4", Tag::Font, 7},      {"normal", Tag::Font, 0},     {"cd", Tag::Color, 0},
    {"clight", Tag::Color, 3}, {"cdark", Tag::Color, 4},     {"cred", Tag::Color, 5},
    {"cgreen", Tag::Color, 6}, {"cblue", Tag::Color, 7},     {"ci", Tag::Highlight, 0},
    {"left", Tag::Align, 0},   {"center", Tag::Align, 1},    {"right", Tag::Align, 2},
    {"justify", Tag::Align, 3}, {"p", Tag::Paragraph, 0},    {"tr", Tag::Row, 0},
    {"td", Tag::Cell, 0},      {"li", Tag::Bullet, 0},       {"img", Tag::Image, 0},
    {"hline", Tag::Line, 0},   {"rectangle", Tag::Rectangle, 0},
    {"indicator", Tag::Indicator, 0}, {"tagset", Tag::TagSet, 0},
};

const BuiltIn* FindBuiltIn(const YString& name)
{
    for (const BuiltIn& builtIn : kBuiltIns)
        if (YString::CompareNoCase(name, YString(builtIn.name)) == 0)
            return &builtIn;
    return nullptr;
}

bool Is(const YAttribute* attribute, const char* name)
{
    return YString::CompareNoCase(attribute->name, YString(name)) == 0;
}

// Decimal: an optional '-' and the digits before the first other character. Digits beyond what
// any attribute holds stay at a bound past them all, so that a number held at its attribute's
// bound is never the low bits of a larger one.
int64_t WideDecimal(const YString& text)
{
    // Clamping after each digit keeps the next multiplication by ten far inside 64 bits, however
    // long the text is. "4294967297" therefore reaches Decimal whole and becomes 2147483647, where
    // 32-bit wrapping would give 1.
    constexpr int64_t kBeyond = int64_t(1) << 40;
    const bool negative = !text.IsEmpty() && text[0] == u'-';
    int64_t magnitude = 0;
    for (int i = negative ? 1 : 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min(kBeyond, magnitude * 10 + (text[i] - u'0'));
    return negative ? -magnitude : magnitude;
}
int32_t Decimal(const YString& text) { return YClampInt32(WideDecimal(text)); }
int16_t Decimal16(const YString& text)
{
    // Clamped before the narrowing cast: "70000" becomes 32767, not the wrapped 4464.
    return int16_t(std::clamp<int64_t>(WideDecimal(text), std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}
// Keeps the low eight bits only, so "1FF" gives 255.
uint8_t HexByte(const YString& text) { return uint8_t(uint64_t(text.ToInt64(16)) & 0xFF); }

// Eight digits are RRGGBBAA; any other length RRGGBB, opaque.
YColor Color(const YString& text)
{
    // The fields of YColor are filled in the order blue, green, red, alpha. "FF8000" gives blue 0,
    // green 128, red 255 and alpha 255; "FF800040" gives the same colour with alpha 64.
    const uint32_t n = uint32_t(uint64_t(text.ToInt64(16)));
    if (text.GetLength() == 8)
        return YColor{uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), uint8_t(n)};
    return YColor{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), 255};
}

YSTMLSize Size(const YString& text)
{
    YSTMLSize size;
    if (text.IsEmpty())
        return size;
    // The first character decides between number and name: "50%" is 50 percent, "120" is 120
    // pixels, and anything not starting with a digit, "-5" included, is looked up as a metric
    // name. Empty text keeps the default size.
    if (text[0] >= u'0' && text[0] <= u'9') {
        size.kind = text.Find(u'%') >= 0 ? YSTMLSize::kPercent : YSTMLSize::kPixels;
        size.value = Decimal(text);
    } else {
        size.kind = YSTMLSize::kMetric;
        size.metric = int32_t(YParseIdentifier<YStdMetric>(text));
    }
    return size;
}

// The attributes paragraphs and cells have in common. Names it does not know are passed over
// without an error.
void ApplyItemAttribute(YSTMLItem& item, const YAttribute* a)
{
    if (Is(a, "invert"))
        item.invert = Decimal(a->value) != 0;
    else if (Is(a, "fillalpha"))
        item.fillAlpha = HexByte(a->value);
    else if (Is(a, "fill"))
        item.fill = Color(a->value);
}

void ApplyRowAttributes(YSTMLTableRow& row, const YList<YAttribute, 2>& attributes)
{
    // Attributes are applied in the order written, so the last of two equal names wins; the other
    // attribute loops here work the same way.
    for (const YAttribute* a : attributes) {
        if (Is(a, "height"))
            row.height = Size(a->value);
        else if (Is(a, "padding"))
            row.padding = Decimal16(a->value);
        else if (Is(a, "cellspaces"))
            row.cellSpaces = Decimal16(a->value);
        else if (Is(a, "border"))
            row.border = Decimal16(a->value);
        else if (Is(a, "borderalpha"))
            row.borderAlpha = HexByte(a->value);
    }
}

// Names that are not a cell's own fall through to ApplyItemAttribute, which is how a cell gets its
// fill and invert settings.
void ApplyCellAttributes(YSTMLTableCell& cell, const YList<YAttribute, 2>& attributes)
{
    for (const YAttribute* a : attributes) {
        if (Is(a, "width"))
            cell.width = Size(a->value);
        else if (Is(a, "valign"))
            cell.valign = int32_t(YParseIdentifier<YVerticalObjectLayout>(a->value));
        else if (Is(a, "padding"))
            cell.padding = Decimal16(a->value);
        else if (Is(a, "autosize"))
            cell.autosize = Decimal(a->value) != 0;
        else if (Is(a, "border"))
            cell.border = Decimal16(a->value);
        else if (Is(a, "borderalpha"))
            cell.borderAlpha = HexByte(a->value);
        else
            ApplyItemAttribute(cell, a);
    }
}

// Handles the layout attributes shared by images, lines, rectangles and indicators. Each maker
// calls it first and then goes through the same list again for its own names.
void ApplyObjectAttributes(YSTMLObject& object, const YList<YAttribute, 2>& attributes)
{
    for (const YAttribute* a : attributes) {
        if (Is(a, "width"))
            object.width = Size(a->value);
        else if (Is(a, "height"))
            object.height = Size(a->value);
        else if (Is(a, "align"))
            object.align = int32_t(YParseIdentifier<YHorizontalObjectLayout>(a->value));
        else if (Is(a, "valign"))
            object.valign = int32_t(YParseIdentifier<YVerticalObjectLayout>(a->value));
    }
}

// The source says how the value is to be read: as a slot tag, an icon index or a bitmap index.
// Each of the four attributes sets both, so the last one written decides.
std::unique_ptr<YSTMLItem> MakeImage(const YList<YAttribute, 2>& attributes)
{
    auto image = std::make_unique<YSTMLImage>();
    ApplyObjectAttributes(*image, attributes);
    for (const YAttribute* a : attributes) {
        if (Is(a, "number")) {
            // A number that no tag can be names no slot: the free marker, which never holds one.
            const int64_t tag = WideDecimal(a->value);
            image->source = YSTMLImage::kSlot;
            // The unsigned tag is kept as its bit pattern in a signed field: 3000000000 is stored
            // as -1294967296 and must be cast back to uint32_t before a lookup.
            image->value = int32_t(tag >= 0 && tag <= int64_t(UINT32_MAX) ? uint32_t(tag)
                                                                          : YTaggedSlot::kFree);
        } else if (Is(a, "id")) {
            image->source = YSTMLImage::kSlot;
            image->value = int32_t(a->value.ToFourCharCode());
        } else if (Is(a, "icon")) {
            image->source = YSTMLImage::kIcon;
            image->value = int32_t(YParseIdentifier<YStdIcon>(a->value));
        } else if (Is(a, "bitmap")) {
            image->source = YSTMLImage::kBitmap;
            image->value = int32_t(YParseIdentifier<YStdBitmap>(a->value));
        }
    }
    return image;
}

std::unique_ptr<YSTMLItem> MakeLine(const YList<YAttribute, 2>& attributes)
{
    auto line = std::make_unique<YSTMLLine>();
    ApplyObjectAttributes(*line, attributes);
    for (const YAttribute* a : attributes) {
        if (Is(a, "size"))
            line->size = Decimal(a->value);
        else if (Is(a, "color"))
            line->color = int32_t(YParseIdentifier<YStdColor>(a->value));
        else if (Is(a, "alpha"))
            line->alpha = Decimal(a->value);
        else if (Is(a, "hspace"))
            line->hspace = Decimal(a->value);
        else if (Is(a, "vspace"))
            line->vspace = Decimal(a->value);
    }
    return line;
}

std::unique_ptr<YSTMLItem> MakeRectangle(const YList<YAttribute, 2>& attributes)
{
    auto rectangle = std::make_unique<YSTMLRectangle>();
    ApplyObjectAttributes(*rectangle, attributes);
    for (const YAttribute* a : attributes) {
        if (Is(a, "color"))
            rectangle->color = Color(a->value);
        else if (Is(a, "bordercolor"))
            rectangle->borderColor = Color(a->value);
    }
    return rectangle;
}

std::unique_ptr<YSTMLItem> MakeIndicator(const YList<YAttribute, 2>& attributes)
{
    auto indicator = std::make_unique<YSTMLIndicator>();
    ApplyObjectAttributes(*indicator, attributes);
    for (const YAttribute* a : attributes) {
        if (Is(a, "color"))
            indicator->color = Color(a->value);
        else if (Is(a, "bordercolor"))
            indicator->borderColor = Color(a->value);
        else if (Is(a, "value"))
            indicator->value = a->value.ToDouble();
        else if (Is(a, "min"))
            indicator->min = a->value.ToDouble();
        else if (Is(a, "max"))
            indicator->max = a->value.ToDouble();
        else if (Is(a, "middle"))
            indicator->middle = a->value.ToDouble();
    }
    return indicator;
}

// The style index a slot holds in its pointer.
int64_t PointerAsIndex(const YObject* object) { return int64_t(reinterpret_cast<intptr_t>(object)); }

} // namespace

// ---------------------------------------------------------------- image slots

YSTMLImageSlots::YSTMLImageSlots(const YSTMLImageSlots& other)
{
    // Entries are copied index by index instead of being inserted again, so each keeps its place
    // in the probe order and a tag is found at the same index in both tables. The pointers are
    // shared, not cloned.
    for (int i = 0; i < kCount; ++i) {
        if (other.m_slots[i].tag == YTaggedSlot::kFree)
            continue;
        m_slots[i].tag = other.m_slots[i].tag;
        m_slots[i].slot.Set(other.m_slots[i].slot.GetKind(), other.m_slots[i].slot.Get());
    }
}

// The body runs before m_slots is destroyed, so the slots have already been changed to borrowed
// when their own destructors run.
YSTMLImageSlots::~YSTMLImageSlots()
{
    // Kind 2 holds a style index, not an object the table owns: the slot forgets it as borrowed.
    for (int i = 0; i < kCount; ++i)
        if (m_slots[i].slot.GetKind() == YObjectSlot::kOwned)
            m_slots[i].slot.Set(YObjectSlot::kBorrowed, m_slots[i].slot.Get());
}

void YSTMLImageSlots::Insert(uint32_t tag, int32_t kind, YObject* object)
{
    // The free marker cannot be a tag: the entry could never be told from an empty slot.
    if (tag == YTaggedSlot::kFree || m_slots.Insert(tag, kind, object) < 0)
        YThrowIndexOutOfRange();
}

// ---------------------------------------------------------------- document

YSTML::YSTML() { SetRichTextMode(true); }

// The row stack, m_container and m_paragraph are not copied, because they point into the other
// document's tree. The copy starts with no open row and no container until its own Parse.
YSTML::YSTML(const YSTML& other)
    : YSTMLContainer(other), YMLParser(other), m_images(other.m_images),
      m_singleLine(other.m_singleLine)
{
    SetRichTextMode(true);
}

YSTML::~YSTML() = default;

YBitmap* YSTML::FindImage(uint32_t tag, YDrawer& drawer) const
{
    // Empty entries carry the free marker as their tag, so the marker is answered here and never
    // looked up.
    int index = tag == YTaggedSlot::kFree ? -1 : m_images.Find(tag);
    if (index < 0)
        return nullptr;
    const YObjectSlot& slot = m_images[index].slot;
    // Only meaningful for the two index kinds; for a bitmap slot this is just the address as a
    // number and is not used.
    const int64_t style = PointerAsIndex(slot.Get());
    switch (slot.GetKind()) {
    case YSTMLImageSlots::kBitmap:
        return dynamic_cast<YBitmap*>(slot.Get());
    case YSTMLImageSlots::kStdIcon:
        // The index comes from whoever filled the slot, so it is checked before it is cast to the
        // enum; one equal to kCount already gives no image.
        return style >= 0 && style < YEnumNames<YStdIcon>::kCount
                   ? drawer.GetStdIcon(YStdIcon(style))
                   : nullptr;
    case YSTMLImageSlots::kStdBitmap:
        return style >= 0 && style < YEnumNames<YStdBitmap>::kCount
                   ? drawer.GetStdBitmap(YStdBitmap(style))
                   : nullptr;
    default:
        return nullptr;
    }
}

// Every parse starts with fresh styles and no tag sets, but m_rowStack is kept. If the previous
// text left a row open, a td in this text joins that row, while text before any td goes to the
// document itself.
void YSTML::Parse(const YString& text)
{
    m_fontStack.Clear();
    // The -1 at the bottom stands for no font tag open. It is never popped, so the top of the
    // stack can be read without a check; the colour stack works the same way.
    m_fontStack.Add(-1);
    m_colorStack.Clear();
    m_colorStack.Add(-1);
    m_highlightDepth = 0;
    m_container = this;
    m_paragraph = nullptr;
    // Cleared together with the sets, since it points into one of them.
    m_defining = nullptr;
    m_tagSets.DeleteAll();
    // The value "justify" carries in the tag table.
    m_alignment = 3;
    m_replayDepth = 0;
    // The replay budget covers one whole Parse, not one tag.
    m_replayed = 0;
    YTokenizer tokenizer(text);
    YMLParser::Parse(tokenizer);
}

// Needs a container and filled style stacks. The paragraph starts with one empty run in the
// current style, so OnText has a run to append to.
void YSTML::NewParagraph()
{
    auto paragraph = std::make_unique<YSTMLParagraph>();
    // Alignments run from 0 to 3 and so take the two lowest bits of the flags.
    paragraph->flags = uint8_t(m_alignment | (m_singleLine ? YSTMLParagraph::kSingleLine : 0));
    auto run = std::make_unique<YSTMLRun>();
    run->font = m_fontStack[m_fontStack.GetCount() - 1];
    run->color = m_colorStack[m_colorStack.GetCount() - 1];
    run->highlight = m_highlightDepth > 0;
    paragraph->runs.Add(run.release());
    m_paragraph = paragraph.get();
    m_container->children.Add(paragraph.release());
}

// Makes the last run carry the current style. With no container nothing is built, but the stacks
// already hold the change and the next paragraph picks it up.
void YSTML::RunSwitch()
{
    if (!m_container)
        return;
    if (!m_paragraph)
        NewParagraph();
    YOwnedList<YSTMLRun>& runs = m_paragraph->runs;
    // An empty last run is restyled instead of followed by another: "<b><i>x" gives one run with
    // font 2, while "a<b>c" gives two runs.
    if (runs.IsEmpty() || !runs[runs.GetCount() - 1]->text.IsEmpty())
        runs.Add(new YSTMLRun);
    YSTMLRun& run = *runs[runs.GetCount() - 1];
    run.font = m_fontStack[m_fontStack.GetCount() - 1];
    run.color = m_colorStack[m_colorStack.GetCount() - 1];
    run.highlight = m_highlightDepth > 0;
}

void YSTML::ApplyParagraphAttributes(const YList<YAttribute, 2>& attributes)
{
    for (const YAttribute* a : attributes) {
        // Overrides, for this paragraph alone, the single-line setting NewParagraph took from the
        // document.
        if (Is(a, "singleline")) {
            if (Decimal(a->value) & 0xFF)
                m_paragraph->flags |= YSTMLParagraph::kSingleLine;
            else
                m_paragraph->flags &= uint8_t(~YSTMLParagraph::kSingleLine);
        } else {
            ApplyItemAttribute(*m_paragraph, a);
        }
    }
}

// Between cells there is no current container, so a nested row goes into the innermost row's last
// cell. For "<tr><tr>" the outer row has none yet, and one is created to hold the inner row.
YSTMLContainer* YSTML::RowParent()
{
    if (m_container)
        return m_container;
    if (m_rowStack.IsEmpty())
        return this;
    YSTMLTableRow* top = m_rowStack[m_rowStack.GetCount() - 1];
    if (top->cells.IsEmpty())
        top->cells.Add(new YSTMLTableCell);
    return top->cells[top->cells.GetCount() - 1];
}

// Takes ownership of the row. Until a td opens a cell there is no container, so text directly
// after a tr is dropped.
void YSTML::OpenRow(YSTMLTableRow* row)
{
    std::unique_ptr<YSTMLTableRow> owned(row);
    // Must come before the push: RowParent reads the top of the stack and would otherwise find the
    // new row as its own parent.
    RowParent()->children.Add(owned.release());
    m_rowStack.Add(row);
    m_container = nullptr;
    m_paragraph = nullptr;
}

// Needs an open row. Content after a nested row continues in the cell that holds it, in a new
// paragraph; after the outermost row it continues in the document.
void YSTML::CloseRow()
{
    m_rowStack.Remove(m_rowStack.GetCount() - 1);
    m_paragraph = nullptr;
    if (m_rowStack.IsEmpty()) {
        m_container = this;
        return;
    }
    YSTMLTableRow* top = m_rowStack[m_rowStack.GetCount() - 1];
    if (top->cells.IsEmpty())
        top->cells.Add(new YSTMLTableCell);
    m_container = top->cells[top->cells.GetCount() - 1];
}

// Takes ownership of the item and needs a current container.
void YSTML::AddBlock(YSTMLItem* item)
{
    m_container->children.Add(item);
}

bool YSTML::OnElement(const YString& name, YList<YAttribute, 2>& attributes, bool closing)
{
    return OnTag(name, attributes, closing);
}

// The order of the checks matters: tagset is handled first so that it can end a recording, then a
// running recording takes every other tag, and only then are unknown names replayed and built-ins
// carried out.
bool YSTML::OnTag(const YString& name, YList<YAttribute, 2>& attributes, bool closing)
{
    const BuiltIn* builtIn = FindBuiltIn(name);
    if (builtIn && builtIn->tag == Tag::TagSet) {
        if (closing) {
            m_defining = nullptr;
            return false;
        }
        // A tagset inside another is not recorded but starts a set of its own, so replaying a set
        // can never add to m_tagSets.
        auto set = std::make_unique<YSTMLTagSet>();
        for (const YAttribute* a : attributes)
            if (Is(a, "name"))
                set->name = a->value;
        m_defining = set.get();
        m_tagSets.Add(set.release());
        return false;
    }
    if (m_defining) {
        auto tag = std::make_unique<YSTMLRecordedTag>();
        tag->name = name;
        tag->closing = closing;
        // Copied, because the list belongs to the caller while the recording lives on until the
        // sets are deleted.
        for (const YAttribute* a : attributes)
            tag->attributes.Add(new YAttribute(*a));
        m_defining->tags.Add(tag.release());
        return false;
    }
    if (!builtIn) {
        ReplayTagSets(name, closing);
        return false;
    }

    switch (builtIn->tag) {
    case Tag::Font:
    case Tag::Color: {
        YList<int32_t>& stack = builtIn->tag == Tag::Font ? m_fontStack : m_colorStack;
        // A closing tag pops the top whatever its name: after "<b><i></b>" the font is 1 again.
        // Surplus closing tags stop at the -1 entry.
        if (!closing)
            stack.Add(builtIn->value);
        else if (stack.GetCount() > 1)
            stack.Remove(stack.GetCount() - 1);
        RunSwitch();
        break;
    }
    case Tag::Highlight:
        // A depth instead of a flag, so that an inner closing tag does not end an outer highlight.
        m_highlightDepth += closing ? -1 : 1;
        RunSwitch();
        break;
    case Tag::Align:
    case Tag::Paragraph:
        // Closing ends the paragraph but keeps the alignment: in "<center>x</center>y" the y
        // starts a new paragraph that is centred too.
        if (closing) {
            m_paragraph = nullptr;
            break;
        }
        if (builtIn->tag == Tag::Align)
            m_alignment = uint8_t(builtIn->value);
        if (m_container) {
            NewParagraph();
            ApplyParagraphAttributes(attributes);
        }
        break;
    case Tag::Row:
        if (closing) {
            if (!m_rowStack.IsEmpty())
                CloseRow();
        } else if (m_rowStack.GetCount() < kMaxRowNesting) {
            auto row = std::make_unique<YSTMLTableRow>();
            ApplyRowAttributes(*row, attributes);
            OpenRow(row.release());
        }
        break;
    case Tag::Cell:
        if (m_rowStack.IsEmpty())
            break;
        if (closing) {
            // After a closed cell text is dropped until the next td. An opening td needs no
            // closing one before it, since it simply replaces the container.
            if (!m_rowStack[m_rowStack.GetCount() - 1]->cells.IsEmpty()) {
                m_container = nullptr;
                m_paragraph = nullptr;
            }
        } else {
            auto cell = std::make_unique<YSTMLTableCell>();
            ApplyCellAttributes(*cell, attributes);
            m_container = cell.get();
            m_paragraph = nullptr;
            m_rowStack[m_rowStack.GetCount() - 1]->cells.Add(cell.release());
        }
        break;
    case Tag::Bullet:
        // A closing li with no open row throws, whereas a closing tr is ignored then.
        if (closing) {
            if (m_rowStack.IsEmpty())
                YThrowIndexOutOfRange();
            CloseRow();
        } else if (m_rowStack.GetCount() < kMaxRowNesting) {
            // Size 1 gives Bullet1, 2 or no size gives Bullet2, and any other number, such as 0 or
            // 7, gives Bullet3.
            int32_t size = 2;
            for (const YAttribute* a : attributes)
                if (Is(a, "size"))
                    size = Decimal(a->value);
            auto bullet = std::make_unique<YSTMLImage>();
            bullet->source = YSTMLImage::kIcon;
            bullet->value = int32_t(size == 1   ? YStdIcon::Bullet1
                                    : size == 2 ? YStdIcon::Bullet2
                                                : YStdIcon::Bullet3);
            // A list item is a row of two cells, the icon in a self-sizing first one and the text
            // in the second.
            auto row = std::make_unique<YSTMLTableRow>();
            auto first = std::make_unique<YSTMLTableCell>();
            first->autosize = true;
            first->valign = int32_t(YVerticalObjectLayout::Center);
            first->children.Add(bullet.release());
            row->cells.Add(first.release());
            auto second = std::make_unique<YSTMLTableCell>();
            YSTMLTableCell* content = second.get();
            row->cells.Add(second.release());
            OpenRow(row.release());
            // Has to follow OpenRow, which clears the container; from here on text flows into the
            // second cell.
            m_container = content;
        }
        break;
    case Tag::Image:
        if (closing) {
            // A closing img means nothing to the built-in, but a tag set may bear the same name;
            // lines, rectangles and indicators do likewise.
            ReplayTagSets(name, closing);
        } else if (m_container) {
            // Provides a paragraph and an empty last run for the image to occupy.
            RunSwitch();
            YSTMLRun& run = *m_paragraph->runs[m_paragraph->runs.GetCount() - 1];
            run.object = MakeImage(attributes).release();
            // The space makes the run non-empty, so the RunSwitch below starts a new one and later
            // text does not join the image's run.
            run.text = YString(" ");
            RunSwitch();
        }
        break;
    case Tag::Line:
    case Tag::Rectangle:
    case Tag::Indicator:
        if (closing) {
            ReplayTagSets(name, closing);
        } else if (m_container) {
            if (builtIn->tag == Tag::Line) {
                AddBlock(MakeLine(attributes).release());
                // Only a line ends the current paragraph; after a rectangle or an indicator, text
                // goes on in the paragraph already open.
                m_paragraph = nullptr;
            } else if (builtIn->tag == Tag::Rectangle) {
                AddBlock(MakeRectangle(attributes).release());
            } else {
                AddBlock(MakeIndicator(attributes).release());
            }
        }
        break;
    // Dealt with before the switch.
    case Tag::TagSet:
        break;
    }
    return false;
}

void YSTML::ReplayTagSets(const YString& name, bool closing)
{
    // Sets that name themselves, directly or through others, stop at a fixed depth and count.
    if (m_replayDepth >= kMaxReplayDepth)
        return;
    // Restores the depth on every way out, including an exception from a replayed tag.
    struct DepthGuard {
        int32_t& depth;
        explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_replayDepth);

    // Every set with the name is replayed, in order of definition, not just the first.
    for (int s = 0; s < m_tagSets.GetCount(); ++s) {
        YSTMLTagSet& set = *m_tagSets[s];
        if (YString::CompareNoCase(set.name, name) != 0)
            continue;
        const int count = set.tags.GetCount();
        for (int i = 0; i < count; ++i) {
            // Closing undoes a set from its end: one recorded as b, ci opens b then ci and closes
            // ci then b. Recorded closing tags have nothing to undo and are skipped.
            YSTMLRecordedTag& tag = *set.tags[closing ? count - 1 - i : i];
            if (closing && tag.closing)
                continue;
            // The depth limit alone would not do: a set naming itself ten times grows tenfold with
            // each level.
            if (m_replayed >= kMaxReplayedTags)
                return;
            ++m_replayed;
            OnTag(tag.name, tag.attributes, closing ? true : tag.closing);
        }
    }
}

bool YSTML::OnText(const YString& text)
{
    if (!m_container)
        return false;
    if (!m_paragraph)
        NewParagraph();
    YOwnedList<YSTMLRun>& runs = m_paragraph->runs;
    YSTMLRun& run = *runs[runs.GetCount() - 1];
    // Leading blanks and control characters are cut only while the paragraph has no content, so
    // "\n  Hello" starts with "Hello". Blanks alone leave the run empty and trimming goes on with
    // the next text; later runs keep their spaces.
    if (runs.GetCount() == 1 && run.text.IsEmpty()) {
        int start = 0;
        while (start < text.GetLength() && text[start] <= 32)
            ++start;
        run.text.Append(start == 0 ? text : text.Substring(start, text.GetLength() - start));
    } else {
        run.text.Append(text);
    }
    return false;
}
