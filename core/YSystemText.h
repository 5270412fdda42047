#pragma once
// Texts crossing into the platform layer, which speaks UTF-8 (paths, arguments, error texts).
// A file name need not be UTF-8: a byte that is not part of a character comes in as the lone unit
// U+DC80 to U+DCFF and goes out as that byte again, so such a name still opens its file.
#include "core/YString.h"

#include <string>

std::string YToSystemText(const YString& text);
// Whether text reaches the system as it stands: it holds no U+0000 (which would end it there) and
// no unpaired surrogate other than a byte's (which is written as U+FFFD). Names checked for
// containment must be.
bool YIsExactSystemText(const YString& text);
// The text up to the first 0 byte.
YString YFromSystemText(const std::string& text);
