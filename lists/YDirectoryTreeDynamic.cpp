#include "lists/YDirectoryTreeDynamic.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "ui/YControlContent.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>

namespace {

constexpr int kFolderIconSize = 16;
// A settings file is a line or two; anything far larger is not one.
constexpr int64_t kMaxSettingsBytes = 64 * 1024;

// The picture scaled down to fit size x size when it is larger; a smaller one stays as it is.
void FitIcon(const YBitmap& picture, YBitmap& bitmap, int size)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    if (w <= size && h <= size) {
        bitmap.CopyFrom(picture);
        return;
    }
    const int side = std::max(w, h);
    bitmap.ResizeFrom(picture, {std::max(1, int(int64_t(w) * size / side)),
                                std::max(1, int(int64_t(h) * size / side))});
}

// The folder's own ".directoryicon" into bitmap; false when there is none or it cannot be read.
bool LoadDirectoryIcon(const YString& folder, YBitmap& bitmap, int size)
{
    const YString file = YPathJoin(folder, ".directoryicon");
    if (!YFileExists(file))
        return false;
    YBitmap picture;
    try {
        picture.LoadPNGFile(file);
    } catch (const YException&) {
        return false;
    }
    if (picture.IsEmpty())
        return false;
    FitIcon(picture, bitmap, size);
    return true;
}

// The nearest ".directoryicon" from folder upwards.
bool LoadInheritedIcon(YString folder, YBitmap& bitmap, int size)
{
    for (; !folder.IsEmpty(); folder = YGetDirectoryPart(folder))
        if (LoadDirectoryIcon(folder, bitmap, size))
            return true;
    return false;
}

// The default style's icon for folders or files, stretched to size; false without a style.
bool LoadStandardIcon(bool folder, YBitmap& bitmap, int size)
{
    YWindows* windows = YGetWindows();
    YStyle* style = windows ? windows->GetDefaultStyle() : nullptr;
    if (!style)
        return false;
    const YStdIcon which = folder ? YStdIcon::Directory : YStdIcon::Report;
    YBitmap* icon = style->GetStdIcon(int(which), nullptr, 0);
    if (!icon || icon->IsEmpty())
        return false;
    if (icon->GetWidth() == size && icon->GetHeight() == size)
        bitmap.CopyFrom(*icon);
    else
        bitmap.ResizeFrom(*icon, {size, size});
    return true;
}

// The standard font a folder's ".dirsettings" names, or -1 without a readable one.
int32_t ReadDirectorySettingsFont(const YString& folder)
{
    const YString file = YPathJoin(folder, ".dirsettings");
    if (!YFileExists(file))
        return -1;
    int32_t font = -1;
    YCatchAll("Load directory settings", [&] {
        {
            YStdFileStream probe(file, Y_FILE_READ);
            if (probe.GetSize() > kMaxSettingsBytes)
                return;
        }
        YXMLItem settings;
        settings.LoadFromFile(file);
        if (settings.HasAttribute("font"))
            font = int32_t(YParseIdentifier<YStdFont>(settings.GetCachedAttribute()));
    });
    return font;
}

// Whether a listed entry is a folder for the tree: a directory, or a link to one.
bool IsFolderEntry(const YString& folder, const YFileEntry& entry)
{
    return entry.directory || (entry.link && YDirectoryExists(YPathJoin(folder, entry.name)));
}

} // namespace

// ---- items ----

YDirectoryTreeDynamic::YDirectoryTreeDynamic(const YString& rootPath, uint8_t itemMode)
    : name(rootPath), basePath(rootPath), mode(itemMode)
{
}

YDirectoryTreeDynamic::YDirectoryTreeDynamic(const YString& childName,
                                             YDirectoryTreeDynamic* parentItem)
    : name(childName), parent(parentItem), depth(parentItem->depth + 1),
      mode(uint8_t(parentItem->mode & kIcons))
{
}

YDirectoryTreeDynamic::~YDirectoryTreeDynamic()
{
    attached.Reset();
    children.DeleteAll();
}

void YDirectoryTreeDynamic::GetContent(YContentDataRef& out, YControl* tree, int)
{
    if (IsRoot()) {
        auto* control = dynamic_cast<YDirectoryTreeControl*>(tree);
        out = control ? control->GetFolderContent() : YContentDataRef(name, kSingleLineText);
        return;
    }
    Decorate();
    YContentDataRef content(name, kSingleLineText);
    YContentData& data = content.Edit();
    data.alignment = uint8_t(YAlignment::LeftCenter);
    YBitmap& shown = m_sharedIcon ? *m_sharedIcon : icon;
    if (!shown.IsEmpty())
        data.SetIconObject(&shown);
    if (font != -1)
        data.font = font;
    data.textFlags |= kNoWrap;
    out = std::move(content);
}

int YDirectoryTreeDynamic::GetChildCount()
{
    Scan();
    return children.GetCount();
}

YDirectoryTreeDynamic* YDirectoryTreeDynamic::GetChild(int index)
{
    Scan();
    return children[index];
}

