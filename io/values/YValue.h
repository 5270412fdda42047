#pragma once
// The value family's base: YStorable, something named that is saved as one XML attribute, and
// YValue, the interface through which controls, editors and the window loader show, type, step,
// position and configure every value. YValueBinding says which variable a value edits.
#include "core/YObject.h"
#include "core/YObjectSlot.h"
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

class YContentDataRef;
class YValue;

// Replaces a value's own display text and text entry: asked with the empty text for the display
// text; handed what the user typed (its result is then ignored).
using YValueTextHandler = YString (*)(YValue& value, const YString& text);

// The variable a value edits: an outside variable, or (variable null) the value's own storage,
// which starts at value.
template <class T> struct YValueBinding {
    T value{};
    T* variable = nullptr;
    bool given = false;  // whether value holds a start value; the value's changed flag starts so

    static YValueBinding Own(T start) { return {start, nullptr, true}; }
    static YValueBinding To(T& variable) { return {T{}, &variable, false}; }
};

class YStorable : public YObject {
public:
    YStorable() = default;
    YStorable(const YStorable&) = delete;
    YStorable& operator=(const YStorable&) = delete;

    virtual YString GetText() { return YString(); }
    virtual void SetText(const YString&) {}
    // Restores the default; true when that changed the value.
    virtual bool SetDefault() { return false; }
    // Writes the attribute name = GetText() into item; true.
    virtual bool Save(YXMLItem& item);
    // SetText of the attribute name of item, or SetDefault when item has none.
    virtual void Load(YXMLItem& item);

    YString GetName() const { return name; }

    YString name = "value";  // the attribute the value is saved and loaded under
    YObjectSlot attachment;  // anything an owner hangs on the value; an owned object dies with it
};

// Every operation returning bool reports whether it changed the value. The step form of writing
// reports whether the variable ended different; the set form whether the new value differed
// before it was clamped.
class YValue : public YStorable {
public:
    // Reads the value's description (range, steps, default, format) from a window-description
    // element.
    virtual void Configure(YXMLItem& item) = 0;
    // The text a control shows: the text handler's when one is set, else FormatValue.
    virtual YString GetDisplayText();
    // The value's own display text.
    virtual YString FormatValue() = 0;
    // The display text of the value at position 0..1 of the range (the text handler is not used).
    virtual YString GetTextAt(double position) = 0;
    // Text typed by the user: handed to the text handler when one is set, else ParseText; then
    // the value is clamped.
    virtual bool SetDisplayText(const YString& text);
    // The value's own reading of a typed text.
    virtual bool ParseText(const YString& text) = 0;
    // Brings the variable into the range.
    virtual void Clamp() = 0;
    virtual bool StepAccelerated(int count, int level) = 0;
    virtual bool Step(int count) = 0;
    // The position 0..1 of the value in its range, for sliders and knobs.
    virtual double GetNormalized() = 0;
    virtual bool SetNormalized(double position) = 0;
    // The choices a menu offers: their number, the text of each, and the pick of one.
    virtual int GetCount() = 0;
    virtual YString GetTextForIndex(int index) = 0;
    // The menu's column count; 0 leaves the menu's own setting.
    virtual int GetColumnCount() { return 0; }
    virtual bool SetIndex(int index) = 0;

    // The texts above as control content: a new record holding the text alone, on one line and
    // centred vertically (kContentTextFlags), as every plain-text content of the controls is.
    // The content type belongs to the window library, which lies above this one, so these are
    // defined there (ui/YValueContent.cpp) and only code that sees the type can call them.
    static constexpr uint8_t kContentTextFlags = 24;
    // GetDisplayText as content (the text handler's text when one is set).
    YContentDataRef GetDisplayContent();
    // GetTextAt as content.
    YContentDataRef GetContentAt(double position);
    // GetTextForIndex as content: a menu item of choice index.
    YContentDataRef GetContentForIndex(int index);

    YValueTextHandler textHandler = nullptr;
};
