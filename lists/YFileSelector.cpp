// The file selector: the directory tree and the file list of its folder, kept in step.
#include "lists/YFileSelector.h"

#include "controls/YSplitter.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "ui/YWindows.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

namespace {

// Shows the files of the folder selected in a directory tree, side by side with it. The tree holds
// the current path and the list follows: a change of the tree's selection leads through
// OnFolderChanged to UpdateFileList, which relists the folder and can select a file by name.
// Choosing a directory, changing filters and loading state use the same UpdateFileList. It takes
// the write lock although some callers already hold it, so that lock has to allow nesting.
// Selection changes of both parts are passed on through the selector's own events.
constexpr int kInitialVisibleRows = 4;

YFileSelector* SelectorOf(YEventTarget* target)
{
    return static_cast<YFileSelector*>(static_cast<YControl*>(target));
}

void FolderSelected(YEventTarget* target, const YOnNotifyParams*)
{
    SelectorOf(target)->OnFolderChanged();
}

void FileDoubleClicked(YEventTarget* target, const YOnNotifyParams*)
{
    SelectorOf(target)->OnFileDoubleClick();
}

// Excludes a control from state loading for a scope.
class StateLoadingOff {
public:
    // The old flag value is read before the body clears it, so the destructor puts back what was
    // there, also when loading throws.
    explicit StateLoadingOff(YControl* control)
        : m_control(control), m_was(control->GetFlag(YControlFlag::EnableSaveState))
    {
        m_control->SetFlag(YControlFlag::EnableSaveState, false);
    }
    ~StateLoadingOff() { m_control->SetFlag(YControlFlag::EnableSaveState, m_was); }
    StateLoadingOff(const StateLoadingOff&) = delete;
    StateLoadingOff& operator=(const StateLoadingOff&) = delete;

private:
    YControl* m_control;
    bool m_was;
};

} // namespace

YFileSelector::YFileSelector(YControl* parent, const YString& name,
                             const YString& initialDirectory, const YFileFilterList* filters,
                             uint16_t flags)
    : YPanel(parent, name, false), m_filters(filters), m_selectorFlags(flags)
{
    // Made before the tree reads it, so the tree opens on the folder itself.
    if (!initialDirectory.IsEmpty())
        YCreatePath(initialDirectory);

    YControl* cellParent = this;
    if (!(flags & kNoTree)) {
        m_splitter = new YSplitter(this, "splitter", false);
        m_splitter->SetGrid(2, 1);
        SetOverlayControl(m_splitter);
        cellParent = m_splitter;
    }

    // The tree is made even with kNoTree and only hidden further down, because the current path is
    // read from it.
    m_tree = new YDirectoryTreeControl(cellParent, "DirectoryTree", initialDirectory, false,
                                       (flags & kTreeIcons) != 0);
    if (flags & kCaptions)
        m_tree->SetCaption(YTranslate("Directory tree"), YCaptionType::Small);
    m_tree->SetMinimalVisibleRows(kInitialVisibleRows);
    if (flags & kTreeActions)
        m_tree->BuildActionPanel(nullptr);
    m_tree->OnSelectionChanged.Connect(this, &FolderSelected);
    m_tree->OnSelectionChanged.Connect(&FolderChanged, &YEvent<YOnNotifyParams>::Forward);
    m_tree->OnSelectionChanged.Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);

    const bool oneExtension = !YGetDefaultExtension(filters).IsEmpty();
    // Both flags must be set to drop the icons: with kFileIcons and kNoIconsForOneExtension,
    // filters for "txt" alone give none, while filters for "txt" and "md" keep them.
    const bool icons =
        (flags & kFileIcons) && !((flags & kNoIconsForOneExtension) && oneExtension);
    m_list = new YFileListBox(cellParent, "FileList", false, icons);
    if (flags & kCaptions)
        m_list->SetCaption(YTranslate("Available files"), YCaptionType::Small);
    m_list->SetMinimalVisibleRows(kInitialVisibleRows);
    m_list->OnFileDoubleClick.Connect(this, &FileDoubleClicked);
    if (flags & kFileActions)
        m_list->BuildActionPanel(nullptr);
    m_list->OnSelectionChange.Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);
    m_list->OnFileClick.Connect(&FileClicked, &YEvent<YOnNotifyParams>::Forward);

    if (m_splitter) {
        m_splitter->SetCell(0, 0, m_tree);
        m_splitter->SetCell(1, 0, m_list);
    } else {
        m_tree->SetVisible(false);
        SetOverlayControl(m_list);
    }
    // Comes last because it needs both m_tree and m_list; the first listing does not wait for a
    // selection event.
    UpdateFileList(YString());
}