bool YDirectoryTreeDynamic::IsLeaf()
{
    if (scanState & kScanned)
        return children.IsEmpty();
    if (scanState & kTested)
        return (scanState & kTestedEmpty) != 0;
    bool found = false;
    try {
        const YString path = BuildPath();
        YFileEnumerator enumerator(path, true, !path.IsEmpty(), nullptr);
        YFileEntry entry;
        while (!found && enumerator.Next(entry))
            found = IsFolderEntry(path, entry);
    } catch (const YException&) {
        // A folder that cannot be read (a drive without its medium) shows the box and opens empty.
        found = true;
    }
    scanState = uint8_t((scanState | kTested) & ~kTestedEmpty);
    if (!found)
        scanState |= kTestedEmpty;
    return !found;
}

void YDirectoryTreeDynamic::DropChildren()
{
    children.DeleteAll();
    m_childIcon.reset();
    scanState &= uint8_t(~kScanned);
}

void YDirectoryTreeDynamic::Close()
{
    flags &= ~uint32_t(YTreeItemFlags::kOpen);
    DropChildren();
}

void YDirectoryTreeDynamic::ResetState()
{
    flags &= ~uint32_t(YTreeItemFlags::kOpen | YTreeItemFlags::kCheckMask);
    DropChildren();
}

void YDirectoryTreeDynamic::Forget()
{
    DropChildren();
    scanState &= uint8_t(~(kTested | kTestedEmpty));
}

const YBitmap& YDirectoryTreeDynamic::GetIcon()
{
    Decorate();
    return m_sharedIcon ? *m_sharedIcon : icon;
}

int32_t YDirectoryTreeDynamic::GetFont()
{
    Decorate();
    return font;
}

YBitmap& YDirectoryTreeDynamic::GetChildIcon()
{
    if (!m_childIcon) {
        m_childIcon = std::make_unique<YBitmap>();
        const YString path = BuildPath();
        // What the walk from a child upwards meets after the child itself: this folder and
        // those above it ("/usr" goes straight to the end of the walk).
        const YString above = YGetDirectoryPart(YPathJoin(path, "x"));
        if (!LoadInheritedIcon(above, *m_childIcon, kFolderIconSize))
            LoadStandardIcon(true, *m_childIcon, kFolderIconSize);
    }
    return *m_childIcon;
}

void YDirectoryTreeDynamic::Decorate()
{
    if ((scanState & kDecorated) || !(mode & kIcons) || IsRoot())
        return;
    scanState |= kDecorated;
    const YString path = BuildPath();
    if (parent->IsRoot() && parent->basePath.IsEmpty()) {
        // A drive.
        YGetFileIcon(path, icon, kFolderIconSize);
        if (YVolumeDirectoryExists(path))
            font = ReadDirectorySettingsFont(path);
        return;
    }
    // The parent keeps its child icon as long as it keeps its children.
    if (!LoadDirectoryIcon(path, icon, kFolderIconSize))
        m_sharedIcon = &parent->GetChildIcon();
    font = ReadDirectorySettingsFont(path);
}

void YDirectoryTreeDynamic::Scan()
{
    if (scanState & kScanned)
        return;
    scanState |= kScanned;
    const YString path = BuildPath();
    YStringList names;
    try {
        // Links to folders are listed too (a link is never a directory to the enumerator).
        YFileEnumerator enumerator(path, true, !path.IsEmpty(), nullptr);
        YFileEntry entry;
        while (enumerator.Next(entry))
            if (IsFolderEntry(path, entry))
                names.Add(entry.name);
    } catch (const YException&) {
        // Unreadable: what was listed so far is shown.
    }
    if (names.GetCount() > 1)
        names.Sort(0, names.GetCount() - 1);
    YDirectoryTreeDynamic* last = nullptr;
    for (const YString& childName : names) {
        auto* child = new YDirectoryTreeDynamic(childName, this);
        child->previous = last;
        if (last)
            last->next = child;
        children.Add(child);
        last = child;
    }
}

YString YDirectoryTreeDynamic::BuildPath() const
{
    if (IsRoot())
        return basePath;
    const YDirectoryTreeDynamic* root = this;
    while (root->parent)
        root = root->parent;
    return YPathJoin(root->basePath, BuildRelativePath());
}

YString YDirectoryTreeDynamic::BuildRelativePath() const
{
    if (IsRoot())
        return YString();
    YString path = name;
    for (const YDirectoryTreeDynamic* p = parent; p && p->parent; p = p->parent)
        path = YPathJoin(p->name, path);
    return path;
}

// ---- icons ----

void YGetFileIcon(const YString& path, YBitmap& bitmap, int size)
{
    const bool folder = YDirectoryExists(path);
    if (folder && YVolumeDirectoryExists(path) && LoadInheritedIcon(path, bitmap, size))
        return;
    if (folder || YFileExists(path))
        LoadStandardIcon(folder, bitmap, size);
}
