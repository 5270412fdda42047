/*
 * Writes and reads a product's entry in the list of installed programs, and turns the registry
 * store's error numbers into messages a user can act on. YRegistryKey holds one open key at a
 * time, and its failures go through Fail, which tells a full disk by its folder and adds whatever
 * obstacle the store recorded. YWriteUninstallEntry steps from the list into the product's key and
 * fills it; YFindInstalledFolder takes the same path and gets the installation folder back from
 * "UninstallString".
 */
#include "app/YRegistryKey.h"

#include "app/YDiskFull.h"
#include "app/YSafePlaces.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"

#include <cerrno>

#ifndef Y_MAKER_WEB_ADDRESS
// Applies only when the build defines no address of its own; the value is written to each entry as
// "URLInfoAbout".
#define Y_MAKER_WEB_ADDRESS "https://korvanta.example/"
#endif

const char* const kYMakerWebAddress = Y_MAKER_WEB_ADDRESS;

namespace {

// where: the key whose folder the operation wrote into, for a full disk.
[[noreturn]] void Fail(const char* text, const YString& name, int error = 0,
                       YPlatformRegistryHandle where = nullptr)
{
    // As every full disk is told: by the folder, and what to do.
    if (YIsDiskFull(error) && where)
        throw YDiskFullError(YFromSystemText(YPlatformRegistryKeyFolder(where)));
    YString message = YString(text) + name + ".";
    // Empty for error 0 too, so a caller that rejects a name by itself gets the plain sentence.
    const YString obstacle = YRegistryObstacleText(error);
    if (!obstacle.IsEmpty())
        message.Append(" ").Append(obstacle);
    throw YException(message, Y_ERROR_GENERAL);
}

// The text up to the first zero.
YString FirstString(const std::string& text)
{
    // Without a zero, find gives npos and the whole text is kept; a list holding "a" and "b" gives
    // "a".
    return YFromSystemText(text.substr(0, text.find('\0')));
}

} // namespace

YString YRegistryObstacleText(int error)
{
    const YPlatformRegistryObstacle& obstacle = YPlatformRegistryLastObstacle();
    // The recorded obstacle counts only beside EPERM; with another error it may belong to an
    // earlier call. Callers take the empty string as nothing to add.
    if (error != EPERM || obstacle.path.empty())
        return YString();
    // The advice to remove the folder is given only for one inside the store; a folder outside it
    // is just named with its reason.
    if (obstacle.folder && obstacle.inStore)
        return YUnsafeFolderText(obstacle.path, obstacle.reason) + " "
               + YTranslate("Please remove it and try again.");
    if (obstacle.folder)
        return YUnsafeFolderText(obstacle.path, obstacle.reason);
    return YFormatter(YTranslate("The file \"{0}\" is in the way: it is not this program's own. "
                                 "Please remove it and try again."))
        .Arg(YFromSystemText(obstacle.path))
        .GetText();
}

YString YInstalledProgramsFolder()
{
    YPlatformRegistryHandle list = nullptr;
    if (YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list) != 0)
        return YString();
    // Taken while the key is open, as the handle is gone after the next line.
    const std::string folder = YPlatformRegistryKeyFolder(list);
    YPlatformRegistryCloseKey(list);
    return YFromSystemText(folder);
}

void YCheckInstalledProgramsWritable(const char* done, const char* noRights)
{
    YPlatformRegistryHandle list = nullptr;
    int error = YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list);
    if (error == 0) {
        error = YPlatformRegistryCheckWritable(list);
        YPlatformRegistryCloseKey(list);
    }
    // A folder in the way gets its own message, ending in the caller's text done; every other
    // failure is told by noRights with the system's reason.
    const YPlatformRegistryObstacle& obstacle = YPlatformRegistryLastObstacle();
    if (error == EPERM && obstacle.folder && !obstacle.path.empty())
        throw YException(YUnsafeFolderText(obstacle.path, obstacle.reason) + " " + YTranslate(done),
                         Y_ERROR_GENERAL);
    if (error != 0)
        throw YFileSystemError(noRights, error);
}

void YRegistryKey::Open(YPlatformRegistryHandle root, const YString& path)
{
    YPlatformRegistryHandle key = nullptr;
    if (const int error = YPlatformRegistryOpenKey(root, YToSystemText(path), false, key))
        Fail("Cannot open registry key ", path, error, root);
    // The old key is closed only after the new one is open, since root may be this object's own
    // handle, as in YFindInstalledFolder. It also means that a failed Open leaves the old key in
    // place.
    Close();
    m_key = key;
}

