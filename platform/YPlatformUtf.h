#pragma once
// UTF-8 and UTF-16 conversions for the native side (titles, selections, dropped paths): lone
// surrogates and malformed or overlong UTF-8 become U+FFFD.
#include <cstddef>
#include <string>

std::string YPlatformUtf8(const std::u16string& units);
std::u16string YPlatformUtf16(const char* bytes, size_t length);
