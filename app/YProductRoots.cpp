#include "app/YProductRoots.h"

#include "app/YInstallFolders.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"

YProductRoots::YProductRoots(YXMLItem& state, const YString& mainPath)
{
    const YSetupDefinition definition(state);
    m_macros.CreatePathMacros();
    std::vector<YString> paths;
    for (const YDefinitionDirectory& directory : definition.GetDirectories()) {
        YCatchAll("A directory of the record", [&] {
            m_macros.AddPathMacro(directory.GetId(), directory.GetPath());
            paths.push_back(directory.GetPath());
        });
    }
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
    bool own = false;
    YCatchAll("A destination of the record",
              [&] { own = YIsFolderWithin(folder, m_macros.ExpandMacros(destination)); });
    return own;
}

std::vector<YString> YProductRoots::GetOwnFolders(const std::vector<YString>& made) const
{
    std::vector<YString> folders = m_roots;
    folders.insert(folders.end(), made.begin(), made.end());
    return folders;
}
