#pragma once
// Numbers read from hexadecimal text: single digits and colours. (The conversions of texts to and
// from byte buffers are YString operations, defined beside these.)
#include "core/YColor.h"
#include "core/YString.h"

// '0'-'9', 'A'-'F' and 'a'-'f' give 0 to 15; any other character throws
// "Invalid character to be converted to a number." (translated, code 0).
int YHexDigitValue(YChar character);

// "RRGGBBAA" (exactly 8 characters) or "RRGGBB" with alpha 255 (any other length). A character
// that is not a hexadecimal digit ends the number, so it counts as missing low digits.
YColor YColorFromHexText(const YString& text);
