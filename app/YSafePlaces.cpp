/*
 * Runs the safe folder walk over the product's places and words its refusals for the user.
 * YOpenProductFolder is the shared way in: the checking pass throws at the first refused place,
 * while the narrowing pass ignores the result and goes on. The folders read from the setup record
 * come back as a set of path strings.
 */
#include "app/YSafePlaces.h"

#include "app/YInstallFolders.h"
#include "app/YSetupDefinition.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"

#include <cerrno>

YString YUnsafeFolderText(const std::string& level, YPlatformUnsafeReason reason)
{
    // The starting text also serves any reason not tested below, so a new enumerator needs its own
    // branch to get its own wording.
    const char* format = "The folder \"{0}\" cannot be used: other users may write into it.";
    if (reason == YPlatformUnsafeReason::ForeignLink)
        format = "The folder \"{0}\" cannot be used: it is a link that another user could change.";
    else if (reason == YPlatformUnsafeReason::ForeignOwner)
        format = "The folder \"{0}\" cannot be used: it belongs to another user.";
    // Translation comes before the level is filled in, because the lookup needs the text with {0}
    // still in it.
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
    // A link refused for a level on its way: that level is the one to mend.
    YString message = walk.cause.empty() ? YUnsafeFolderText(walk.level, walk.reason)
                                         : YUnsafeFolderText(walk.cause, walk.causeReason);
    // The tail is a sentence translated on its own, so it must read well after the full stop of
    // the first.
    if (tail)
        message.Append(" ").Append(YTranslate(tail));
    return YException(message, Y_ERROR_OPEN);
}

int YOpenProductFolder(const YString& path, bool create, YPlatformDirectory& folder,
                       YPlatformSafeWalk& walk)
{
    // When no folder path results, EINVAL is returned before the walk starts, so walk then names
    // no level.
    const std::string absolute = YFolderPathOf(YMakeAbsolutePath(path));
    return absolute.empty() ? EINVAL : YPlatformOpenSafeFolder(absolute, create, folder, walk);
}

void YCheckProductPlaces(const std::vector<YString>& places,
                         const std::function<bool(const std::string& level)>& narrow,
                         const char* tail, bool lookOnly)
{
    for (const YString& place : places) {
        // A fresh walk for each place keeps a level or cause noted for one out of the message for
        // the next.
        YPlatformSafeWalk walk;
        walk.narrow = narrow;
        walk.lookOnly = lookOnly;
        walk.filesGoIn = true;
        YPlatformDirectory folder;
        // The error alone does not decide: it is judged together with the walk, and only a refusal
        // throws. Passing false for create means a missing place is not made by the check.
        if (YPlatformSafeWalkRefused(YOpenProductFolder(place, false, folder, walk), walk))
            throw YUnsafeFolderError(walk, tail);
    }
}

void YNarrowProductFolders(const std::vector<YString>& places,
                           const std::function<bool(const std::string& level)>& narrow) noexcept
{
    // The guard surrounds the whole loop: an error value from one place does not stop the others,
    // but an exception skips the places still to come.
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

std::set<std::string> YRecordedProductFolders(const YString& mainPath)
{
    std::set<std::string> folders;
    YCatchAll("The earlier record", [&] {
        const YString statePath = YPathJoin(mainPath, kYSetupStateFileName);
        if (!YFileExists(statePath))
            return;
        YXMLItem state;
        YLoadSetupState(state, statePath, false);
        std::vector<YString> made;
        YReadCreatedFolders(state, made);
        // Uses the same conversion that YOpenProductFolder applies before its walk, so both sides
        // spell a folder alike. Duplicates in the record merge in the set.
        for (const YString& folder : made)
            folders.insert(YFolderPathOf(folder));
    });
    return folders;
}
