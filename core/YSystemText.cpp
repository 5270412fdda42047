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

bool YIsExactSystemText(const YString& text)
{
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const YChar unit = text[i];
        if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}
