#pragma once
// The operating system's random source, for key and prime material.
#include <cstddef>

// Fills count bytes from the kernel's random source (waiting until it is seeded); false when
// the system cannot deliver them.
bool YPlatformRandomBytes(void* buffer, size_t count);
