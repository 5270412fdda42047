#pragma once
// Y_ASAN is 1 in a build under AddressSanitizer (g++ or clang), else 0.
#if defined(__SANITIZE_ADDRESS__)
#define Y_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Y_ASAN 1
#endif
#endif
#ifndef Y_ASAN
#define Y_ASAN 0
#endif
