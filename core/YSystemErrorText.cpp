#include "core/YSystemErrorText.h"

#include "core/YUTF8.h"
#include "platform/YPlatformError.h"

#include <cerrno>
#include <string>

YString YGetSystemErrorText()
{
    int error = errno;  // before anything here can change it
    if (!YPlatformHasErrorText(error))
        return "No error description available.";
    std::string text = YPlatformErrorText(error);
    return YDecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
}
