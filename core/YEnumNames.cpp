/*
 * Holds the name arrays and compiles the parser for each enumeration listed at the end. A name's
 * position is its value: YIdentifierName indexes the array directly, and YParseIdentifier returns
 * the position its hash table finds. Entries must therefore follow the order of the enumeration,
 * and a changed spelling stops texts stored under the old one from being recognised.
 */
#include "core/YEnumNames.h"

#include "core/YEnumNameParse.h"
#include "core/YLocale.h"
#include "core/YThread.h"

const char* const YEnumNames<YThread::Priority>::kNames[7] = {
    "Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
const char* const YEnumNames<YHorizontalObjectLayout>::kNames[3] = {"Left", "Center", "Right"};
const char* const YEnumNames<YVerticalObjectLayout>::kNames[3] = {"Top", "Center", "Bottom"};
const char* const YEnumNames<YBitmapFill>::kNames[4] = {
    "Stretch", "HPattern", "VPattern", "Pattern"};
// Position 1 must stay Alphablend, because the parse rules return the bare number 1 for an empty
// text.
const char* const YEnumNames<YColorOp>::kNames[17] = {
    "None", "Alphablend", "Modulate", "Copy", "Overlay", "Color", "Invert", "Add", "Subtract",
    "Lighten", "Darken", "Difference", "IncContrast", "DecContrast", "LightenByContrast",
    "DarkenByContrast", "AddAndOverflow"};
// The position is h + 4 v, so "right,top" stands at 2 + 4 = 6. The fillers at 3 and 7 hold the
// later names in place; without "yyy", "center,top" would slide from 4 to 3.
const char* const YEnumNames<YAlignment>::kNames[11] = {
    "center,center", "left,center", "right,center", "yyy", "center,top", "left,top", "right,top",
    "xxx", "center,bottom", "left,bottom", "right,bottom"};
const char* const YEnumNames<YStdMetric>::kNames[27] = {
    "deflayoutspace", "scrollerlayoutspace", "xspaceinycontent", "yspaceinycontent",
    "xborderinycontent", "yborderinycontent", "defaultlistboxitemheight",
    "listboxitemcheckboxsize", "defaulttreeitemheight", "treeitemcheckboxsize", "alphaenabled",
    "alphadisabled", "tabsetleftsize", "tabsetrightsize", "tabsetoverlapsize", "menubarleftsize",
    "menubarrightsize", "menubaroverlapsize", "checkboxiconsize", "maxstdiconsizex",
    "maxstdiconsizey", "maxstdbitmapsizex", "maxstdbitmapsizey", "hsplittersize", "vsplittersize",
    "windowbordersizex", "windowbordersizey"};
// The four large names differ only in their sixth character, so any shorter prefix puts them all
// in one slot. The lookup table therefore settles on hashing six characters, where no slot holds
// more than two names.
const char* const YEnumNames<YStdFont>::kNames[8] = {
    "normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const YEnumNames<YStdBitmap>::kNames[5] = {
    "yes", "no", "notice", "question", "exclamation"};
const char* const YEnumNames<YStdColor>::kNames[8] = {
    "text", "shape", "highlight", "light", "dark", "red", "green", "blue"};
// Names must differ by more than case or accents, since a lookup returns the first match in its
// chain. An entry left out at the end would still compile, as a null pointer that reads as an
// empty name.
const char* const YEnumNames<YStdIcon>::kNames[53] = {
    "left", "right", "up", "down", "add", "delete", "moveup", "movedown", "duplicate", "report",
    "list", "eye", "plus", "minus", "mul", "div", "close", "maximize", "unmaximize", "minimize",
    "help", "collapse", "load", "save", "saveas", "deletefile", "directory", "directoryup",
    "cancel", "ok", "default", "enable", "pencil", "selector", "eraser", "arrow", "clipboardcopy",
    "clipboardpaste", "process", "play", "pause", "zoomin", "zoomout", "zoomdefault", "bullet1",
    "bullet2", "bullet3", "checkboxoff", "checkboxon", "checkboxgrayed", "www", "mail", "phone"};

const char* const YCornerLayoutTargetNames[8] = {
    "corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};

// Sources that include only YEnumNames.h see the parser declared but not its body, so they link
// against these instantiations. An enumeration without one here needs its own elsewhere.
template YThread::Priority YParseIdentifier<YThread::Priority>(const YString&);
template YHorizontalObjectLayout YParseIdentifier<YHorizontalObjectLayout>(const YString&);
template YVerticalObjectLayout YParseIdentifier<YVerticalObjectLayout>(const YString&);
template YBitmapFill YParseIdentifier<YBitmapFill>(const YString&);
template YColorOp YParseIdentifier<YColorOp>(const YString&);
template YAlignment YParseIdentifier<YAlignment>(const YString&);
template YStdMetric YParseIdentifier<YStdMetric>(const YString&);
template YStdFont YParseIdentifier<YStdFont>(const YString&);
template YStdBitmap YParseIdentifier<YStdBitmap>(const YString&);
template YStdColor YParseIdentifier<YStdColor>(const YString&);
template YStdIcon YParseIdentifier<YStdIcon>(const YString&);
template YLocale::Language YParseIdentifier<YLocale::Language>(const YString&);
template YLocale::Country YParseIdentifier<YLocale::Country>(const YString&);
