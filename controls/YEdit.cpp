/*
 * Implements a text box of one or many lines that holds a text, a caret and a selection, changes
 * them on keys, mouse, clipboard and menu commands, and draws them. ProcessEvent takes the input
 * and passes it to MoveCaret, InsertChar, DeleteAndNotify, Copy or Paste. A typed or pasted change
 * alters m_text and m_caret first; RebuildLines then breaks the text into m_layout and sets the
 * scroll bars, and EnsureCaretVisible, which reads that layout, comes last. Positions are indexes
 * of UTF-16 units, and caret moves keep surrogate pairs whole. The control's read and write locks
 * guard the state, and methods take them again inside each other.
 */
#include "controls/YEdit.h"

#include "controls/YPopupServices.h"
#include "controls/YScrollBar.h"
#include "core/YCharFilter.h"
#include "core/YException.h"
#include "core/YFoldAccent.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "drawer/YTextLayout.h"
#include "graphics/YFont.h"
#include "io/streams/YClipboard.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlContent.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"
#include "ui/YXmlLoader.h"
#include "drawer/YTextFlags.h"

#include <algorithm>
#include <mutex>

namespace {

// Each timer tick flips the caret once, so a full cycle of on and off takes 400 ms.
constexpr int32_t kCaretBlinkMilliseconds = 200;
constexpr YChar kLineFeed = 10;
// Text flags of a message: one line (the error box wraps it itself).

bool IsLetterOrDigitKey(int32_t key)
{
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

// Decides where a double-click selection stops. The character is folded first, so an accented
// letter counts when YFoldAccent gives a plain Latin letter for it; whatever does not fold to a
// letter or digit ends the word.
bool IsWordChar(YChar c)
{
    const YChar base = YFoldAccent(c);
    return (base >= 'a' && base <= 'z') || (base >= 'A' && base <= 'Z') ||
           (base >= '0' && base <= '9');
}

bool IsHighSurrogate(YChar c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(YChar c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether index lies between the two units of one character.
bool SplitsPair(const YString& text, int32_t index)
{
    return index > 0 && index < text.GetLength() && IsHighSurrogate(text[index - 1]) &&
           IsLowSurrogate(text[index]);
}

// At most count units from the text's start, without half a character at the end.
int32_t WholeCount(const YString& text, int32_t count)
{
    // For "a" followed by one surrogate pair (three units) and a count of 2, index 2 lies inside
    // the pair, so the result is 1. A count beyond the end comes back unchanged, so callers
    // compare it with the length first.
    return SplitsPair(text, count) ? count - 1 : count;
}

int32_t EditNumber(const YString& text)
{
    // A number outside the 32-bit range becomes the nearest limit instead of wrapping, so a huge
    // maxlength stays large rather than turning negative.
    return int32_t(std::clamp<int64_t>(text.ToInt64(), INT32_MIN, INT32_MAX));
}

// Measures in pixels. A zero or negative count gives 0, so callers can pass the difference of two
// indexes without testing it first.
int32_t Width(YFont& font, const YString& text, int32_t start, int32_t count)
{
    if (count <= 0)
        return 0;
    return font.GetTextWidth(text.Substring(start, count));
}

// Where the text output puts a centred line of lineWidth in a box of boxWidth.
int64_t CentringShift(int64_t boxWidth, int64_t lineWidth)
{
    // Has to round as the text output does, or selection and caret sit a pixel beside the glyphs.
    // A line of 5 in a box of 10 gives 6 >> 1 = 3; a line of 14 gives -3 >> 1 = -2, so it starts
    // left of the box.
    return (boxWidth - lineWidth + 1) >> 1;
}

} // namespace

// ---- construction ----

YEdit::YEdit(YControl* parent, const YString& name, const YString& text)
    : YControl(parent, name), m_text(text), m_filter(&YCharFilter::theAllFilter)
{
    SetControlType(YControlType::Edit);
    SetFlag(YControlFlag::Hot, true);
    SetLayoutRatio(100, 0);
    // Both bars must exist before anything calls RebuildLines or SetMultiLine, since these reach
    // UpdateScrollBars, which uses the bars without a null check. UpdateScrollBars also replaces
    // the starting ranges given here.
    m_verticalBar = new YScrollBar(this, "VScrollBar", YScrollBar::kVertical, 0, 100, 0, 10, 1);
    (new YLayoutRight(this))->AddControlNoSpace(m_verticalBar);
    m_horizontalBar =
        new YScrollBar(this, "HScrollBar", YScrollBar::kHorizontal, 0, 100, 0, 10, 1);
    (new YLayoutBottom(this))->AddControlNoSpace(m_horizontalBar);
    for (YScrollBar* bar : {m_verticalBar, m_horizontalBar}) {
        // The bars start hidden because a new edit has one line; UpdateScrollBars shows them when
        // the mode changes. Both report to the same handler, which reads both positions.
        bar->SetVisible(false);
        bar->GetNotifyEvent().Connect(this, &YEdit::OnScrollBarChanged);
    }
    ResetSizeFromStyle();
}

YEdit::~YEdit() = default;

YMultiLineEdit::YMultiLineEdit(YControl* parent, const YString& name, const YString& text)
    : YEdit(parent, name, text)
{
    // Runs after the base constructor has made the scroll bars that SetMultiLine shows.
    SetMultiLine(true);
    SetLayoutRatio(100, 100);
}

// ---- XML, help and state ----

void YEdit::LoadFromXml(YXMLItem& item)
{
    // The order of the attributes below matters: text comes before cursorpos and the selection,
    // because SetText clears the selection and SetCursorPosition clamps to the text present at
    // that moment. GetCachedAttribute takes no name, so each value is read straight after the
    // HasAttribute that found it.
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    if (item.HasAttribute("wraplines")) {
        const bool wrap = EditNumber(item.GetCachedAttribute()) != 0;
        if (wrap != IsWrapping()) {
            // The options are bits of one byte; the operators widen them to int, hence the cast
            // back.
            m_options = uint8_t(wrap ? m_options | kWrapLines : m_options & ~kWrapLines);
            if (IsWindowCreated()) {
                RebuildLines();
                Invalidate();
            }
        }
    }
    if (item.HasAttribute("readonly"))
        SetReadOnly(EditNumber(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("multiline"))
        SetMultiLine(EditNumber(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("centertext")) {
        const bool centre = EditNumber(item.GetCachedAttribute()) != 0;
        if (centre != IsCenteringText()) {
            m_options = uint8_t(centre ? m_options | kCenterText : m_options & ~kCenterText);
            Invalidate();
        }
    }
    if (item.HasAttribute("maxlength"))
        SetMaxLength(EditNumber(item.GetCachedAttribute()));
    if (item.HasAttribute("text"))
        SetText(item.GetCachedAttribute());
    if (item.HasAttribute("cursorpos"))
        SetCursorPosition(EditNumber(item.GetCachedAttribute()));
    if (item.HasAttribute("showchar")) {
        // Only the first unit is used as the mask, and an empty value leaves the present mask
        // alone.
        const YString shown = item.GetCachedAttribute();
        if (!shown.IsEmpty())
            m_displayChar = shown[0];
    }
    // Only the ends given change; the anchor is always a place in the text.
    const bool hasStart = item.HasAttribute("selectionstart");
    const int32_t start = hasStart ? EditNumber(item.GetCachedAttribute()) : m_anchor;
    const bool hasEnd = item.HasAttribute("selectionend");
    const int32_t end = hasEnd ? EditNumber(item.GetCachedAttribute()) : m_end;
    const int32_t length = m_text.GetLength();
    // The start is clamped into the text, and a negative end is stored as -1, the mark for no
    // selection. If neither end is given and nothing is selected, the anchor joins the caret:
    // after cursorpos 4, Shift+Right selects from 4 and not from an older anchor.
    if (hasStart || hasEnd)
        SetSelection(std::clamp(start, 0, length), end < 0 ? -1 : std::min(end, length));
    else if (m_end == -1)
        m_anchor = m_caret;
    if (item.HasAttribute("filter")) {
        const YString name = item.GetCachedAttribute();
        // Names are compared without regard to case. A name other than these two selects
        // theAllFilter, so it also drops a filter set earlier.
        if (YString::CompareNoCase(name, "int") == 0)
            SetFilter(YCharFilter::theIntegerFilter);
        else if (YString::CompareNoCase(name, "float") == 0)
            SetFilter(YCharFilter::theFloatFilter);
        else
            SetFilter(YCharFilter::theAllFilter);
    }
}

void YEdit::WriteHelp(YXMLItem& item)
{
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Edit"));
    item.SetAttribute("control",
                      YTranslate("Edit control provides standard way to specify any kind of text "
                                 "string. It can have limited length or limited set of allowed "
                                 "characters. "));
    static const char* const kLines[] = {
        "<control>Shift+arrows/home/end</control> modifies selection.",
        "<control>Ctrl+C</control> copies selected text to clipboard.",
        "<control>Ctrl+V</control> pastes text from clipboard replacing selected text or "
        "inserting it into current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulator character. This combination is "
        "provided because tab key alone moves keyboard focus to the next control.",
    };
    for (const char* line : kLines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

bool YEdit::HasHelpContent()
{
    return true;
}

bool YEdit::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = ReadLock();
    // A masked text is not written to the state. LoadState passes the present text as the default
    // for the attribute, so a state without it need not empty the edit.
    if (!IsMasked())
        item.SetAttribute("text", m_text);
    return true;
}

void YEdit::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    {
        auto guard = WriteLock();
        // A state file is outside input: the caret and the lines must follow the text it gives.
        m_text = item.GetAttribute("text", m_text);
        m_caret = std::clamp(m_caret, 0, m_text.GetLength());
        // Comes after the caret is clamped, because the anchor is set to the caret here.
        DoClearSelection();
        RebuildLines();
        Invalidate();
    }
    // Fired after the block has released its lock, so that this method does not hold the write
    // lock while callbacks run.
    YControl::FireCallback();
}

// ---- sizes ----

void YEdit::GetMinimalClientSize(int&, int& height)
{
    auto guard = ReadLock();
    // One line of text is the least useful height, also with many lines. Without a font the
    // caller's height stays as it was, and the width is left alone in both cases.
    if (YFont* font = GetDrawFont())
        height = font->GetLineHeight();
}

void YEdit::GetLayoutFlags(int& bits)
{
    // A single line gains nothing from extra height, so only the multi-line mode asks to stretch
    // downwards.
    bits = IsMultiLine() ? (kStretchH | kStretchV) : kStretchH;
}

void YEdit::OnSizeChanged()
{
    auto guard = WriteLock();
    // The base class handles the new size first; the lines are then broken again for the text area
    // that results.
    YControl::OnSizeChanged();
    RebuildLines();
}

YRect YEdit::GetTextRect(const YRect& rect)
{
    // Painting, hit testing, line breaking and scroll ranges all get their rectangle through here
    // by way of GetTextArea, so an inset made here moves them together.
    return rect;
}

YRect YEdit::GetTextArea()
{
    // The whole inside of the frame: the minimal client height is one line, and a further inset
    // would cut off the descenders and move the text away from the frame's edges.
    return GetTextRect(GetContentRectField());
}

YFont* YEdit::Font()
{
    return GetDrawFont();
}

// ---- text, caret and selection ----

YString YEdit::GetText() const
{
    auto guard = ReadLock();
    return m_text;
}

// Replaces the whole text without calling FireNotify; a caller acting for the user, such as the
// Clear command, does that itself. The caret keeps its index where the new text is long enough and
// otherwise moves to its end.
void YEdit::SetText(const YString& text)
{
    auto guard = WriteLock();
    // Exact: names on Linux differ by case alone, so "Data" must replace "data".
    if (text == m_text)
        return;
    m_text = text;
    m_caret = std::clamp(m_caret, 0, m_text.GetLength());
    RebuildLines();
    DoClearSelection();
    Invalidate();
}

int32_t YEdit::GetCursorPosition() const
{
    auto guard = ReadLock();
    return m_caret;
}

void YEdit::SetCursorPosition(int32_t index)
{
    auto guard = WriteLock();
    int32_t caret = std::clamp(index, 0, m_text.GetLength());
    // A caret between the halves of a pair would let an insertion tear the character apart, so it
    // steps back to the front of the pair.
    if (SplitsPair(m_text, caret))
        --caret;
    if (caret == m_caret)
        return;
    m_caret = caret;
    // Neither anchor nor selection end is touched here. MoveCaret relies on that: it decides
    // afterwards whether the selection grows or goes.
    Invalidate();
}

void YEdit::GetSelection(int32_t& first, int32_t& last) const
{
    auto guard = ReadLock();
    // The last index is inclusive here, unlike the end used inside the class: anchor 2 and end 5
    // in a text of ten units give 2 and 4.
    const int32_t limit = m_text.GetLength() - 1;
    first = std::min(std::min(m_anchor, m_end), limit);
    last = std::min(std::max(m_anchor, m_end) - 1, limit);
}

void YEdit::SetSelection(int32_t anchor, int32_t end)
{
    auto guard = WriteLock();
    if (anchor == m_anchor && end == m_end)
        return;
    // Both ends are stored as given, reversed or beyond the text; SelectedRange sorts and clamps
    // them whenever they are used.
    m_anchor = anchor;
    m_end = end;
    Invalidate();
}

// Turns anchor and end into a sorted, half-open range within the text. Anchor 7 and end 3 give 3
// to 7; in a text of five units they give 3 to 5. No selection gives 0 to 0, so callers need only
// test end > start. It takes no lock itself: the caller holds one.
void YEdit::SelectedRange(int32_t& start, int32_t& end) const
{
    start = end = 0;
    if (m_end == -1)
        return;
    const int32_t length = m_text.GetLength();
    start = std::clamp(std::min(m_anchor, m_end), 0, length);
    end = std::clamp(std::max(m_anchor, m_end), start, length);
}

bool YEdit::HasSelection() const
{
    auto guard = ReadLock();
    int32_t start, end;
    SelectedRange(start, end);
    return end > start;
}

// Makes the caret the anchor of the next selection, so callers that move the caret must do so
// before calling this. The repaint is asked for only if there was a selection to remove.
void YEdit::DoClearSelection()
{
    if (m_end != -1)
        Invalidate();
    m_end = -1;
    m_anchor = m_caret;
}

void YEdit::ClearSelection()
{
    auto guard = WriteLock();
    DoClearSelection();
}

// Moves the free end of the selection to the caret and leaves the anchor, which is how dragging or
// Shift with a moving key grows, shrinks or turns round a selection.
void YEdit::ExtendSelection()
{
    auto guard = WriteLock();
    if (m_end == m_caret)
        return;
    m_end = m_caret;
    Invalidate();
}

// Leaves the caret where the removed range began, so InsertChar and Paste can insert there at
// once. It does not call FireNotify, which lets them report a replacement as one change.
void YEdit::DeleteSelection()
{
    auto guard = WriteLock();
    if (m_end == -1)
        return;
    int32_t start, end;
    SelectedRange(start, end);
    m_text.Delete(start, end - start);
    // Must precede DoClearSelection, which copies the caret into the anchor; otherwise the anchor
    // could point past the shortened text.
    m_caret = start;
    DoClearSelection();
    RebuildLines();
}

// Puts one unit at the caret in place of the selection. Neither filter nor maximum length is
// looked at here; for typed characters ProcessEvent checks both beforehand.
void YEdit::InsertChar(YChar character)
{
    auto guard = WriteLock();
    DeleteSelection();
    m_text.InsertChar(m_caret, character);
    ++m_caret;
    m_anchor = m_caret;
    RebuildLines();
    // Needs the rebuilt lines, since it looks up the caret's line in m_layout.
    EnsureCaretVisible();
    Invalidate();
    FireNotify();
}

int32_t YEdit::GetMaxLength() const
{
    auto guard = ReadLock();
    return m_maxLength;
}

void YEdit::SetMaxLength(int32_t length)
{
    auto guard = WriteLock();
    length = std::max(length, 0);
    if (length == m_maxLength)
        return;
    m_maxLength = length;
    if (m_text.GetLength() <= length)
        return;
    // Text already present is cut to the new limit, one unit shorter if the limit falls inside a
    // surrogate pair. The caret is pulled back before the selection is cleared, so the anchor
    // lands inside the text too.
    m_text = m_text.Substring(0, WholeCount(m_text, length));
    m_caret = std::min(m_caret, m_text.GetLength());
    DoClearSelection();
    RebuildLines();
    Invalidate();
}

void YEdit::SetFilter(const YCharFilter::Interface& filter)
{
    auto guard = WriteLock();
    if (&filter == m_filter)
        return;
    // Only the address is kept, so the filter must outlive the edit. Text already present is not
    // filtered again.
    m_filter = &filter;
    Invalidate();
}

const YCharFilter::Interface& YEdit::GetFilter() const
{
    auto guard = ReadLock();
    return *m_filter;
}

bool YEdit::IsReadOnly() const
{
    return m_options & kReadOnly;
}

void YEdit::SetReadOnly(bool readOnly)
{
    auto guard = WriteLock();
    m_options = uint8_t(readOnly ? m_options | kReadOnly : m_options & ~kReadOnly);
}

bool YEdit::IsMultiLine() const
{
    return m_options & kMultiLine;
}

void YEdit::SetMultiLine(bool multiLine)
{
    auto guard = WriteLock();
    if (multiLine != IsMultiLine()) {
        m_options = uint8_t(multiLine ? m_options | kMultiLine : m_options & ~kMultiLine);
        if (IsWindowCreated()) {
            RebuildLines();
            Invalidate();
        }
    }
    // Stands outside the test so that the bars follow the mode even if it did not change or the
    // window does not exist yet.
    UpdateScrollBars();
}

bool YEdit::IsWrapping() const
{
    return m_options & kWrapLines;
}

bool YEdit::IsCenteringText() const
{
    return m_options & kCenterText;
}

YChar YEdit::GetDisplayChar() const
{
    auto guard = ReadLock();
    return m_displayChar;
}

void YEdit::SetDisplayChar(YChar character)
{
    auto guard = WriteLock();
    m_displayChar = character;
}

// The mask works only on a single line; with many lines the display character is kept but has no
// effect.
bool YEdit::IsMasked() const
{
    return !IsMultiLine() && m_displayChar != 0;
}

YString YEdit::DisplayText() const
{
    if (!IsMasked())
        return m_text;
    YString shown;
    // One mask character stands for each unit of the text, so indexes into the text, such as caret
    // and selection, also fit the shown string. Widths must be measured on the shown string, not
    // on the text.
    shown.AppendFill(m_displayChar, m_text.GetLength());
    return shown;
}

YString YEdit::GetDisplayText() const
{
    auto guard = ReadLock();
    return DisplayText();
}

// ---- clipboard ----

void YEdit::Copy()
{
    YString selected;
    {
        auto guard = ReadLock();
        // A masked text (a password) never leaves the edit.
        if (IsMasked())
            return;
        int32_t start, end;
        SelectedRange(start, end);
        if (end <= start)
            return;
        // A copy is taken so that the clipboard call and a possible error box run after the lock
        // is released.
        selected = m_text.Substring(start, end - start);
    }
    try {
        YSetClipboardText(selected);
    } catch (const YException& failure) {
        YGetPopupServices().ShowError(YContentDataRef(failure.message, kSingleLineText), this,
                                      YString());
    }
}

void YEdit::Paste()
{
    YString pasted;
    try {
        // The clipboard is read before the write lock is taken, because waiting for it can be
        // interrupted by other events and a failure opens an error box.
        pasted = YGetClipboardText();
    } catch (const YClipboardInterrupted&) {
        // The person went on (a close request, a click): what comes next is theirs.
        return;
    } catch (const YException& failure) {
        YGetPopupServices().ShowError(YContentDataRef(failure.message, kSingleLineText), this,
                                      YString());
        return;
    }
    auto guard = WriteLock();
    // The selection goes first, so the room it frees counts towards the pasted text.
    DeleteSelection();
    if (m_text.GetLength() >= m_maxLength)
        return;
    // A single line cannot hold line breaks, so control characters become spaces. This happens
    // before filtering, so the filter judges the spaces and can still drop them.
    if (!IsMultiLine())
        pasted.ControlsToSpaces();
    pasted.Filter(*m_filter);
    // With a maximum of 10 and 8 units present the room is 2, so a paste of five units is cut to
    // two, or to one if the cut would split a pair.
    const int32_t room = m_maxLength - m_text.GetLength();
    if (pasted.GetLength() > room)
        pasted = pasted.Substring(0, WholeCount(pasted, room));
    m_text.Insert(m_caret, pasted);
    m_caret += pasted.GetLength();
    m_anchor = m_caret;
    RebuildLines();
    EnsureCaretVisible();
    Invalidate();
    FireNotify();
}

// ---- layout and scrolling ----

void YEdit::RebuildLines()
{
    auto guard = WriteLock();
    // Lets UpdateScrollBars notice that a nested call has laid out the text again in the meantime.
    ++m_layoutCount;
    // A single line needs no line records: Paint and GetCharIndexAt work on the shown string
    // directly, and GetCaretLine answers 0.
    if (!IsMultiLine()) {
        m_layout.Clear();
        UpdateScrollBars();
        return;
    }
    const YRect rect = GetTextArea();
    // Rectangles include their right and bottom edges, hence the + 1; 64 bits keep the difference
    // from overflowing.
    const int64_t width = int64_t(rect.right) - rect.left + 1;
    YFont* font = Font();
    if (!font || width <= 0) {
        m_layout.Clear();
        return;
    }
    m_layout.Rebuild(m_text, *font, int32_t(std::min<int64_t>(width, INT32_MAX)), IsWrapping());
    // After lines were removed the first visible one may no longer exist, so it is limited to the
    // last line. With no lines the inner minimum is -1 and the outer maximum brings it back to 0.
    m_firstVisibleLine = std::max(0, std::min(m_firstVisibleLine, m_layout.GetLineCount() - 1));
    const int64_t height = int64_t(rect.bottom) - rect.top + 1;
    const int32_t lineHeight = std::max(1, font->GetLineHeight());
    // Counts whole lines only: a height of 100 with lines of 16 gives 6, although Paint also draws
    // the part of a seventh that shows.
    m_visibleLines = int32_t(std::max<int64_t>(0, height) / lineHeight);
    UpdateScrollBars();
}

void YEdit::UpdateScrollBars()
{
    auto guard = WriteLock();
    const bool multiLine = IsMultiLine();
    // If the count changes while the bars are shown or hidden, a nested RebuildLines has already
    // set the ranges for the new size. With 5 stored here and 6 found afterwards, this outer call
    // stops rather than go over the same work.
    const uint32_t before = m_layoutCount;
    // Showing or hiding a bar lays the edit out again, which comes back here with the new size.
    m_horizontalBar->SetVisible(multiLine && !IsWrapping());
    m_verticalBar->SetVisible(multiLine);
    if (!multiLine || m_layoutCount != before)
        return;
    if (!IsWrapping()) {
        const YRect rect = GetTextArea();
        m_horizontalBar->SetRange(0, m_layout.GetWidestLine(), m_horizontalScroll,
                                  rect.right - rect.left, false);
        // Read back because the bar may hold another position once its range has changed; edit and
        // bar must agree, or the text would jump at the next scroll.
        m_horizontalScroll = m_horizontalBar->GetScrollPosition();
    }
    // An empty layout counts as one line, which makes the range 0 to 0 instead of 0 to -1.
    const int lines = std::max(1, m_layout.GetLineCount());
    m_verticalBar->SetRange(0, lines - 1, m_firstVisibleLine, m_visibleLines, false);
    m_firstVisibleLine = m_verticalBar->GetScrollPosition();
}

// Static handler for both bars: the target is the edit given to Connect, reached by casting down
// through YControl. Positions are only copied from the bars here, so no update goes back to them.
void YEdit::OnScrollBarChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* edit = static_cast<YEdit*>(static_cast<YControl*>(target));
    auto guard = edit->WriteLock();
    edit->m_firstVisibleLine = edit->m_verticalBar->GetScrollPosition();
    edit->m_horizontalScroll = edit->m_horizontalBar->GetScrollPosition();
    edit->Invalidate();
}

int YEdit::GetCaretLine() const
{
    auto guard = ReadLock();
    return IsMultiLine() ? m_layout.LineOf(m_caret) : 0;
}

int YEdit::GetFirstVisibleLine() const
{
    auto guard = ReadLock();
    return m_firstVisibleLine;
}

int YEdit::GetVisibleLines() const
{
    auto guard = ReadLock();
    return m_visibleLines;
}

int32_t YEdit::GetHorizontalScroll() const
{
    auto guard = ReadLock();
    return m_horizontalScroll;
}

bool YEdit::IsCaretShown() const
{
    auto guard = ReadLock();
    return m_caretShown != 0;
}

// The value has two meanings: with many lines it is an offset in pixels, on a single line it is
// the index of the first visible unit. With many unwrapped lines UpdateScrollBars passes it to the
// bar and takes back the position the bar holds.
void YEdit::SetHorizontalScroll(int32_t value)
{
    auto guard = WriteLock();
    value = std::max(value, 0);
    if (value == m_horizontalScroll)
        return;
    m_horizontalScroll = value;
    UpdateScrollBars();
}

// Scrolls by the least amount that shows the caret. It serves only the multi-line mode; a single
// line is scrolled in Paint.
void YEdit::EnsureCaretVisible()
{
    auto guard = WriteLock();
    if (!IsMultiLine() || m_layout.GetLineCount() == 0)
        return;
    const int line = m_layout.LineOf(m_caret);
    if (line < m_firstVisibleLine) {
        m_firstVisibleLine = line;
        UpdateScrollBars();
        Invalidate();
    } else if (line >= m_firstVisibleLine + m_visibleLines) {
        m_firstVisibleLine = std::max(0, line - m_visibleLines + 1);
        UpdateScrollBars();
        Invalidate();
    }
    // Wrapped lines are broken to the width of the text area, so no sideways scrolling is needed.
    if (IsWrapping())
        return;
    YFont* font = Font();
    if (!font)
        return;
    const YEditLine& record = m_layout.GetLines()[size_t(line)];
    const int32_t x = Width(*font, m_text, record.start, m_caret - record.start);
    const YRect rect = GetTextArea();
    const int32_t width = rect.right - rect.left + 1;
    // Left of the view, the caret becomes its first column. On the right it becomes the last: with
    // a width of 100 and the caret at 150 the scroll is 51, so the view covers 51 to 150.
    if (x < m_horizontalScroll)
        SetHorizontalScroll(x);
    else if (int64_t(x) >= int64_t(m_horizontalScroll) + width)
        SetHorizontalScroll(x + 1 - width);
}

// ---- hit testing ----

int32_t YEdit::GetCharIndexAt(int x, int y)
{
    auto guard = ReadLock();
    // Clicks do not move the caret in a centred edit: the present position is returned, as the
    // shift of centred lines is not worked out here.
    if (IsCenteringText())
        return m_caret;
    YFont* font = Font();
    if (!font)
        return 0;
    const YRect rect = GetTextArea();
    if (IsMultiLine()) {
        const int count = m_layout.GetLineCount();
        if (count == 0)
            return 0;
        const int64_t lineHeight = std::max(1, font->GetLineHeight());
        const int64_t line = std::clamp<int64_t>(
            (lineHeight * m_firstVisibleLine + y - rect.top) / lineHeight, 0, count - 1);
        const YEditLine& record = m_layout.GetLines()[size_t(line)];
        const int64_t pixels = int64_t(m_horizontalScroll) + x - rect.left;
        // A point left of the line's beginning means its first position.
        if (pixels < 0)
            return record.start;
        const int fit = font->GetFittingLength(m_text.Substring(record.start, record.length),
                                               int32_t(std::min<int64_t>(pixels, INT32_MAX)));
        return record.start + fit;
    }
    const YString shown = DisplayText();
    const int32_t first = std::min(m_horizontalScroll, shown.GetLength());
    int64_t pixels = int64_t(x) - rect.left;
    if (pixels >= 0)
        return first + font->GetFittingLength(shown.Substring(first, shown.GetLength() - first),
                                              int32_t(std::min<int64_t>(pixels, INT32_MAX)));
    // The point lies left of the box, over units scrolled out of view, so their widths are added
    // backwards until the point is reached. With first 5, units 8 wide and a point 12 to the left,
    // -12 becomes -4 at index 4 and 4 at index 3, so 3 is returned.
    int32_t index = first - 1;
    while (index >= 0) {
        pixels += Width(*font, shown, index, 1);
        if (pixels >= 0)
            break;
        --index;
    }
    return std::max(index, 0);
}

// ---- painting ----

void YEdit::Paint(YDrawer& drawer)
{
    // A write lock, because painting may clear the selection and move the horizontal scroll.
    auto guard = WriteLock();
    const YString shown = DisplayText();
    if (shown.IsEmpty())
        DoClearSelection();
    YFont* font = drawer.GetStdFont(YStdFont(-1));
    if (!font)
        return;
    YColor colour;
    GetColor(colour, 0);
    const YRect rect = GetTextArea();
    YDrawerClipGuard clip(drawer, rect, true);
    const int32_t lineHeight = font->GetLineHeight();
    const int align = IsCenteringText() ? YTextLayout::kCentered : 0;
    int32_t selStart, selEnd;
    SelectedRange(selStart, selEnd);

    if (IsMultiLine()) {
        const auto& lines = m_layout.GetLines();
        // Every line starts this far left of the box; the clip set above cuts off what lies
        // outside.
        const int64_t x0 = int64_t(rect.left) - m_horizontalScroll;
        int64_t y = rect.top;
        for (size_t i = size_t(std::max(0, m_firstVisibleLine)); i < lines.size(); ++i) {
            // Tests the line's top, so a line only partly inside the box is still drawn.
            if (y > rect.bottom)
                break;
            const YEditLine& line = lines[i];
            const YString text = shown.Substring(line.start, line.length);
            const int32_t left = int32_t(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX));
            const int32_t top = int32_t(y);
            drawer.AlignedTextOut(font, left, top, rect.right, rect.bottom, text,
                                  YTextLayout::kSingleLine | align, colour, YColorOp::Alphablend);
            // Selection and caret go where the centred text went.
            const int64_t lineX = x0 + (align ? CentringShift(int64_t(rect.right) - x0 + 1,
                                                              Width(*font, text, 0, line.length))
                                              : 0);
            // Cuts the selection down to this line. For a line starting at 10 with length 5, a
            // selection of 8 to 12 gives columns 0 to 2; a line outside the selection gives a >= b
            // and no rectangle.
            const int32_t a = std::max(selStart - line.start, 0);
            const int32_t b = std::min(line.length, selEnd - line.start);
            if (a < b) {
                const int64_t from = lineX + Width(*font, text, 0, a);
                // The filled rectangle includes its right edge, so the last pixel is one less than
                // start plus width. Inverting keeps the text drawn beneath it readable.
                const int64_t to = from + Width(*font, text, a, b - a) - 1;
                drawer.FillRectangle(int32_t(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)), top,
                                     int32_t(std::clamp<int64_t>(to, INT32_MIN, INT32_MAX)),
                                     top + lineHeight - 1, colour, YColorOp::Invert);
            }
            // Negative on lines after the caret and greater than the length on lines before it,
            // which is how the test below finds the caret's line.
            const int32_t column = m_caret - line.start;
            const bool last = i + 1 == lines.size();
            if (m_caretShown && column >= 0 && (last || column <= line.length)) {
                const int64_t x = lineX + Width(*font, text, 0, column);
                const int32_t cx = int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
                drawer.FillRectangle(cx, top, cx, top + lineHeight - 1, colour, YColorOp::Invert);
            }
            y += lineHeight;
        }
        return;
    }

    // Single line: keep the caret in view by moving the first visible character.
    if (m_caret < m_horizontalScroll) {
        SetHorizontalScroll(m_caret);
    } else {
        // One pixel less than the box's width, which leaves a column for the caret itself. With
        // units 10 wide, room 55 and the caret at 8, the loop stops at first unit 3, where five
        // units, 50 pixels, lie before the caret.
        const int64_t room = int64_t(rect.right) - rect.left;
        while (m_horizontalScroll < m_caret && m_horizontalScroll < shown.GetLength() &&
               Width(*font, shown, m_horizontalScroll, m_caret - m_horizontalScroll) > room)
            SetHorizontalScroll(m_horizontalScroll + 1);
    }
    // A text that got shorter (a selection replaced, characters deleted) comes back into the
    // room it left at the right: no character stays hidden at the left while all of them fit.
    {
        const int64_t room = int64_t(rect.right) - rect.left;
        const int32_t length = shown.GetLength();
        // Steps back only while everything from the earlier unit to the end fits, so the caret,
        // which is never past the end, remains in view.
        while (m_horizontalScroll > 0 &&
               Width(*font, shown, m_horizontalScroll - 1, length - m_horizontalScroll + 1) <=
                   room)
            SetHorizontalScroll(m_horizontalScroll - 1);
    }
    const int32_t first = std::min(m_horizontalScroll, shown.GetLength());
    const YString visible = shown.Substring(first, shown.GetLength() - first);
    drawer.AlignedTextOut(font, rect.left, rect.top, rect.right, rect.bottom, visible,
                          YTextLayout::kSingleLine | YTextLayout::kVerticalCenter | align, colour,
                          YColorOp::Alphablend);
    const int64_t textX =
        int64_t(rect.left) +
        (align ? CentringShift(int64_t(rect.right) - rect.left + 1,
                               Width(*font, visible, 0, visible.GetLength()))
               : 0);
    // A selection that begins in the hidden part starts at the left edge: with first 3, a
    // selection of 1 to 6 becomes 0 to 3 of the visible string.
    const int32_t a = std::max(selStart - first, 0);
    const int32_t b = std::max(selEnd - first, 0);
    if (a < b) {
        const int64_t from = textX + Width(*font, visible, 0, a);
        const int64_t to = from + Width(*font, visible, a, b - a) - 1;
        drawer.FillRectangle(int32_t(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)), rect.top,
                             int32_t(std::clamp<int64_t>(to, INT32_MIN, INT32_MAX)), rect.bottom,
                             colour, YColorOp::Invert);
    }
    if (m_caretShown) {
        // The scrolling above leaves the first visible unit at or before the caret, so this count
        // is not negative.
        const int64_t x = textX + Width(*font, visible, 0, m_caret - first);
        const int32_t cx = int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
        drawer.FillRectangle(cx, rect.top, cx, rect.bottom, colour, YColorOp::Invert);
    }
}

void YEdit::GetCursor(int, int, int& cursor, YCursor*& custom)
{
    cursor = int(YStdCursor::IBeam);
    custom = nullptr;
}

void YEdit::OnTimer()
{
    {
        auto guard = WriteLock();
        m_caretShown = m_caretShown ? 0 : 1;
        InvalidateRect({0, 0, GetEffectiveWidth() - 1, GetEffectiveHeight() - 1});
    }
    // Called after the lock is released, so the repaint it asks for does not start under this
    // method's write lock.
    UpdateWindow();
}

// ---- input ----

void YEdit::MoveCaret(int32_t index, bool shift)
{
    // Clamps, so callers may pass -1 or one past the end. It must come first, since both branches
    // use the new caret: one as the selection's end, the other as the next anchor.
    SetCursorPosition(index);
    if (shift)
        ExtendSelection();
    else
        ClearSelection();
    EnsureCaretVisible();
}

bool YEdit::HasEnterHandlers() const
{
    return m_enterEvent.GetHandlerCount() > 0;
}

// Serves Backspace and Delete. A selection is removed as a whole, whichever key was pressed;
// otherwise one character goes, before or after the caret.
void YEdit::DeleteAndNotify(bool backwards)
{
    int32_t start, end;
    SelectedRange(start, end);
    if (end > start) {
        DeleteSelection();
    } else {
        int32_t index = backwards ? m_caret - 1 : m_caret;
        int32_t count = 1;
        // Both halves of a pair go together. With a pair at 1 and 2, Backspace at 3 starts from
        // index 2, finds itself inside the pair and deletes two units from 1; Delete at 1 tests
        // index 2 and also deletes two from 1.
        if (SplitsPair(m_text, backwards ? index : index + 1)) {
            count = 2;
            index -= backwards ? 1 : 0;
        }
        // At the start of the text Backspace gives -1, and at the end Delete gives the length;
        // neither removes anything.
        if (index >= 0 && index < m_text.GetLength()) {
            m_text.Delete(index, count);
            m_caret = index;
        }
    }
    DoClearSelection();
    RebuildLines();
    EnsureCaretVisible();
    Invalidate();
    FireNotify();
}

void YEdit::MoveVertically(int lines, bool shift)
{
    YFont* font = Font();
    const int count = m_layout.GetLineCount();
    if (!font || count == 0)
        return;
    const int line = m_layout.LineOf(m_caret);
    const int target = std::clamp(line + lines, 0, count - 1);
    if (target == line)
        return;
    const YEditLine& from = m_layout.GetLines()[size_t(line)];
    const YEditLine& to = m_layout.GetLines()[size_t(target)];
    // The column is kept in pixels, not in units, so the caret goes straight up or down in a
    // proportional font. On a shorter line it lands at the end, and the next step measures from
    // there.
    const int32_t x = Width(*font, m_text, from.start, m_caret - from.start);
    const int fit = font->GetFittingLength(m_text.Substring(to.start, to.length), x);
    MoveCaret(to.start + std::min(fit, to.length), shift);
}

// Handles keys that edit or move; the caller holds the write lock. A case that returns true keeps
// the key from the base class, while a break leads to the letter test and then to the base class,
// so a read-only edit passes editing keys on.
bool YEdit::HandleKeyDown(YSystemEvent& event)
{
    const bool readOnly = IsReadOnly();
    const bool ctrl = event.modifiers & Y_MODIFIER_CTRL;
    const bool shift = event.modifiers & Y_MODIFIER_SHIFT;
    const bool multiLine = IsMultiLine();
    switch (event.key) {
    case kKeyBackspace:
        if (readOnly)
            break;
        DeleteAndNotify(true);
        return true;
    case kKeyDelete:
        if (readOnly)
            break;
        DeleteAndNotify(false);
        return true;
    case kKeyTab:
        // Tab alone goes to the base class.
        if (readOnly || !ctrl)
            break;
        InsertChar(9);
        return true;
    case kKeyEnter:
        if (readOnly)
            break;
        if (multiLine) {
            InsertChar(kLineFeed);
            return true;
        }
        // On a single line Enter belongs to the handlers of m_enterEvent; if none of them takes
        // it, the base class gets the key.
        if (YWindows* windows = Windows())
            if (m_enterEvent.Raise(windows, YOnNotifyParams{nullptr, this}))
                return true;
        break;
    case kKeySpace:
        if (readOnly)
            break;
        // Claimed without inserting anything: the space itself arrives as a Character event.
        return true;
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown: {
        if (!multiLine)
            break;
        const int step =
            (event.key == kKeyPageUp || event.key == kKeyPageDown) ? m_visibleLines : 1;
        const bool back = event.key == kKeyPageUp || event.key == kKeyUp;
        MoveVertically(back ? -step : step, shift);
        return true;
    }
    case kKeyHome:
    case kKeyEnd: {
        int32_t index = event.key == kKeyHome ? 0 : m_text.GetLength();
        // With many lines Home and End stay within the caret's line; without line records they
        // fall back to the ends of the text.
        if (multiLine && m_layout.GetLineCount() > 0) {
            const YEditLine& line = m_layout.GetLines()[size_t(m_layout.LineOf(m_caret))];
            index = event.key == kKeyHome ? line.start : line.start + line.length;
        }
        MoveCaret(index, shift);
        return true;
    }
    case kKeyLeft:
    case kKeyRight: {
        const bool left = event.key == kKeyLeft;
        int32_t start, end;
        SelectedRange(start, end);
        // With a selection, an arrow without Shift only drops it and puts the caret at the end
        // that lies in its direction, without a further step.
        if (!shift && end > start) {
            const int32_t to = left ? std::min(m_anchor, m_end) : std::max(m_anchor, m_end);
            MoveCaret(to, false);
            return true;
        }
        int32_t to = m_caret + (left ? -1 : 1);
        // Steps over the second half of a pair. Without this, Right from the front of a pair would
        // be moved back there by SetCursorPosition and the caret would never get past it.
        if (SplitsPair(m_text, to))
            to += left ? -1 : 1;
        MoveCaret(to, shift);
        return true;
    }
    case kKeyA:
        if (!ctrl)
            break;
        m_anchor = 0;
        SetCursorPosition(m_text.GetLength());
        ExtendSelection();
        // Needed because both calls above return early if the caret and the end were already at
        // the end of the text, though the anchor has just moved.
        Invalidate();
        return true;
    default:
        break;
    }
    // Letters and digits are claimed here so that the base class does not act on them; their text
    // comes in through Character events.
    if (!readOnly && IsLetterOrDigitKey(event.key))
        return true;
    return YControl::ProcessEvent(event);
}

// Claims the release of keys whose press belongs to the edit, so the base class does not see a
// release without its press.
bool YEdit::HandleKeyUp(YSystemEvent& event)
{
    if (IsReadOnly())
        return YControl::ProcessEvent(event);
    const bool ctrl = event.modifiers & Y_MODIFIER_CTRL;
    switch (event.key) {
    case kKeyBackspace:
    case kKeySpace:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyRight:
    case kKeyDelete:
        return true;
    case kKeyEnter:
        // A single line claims the release of Enter only if somebody listens for it.
        if (IsMultiLine() || HasEnterHandlers())
            return true;
        break;
    case kKeyUp:
    case kKeyDown:
        if (IsMultiLine())
            return true;
        break;
    case kKeyA:
    case kKeyC:
    case kKeyV:
        if (ctrl)
            return true;
        break;
    default:
        break;
    }
    if (IsLetterOrDigitKey(event.key))
        return true;
    return YControl::ProcessEvent(event);
}

bool YEdit::ProcessEvent(YSystemEvent& event)
{
    const YPoint origin = GetOrigin();
    // Events carry positions measured from outside the control; taking off its origin gives the
    // coordinates GetTextArea uses.
    const int x = event.x - origin.x, y = event.y - origin.y;
    const bool shift = event.modifiers & Y_MODIFIER_SHIFT;
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        auto guard = WriteLock();
        MoveCaret(GetCharIndexAt(x, y), shift);
        return true;
    }
    case YSystemEvent::RightDown:
        return true;
    case YSystemEvent::RightUp:
        ShowContextMenu();
        return true;
    case YSystemEvent::LeftDoubleClick: {
        auto guard = WriteLock();
        // Widens from the clicked place to both sides until a character that is not part of a
        // word. In "foo bar" a click inside "bar" selects 4 to 7. Next to no word character both
        // ends stay equal, which counts as no selection. The caret remains at the click.
        SetCursorPosition(GetCharIndexAt(x, y));
        int32_t anchor = m_caret, end = m_caret;
        while (anchor > 0 && IsWordChar(m_text[anchor - 1]))
            --anchor;
        while (end < m_text.GetLength() && IsWordChar(m_text[end]))
            ++end;
        m_anchor = anchor;
        m_end = end;
        EnsureCaretVisible();
        Invalidate();
        return true;
    }
    case YSystemEvent::MouseMove: {
        // Only a move with the button held selects; the anchor was set by the press.
        if (!GetFlag(YControlFlag::LeftPressed))
            return YControl::ProcessEvent(event);
        auto guard = WriteLock();
        SetCursorPosition(GetCharIndexAt(x, y));
        ExtendSelection();
        EnsureCaretVisible();
        return true;
    }
    case YSystemEvent::MouseWheel:
        // The bar works out the new position, which comes back through OnScrollBarChanged.
        if (IsMultiLine())
            return m_verticalBar->ProcessEvent(event);
        return YControl::ProcessEvent(event);
    case YSystemEvent::KeyDown: {
        // The clipboard may show the error box: its loop must not run under this window's lock.
        if (event.modifiers & Y_MODIFIER_CTRL) {
            if (event.key == kKeyC) {
                Copy();
                return true;
            }
            if (event.key == kKeyV && !IsReadOnly()) {
                Paste();
                return true;
            }
        }
        auto guard = WriteLock();
        return HandleKeyDown(event);
    }
    case YSystemEvent::KeyUp: {
        auto guard = ReadLock();
        return HandleKeyUp(event);
    }
    case YSystemEvent::Character: {
        auto guard = ReadLock();
        const YChar c = event.character;
        // A character of two units arrives as two events: it needs room for both, and the
        // second half is taken only after its first.
        const int32_t room = m_maxLength - m_text.GetLength();
        // With room for one unit the first half of a pair is refused, and the second half is then
        // refused as well unless another first half stands before the caret.
        const bool whole = IsHighSurrogate(c)  ? room >= 2
                           : IsLowSurrogate(c) ? m_caret > 0 && IsHighSurrogate(m_text[m_caret - 1])
                                               : true;
        // Codes below 32 are ignored here, because Tab and Enter are handled as keys. The event
        // counts as handled even if the character is refused.
        if (!IsReadOnly() && room > 0 && whole && c >= 32 && m_filter->Accept(c))
            InsertChar(c);
        return true;
    }
    case YSystemEvent::FocusGained: {
        {
            auto guard = WriteLock();
            // Shown at once rather than at the first tick, so the focus is visible immediately.
            m_caretShown = 1;
            Invalidate();
        }
        StartTimer(kCaretBlinkMilliseconds);
        return YControl::ProcessEvent(event);
    }
    case YSystemEvent::FocusLost: {
        {
            auto guard = WriteLock();
            m_caretShown = 0;
            Invalidate();
        }
        StopTimer();
        return YControl::ProcessEvent(event);
    }
    default:
        return YControl::ProcessEvent(event);
    }
}

