#pragma once
// Texts crossing into the platform layer, which speaks UTF-8 (paths, arguments, error texts).
#include "core/YString.h"

#include <string>

std::string YToSystemText(const YString& text);
// Whether text reaches the system as it stands: it holds no U+0000 (which would end it there) and
// no unpaired surrogate (which is written as U+FFFD). Names checked for containment must be.
bool YIsExactSystemText(const YString& text);
YString YFromSystemText(const std::string& text);
