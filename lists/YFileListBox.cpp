// The file list: listing a folder through the file-type filters, rename and delete of the
// selected file, and the "filelistbox" element.
#include "lists/YFileListBox.h"

#include "controls/YButton.h"
#include "core/YCharFilter.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "lists/YDirectoryTreeDynamic.h"
#include "lists/YEntryName.h"
#include "lists/YListBoxTImpl.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformFiles.h"
#include "ui/YLayoutSide.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

// Lists the files of one folder as rows and lets the user rename or delete the selected one on
// disk. SetDirectory fills the list with items it owns and remembers folder and filters, which the
// later path, display-name and rename work reads. Rename and delete note the selected item and its
// path, ask the user, then take the write lock, check that the selection still matches, change the
// disk and only then the rows. A failure is kept as text and shown once that lock is released.
template class YListBoxT<YList<YFileListBoxItem, 2>>;

namespace {

constexpr int kFileIconSize = 16;
constexpr int kFileIconRowHeight = 18;

// Orders items by display text, case and accents folded.
struct DisplayOrder {
    int operator()(const YFileListBoxItem* a, const YFileListBoxItem* b) const
    {
        return YString::CompareNoCase(a->displayText, b->displayText);
    }
};

// Whether path is a symbolic link itself (not followed): a link is renamed and deleted as a link.
bool IsLink(const YString& path)
{
    // The false asks for the status of the entry itself. A status that cannot be read counts as no
    // link, so for a path that is gone IsRealDirectory goes on to YDirectoryExists.
    YPlatformFileStatus status;
    return YPlatformGetStatus(YToSystemText(path), false, status) == 0 &&
           status.kind == YPlatformFileKind::Link;
}

// A folder, reached directly and not through a link.
bool IsRealDirectory(const YString& path)
{
    return !IsLink(path) && YDirectoryExists(path);
}

// The casts are unchecked: the handlers below may only be connected with a YFileListBox as target,
// as BuildActionPanel does by passing this.
YFileListBox* ListOf(YEventTarget* target)
{
    return static_cast<YFileListBox*>(static_cast<YControl*>(target));
}

void RenameFileClicked(YEventTarget* target, const YOnClickParams*) { ListOf(target)->OnRenameFile(); }
void DeleteFileClicked(YEventTarget* target, const YOnClickParams*) { ListOf(target)->OnDeleteFile(); }

} // namespace

// ---- items ----

YFileListBoxItem::YFileListBoxItem(const YString& name, const YString& displayText)
    : name(name), displayText(displayText)
{
}

YContentDataRef YFileListBoxItem::GetContent(YControl*, int) const
{
    YContentDataRef content(displayText, kSingleLineText);
    YContentData& data = content.Edit();
    // The flags are assigned in this block, so kNoWrap has to be added after it; set earlier, it
    // would be lost for rows with an icon.
    if (!icon.IsEmpty()) {
        data.SetIconObject(const_cast<YBitmap*>(&icon));
        data.textFlags = kSingleLineText;
        data.alignment = uint8_t(YAlignment::LeftCenter);
    }
    data.textFlags |= kNoWrap;
    return content;
}

// ---- filters ----

YString YGetDefaultExtension(const YFileFilterList* filters)
{
    if (!filters)
        return YString();
    YString found;
    // Counts extensions over all filters, not distinct ones. One filter with "txt" gives "txt";
    // "txt" and "md", in one filter or two, give an empty result, and so does "txt" listed twice.
    // Filters without extensions add 0 and do not matter.
    int count = 0;
    for (int i = 0; i < filters->GetCount(); ++i) {
        const YStringList& extensions = (*filters)[i]->extensions;
        count += extensions.GetCount();
        if (count > 1)
            return YString();
        if (extensions.GetCount() == 1)
            found = extensions[0];
    }
    return count == 1 ? found : YString();
}

YString YAppendDefaultExtension(const YString& name, const YFileFilterList* filters)
{
    const YString extension = YGetDefaultExtension(filters);
    if (extension.IsEmpty())
        return name;
    YString suffix = YString(".").Append(extension);
    // Compares the last m characters only. With "txt" the suffix is ".txt", m = 4: "A.TXT" (n = 5)
    // is compared from position 1 and stays as it is, "notes" becomes "notes.txt", and "txt" (n =
    // 3) is too short to match and becomes "txt.txt".
    const int n = name.GetLength(), m = suffix.GetLength();
    if (n >= m && YString::CompareNoCase(name, n - m, suffix, 0, m) == 0)
        return name;
    return YString(name).Append(suffix);
}

// ---- the list ----

YFileListBox::YFileListBox(YControl* parent, const YString& name, bool icons)
    : YListBoxT(parent, name), m_icons(icons)
{
    // SetDirectory hands items over as raw pointers; this flag makes the list responsible for
    // freeing them.
    SetListFlag(kOwnsItems, true);
    EnsureItemList();
    if (icons && GetItemHeightField() < kFileIconRowHeight)
        SetItemHeight(kFileIconRowHeight);
}

