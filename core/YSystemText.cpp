#include "core/YSystemText.h"

#include "core/YUTF8.h"

std::string YToSystemText(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

YString YFromSystemText(const std::string& text)
{
    return YDecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
}