void YFileSelector::GetLayoutFlags(int& bits)
{
    bits = kStretchH | kStretchV;
}

void YFileSelector::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("File selector"));
    item.SetAttribute(
        "control",
        YTranslate("File selector contains a directory tree you use to move across the file "
                   "system. In many cases the range is limited to a subtree to maintain better "
                   "organisation. Next to the tree you can see list of files present in selected "
                   "directory. There is a splitter between both of them you can use to change "
                   "size of both of the lists."));
}

bool YFileSelector::HasHelpContent()
{
    return true;
}

void YFileSelector::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    {
        // Two passes are needed, since the list's saved state can only be matched to rows that
        // exist. The first restores the tree with the list left out, UpdateFileList then lists the
        // restored folder, and the second restores the list with the tree left out, so the folder
        // does not change again under the fresh rows.
        StateLoadingOff list(m_list);
        YPanel::LoadState(item);
    }
    UpdateFileList(YString());
    StateLoadingOff tree(m_tree);
    YPanel::LoadState(item);
}

void YFileSelector::SelectRelativeDirectory(const YString& relativePath, const YString& fileName)
{
    auto guard = WriteLock();
    m_tree->SelectRelativePath(relativePath, false);
    // Called directly, because the tree's selection event carries no file name.
    UpdateFileList(fileName);
}

void YFileSelector::SetFilters(const YFileFilterList* filters)
{
    auto guard = WriteLock();
    m_filters = filters;
    // The name is read before the relisting removes its row; the file is selected again if the new
    // filters still admit it.
    UpdateFileList(m_list->GetSelectedFileName());
}

void YFileSelector::UpdateFileList(const YString& name)
{
    auto guard = WriteLock();
    const YString path = m_tree->GetPath();
    // The all-drives root is no folder: it has no files of its own to list.
    if (!path.IsEmpty() && YVolumeDirectoryExists(path)) {
        // A listing that throws leaves the list emptied but still naming the failed folder;
        // falling through to Clear drops that name too.
        try {
            m_list->SetEnabled(true);
            m_list->SetDirectory(path, m_filters);
            if (!name.IsEmpty())
                SelectFile(name);
            return;
        } catch (const YException&) {
            // Gone or unreadable since the test: shown as an empty, disabled list.
        }
    }
    m_list->Clear();
    // An empty path is a normal state, so the empty list stays enabled; a path that could not be
    // listed disables it.
    m_list->SetEnabled(path.IsEmpty());
}

void YFileSelector::SelectFile(const YString& name)
{
    auto guard = WriteLock();
    const int index = m_list->FindItemByName(name);
    // Without a match the selection stays as it is.
    if (index >= 0)
        m_list->SelectOnly(index, false);
}

void YFileSelector::SetMinVisibleRows(int rows)
{
    auto guard = WriteLock();
    m_tree->SetMinimalVisibleRows(rows);
    m_list->SetMinimalVisibleRows(rows);
}

YString YFileSelector::GetSelectedFileName() const
{
    return m_list->GetSelectedFileName();
}

YString YFileSelector::GetPath() const
{
    return m_tree->GetPath();
}

YString YFileSelector::GetRootPath() const
{
    return m_tree->GetRootPath();
}

YString YFileSelector::GetRelativePath() const
{
    return m_tree->GetRelativePath();
}

void YFileSelector::OnFolderChanged()
{
    // The event may arrive after the folder was listed already (the state was loaded meanwhile):
    // the file chosen in it then stays chosen.
    YString keep;
    {
        auto guard = ReadLock();
        // When the list still shows another folder, keep stays empty. Otherwise a "readme.txt"
        // chosen in the old folder would select a file of the same name in the new one.
        if (m_tree->GetPath() == m_list->GetFolder())
            keep = m_list->GetSelectedFileName();
    }
    UpdateFileList(keep);
}

void YFileSelector::OnFileDoubleClick()
{
    bool file = false;
    {
        auto guard = ReadLock();
        const YFileListBoxItem* item = m_list->GetSelectedItem();
        // The item is looked at under the lock, but the event is raised after it, so handlers do
        // not run inside this read lock.
        file = item && !(item->kind & 1);
    }
    if (file)
        if (YWindows* windows = Windows())
            FileActivated.Raise(windows, YOnNotifyParams{nullptr, this});
}

// ---- registration ----

namespace {

void RegisterFileSelectorElements(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YFileSelector>>(
        "fileselector", [](YControl* parent) {
            return new YFileSelector(parent, YString(), YString(), nullptr,
                                     YFileSelector::kDefaultFlags);
        }));
}

} // namespace

void YRegisterFileSelector()
{
    // Keeps the element from being registered twice when this is called more than once.
    static std::once_flag once;
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterFileSelectorElements); });
}
