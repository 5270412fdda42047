#include "platform/YPlatformError.h"

#include <cerrno>
#include <cstring>

std::string YPlatformErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? text : "";
}

bool YPlatformHasErrorText(int error)
{
    return strerrordesc_np(error) != nullptr;
}

std::string YPlatformLastErrorText()
{
    return YPlatformErrorText(errno);
}
