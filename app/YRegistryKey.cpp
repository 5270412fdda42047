#include "app/YRegistryKey.h"

#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "core/YSystemText.h"
#include "io/files/YPath.h"

#ifndef Y_MAKER_WEB_ADDRESS
#define Y_MAKER_WEB_ADDRESS "https://korvanta.example/"
#endif

const char* const kYMakerWebAddress = Y_MAKER_WEB_ADDRESS;

namespace {

[[noreturn]] void Fail(const char* text, const YString& name)
{
    throw YException(YString(text) + name + ".", Y_ERROR_GENERAL);
}

// The text up to the first zero.
YString FirstString(const std::string& text)
{
    return YFromSystemText(text.substr(0, text.find('\0')));
}

} // namespace

void YRegistryKey::Open(YPlatformRegistryHandle root, const YString& path)
{
    YPlatformRegistryHandle key = nullptr;
    if (YPlatformRegistryOpenKey(root, YToSystemText(path), false, key) != 0)
        Fail("Cannot open registry key ", path);
    Close();
    m_key = key;
}

void YRegistryKey::Create(YPlatformRegistryHandle parent, const YString& path)
{
    YPlatformRegistryHandle key = nullptr;
    if (YPlatformRegistryOpenKey(parent, YToSystemText(path), true, key) != 0)
        Fail("Cannot create registry key ", path);
    Close();
    m_key = key;
}

void YRegistryKey::DeleteKey(YPlatformRegistryHandle key, const YString& name)
{
    if (YPlatformRegistryDeleteKey(key, YToSystemText(name)) != 0)
        Fail("Cannot delete registry key ", name);
}

YString YRegistryKey::GetString(const YString& name) const
{
    YPlatformRegistryValue value;
    if (YPlatformRegistryGetValue(m_key, YToSystemText(name), value) != 0)
        Fail("Cannot get registry value ", name);
    switch (value.type) {
    case Y_REG_SZ:
    case Y_REG_EXPAND_SZ:
    case Y_REG_MULTI_SZ: return FirstString(value.text);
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
    if (YPlatformRegistrySetValue(m_key, YToSystemText(name), data) != 0)
        Fail("Cannot set registry value ", name);
}

void YRegistryKey::SetString(const YString& name, const YString& value)
{
    YPlatformRegistryValue data;
    data.type = Y_REG_SZ;
    data.text = YToSystemText(value);
    if (YPlatformRegistrySetValue(m_key, YToSystemText(name), data) != 0)
        Fail("Cannot set registry value ", name);
}

void YRegistryKey::Close() noexcept
{
    YPlatformRegistryCloseKey(m_key);
    m_key = nullptr;
}

void YWriteUninstallEntry(YRegistryKey& key, const YSetupDefinition& definition,
                          const YString& installedCopy)
{
    const YString name = definition.GetInstallationName();
    // The guard must see the key name the store gets.
    if (!YIsExactSystemText(name))
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    if (name.IsEmpty() || name.Find(u'\\') >= 0)
        Fail("Cannot create registry key ", name);
    const YString displayName = definition.GetName();

    YString path = installedCopy;
    path.ReplaceChar(u'/', "\\");
    const int separator = path.FindLast(u'\\');
    const YString location = separator >= 0 ? path.Substring(0, separator) : YString();

    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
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
    key.Open(key.GetHandle(), installationName);
    const YString uninstallString = key.GetString("UninstallString");
    key.Close();
    return YGetDirectoryPart(YMakeAbsolutePath(uninstallString));
}
