#pragma once
// YPathMacros: the macro table of a setup (names in braces such as "{programfiles}" with their
// values) and the expansion of the paths written with it. The table holds the 16 system folders,
// "{.exe}" and, once the directories are chosen, one macro per directory id; names compare
// without regard to case, and an earlier entry wins over a later one of the same name.
#include "core/YList.h"
#include "core/YString.h"

#include <cstdint>

class YSetupWizardContext;

// The extension of the program's executable files; the installed copy is "setup" with it.
inline constexpr const char* kYExecutableExtension = ".exe";

class YPathMacros {
public:
    // Rebuilds the table: the 16 folders of YGetSystemPath in kind order, then "{.exe}". Under a
    // 64-bit configuration " (x86)" is removed from the folders. A folder that cannot be had is
    // left out.
    void CreatePathMacros();
    // Appends "{name}" and its value; an entry of the same name already there stays first.
    void AddPathMacro(const YString& name, const YString& value);
    // A copy of text with every macro of the table replaced, pass after pass, so that values
    // holding macros expand as well. A folder macro left in the result (its folder could not be
    // had), or macros that keep expanding into each other, throw "Could not retrieve system
    // path.". Braces that name no macro stay as written.
    YString ExpandMacros(const YString& text) const;

    // The chosen configuration installs 64-bit software; read by the next CreatePathMacros.
    void Set64Bit(int32_t flag) noexcept { m_is64Bit = flag; }
    int32_t Get64Bit() const noexcept { return m_is64Bit; }

    const YStringList& GetNames() const noexcept { return m_names; }
    const YStringList& GetValues() const noexcept { return m_values; }

    // The folder macros' names without braces, in kind order ("data" to "temp").
    static const char* const kFolderNames[16];

private:
    YStringList m_names;
    YStringList m_values;
    int32_t m_is64Bit = 0;
};

// The processing page's first step: for every "directory" of the wizard's definition, in
// document order, the macro of its required "id" with its required "path". A directory the page
// never showed ("windows" 0) needs a path of its own; a missing path fails. Returns the first
// directory's expanded path, the main path; without any directory the main path is the
// installation name ("installationname", else "name") in the common data folder, so the installed
// copy and its state get a folder of their own. No folder is made here: the installation makes
// them, under the product's lock, and records them.
YString YAddDirectoryMacros(YSetupWizardContext& wizard);
