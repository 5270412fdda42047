#include "app/UninstallThread.h"

#include "app/YExitStatus.h"
#include "app/YPathMacros.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YShortcuts.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/net/YSendFeedback.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"

#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <vector>

namespace {

// Deletes the product's entry below the list of installed programs. An entry already gone (taken
// away by hand, or by an earlier run that stopped later) counts as deleted. A name holding '\'
// would name another key, and the empty name the list itself: neither is deleted.
void DeleteUninstallEntry(const YString& name)
{
    YRegistryKey list;
    list.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    if (!YIsExactSystemText(name))
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    if (name.IsEmpty() || name.Find(u'\\') >= 0)
        throw YException("Cannot delete registry key " + name + ".", 0);
    const std::string native = YToSystemText(name);
    YPlatformRegistryHandle entry = nullptr;
    const int error = YPlatformRegistryOpenKey(list.GetHandle(), native, false, entry);
    if (error == ENOENT)
        return;
    if (error == 0)
        YPlatformRegistryCloseKey(entry);
    YRegistryKey::DeleteKey(list.GetHandle(), name);
}

// What an installation that was stopped left beside the installed copy and the state: their
// temporaries.
void RemoveUninstallTemporaries(const YString& mainPath)
{
    const std::string prefixes[] = {
        YToSystemText(YString("setup") + kYExecutableExtension + kYSetupTemporaryMarker),
        YToSystemText(YString(kYSetupStateFileName) + kYSetupStateTemporaryMarker)};
    YPlatformDirectory folder;
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.Open(YToSystemText(mainPath)) != 0 || folder.List(entries) != 0)
        return;
    for (const auto& [name, kind] : entries) {
        for (const std::string& prefix : prefixes) {
            if (kind == YPlatformFileKind::File && name.size() > prefix.size()
                && name.compare(0, prefix.size(), prefix) == 0) {
                folder.DeleteFile(name);
                break;
            }
        }
    }
}

// Every folder "setup.state" names (the directories chosen, the destinations of the files and
// copies, the main path) and the folders between a destination and the directory holding it.
void CollectUninstallFolders(YXMLItem& element, std::vector<std::string>& roots,
                             std::vector<std::string>& destinations)
{
    for (YXMLItem* child : element.GetChildren()) {
        if (YString::CompareNoCase(child->name, "directory") == 0 && child->HasAttribute("path"))
            roots.push_back(YToSystemText(child->GetAttribute("path", "")));
        if (child->HasAttribute("currentpath"))
            destinations.push_back(YToSystemText(child->GetAttribute("currentpath", "")));
        CollectUninstallFolders(*child, roots, destinations);
    }
}

std::string UninstallPathWithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool UninstallPathIsSameOrInside(const std::string& path, const std::string& root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0
                            && (root.back() == '/' || path[root.size()] == '/'));
}

// The folders of the installation that are empty now, deepest first. A folder holding anything
// (a file the user put there) stays, and so do the folders above it; nothing outside the
// directories of the installation is touched.
void RemoveEmptyInstallationFolders(YXMLItem& state, const YString& mainPath)
{
    std::vector<std::string> roots{UninstallPathWithoutSlash(YToSystemText(mainPath))};
    std::vector<std::string> destinations;
    CollectUninstallFolders(state, roots, destinations);
    for (std::string& root : roots)
        root = UninstallPathWithoutSlash(root);
    std::vector<std::string> folders;
    for (std::string folder : destinations) {
        for (folder = UninstallPathWithoutSlash(folder); !folder.empty();) {
            const bool inside = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
                return !root.empty() && UninstallPathIsSameOrInside(folder, root);
            });
            if (!inside)
                break;
            folders.push_back(folder);
            const size_t slash = folder.rfind('/');
            if (slash == std::string::npos || slash == 0)
                break;
            folder.resize(slash);
        }
    }
    for (const std::string& root : roots)
        if (!root.empty())
            folders.push_back(root);
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // Each from the deepest directory holding it, a level at a time: a folder on the way swapped
    // for a link is not followed. Not empty, or not there: it stays as it is.
    for (const std::string& folder : folders) {
        std::string holder;
        for (const std::string& root : roots)
            if (!root.empty() && root.size() > holder.size() && root != folder
                && UninstallPathIsSameOrInside(folder, root))
                holder = root;
        YPlatformDirectory parent;
        std::string name;
        if (holder.empty()) {
            if (YPlatformOpenParent(folder, parent, name) == 0)
                parent.RemoveDirectory(name);
            continue;
        }
        const size_t start = holder.back() == '/' ? holder.size() : holder.size() + 1;
        try {
            YRemoveDirectoryBelow(YFromSystemText(holder), YFromSystemText(folder.substr(start)));
        } catch (const YException&) {
        }
    }
}

} // namespace

