#pragma once
// File operations the C library lacks, on an open stdio stream.
#include <cstdint>
#include <cstdio>

// Sets the length of the file behind file to length bytes (the stdio buffer must be flushed
// first); false when the system refuses.
bool YPlatformTruncateFile(std::FILE* file, int64_t length);
