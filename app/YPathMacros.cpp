#include "app/YPathMacros.h"

#include "app/YContainedName.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupWizardContext.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"

#include <utility>

namespace {

// No path the file functions take is longer; an expansion beyond it can only be a runaway macro.
constexpr int kMaxExpandedLength = 32767;

[[noreturn]] void ThrowUnavailable()
{
    throw YException(YTranslate("Could not retrieve system path."));
}

} // namespace

const char* const YPathMacros::kFolderNames[16] = {
    "data", "userdata", "user", "documents", "userdocuments", "programfiles", "components",
    "startmenu", "userstartmenu", "startmenuprograms", "userstartmenuprograms", "desktop",
    "userdesktop", "system", "fonts", "temp",
};

void YPathMacros::CreatePathMacros()
{
    m_names.DeleteAll();
    m_values.DeleteAll();
    for (int kind = 0; kind < 16; ++kind) {
        YCatchAll("Creating path macros", [&] {
            YString path = YGetSystemPath(kind);
            // A 32-bit process is given the folders of 32-bit programs; a 64-bit product goes
            // into their 64-bit counterparts.
            if (m_is64Bit != 0)
                path.ReplaceNoCase(" (x86)", "");
            AddPathMacro(kFolderNames[kind], path);
        });
    }
    AddPathMacro(kYExecutableExtension, kYExecutableExtension);
}

void YPathMacros::AddPathMacro(const YString& name, const YString& value)
{
    m_names.Add("{" + name + "}");
    m_values.Add(value);
}

YString YPathMacros::ExpandMacros(const YString& text) const
{
    YString result = text;
    // Each pass resolves at least one level of macros within macros, and there are no more
    // levels than entries: a pass beyond that which still replaces is a cycle.
    const int entries = m_names.GetCount();
    for (int pass = 0;; ++pass) {
        int replaced = 0;
        for (int i = 0; i < entries; ++i) {
            int count = result.ReplaceNoCase(m_names[i], m_values[i]);
            if (count != 0 && result.GetLength() > kMaxExpandedLength)
                ThrowUnavailable();
            replaced += count;
        }
        if (replaced == 0)
            break;
        if (pass >= entries)
            ThrowUnavailable();
    }
    // A folder macro still there would make a folder of that literal name.
    if (result.Find(u'{') != -1) {
        for (const char* name : kFolderNames) {
            if (result.FindNoCase("{" + YString(name) + "}") != -1)
                ThrowUnavailable();
        }
    }
    return result;
}

YString YAddDirectoryMacros(YSetupWizardContext& wizard)
{
    YPathMacros& macros = wizard.GetPathMacros();
    const YSetupDefinition definition(wizard.GetDefinition());
    YString mainPath;
    bool first = true;
    // Every directory needs its path, also one the page never showed: files may name it. All
    // are defined before any is expanded: one may name another that comes later.
    YList<YString> paths;
    for (YDefinitionDirectory& directory : definition.GetDirectories()) {
        YString path = directory.GetPath();
        macros.AddPathMacro(directory.GetId(), path);
        paths.Add(path);
    }
    for (const YString& path : paths) {
        // A path typed with macros in it must not become a folder of that literal name.
        const YString expanded = macros.ExpandMacros(path);
        if (std::exchange(first, false))
            mainPath = expanded;
    }
    if (first) {
        // The name comes from the payload: it must stay inside the data folder.
        const YString name = definition.GetInstallationName();
        if (!YIsContainedName(name, true))
            throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
        mainPath = YPathJoin(YGetSystemPath(Y_PATH_DATA), name);
    }
    return mainPath;
}