UninstallThread::~UninstallThread() { WaitForEnd(-1); }

int UninstallThread::Run()
{
    m_errorText.Clear();
    bool failed = true;
    try {
        Uninstall();
        failed = false;
    } catch (const YException& e) {
        m_errorText = e.message;
    } catch (const std::exception& e) {
        m_errorText = YTranslate("The uninstallation has failed: ") + YFromSystemText(e.what());
    } catch (...) {
    }
    if (failed) {
        if (m_errorText.IsEmpty())
            m_errorText = YTranslate("The uninstallation has failed.");
        YReportExitStatus(YExitStatus::kFailed);
    }
    return 0;
}

void UninstallThread::Uninstall()
{
    YXMLItem& state = m_window->GetStateDocument();
    const YString mainPath = m_window->GetMainPath();
    m_adminRights = state.GetRequiredAttribute("adminrights").ToInt64(10) != 0;

    m_window->GetStatus().SetText(YTranslate("Removing files..."));
    // The installed copy stays, and the state file goes last: neither makes the folder that
    // holds them a failure.
    YStringList kept;
    kept.Add(YPathJoin(mainPath, YString("setup") + kYExecutableExtension));
    kept.Add(YPathJoin(mainPath, kYSetupStateFileName));
    m_processor.SetKeptFiles(kept);
    m_processor.CheckAndCopyFiles(&state, nullptr, nullptr, nullptr, nullptr,
                                  &m_window->GetProgress(), 1);

    YShortcutSettings settings;
    settings.adminRights = m_adminRights ? 1 : 0;
    settings.mainPath = mainPath;
    // A linked folder of the menu is skipped, and what it leads to stays: a failure each.
    int skipped = 0;
    try {
        skipped = YRemoveShortcuts(settings, YGetStartMenuFolder(settings.adminRights), &state);
    } catch (const YException&) {
        try {
            skipped = YRemoveShortcuts(
                settings, YGetSystemPath(m_adminRights ? Y_PATH_STARTMENU : Y_PATH_USERSTARTMENU),
                &state);
        } catch (const YException&) {
            m_processor.AddFailure();
        }
    }
    for (; skipped > 0; --skipped)
        m_processor.AddFailure();

    DeleteUninstallEntry(YSetupDefinition(state).GetInstallationName());
    RemoveUninstallTemporaries(mainPath);

    YDeleteFileBelow(mainPath, kYSetupStateFileName);

    // Without its state the installed copy can do nothing more: it goes too (a running program may
    // be unlinked here), and then every folder of the installation that is empty now.
    try {
        YDeleteFileBelow(mainPath, YString("setup") + kYExecutableExtension);
    } catch (const YException&) {
        m_processor.AddFailure();
    }
    RemoveEmptyInstallationFolders(state, mainPath);
    m_window->GetStatus().SetText(YTranslate("Done."));
}

YString YUninstallCompletionText(const UninstallThread& thread)
{
    if (!thread.GetErrorText().IsEmpty())
        return thread.GetErrorText();
    if (thread.GetFailures() <= 0)
        return YTranslate("Uninstallation has been completed.");
    return YTranslate("<b>Uninstallation has been completed.</b><p><p>Some of the files could not "
                      "be deleted. You may delete them manually, but they are completely "
                      "harmless.");
}

YString YMakeFeedbackNumber()
{
    const int16_t year = int16_t(YDateTime::NowUTC().year);
    const int32_t product = int32_t(uint32_t(int32_t(year)) * uint32_t(YGetFeedbackMultiplier()));
    return YString::FromInt64(int64_t(product));
}
