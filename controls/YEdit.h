#pragma once
// YEdit: the text-entry control. Single-line by default; with the multiline option a multi-line
// editor with word wrapping or hard line breaks and two child scroll bars. It keeps a plain text,
// a caret and a selection, filters typed and pasted characters, can mask a single-line text
// (passwords), offers the clipboard by keys and a context menu, and saves its text as state.
// YMultiLineEdit is the same control made multi-line by its constructor.
#include "controls/YEditLayout.h"
#include "core/YEvent.h"
#include "ui/YControl.h"

#include <cstdint>
#include <memory>

class YPopupMenu;
class YScrollBar;
namespace YCharFilter { class Interface; }

class YEdit : public YControl {
public:
    // Options of the edit.
    static constexpr uint8_t kWrapLines = 1, kReadOnly = 2, kMultiLine = 4, kCenterText = 8;
    // Values of the context menu's rows.
    enum MenuValue : int32_t { MenuCopy = 0, MenuPaste = 1, MenuCut = 2, MenuClear = 3 };

    // Single-line, wrapping lines once made multi-line, caret 0, no selection.
    YEdit(YControl* parent, const YString& name, const YString& text);
    ~YEdit() override;

    void LoadFromXml(YXMLItem& item) override;
    // The height of one line of the draw font; the width as given.
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    // The caret's blink.
    void OnTimer() override;
    // "text", except for a masked edit, whose text never reaches a state file.
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;
    // The rectangle in which the text is laid out and drawn, for the control rectangle.
    virtual YRect GetTextRect(const YRect& rect);
    // GetTextRect of the edit's own text area, in control coordinates.
    YRect GetTextArea();

    YString GetText() const;
    // Replaces the text unless it is identical: the caret is kept inside, the selection cleared.
    // No notification.
    void SetText(const YString& text);
    int32_t GetCursorPosition() const;
    // Clamped into the text; the selection is not touched.
    void SetCursorPosition(int32_t index);
    // The selected characters first..last (inclusive); first is -1 without a selection.
    void GetSelection(int32_t& first, int32_t& last) const;
    // The fixed and the moving end; end -1 is no selection.
    void SetSelection(int32_t anchor, int32_t end);
    void ClearSelection();
    // The moving end goes to the caret.
    void ExtendSelection();
    bool HasSelection() const;
    void DeleteSelection();
    // Replaces the selection by the character at the caret and notifies.
    void InsertChar(YChar character);
    int32_t GetMaxLength() const;
    // A longer text is cut; the caret stays inside it and the selection is cleared.
    void SetMaxLength(int32_t length);
    void SetFilter(const YCharFilter::Interface& filter);
    const YCharFilter::Interface& GetFilter() const;
    bool IsReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool IsMultiLine() const;
    void SetMultiLine(bool multiLine);
    bool IsWrapping() const;
    bool IsCenteringText() const;
    // Shown in place of every character of a single-line text when not 0; no repaint of its own.
    YChar GetDisplayChar() const;
    void SetDisplayChar(YChar character);
    // True for a single-line edit with a display character.
    bool IsMasked() const;
    // The text as shown: a single-line masked edit shows its display character per character.
    YString GetDisplayText() const;

    // The selection to the clipboard (nothing for a masked edit); a clipboard failure is shown
    // in the error box and changes nothing.
    void Copy();
    // The clipboard's text in place of the selection, cut to the maximum length and filtered; a
    // single-line edit turns control characters into spaces.
    void Paste();

    // x, y relative to the control.
    int32_t GetCharIndexAt(int x, int y);
    // The line holding the caret (0 for a single-line edit).
    int GetCaretLine() const;
    const YEditLayout& GetLayout() const noexcept { return m_layout; }
    int GetFirstVisibleLine() const;
    int GetVisibleLines() const;
    // Pixels (multi-line) or the first visible character (single-line).
    int32_t GetHorizontalScroll() const;
    bool IsCaretShown() const;
    YScrollBar* GetVerticalBar() const noexcept { return m_verticalBar; }
    YScrollBar* GetHorizontalBar() const noexcept { return m_horizontalBar; }

    // Raised (queued) with the edit when Enter is pressed in a single-line edit.
    YEvent<YOnNotifyParams>& GetEnterEvent() noexcept { return m_enterEvent; }

protected:
    void RebuildLines();
    void UpdateScrollBars();
    void EnsureCaretVisible();
    void SetHorizontalScroll(int32_t value);
    void ShowContextMenu();
    void OnContextMenuItem(int32_t value);

private:
    static void OnScrollBarChanged(YEventTarget* target, const YOnNotifyParams* params);
    bool HandleKeyDown(YSystemEvent& event);
    bool HandleKeyUp(YSystemEvent& event);
    // Caret to index, then the selection extended (shift) or cleared, then kept in view.
    void MoveCaret(int32_t index, bool shift);
    // The selected range [start, end) inside the text; empty without a selection.
    void SelectedRange(int32_t& start, int32_t& end) const;
    // Unguarded helpers for callers holding the lock.
    YString DisplayText() const;
    void DoClearSelection();
    // Deletes the selection or, without one, the character before (backwards) or at the caret;
    // then the common tail of both keys.
    void DeleteAndNotify(bool backwards);
    void MoveVertically(int lines, bool shift);
    bool HasEnterHandlers() const;
    YFont* Font();

    YEditLayout m_layout;
    int32_t m_caret = 0;
    int32_t m_horizontalScroll = 0;
    int32_t m_firstVisibleLine = 0;
    int32_t m_visibleLines = 1;
    int32_t m_caretShown = 0;
    YString m_text;
    int32_t m_anchor = 0;
    int32_t m_end = -1;
    YScrollBar* m_verticalBar = nullptr;
    YScrollBar* m_horizontalBar = nullptr;
    int32_t m_maxLength = 2147483647;
    const YCharFilter::Interface* m_filter;
    YChar m_displayChar = 0;
    YEvent<YOnNotifyParams> m_enterEvent;
    std::unique_ptr<YPopupMenu> m_contextMenu;
    uint8_t m_options = kWrapLines;
    // Counts line layouts, so that a layout pass nested in a scroll bar's showing is noticed.
    uint32_t m_layoutCount = 0;
};

class YMultiLineEdit : public YEdit {
public:
    YMultiLineEdit(YControl* parent, const YString& name, const YString& text);
};

// Adds "edit" and "multilineedit" to the interface loader; YRegisterControls calls it.
void YRegisterEdits();