YFileListBox::YFileListBox(YControl* parent, const YString& name, bool folders, bool icons)
    : YFileListBox(parent, name, icons)
{
    if (folders)
        throw YNotImplemented("YFileListBox (folders)");
}

bool YFileListBox::ProcessEvent(YSystemEvent& event)
{
    const bool handled = YListBoxT::ProcessEvent(event);
    if (event.kind != YSystemEvent::LeftDown && event.kind != YSystemEvent::LeftDoubleClick)
        return handled;
    bool inside = false;
    {
        auto guard = ReadLock();
        // Makes the event's position relative to the control: x 110 with origin 100 is tested as
        // 10. Besides a valid index, the point must lie in that item's rectangle.
        const YPoint origin = GetOrigin();
        const int x = event.x - origin.x, y = event.y - origin.y;
        const int index = HitTestItem(x, y);
        inside = IsValidIndex(index) && GetItemRect(index).Contains(x, y);
    }
    if (!inside)
        return handled;
    // Raised after the read lock's scope has ended, so a handler may relist the folder without
    // this function still holding that lock.
    if (YWindows* windows = Windows())
        (event.kind == YSystemEvent::LeftDown ? OnFileClick : OnFileDoubleClick)
            .Raise(windows, YOnNotifyParams{nullptr, this});
    // A double click on a file is taken here: it must not come back as another press.
    return handled || event.kind == YSystemEvent::LeftDoubleClick;
}

void YFileListBox::SetDirectory(const YString& folder, const YFileFilterList* filters)
{
    auto guard = WriteLock();
    // Folder and filters are stored before the listing, so after a listing that throws they are
    // the new ones while the list is empty.
    m_folder = folder;
    m_filters = filters;
    DeleteAllItems();
    EnsureItemList();
    YStringList names;
    // The enumerator, not YGetFileList: a folder that is gone must fail, not list nothing, and
    // links are listed as the files they are.
    YListDirectory(false, true, folder, YString(), false, names, filters, nullptr);
    // With the one extension "txt", "notes.txt" is shown as "notes", while the item's name keeps
    // the full form for disk access.
    const bool cutExtension = !YGetDefaultExtension(filters).IsEmpty();
    auto* items = GetItemList();
    for (int i = 0; i < names.GetCount(); ++i) {
        const YString& name = names[i];
        auto item = std::make_unique<YFileListBoxItem>(name, cutExtension ? YGetFileTitle(name)
                                                                           : name);
        // The unique_ptr still holds the item while its icon is loaded, so an exception there does
        // not leak it; release() then passes it to the list.
        if (m_icons)
            YGetFileIcon(YPathJoin(folder, name), item->icon, kFileIconSize);
        items->Add(item.release());
    }
    // Rows are sorted by what they show, not by file name. The bounds are the first and last
    // index, so an empty folder gives 0 and -1.
    items->Sort(0, items->GetCount() - 1, DisplayOrder{});
    Refresh();
}

void YFileListBox::Clear()
{
    auto guard = WriteLock();
    m_folder = YString();
    DeleteAllItems();
    EnsureItemList();
    Refresh();
}

YString YFileListBox::GetFolder() const
{
    auto guard = ReadLock();
    return m_folder;
}

YString YFileListBox::GetSelectedFileName() const
{
    auto guard = ReadLock();
    const YFileListBoxItem* item = GetSelectedItem();
    return item ? item->name : YString();
}

YString YFileListBox::GetSelectedName() const
{
    auto guard = ReadLock();
    const YFileListBoxItem* item = GetSelectedItem();
    return item ? item->displayText : YString();
}

YString YFileListBox::GetSelectedFilePath() const
{
    auto guard = ReadLock();
    const YFileListBoxItem* item = GetSelectedItem();
    return item ? YPathJoin(m_folder, item->name) : YString();
}

YString YFileListBox::GetItemDisplayName(const YString& name) const
{
    auto guard = ReadLock();
    return YGetDefaultExtension(m_filters).IsEmpty() ? name : YGetFileTitle(name);
}

int YFileListBox::FindItemByName(const YString& name) const
{
    // Items are found by GetText, which is the full name: with cut extensions the caller still
    // passes "notes.txt", not "notes".
    return FindItemByText(name);
}

void YFileListBox::SelectOnly(int index, bool notify)
{
    auto guard = WriteLock();
    if (!(GetListFlags() & kMultiSelect)) {
        SetSelected(index, notify);
        return;
    }
    if (!IsValidIndex(index))
        return;
    // The current item moves first, then all marks are cleared and the current one is marked
    // again; marked any earlier, it would be cleared by SelectAll too. The steps run without
    // notifying, so listeners get one event for the finished selection.
    SetSelected(index, false);
    SelectAll(false, false);
    SetItemSelected(GetSelected(), true, false);
    RedrawItem(GetSelected());
    if (notify)
        if (YWindows* windows = Windows())
            OnSelectionChange.Raise(windows, YOnNotifyParams{nullptr, this});
}

