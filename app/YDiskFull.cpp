/*
 * Recognises the errno values that mean no room is left and builds the matching exception, which
 * names the folder and carries the stream error code.
 */
#include "app/YDiskFull.h"

#include "core/YFormatter.h"
#include "core/YTranslationTable.h"

#include <cerrno>

bool YIsDiskFull(int error) noexcept { return error == ENOSPC || error == EDQUOT; }

YException YDiskFullError(const YString& folder)
{
    return YException(YFormatter(YTranslate("The disk that holds \"{0}\" is full. Please free "
                                            "some space on it and try again."))
                          .Arg(folder)
                          .GetText(),
                      Y_ERROR_STREAM);
}
