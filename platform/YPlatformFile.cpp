/*
 * Cuts or extends an open stdio stream's file through its descriptor.
 */
#include "platform/YPlatformFile.h"

#include <unistd.h>

bool YPlatformTruncateFile(std::FILE* file, int64_t length)
{
    int descriptor = fileno(file);
    return descriptor >= 0 && length >= 0 && ftruncate(descriptor, off_t(length)) == 0;
}
