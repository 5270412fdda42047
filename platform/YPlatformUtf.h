#pragma once
// UTF-8 and UTF-16 conversions for the native side (titles, selections, dropped paths): lone
// surrogates and malformed or overlong UTF-8 become U+FFFD. File names are bytes that need not
// be UTF-8: with names set, each byte that is not part of a character travels as the lone unit
// U+DC80 to U+DCFF and becomes that byte again, so every name the system gives can be opened.
#include <cstddef>
#include <string>

std::string YPlatformUtf8(const std::u16string& units, bool names = false);
std::u16string YPlatformUtf16(const char* bytes, size_t length, bool names = false);
