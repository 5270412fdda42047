#include "lists/YDirectoryTreeDynamic.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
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
#include <optional>

namespace {

constexpr int kIconSize = 16;
constexpr uint8_t kSingleLineText = 0x18;
constexpr uint8_t kNoWrap = 0x10;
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

// The icons of one folder's children: what lies above them is looked up once for all of them.
class YChildIcons {
public:
    void Load(const YString& childPath, YBitmap& bitmap)
    {
        if (LoadDirectoryIcon(childPath, bitmap, kIconSize))
            return;
        const YString above = YGetDirectoryPart(childPath);
        if (!m_inherited || above != m_inheritedFrom) {
            m_inheritedFrom = above;
            m_inherited.emplace();
            if (!LoadInheritedIcon(above, *m_inherited, kIconSize))
                m_inherited->Free();
        }
        if (!m_inherited->IsEmpty()) {
            bitmap.CopyFrom(*m_inherited);
            return;
        }
        if (!m_standard) {
            m_standard.emplace();
            LoadStandardIcon(true, *m_standard, kIconSize);
        }
        if (!m_standard->IsEmpty())
            bitmap.CopyFrom(*m_standard);
    }

private:
    YString m_inheritedFrom;
    std::optional<YBitmap> m_inherited;
    std::optional<YBitmap> m_standard;
};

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

void YDirectoryTreeDynamic::GetContent(YContentDataRef& out, YControl* tree, int) const
{
    if (IsRoot()) {
        auto* control = dynamic_cast<YDirectoryTreeControl*>(tree);
        out = control ? control->GetFolderContent() : YContentDataRef(name, kSingleLineText);
        return;
    }
    YContentDataRef content(name, kSingleLineText);
    YContentData& data = content.Edit();
    data.alignment = uint8_t(YAlignment::LeftCenter);
    if (!icon.IsEmpty())
        data.SetIconObject(const_cast<YBitmap*>(&icon));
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

void YDirectoryTreeDynamic::Close()
{
    flags &= ~uint32_t(YTreeItemFlags::kOpen);
    children.DeleteAll();
    scanState &= uint8_t(~kScanned);
}

void YDirectoryTreeDynamic::ResetState()
{
    flags &= ~uint32_t(YTreeItemFlags::kOpen | YTreeItemFlags::kCheckMask);
    children.DeleteAll();
    scanState &= uint8_t(~kScanned);
}

void YDirectoryTreeDynamic::Forget()
{
    children.DeleteAll();
    scanState = 0;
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
    YChildIcons icons;
    YDirectoryTreeDynamic* last = nullptr;
    for (const YString& childName : names) {
        auto* child = new YDirectoryTreeDynamic(childName, this);
        if (mode & kIcons) {
            const YString childPath = YPathJoin(path, childName);
            if (path.IsEmpty())
                YGetFileIcon(childPath, child->icon, kIconSize);
            else
                icons.Load(childPath, child->icon);
            if (!path.IsEmpty() || YVolumeDirectoryExists(childPath))
                child->font = ReadDirectorySettingsFont(childPath);
        }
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
