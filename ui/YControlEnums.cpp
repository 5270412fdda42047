/*
 * Holds the text names of five control enumerations and instantiates, for each, the identifier
 * parser and the value class that work with them. Each enumeration has its own table, so a word
 * such as "none" or "no" can appear in two of them.
 */
#include "ui/YControlEnums.h"

#include "core/YEnumNameParse.h"
#include "io/values/YValueEnumBody.h"
#include "ui/YControlEnumValues.h"

// The stated size must match the list: an extra name fails to compile, while a missing one leaves
// a null pointer at the end.
const char* const YEnumNames<YControlType>::kNames[22] = {
    "empty", "nobackground", "window", "panel", "control", "static", "button", "captionbutton",
    "checkbox", "tracker", "rotator", "knob", "hscrollbar", "vscrollbar", "edit", "switcher",
    "progressbar", "listbox", "treecontrol", "tabset", "menu", "menubar"};
const char* const YEnumNames<YCaptionType>::kNames[4] = {"none", "small", "normal", "large"};
const char* const YEnumNames<YCheckBoxState>::kNames[3] = {"off", "on", "grayed"};
const char* const YEnumNames<YStdCursor>::kNames[14] = {
    "arrow", "wait", "cross", "ibeam", "link", "no", "pen", "eraser", "selection", "move", "size",
    "arrowud", "arrowlr", "hollow"};
const char* const YEnumNames<YModalValue>::kNames[5] = {"none", "ok", "cancel", "yes", "no"};

template YControlType YParseIdentifier<YControlType>(const YString&);
template YCaptionType YParseIdentifier<YCaptionType>(const YString&);
template YCheckBoxState YParseIdentifier<YCheckBoxState>(const YString&);
template YStdCursor YParseIdentifier<YStdCursor>(const YString&);
template YModalValue YParseIdentifier<YModalValue>(const YString&);

// These match the extern template declarations in YControlEnumValues.h, which stop including files
// from instantiating the classes themselves.
template class YValueEnum<YControlType>;
template class YValueEnum<YCaptionType>;
template class YValueEnum<YCheckBoxState>;
template class YValueEnum<YStdCursor>;
template class YValueEnum<YModalValue>;
