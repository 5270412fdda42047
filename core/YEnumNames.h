#pragma once
// The enumerations that settings, styles and window descriptions store by name, their name arrays
// in value order (YEnumNames<E>), and the conversions YParseIdentifier (name -> value, through a
// YEnumNameTable built at the first lookup) and YIdentifierName (value -> name).
#include "core/YString.h"

#include <cstdint>

// Defined in graphics/YColorOp.h; only its names live here.
enum class YColorOp : int32_t;

enum class YHorizontalObjectLayout : int32_t { Left, Center, Right };
enum class YVerticalObjectLayout : int32_t { Top, Center, Bottom };
enum class YBitmapFill : int32_t { Stretch, HPattern, VPattern, Pattern };
// Codes h + 4 v: h 0 centre, 1 left, 2 right; v 0 centre, 1 top, 2 bottom. The codes 3 and 7
// combine nothing but have names ("yyy", "xxx") all the same.
enum class YAlignment : int32_t {
    CenterCenter = 0, LeftCenter = 1, RightCenter = 2,
    CenterTop = 4, LeftTop = 5, RightTop = 6,
    CenterBottom = 8, LeftBottom = 9, RightBottom = 10
};
enum class YStdMetric : int32_t {
    DefLayoutSpace, ScrollerLayoutSpace, XSpaceInYContent, YSpaceInYContent, XBorderInYContent,
    YBorderInYContent, DefaultListBoxItemHeight, ListBoxItemCheckBoxSize, DefaultTreeItemHeight,
    TreeItemCheckBoxSize, AlphaEnabled, AlphaDisabled, TabSetLeftSize, TabSetRightSize,
    TabSetOverlapSize, MenuBarLeftSize, MenuBarRightSize, MenuBarOverlapSize, CheckBoxIconSize,
    MaxStdIconSizeX, MaxStdIconSizeY, MaxStdBitmapSizeX, MaxStdBitmapSizeY, HSplitterSize,
    VSplitterSize, WindowBorderSizeX, WindowBorderSizeY
};
enum class YStdFont : int32_t { Normal, Bold, Italic, Small, Large1, Large2, Large3, Large4 };
enum class YStdBitmap : int32_t { Yes, No, Notice, Question, Exclamation };
enum class YStdColor : int32_t { Text, Shape, Highlight, Light, Dark, Red, Green, Blue };
enum class YStdIcon : int32_t {
    Left, Right, Up, Down, Add, Delete, MoveUp, MoveDown, Duplicate, Report, List, Eye, Plus,
    Minus, Mul, Div, Close, Maximize, Unmaximize, Minimize, Help, Collapse, Load, Save, SaveAs,
    DeleteFile, Directory, DirectoryUp, Cancel, Ok, Default, Enable, Pencil, Selector, Eraser,
    Arrow, ClipboardCopy, ClipboardPaste, Process, Play, Pause, ZoomIn, ZoomOut, ZoomDefault,
    Bullet1, Bullet2, Bullet3, CheckBoxOff, CheckBoxOn, CheckBoxGrayed, Www, Mail, Phone
};

// The names of an enumeration in value order: kCount entries of kNames.
template <class E> struct YEnumNames;

#define Y_DECLARE_ENUM_NAMES(E, N)                                                                \
    template <> struct YEnumNames<E> {                                                            \
        static constexpr int kCount = N;                                                          \
        static const char* const kNames[N];                                                       \
    }
Y_DECLARE_ENUM_NAMES(YHorizontalObjectLayout, 3);
Y_DECLARE_ENUM_NAMES(YVerticalObjectLayout, 3);
Y_DECLARE_ENUM_NAMES(YBitmapFill, 4);
Y_DECLARE_ENUM_NAMES(YColorOp, 17);
Y_DECLARE_ENUM_NAMES(YAlignment, 11);
Y_DECLARE_ENUM_NAMES(YStdMetric, 27);
Y_DECLARE_ENUM_NAMES(YStdFont, 8);
Y_DECLARE_ENUM_NAMES(YStdBitmap, 5);
Y_DECLARE_ENUM_NAMES(YStdColor, 8);
Y_DECLARE_ENUM_NAMES(YStdIcon, 53);

// The targets of the corner layout ("corner0" ... "bottom"); the layout looks them up itself.
extern const char* const YCornerLayoutTargetNames[8];

// The value named by text, names compared without case and accents. The empty text gives the
// enumeration's empty value (YColorOp: Alphablend, all others 0). A text that names nothing
// gives 0, except for YBitmapFill, YColorOp and YAlignment, which throw
// "Invalid <enumeration> identifier to parse (<text>)." (code 0).
template <class E> E YParseIdentifier(const YString& text);

// The name of value (0 to count - 1) as a view of the constant text.
template <class E> YString YIdentifierName(E value)
{
    return YString(YEnumNames<E>::kNames[static_cast<int>(value)]);
}
