/*
 * Turns errno values into text, fetched from the platform layer and decoded by YFromSystemText.
 */
#include "core/YSystemErrorText.h"

#include "core/YSystemText.h"
#include "platform/YPlatformError.h"

#include <cerrno>

YString YGetSystemErrorText()
{
    int error = errno;  // before anything here can change it
    if (!YPlatformHasErrorText(error))
        return "No error description available.";
    return YFromSystemText(YPlatformErrorText(error));
}

YString YSystemErrorSentence(int error)
{
    YString text = YFromSystemText(YPlatformErrorText(error));
    // An empty text stays empty; testing that first also keeps the index from being -1.
    if (!text.IsEmpty() && text[text.GetLength() - 1] != u'.')
        text.Append(".");
    return text;
}
