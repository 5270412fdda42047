#pragma once
// YRegistryKey: the holder of one open registry key, through which all of the setup engine's
// registry work goes; and the product's entry in the list of installed programs.
#include "core/YString.h"
#include "platform/YPlatformRegistry.h"

#include <cstdint>

class YSetupDefinition;

// Every failure is a YException (code 0) whose message is a fixed text, the key or value name
// and ".", untranslated; where the store refused something standing in the way, what it is and
// what to do follow (YRegistryObstacleText).
// What stood in the way of the calling thread's last store operation that failed with error, as
// a sentence for the user to act on (the file to remove, or the folder that cannot be used and
// why); empty when nothing was named.
YString YRegistryObstacleText(int error);

// The folder of the store that holds the list of installed programs ("" when it cannot be told).
YString YInstalledProgramsFolder();

// Whether this run may change the list of installed programs, asked before anything is done: a
// folder of the store that another user could change is named, followed by done ("Nothing has
// been installed."); a user without the rights gets noRights with the system's reason. Both
// throw a YException.
void YCheckInstalledProgramsWritable(const char* done, const char* noRights);

class YRegistryKey {
public:
    YRegistryKey() = default;
    ~YRegistryKey() { Close(); }
    YRegistryKey(const YRegistryKey&) = delete;
    YRegistryKey& operator=(const YRegistryKey&) = delete;

    // Opens path below root and holds it instead of the key held so far; a failure keeps that key.
    // "Cannot open registry key {path}."
    void Open(YPlatformRegistryHandle root, const YString& path);
    // The same, making the key (and the keys on its way) when missing.
    // "Cannot create registry key {path}."
    void Create(YPlatformRegistryHandle parent, const YString& path);
    // Deletes the key name below key with its values; the held key stays as it is.
    // "Cannot delete registry key {name}."
    static void DeleteKey(YPlatformRegistryHandle key, const YString& name);

    // The value as text: strings up to their first zero (unexpanded; of a list the first string),
    // numbers as signed decimals, other types empty. "Cannot get registry value {name}."
    YString GetString(const YString& name) const;
    // "Cannot set registry value {name}."
    void SetDWord(const YString& name, int32_t value);
    void SetString(const YString& name, const YString& value);

    // Gives the held key back; nothing when none is held.
    void Close() noexcept;
    // The held key, null when none.
    YPlatformRegistryHandle GetHandle() const noexcept { return m_key; }

private:
    YPlatformRegistryHandle m_key = nullptr;
};

// The list of installed programs, below Y_HKEY_LOCAL_MACHINE.
inline constexpr const char* kYUninstallListPath =
    "software\\microsoft\\windows\\currentversion\\uninstall";
// The maker, as the list shows it, and the maker's web site (a setting of the build).
inline constexpr const char* kYPublisher = "Korvanta";
extern const char* const kYMakerWebAddress;

// Opens the list in key, creates the product's entry below it (named by the definition's
// installation name) and writes its eight values; key holds the entry afterwards. installedCopy is
// the installed copy of the installer, '/'-separated. A name that is empty or holds '\' would put
// the values into the list itself or into another key: it throws
// "Cannot create registry key {name}." before anything is written.
void YWriteUninstallEntry(YRegistryKey& key, const YSetupDefinition& definition,
                          const YString& installedCopy);

// The folder of the product's installed copy, as the uninstall entry named installationName says.
// "Cannot open registry key {name}." (or the value's failure) when there is no such entry.
YString YFindInstalledFolder(const YString& installationName);
