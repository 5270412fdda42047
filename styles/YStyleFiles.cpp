/*
 * Locates the folder of the textured styles and picks a style file in it. Files are only tested
 * for existence or listed, not opened, so the path returned may still fail to load.
 */
#include "styles/YStyleFiles.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileFilter.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"

namespace {

const char* const kExtension = "yrf";

YString StyleFileName(const YString& name)
{
    return name + "." + kExtension;
}

}  // namespace

YString YGetTexturedStylesDirectory(const YString& override)
{
    if (!override.IsEmpty())
        return override;
    YString user = YPathJoin(YGetSystemPath(Y_PATH_USERDATA), "YTexturedStyles");
    if (YDirectoryExists(user))
        return user;
    return YPathJoin(YGetSystemPath(Y_PATH_DATA), "YTexturedStyles");
}

YString YChooseStyleFile(const YString& directory, YString& name, const YString& defaultName)
{
    YString chosen = name.IsEmpty() ? defaultName : name;
    YString path = YPathJoin(directory, StyleFileName(chosen));
    // Falls back to the default name; the test below then checks whichever path is current, so the
    // folder is listed only when neither file exists.
    if (!YFileExists(path)) {
        chosen = defaultName;
        path = YPathJoin(directory, StyleFileName(chosen));
    }
    if (!YFileExists(path)) {
        YFileFilterList filters;
        filters.Add(new YFileFilter(YString(), kExtension));
        YStringList files;
        YGetFileList(false, true, YString(), directory, false, files, &filters, nullptr);
        if (files.GetCount() == 0)
            throw YException(YTranslate("No styles are available. Please reinstall the software."), 0);
        path = files[0];
        // The title is what StyleFileName needs to build this path again from the stored name.
        chosen = YGetFileTitle(path);
    }
    name = chosen;
    return path;
}
