#pragma once
// YDirectoryTreeDynamic: the item of the directory tree, one drive or folder. Its sub-folders are
// read from the disk when the tree first asks for them and dropped again when it is closed;
// whether it has any is found out by reading entries until the first folder, so an expand box is
// drawn without listing. Rows may carry the folder's icon and the font its ".dirsettings" names,
// read once per item when its row is first drawn (or asked for), so opening a large folder reads
// nothing but its listing.
#include "core/YList.h"
#include "core/YObjectSlot.h"
#include "core/YString.h"
#include "graphics/YBitmap.h"
#include "lists/YTreeItemTraits.h"

#include <cstdint>
#include <memory>

class YControl;
class YContentDataRef;

class YDirectoryTreeDynamic {
public:
    // Bits of scanState.
    static constexpr uint8_t kScanned = 1, kTested = 2, kTestedEmpty = 4, kDecorated = 8;
    // Bits of mode.
    static constexpr uint8_t kIcons = 2;

    // A root item for path: name and base path are both the path.
    YDirectoryTreeDynamic(const YString& rootPath, uint8_t mode);
    // The attached object when owned, then the children with their subtrees.
    ~YDirectoryTreeDynamic();
    YDirectoryTreeDynamic(const YDirectoryTreeDynamic&) = delete;
    YDirectoryTreeDynamic& operator=(const YDirectoryTreeDynamic&) = delete;

    // The name: the item's id in saved state paths.
    YString GetText(YControl* = nullptr) const { return name; }
    // The root shows the control's root content; any other item its name, icon and font.
    void GetContent(YContentDataRef& out, YControl* tree, int flags);
    // With the icons mode: the folder's icon (empty without one) and the standard font index its
    // ".dirsettings" names (-1 for none), read on first use.
    const YBitmap& GetIcon();
    int32_t GetFont();
    // Both scan first when the item was not scanned.
    int GetChildCount();
    YDirectoryTreeDynamic* GetChild(int index);
    bool HasChildren() { return !IsLeaf(); }
    // True when the item has no sub-folders; before a scan only the first folder entry is read,
    // and a folder that cannot be read counts as one with sub-folders (it opens empty).
    bool IsLeaf();
    // Clears the open bit and drops the children (the test result stays).
    void Close();
    // Open and check bits cleared, children dropped: the next look lists the folder again.
    void ResetState();
    // Drops the children and forgets the scan and the sub-folder test.
    void Forget();
    // Reads the sub-folders into the children (sorted by folded name) unless already done. A
    // folder that cannot be listed keeps what was read so far.
    void Scan();

    // The full path: the root's base path with the names below it; with the empty root path it
    // starts with the drive ("T:/a", "/usr").
    YString BuildPath() const;
    // The same below the root; empty for the root.
    YString BuildRelativePath() const;
    bool IsRoot() const noexcept { return parent == nullptr; }
    bool IsScanned() const noexcept { return (scanState & kScanned) != 0; }

    YString name;
    YObjectSlot attached;
    uint32_t flags = YTreeItemFlags::kNew & ~YTreeItemFlags::kOpen;
    YDirectoryTreeDynamic* parent = nullptr;
    YDirectoryTreeDynamic* next = nullptr;
    YDirectoryTreeDynamic* previous = nullptr;
    int32_t depth = 0;
    uint8_t scanState = 0;
    YList<YDirectoryTreeDynamic, 2> children;
    YString basePath;
    uint8_t mode = 0;
    YBitmap icon;  // the item's own picture: a drive's, or its folder's ".directoryicon"
    int32_t font = -1;

private:
    // A child named name below this item (no links, icon and font not read yet).
    YDirectoryTreeDynamic(const YString& childName, YDirectoryTreeDynamic* parentItem);
    // Reads the icon and the font once.
    void Decorate();
    // The icon of children without a ".directoryicon" of their own: the nearest one above them,
    // else the standard folder icon; looked up once while the children are loaded.
    YBitmap& GetChildIcon();
    void DropChildren();

    std::unique_ptr<YBitmap> m_childIcon;
    // The parent's child icon, shown when the folder has no picture of its own: one bitmap for
    // all the siblings keeps a large folder's rows small and the picture in the cache.
    YBitmap* m_sharedIcon = nullptr;
};

static_assert(YTreeItem<YDirectoryTreeDynamic>);

// Loads the icon of a file or folder into bitmap at size pixels: the ".directoryicon" of a folder
// or of the nearest folder above it, else the default style's "directory" (folders and drives) or
// "report" (files) icon, stretched to size. Without either (no such file, no GUI singleton) the
// bitmap stays as it was.
void YGetFileIcon(const YString& path, YBitmap& bitmap, int size);