// ---- context menu ----

void YEdit::ShowContextMenu()
{
    // The state is copied under the lock and the menu is built from the copies after it is
    // released. Text and selection may change while the menu is open, so the commands look at them
    // again.
    bool selection, readOnly, empty, masked;
    {
        auto guard = ReadLock();
        int32_t start, end;
        SelectedRange(start, end);
        selection = end > start;
        readOnly = IsReadOnly();
        empty = m_text.IsEmpty();
        masked = IsMasked();
    }
    std::unique_ptr<YPopupMenu> menu = YGetPopupServices().CreateMenu(YString());
    menu->AddRow("Copy", YStdIcon::ClipboardCopy, MenuCopy, selection && !masked);
    // Offered without looking at the clipboard; Paste finds out what is there.
    menu->AddRow("Paste", YStdIcon::ClipboardPaste, MenuPaste, !readOnly);
    menu->AddRow("Cut", YStdIcon::Delete, MenuCut, !readOnly && selection && !masked);
    menu->AddRow("Clear", YStdIcon::Cancel, MenuClear, !readOnly && !empty);
    // The previous menu has ended (or is closed now, without an end).
    m_contextMenu = std::move(menu);
    // The menu is modeless, so this returns while it is still open; m_contextMenu owns it and
    // keeps it alive until the next menu replaces it.
    m_contextMenu->ShowModelessAtCursor(this, [this](int32_t value) { OnContextMenuItem(value); });
}

