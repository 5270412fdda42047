/*
 * Shows folders as a tree that is read from disk as it is walked, and translates between items and
 * paths. The root holds the base path and each item below it just its name, so full paths are put
 * together by climbing the parents. Selection by path runs the other way: SelectSubdirectory makes
 * the path relative, SelectRelativePath looks it up with FindItemByPath, then opens, scrolls and
 * selects. Public methods lock and call one another while locked, so the locks must allow nesting;
 * the static Build functions take none.
 */
#include "lists/YDirectoryTreeControl.h"

#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenu.h"
#include "lists/YTreeControlTImpl.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

template class YTreeControlT<YDirectoryTreeDynamic>;

namespace {

constexpr int32_t kIconRowHeight = 18;

} // namespace

YDirectoryTreeControl::YDirectoryTreeControl(YControl* parent, const YString& name,
                                             const YString& rootPath, bool files, bool icons)
    : YTreeControlT<YDirectoryTreeDynamic>(parent, name)
{
    // Files are the file list's (lists/YFileListBox); this tree shows folders.
    if (files)
        throw YNotImplemented("YDirectoryTreeControl (files)");
    // The row height is only ever raised here; a larger one is kept.
    if (icons && GetItemHeight() < kIconRowHeight)
        SetItemHeight(kIconRowHeight);
    MakeRoot(rootPath, icons ? Item::kIcons : 0);
}

YDirectoryTreeControl::~YDirectoryTreeControl()
{
    // The menu goes in the destructor's body, before the members are destroyed, because its rows
    // use the bitmaps in m_driveIcons.
    if (m_ownsDrivesMenu)
        delete m_drivesMenu;
    m_drivesMenu = nullptr;
}

// Serves both the constructor and SetRootPath. Each call also resets the root row to the italic
// "Root", so content given earlier to SetFolderContent is lost when the root path changes.
void YDirectoryTreeControl::MakeRoot(const YString& path, uint8_t mode)
{
    auto* root = new Item(path, mode);
    root->flags |= YTreeItemFlags::kOpen;
    SetTreeFlags(uint8_t(GetTreeFlags() | kOwnsRoot));
    SetRoot(root);
    YContentDataRef content(YTranslate("Root"), kSingleLineText);
    content.Edit().font = int32_t(YStdFont::Italic);
    content.Edit().alignment = uint8_t(YAlignment::LeftCenter);
    SetFolderContent(content);
}

void YDirectoryTreeControl::SetRootPath(const YString& path)
{
    auto guard = WriteLock();
    Item* old = GetRoot();
    // Read before Clear, after which the old root must not be used. Without an old root, icons are
    // switched on.
    const uint8_t mode = old ? old->mode : uint8_t(Item::kIcons);
    Clear();
    MakeRoot(path, mode);
    Refresh();
}

void YDirectoryTreeControl::SetFolderContent(const YContentDataRef& content)
{
    auto guard = WriteLock();
    m_rootContent = content;
    InvalidateItem(GetRoot());
}

YContentDataRef YDirectoryTreeControl::GetFolderContent() const
{
    auto guard = ReadLock();
    return m_rootContent;
}

YString YDirectoryTreeControl::GetPath() const
{
    auto guard = ReadLock();
    Item* selected = GetSelected();
    return selected ? BuildItemPath(selected) : GetRootPath();
}

YString YDirectoryTreeControl::GetRootPath() const
{
    auto guard = ReadLock();
    Item* root = GetRoot();
    return root ? root->basePath : YString();
}

YString YDirectoryTreeControl::GetItemPath(Item* item) const
{
    auto guard = ReadLock();
    return item ? BuildItemPath(item) : GetRootPath();
}

YString YDirectoryTreeControl::BuildItemPath(const Item* item)
{
    return item ? item->BuildPath() : YString();
}

YString YDirectoryTreeControl::GetRelativePath() const
{
    auto guard = ReadLock();
    return BuildItemRelativePath(GetSelected());
}

YString YDirectoryTreeControl::GetItemRelativePath(Item* item) const
{
    auto guard = ReadLock();
    return BuildItemRelativePath(item);
}

YString YDirectoryTreeControl::BuildItemRelativePath(const Item* item)
{
    return item ? item->BuildRelativePath() : YString();
}

YDirectoryTreeDynamic* YDirectoryTreeControl::FindItemByPath(const YString& relativePath,
                                                             bool acceptPartial)
{
    auto guard = ReadLock();
    Item* current = GetRoot();
    if (!current)
        return nullptr;
    YString path = relativePath;
    path.ReplaceChar(u'\\', "/");
    YStringList components;
    // In an all-drives tree "/usr/lib" lies on the drive "/".
    if (current->basePath.IsEmpty() && !path.IsEmpty() && path[0] == u'/')
        components.Add("/");
    path.Split(u'/', components);
    for (const YString& component : components) {
        const int32_t index = FindChildByText(current, component);
        // For "a/b/c" where "b" has no child "c", a partial search returns "b" and an exact one
        // null. If even "a" is missing, the partial search returns the root.
        if (index < 0)
            return acceptPartial ? current : nullptr;
        current = current->GetChild(index);
    }
    return current;
}

void YDirectoryTreeControl::SelectRelativePath(const YString& relativePath, bool notify)
{
    auto guard = WriteLock();
    Item* item = FindItemByPath(relativePath, true);
    // With partial matches accepted, null can only mean that the tree has no root.
    if (!item)
        return;
    // The ancestors are opened first, since an item inside a closed folder has no row to scroll
    // to.
    SetOpenPath(item, true);
    EnsureVisible(item);
    SetSelected(item, notify);
}

void YDirectoryTreeControl::SelectSubdirectory(const YString& absolutePath, bool notify)
{
    // Separators are unified before the root is taken off: below the root "/home", "/home/a\b" is
    // looked up as "a/b".
    YString path = absolutePath;
    path.ReplaceChar(u'\\', "/");
    SelectRelativePath(YGetRelativePath(path, GetRootPath()), notify);
}

bool YDirectoryTreeControl::IsFixedItem(const Item* item) const
{
    if (!item || item->IsRoot())
        return true;
    // With the empty root path, "C:" is fixed but a folder inside it is not. With the root
    // "/home", its direct children can be changed too.
    return item->parent->IsRoot() && item->parent->basePath.IsEmpty();
}

// ---- registration ----

namespace {

void RegisterDirectoryTreeElements(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YDirectoryTreeControl>>(
        "directorytree", [](YControl* parent) {
            return new YDirectoryTreeControl(parent, YString(), YString(), false, true);
        }));
}

} // namespace

void YRegisterDirectoryTree()
{
    // Repeated calls add the registrar once, so the element is not registered twice.
    static std::once_flag once;
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterDirectoryTreeElements); });
}