void YRegistryKey::Create(YPlatformRegistryHandle parent, const YString& path)
{
    YPlatformRegistryHandle key = nullptr;
    if (const int error = YPlatformRegistryOpenKey(parent, YToSystemText(path), true, key))
        Fail("Cannot create registry key ", path, error, parent);
    // Same order as in Open: YWriteUninstallEntry passes this key's own handle as parent, and Fail
    // may still need it to name the folder.
    Close();
    m_key = key;
}

void YRegistryKey::DeleteKey(YPlatformRegistryHandle key, const YString& name)
{
    if (const int error = YPlatformRegistryDeleteKey(key, YToSystemText(name)))
        Fail("Cannot delete registry key ", name, error, key);
}

YString YRegistryKey::GetString(const YString& name) const
{
    YPlatformRegistryValue value;
    // No key is passed to Fail, because a read writes nothing that could fill a disk.
    if (const int error = YPlatformRegistryGetValue(m_key, YToSystemText(name), value))
        Fail("Cannot get registry value ", name, error);
    switch (value.type) {
    case Y_REG_SZ:
    case Y_REG_EXPAND_SZ:
    case Y_REG_MULTI_SZ: return FirstString(value.text);
    // Read as signed, the reverse of SetDWord: -1 is stored as 4294967295 and comes back as "-1".
    case Y_REG_DWORD: return YString::FromInt(int32_t(uint32_t(value.number)));
    case Y_REG_QWORD: return YString::FromInt64(int64_t(value.number));
    default: return YString();
    }
}

void YRegistryKey::SetDWord(const YString& name, int32_t value)
{
    YPlatformRegistryValue data;
    data.type = Y_REG_DWORD;
    data.number = uint32_t(value);
    if (const int error = YPlatformRegistrySetValue(m_key, YToSystemText(name), data))
        Fail("Cannot set registry value ", name, error, m_key);
}

void YRegistryKey::SetString(const YString& name, const YString& value)
{
    YPlatformRegistryValue data;
    data.type = Y_REG_SZ;
    data.text = YToSystemText(value);
    if (const int error = YPlatformRegistrySetValue(m_key, YToSystemText(name), data))
        Fail("Cannot set registry value ", name, error, m_key);
}

void YRegistryKey::Close() noexcept
{
    YPlatformRegistryCloseKey(m_key);
    // Cleared so that a later Close, including the one inside Open or Create, does not release the
    // same handle twice.
    m_key = nullptr;
}

void YWriteUninstallEntry(YRegistryKey& key, const YSetupDefinition& definition,
                          const YString& installedCopy)
{
    const YString name = definition.GetInstallationName();
    // The guard must see the key name the store gets.
    if (!YIsExactSystemText(name))
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    // A '\' would make the name a path to a deeper key, and an empty one would mean the list
    // itself.
    if (name.IsEmpty() || name.Find(u'\\') >= 0)
        Fail("Cannot create registry key ", name);
    const YString displayName = definition.GetName();

    YString path = installedCopy;
    // The entry holds paths with '\': "/opt/app/setup" becomes "\opt\app\setup", its last
    // separator is at 8, and the location is "\opt\app".
    path.ReplaceChar(u'/', "\\");
    const int separator = path.FindLast(u'\\');
    const YString location = separator >= 0 ? path.Substring(0, separator) : YString();

    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    // From here on key is the product's own entry, no longer the list, and it is still open when
    // the function returns.
    key.Create(key.GetHandle(), name);
    key.SetString("DisplayName", displayName);
    key.SetString("InstallLocation", location);
    key.SetString("UninstallString", path);
    key.SetString("DisplayIcon", path);
    key.SetString("Publisher", kYPublisher);
    key.SetString("URLInfoAbout", kYMakerWebAddress);
    key.SetDWord("NoModify", 1);
    key.SetDWord("NoRepair", 1);
}

YString YFindInstalledFolder(const YString& installationName)
{
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    // An empty name would read the list itself, one with '\' another key.
    if (installationName.IsEmpty() || installationName.Find(u'\\') >= 0)
        Fail("Cannot open registry key ", installationName);
    // The list's handle is the parent here and is replaced by the product's key once that is open;
    // a product without an entry ends in Fail's exception, not in an empty folder.
    key.Open(key.GetHandle(), installationName);
    const YString uninstallString = key.GetString("UninstallString");
    key.Close();
    return YGetDirectoryPart(YMakeAbsolutePath(uninstallString));
}