void YEdit::OnContextMenuItem(int32_t value)
{
    switch (value) {
    case MenuCopy:
        // Called without a lock, as is Paste below, since either may show an error box.
        Copy();
        break;
    case MenuPaste:
        Paste();
        break;
    case MenuCut: {
        auto guard = WriteLock();
        DeleteSelection();
        DoClearSelection();
        Invalidate();
        FireNotify();
        break;
    }
    case MenuClear: {
        auto guard = WriteLock();
        SetText(YString());
        Invalidate();
        // Needed here because SetText does not notify.
        FireNotify();
        break;
    }
    default:
        break;
    }
}

// ---- registration ----

namespace {

// The makers give an empty name and text; LoadFromXml can fill in the text and the other settings
// from the element's attributes.
void RegisterEditElements(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YEdit>>(
        "edit", [](YControl* parent) { return new YEdit(parent, YString(), YString()); }));
    loader.Register(std::make_unique<Loader::Control<YMultiLineEdit>>(
        "multilineedit",
        [](YControl* parent) { return new YMultiLineEdit(parent, YString(), YString()); }));
}

} // namespace

void YRegisterEdits()
{
    static std::once_flag once;
    // Makes repeated calls harmless: the registrar is added once, even if several threads call
    // this together.
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterEditElements); });
}
