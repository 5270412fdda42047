#pragma once
// YDirectoryTreeControl: the tree of drives and folders below a root path (the empty path: all
// drives), filled on demand from the disk, found and selected by path. It can carry a row of
// buttons that create, rename and delete folders, jump to well-known places and pick a drive from
// a menu (the action panel, lists/YDirectoryActions.cpp).
#include "core/YList.h"
#include "lists/YDirectoryTreeDynamic.h"
#include "lists/YTreeControlT.h"
#include "ui/YControlContent.h"

class YBitmap;
class YLayout;
class YMenu;

// Instantiated once, in lists/YDirectoryTreeControl.cpp.
extern template class YTreeControlT<YDirectoryTreeDynamic>;

class YDirectoryTreeControl : public YTreeControlT<YDirectoryTreeDynamic> {
public:
    using Item = YDirectoryTreeDynamic;

    // The root item for rootPath, open; with icons rows are at least 18 high and show folder
    // icons and ".dirsettings" fonts. The tree lists folders only: files must be false.
    YDirectoryTreeControl(YControl* parent, const YString& name, const YString& rootPath,
                          bool files, bool icons);
    YDirectoryTreeControl(YControl* parent, const YString& name, const YString& rootPath,
                          bool icons)
        : YDirectoryTreeControl(parent, name, rootPath, false, icons) {}
    // The drives menu when owned, and the drive icons.
    ~YDirectoryTreeControl() override;

    // A new open root for path (with the old root's mode); selection and top row start over.
    void SetRootPath(const YString& path);
    // The root row's content ("Root" in italics until replaced).
    void SetFolderContent(const YContentDataRef& content);
    YContentDataRef GetFolderContent() const;

    // The selected item's full path, or the root path when nothing is selected.
    YString GetPath() const;
    YString GetRootPath() const;
    // The item's full path; the root path for null.
    YString GetItemPath(Item* item) const;
    static YString BuildItemPath(const Item* item);
    // Relative to the root; empty for the root or no item.
    YString GetRelativePath() const;
    YString GetItemRelativePath(Item* item) const;
    static YString BuildItemRelativePath(const Item* item);
    // Walks the '/'-separated path from the root, reading folders on the way; a child named
    // exactly so is taken before one that only matches with case and accents folded. A missing
    // component gives the deepest item found with acceptPartial, else null; the empty path the
    // root. In an all-drives tree a leading '/' is the drive "/".
    Item* FindItemByPath(const YString& relativePath, bool acceptPartial);
    // The item found (partial matches accepted) gets its ancestors opened, is scrolled into
    // view and selected; notify raises the selection event.
    void SelectRelativePath(const YString& relativePath, bool notify);
    void SelectSubdirectory(const YString& absolutePath, bool notify);
    // True for the items that stand for no folder to change: the root and the drives of an
    // all-drives tree.
    bool IsFixedItem(const Item* item) const;

    // ---- the action panel (lists/YDirectoryActions.cpp) ----
    // "create", "rename" and "delete" placed by layout (a new bottom layout when null); on an
    // all-drives tree also the quick places "0".."3" and "Drives" in a second bottom layout.
    void BuildActionPanel(YLayout* layout);
    void OnCreateDirectory();
    void OnRenameDirectory();
    void OnDeleteDirectory();
    // place: -1 for all drives, else a YGetSystemPath kind.
    void OnQuickPlace(int32_t place);
    void OnDrives();
    void OnDriveChosen();
    YMenu* GetDrivesMenu() const noexcept { return m_drivesMenu; }
    const YStringList& GetDrivePaths() const noexcept { return m_drivePaths; }

private:
    void MakeRoot(const YString& path, uint8_t mode);
    // The error box owned by the tree with the exception's message.
    void ShowFailure(const YString& message);

    YContentDataRef m_rootContent;
    YMenu* m_drivesMenu = nullptr;
    bool m_ownsDrivesMenu = true;
    YStringList m_drivePaths;
    YOwnedList<YBitmap> m_driveIcons;
};

// Start-up: registers the element "directorytree" (all drives, icons on) with the interface
// loader.
void YRegisterDirectoryTree();