void YFileListBox::SortItems()
{
    GetItemList()->BubbleSort(DisplayOrder{});
}

// ---- rename and delete ----

void YFileListBox::BuildActionPanel(YLayout* layout)
{
    if (!layout)
        layout = new YLayoutBottom(this);
    struct Button {
        const char* id;
        const char* text;
        YButton::ClickFunction handler;
    };
    for (const Button& entry : {Button{"rename", "Rename", &RenameFileClicked},
                                Button{"delete", "Delete", &DeleteFileClicked}}) {
        auto* button = new YButton(this, entry.id,
                                   YContentDataRef(YTranslate(entry.text), kSingleLineText), this,
                                   entry.handler);
        button->SetControlType(YControlType::Button);
        // Tab passes over these buttons.
        button->SetFlag(YControlFlag::TabStop, false);
        layout->AddControlNoSpace(button);
    }
}

void YFileListBox::ShowFailure(const YString& message)
{
    YShowError(YContentDataRef(message, kSingleLineText), this, YString());
}

void YFileListBox::OnRenameFile()
{
    const YFileListBoxItem* item = GetSelectedItem();
    if (!item)
        return;
    const YString path = GetSelectedFilePath();
    const YString shown = GetSelectedName();
    const bool folder = IsRealDirectory(path);
    const YString prompt = YFormatter(YTranslate(folder ? "Rename directory \"{0}\" to"
                                                        : "Rename file \"{0}\" to"))
                               .Arg(shown)
                               .GetText();
    YString answer = shown;
    if (!YAskForText(YContentDataRef(prompt, kSingleLineText), answer, true, this, YString(),
                     YCharFilter::theAllFilter, false))
        return;
    answer.Trim();
    YString failure;
    {
        auto guard = WriteLock();
        // The prompt ran a message loop: the list may have changed meanwhile.
        if (GetSelectedItem() != item || GetSelectedFilePath() != path)
            return;
        try {
            // Refusing separators and ".." keeps the file in its folder. The test has to come
            // before the extension is added: ".." would otherwise become "...txt" and pass.
            if (!YIsSingleEntryName(answer))
                throw YFileSystemError("Could not rename file \"{0}\" to \"{1}\".", 0,
                                       {path, YPathJoin(YGetDirectoryPart(path), answer)});
            answer = YAppendDefaultExtension(answer, m_filters);
            YRenameFile(path, YPathJoin(YGetDirectoryPart(path), answer));
            YFileListBoxItem* current = GetSelectedItem();
            current->name = answer;
            current->displayText = GetItemDisplayName(answer);
            SortItems();
            // Sorting moves the items while the selection is an index, so the renamed item is
            // looked up again by its new name.
            const int index = FindItemByName(answer);
            if (index >= 0)
                SelectOnly(index, false);
            Refresh();
        } catch (const YException& e) {
            failure = e.message;
        }
    }
    if (!failure.IsEmpty())
        ShowFailure(failure);
}

void YFileListBox::OnDeleteFile()
{
    const YFileListBoxItem* item = GetSelectedItem();
    if (!item)
        return;
    const YString path = GetSelectedFilePath();
    const YString shown = GetSelectedName();
    // A link is deleted as the link, never through it.
    const bool folder = IsRealDirectory(path);
    const YString question =
        YFormatter(YTranslate(folder ? "Are you sure you want to delete directory \"{0}\" and "
                                       "all subdirectories?"
                                     : "Are you sure you want to delete file \"{0}\"?"))
            .Arg(shown)
            .GetText();
    if (!YAskQuestion(YContentDataRef(question, kSingleLineText), this, false, YString()))
        return;
    YString failure;
    {
        auto guard = WriteLock();
        // Comparing the pointer alone would not do: after a relisting a new item can sit at the
        // old one's address, so the path has to match too.
        if (GetSelectedItem() != item || GetSelectedFilePath() != path)
            return;
        try {
            if (folder)
                YDeleteTree(path, false);
            else
                YDeleteFile(path);
            // Skipped when the deletion throws, so the row stays if the file could not be deleted.
            DeleteItem(GetSelected());
        } catch (const YException& e) {
            failure = e.message;
        }
        Refresh();
    }
    if (!failure.IsEmpty())
        ShowFailure(failure);
}

// ---- registration ----

namespace {

void RegisterFileListElements(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YFileListBox>>(
        "filelistbox", [](YControl* parent) { return new YFileListBox(parent, YString(), true); }));
}

} // namespace

void YRegisterFileListBox()
{
    // Repeated calls, from several threads too, add the registrar once.
    static std::once_flag once;
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterFileListElements); });
}
