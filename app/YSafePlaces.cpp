#include "app/YSafePlaces.h"

#include "app/YInstallFolders.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YPath.h"

#include <cerrno>

YString YUnsafeFolderText(const std::string& level, YPlatformUnsafeReason reason)
{
    const char* format = "The folder \"{0}\" cannot be used: other users may write into it.";
    if (reason == YPlatformUnsafeReason::ForeignLink)
        format = "The folder \"{0}\" cannot be used: it is a link that another user could change.";
    else if (reason == YPlatformUnsafeReason::ForeignOwner)
        format = "The folder \"{0}\" cannot be used: it belongs to another user.";
    return YFormatter(YTranslate(format)).Arg(YFromSystemText(level)).GetText();
}

YString YUnsafeFileText(const YString& path, YPlatformUnsafeFile why)
{
    const char* format = "The file \"{0}\" cannot be used: other users may write into it.";
    if (why == YPlatformUnsafeFile::NotRegular)
        format = "The file \"{0}\" cannot be used: it is not a regular file.";
    else if (why == YPlatformUnsafeFile::ForeignOwner)
        format = "The file \"{0}\" cannot be used: it belongs to another user.";
    else if (why == YPlatformUnsafeFile::SeveralNames)
        format = "The file \"{0}\" cannot be used: it has more than one name.";
    return YFormatter(YTranslate(format)).Arg(path).GetText();
}

YException YUnsafeFolderError(const YPlatformSafeWalk& walk, const char* tail)
{
    YString message = YUnsafeFolderText(walk.level, walk.reason);
    if (tail)
        message.Append(" ").Append(YTranslate(tail));
    return YException(message, Y_ERROR_OPEN);
}

int YOpenProductFolder(const YString& path, bool create, YPlatformDirectory& folder,
                       YPlatformSafeWalk& walk)
{
    const std::string absolute = YFolderPathOf(YMakeAbsolutePath(path));
    return absolute.empty() ? EINVAL : YPlatformOpenSafeFolder(absolute, create, folder, walk);
}

void YCheckProductPlaces(const std::vector<YString>& places,
                         const std::function<bool(const std::string& level)>& narrow,
                         const char* tail)
{
    for (const YString& place : places) {
        YPlatformSafeWalk walk;
        walk.narrow = narrow;
        walk.filesGoIn = true;
        YPlatformDirectory folder;
        if (YPlatformSafeWalkRefused(YOpenProductFolder(place, false, folder, walk), walk))
            throw YUnsafeFolderError(walk, tail);
    }
}

void YNarrowProductFolders(const std::vector<YString>& places,
                           const std::function<bool(const std::string& level)>& narrow) noexcept
{
    YCatchAll("Narrowing the product's folders", [&] {
        for (const YString& place : places) {
            YPlatformSafeWalk walk;
            walk.narrow = narrow;
            walk.filesGoIn = true;
            YPlatformDirectory folder;
            YOpenProductFolder(place, false, folder, walk);
        }
    });
}
