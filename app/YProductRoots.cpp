/*
 * Works out from a product's record which folders and files belong to it, so that a later run
 * knows where it may delete. YProductRoots gathers the main path and the expanded directories;
 * YTakeRemovalPlaces then puts each enabled destination to Holds and disables in the state itself
 * those it refuses. The gathering functions wrap single items in YCatchAll, so one unreadable item
 * costs only itself, whereas YTakeRemovalPlaces lets a failure reading a destination reach its
 * caller.
 */
#include "app/YProductRoots.h"

#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YSetupDefinition.h"
#include "app/YShortcuts.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/files/YPath.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>

YProductRoots::YProductRoots(YXMLItem& state, const YString& mainPath)
{
    const YSetupDefinition definition(state);
    // Every directory is registered as a macro before any path is expanded, so the result does not
    // depend on the order of directories in the record.
    m_macros.CreatePathMacros();
    std::vector<YString> paths;
    for (const YDefinitionDirectory& directory : definition.GetDirectories()) {
        YCatchAll("A directory of the record", [&] {
            m_macros.AddPathMacro(directory.GetId(), directory.GetPath());
            paths.push_back(directory.GetPath());
        });
    }
    // The main path goes first and is taken as given, without macro expansion.
    m_roots.push_back(mainPath);
    for (const YString& path : paths)
        YCatchAll("A directory of the record",
                  [&] { m_roots.push_back(m_macros.ExpandMacros(path)); });
}

bool YProductRoots::Holds(const YString& folder, const YString& destination) const
{
    for (const YString& root : m_roots)
        if (YIsFolderWithin(folder, root))
            return true;
    // Stays false when the destination cannot be expanded, so a place that cannot be judged is not
    // taken for the product's.
    bool own = false;
    YCatchAll("A destination of the record", [&] {
        const YString named = m_macros.ExpandMacros(destination);
        own = YIsFolderWithin(folder, named);
        // An update's "removelastfilefrompath" takes a last name with a '.' off a place: the
        // folder above it is the destination's then, and only that folder.
        if (!own && YGetFileNamePart(named).Find(u'.') >= 0) {
            // With the destination "/opt/app/tool.bin", the folder "/opt/app" matches here, but
            // "/opt/app/data" does not. An empty cut is refused, or it would equal the empty path
            // of an unusable folder.
            const std::string cut = YFolderPathOf(YGetDirectoryPart(named));
            own = !cut.empty() && YFolderPathOf(folder) == cut;
        }
    });
    return own;
}

std::vector<YString> YProductRoots::GetOwnFolders(const std::vector<YString>& made) const
{
    std::vector<YString> folders = m_roots;
    folders.insert(folders.end(), made.begin(), made.end());
    return folders;
}

namespace {

// Whether something is at path, where that can be told: a place that is not there holds nothing
// that could not be deleted.
bool IsThere(const YString& path)
{
    if (!YIsFolderWithin(path, "/"))
        return true;
    YPlatformFileStatus status;
    const int error = YPlatformGetStatus(YToSystemText(path), false, status);
    // Only these two errors prove that nothing is there; any other, such as a denied access,
    // counts as something left behind.
    return error != ENOENT && error != ENOTDIR;
}

} // namespace

YProductPlaces YGetProductPlaces(YXMLItem& state, const YString& mainPath, int32_t adminRights)
{
    YProductPlaces found;
    // The roots are copied within this statement, as the YProductRoots they belong to ends with
    // it.
    found.roots = YProductRoots(state, mainPath).GetRoots();
    const auto add = [&found](const YDefinitionDestination& destination) {
        YCatchAll("A destination of the record", [&] {
            if (destination.IsEnabled())
                found.roots.push_back(destination.GetCurrentPath());
        });
    };
    // The inner catch loses one destination, this one the rest of the list; what was added before
    // stays.
    YCatchAll("The destinations of the record", [&] {
        for (const YDefinitionComponent& component : YSetupDefinition(state).GetComponents()) {
            add(component);
            for (const YDefinitionCopy& copy : component.GetCopies())
                add(copy);
        }
    });
    YCatchAll("The shortcuts' folders", [&] {
        found.places = YShortcutFolders(adminRights, YGetStartMenuFolder(adminRights), &state);
    });
    return found;
}

std::vector<YString> YGetProductFiles(YXMLItem& state, const YString& mainPath,
                                      int32_t adminRights)
{
    std::vector<YString> files;
    if (!mainPath.IsEmpty()) {
        files.push_back(YPathJoin(mainPath, YString("setup") + kYExecutableExtension));
        files.push_back(YPathJoin(mainPath, kYSetupStateFileName));
    }
    YCatchAll("The files of the record", [&] {
        // Local to this step: if planning throws halfway, no partial list of targets reaches
        // files.
        std::vector<YPlannedTarget> targets;
        YFileProcessor::PlanTargets(&state, targets);
        for (const YPlannedTarget& target : targets)
            files.push_back(target.path);
    });
    YCatchAll("The shortcuts of the record", [&] {
        for (const YString& file :
             YShortcutFiles(adminRights, YGetStartMenuFolder(adminRights), &state))
            files.push_back(file);
    });
    return files;
}

YRemovalPlaces YTakeRemovalPlaces(YXMLItem& state, const YProductRoots& roots, int32_t adminRights)
{
    YRemovalPlaces found;
    const auto leaveOrKeep = [&](YDefinitionDestination& destination, bool uninstall) {
        if (!destination.IsEnabled())
            return;
        const YString path = destination.GetCurrentPath();
        if (!uninstall || !roots.Holds(path, destination.GetDestination())) {
            found.left.push_back(path);
            // Only a destination refused for its place is counted, not one whose component is to
            // stay.
            found.outside += uninstall && IsThere(path) ? 1 : 0;
            destination.SetEnabled(false);
        } else {
            found.places.push_back(path);
        }
    };
    for (YDefinitionComponent& component : YSetupDefinition(state).GetComponents()) {
        // Copies follow their component's flag, but each place is tested by itself: a copy can be
        // left while its component is removed.
        const bool uninstall = component.IsUninstall();
        leaveOrKeep(component, uninstall);
        for (YDefinitionCopy& copy : component.GetCopies())
            leaveOrKeep(copy, uninstall);
    }
    found.places.insert(found.places.begin(), roots.GetRoots().begin(), roots.GetRoots().end());
    found.shortcutFolders = YShortcutFolders(adminRights, YGetStartMenuFolder(adminRights), &state);
    return found;
}
