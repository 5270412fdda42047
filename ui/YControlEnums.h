#pragma once
// The enumerations of the control framework that descriptions, styles and saved state store by
// name: control and caption types, check-box states, standard cursors and modal results.
#include "core/YEnumNames.h"

#include <cstdint>

// The style's drawing class of a control.
enum class YControlType : int32_t {
    Empty, NoBackground, Window, Panel, Control, Static, Button, CaptionButton, CheckBox, Tracker,
    Rotator, Knob, HScrollBar, VScrollBar, Edit, Switcher, ProgressBar, ListBox, TreeControl,
    TabSet, Menu, MenuBar
};
enum class YCaptionType : int32_t { None, Small, Normal, Large };
enum class YCheckBoxState : int32_t { Off, On, Grayed };
enum class YStdCursor : int32_t {
    Arrow, Wait, Cross, IBeam, Link, No, Pen, Eraser, Selection, Move, Size, ArrowUD, ArrowLR,
    Hollow
};
// A window's result; Escape and the caption's close button end with Cancel.
enum class YModalValue : int32_t { None, Ok, Cancel, Yes, No };

Y_DECLARE_ENUM_NAMES(YControlType, 22);
Y_DECLARE_ENUM_NAMES(YCaptionType, 4);
Y_DECLARE_ENUM_NAMES(YCheckBoxState, 3);
Y_DECLARE_ENUM_NAMES(YStdCursor, 14);
Y_DECLARE_ENUM_NAMES(YModalValue, 5);
