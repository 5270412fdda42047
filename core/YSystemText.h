#pragma once
// Texts crossing into the platform layer, which speaks UTF-8 (paths, arguments, error texts).
#include "core/YString.h"

#include <string>

std::string YToSystemText(const YString& text);
YString YFromSystemText(const std::string& text);
