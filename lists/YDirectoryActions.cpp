// The action panel of the directory tree: the buttons that create, rename and delete folders,
// the quick places and the drives menu, and their handlers.
#include "controls/YButton.h"
#include "core/YCharFilter.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "graphics/YBitmap.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YEntryName.h"
#include "lists/YMenu.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "ui/YLayoutSide.h"

#include <memory>

namespace {

constexpr int kIconSize = 16;
// The tag of a quick-place button's place.
constexpr uint32_t kPlaceTag = uint32_t('p') | uint32_t('l') << 8 | uint32_t('a') << 16 |
                               uint32_t('c') << 24;

struct QuickPlace {
    const char* text;
    int32_t place;
};
// The position in this table becomes the button's id in BuildActionPanel, so "Documents" is "1";
// reordering the entries changes the ids. -1 makes OnQuickPlace use the empty root path.
constexpr QuickPlace kQuickPlaces[] = {
    {"Root", -1},
    {"Documents", Y_PATH_USERDOCUMENTS},
    {"Home", Y_PATH_USER},
    {"Desktop", Y_PATH_USERDESKTOP},
};

// The place a quick-place button stands for, kept on the button.
class YQuickPlaceValue : public YObject {
public:
    explicit YQuickPlaceValue(int32_t value) : place(value) {}
    int32_t place;
};

// Valid only for events whose target is the tree: AddButton and the drives menu's Connect both
// pass it.
YDirectoryTreeControl* TreeOf(YEventTarget* target)
{
    return static_cast<YDirectoryTreeControl*>(static_cast<YControl*>(target));
}

void CreateClicked(YEventTarget* target, const YOnClickParams*)
{
    TreeOf(target)->OnCreateDirectory();
}
void RenameClicked(YEventTarget* target, const YOnClickParams*)
{
    TreeOf(target)->OnRenameDirectory();
}
void DeleteClicked(YEventTarget* target, const YOnClickParams*)
{
    TreeOf(target)->OnDeleteDirectory();
}
// One handler serves all the quick places; the clicked button tells them apart by the value in its
// tagged slot. A click without a control, or from a button without the tag, is ignored.
void QuickPlaceClicked(YEventTarget* target, const YOnClickParams* params)
{
    if (!params || !params->control)
        return;
    auto& slots = params->control->GetTaggedSlots();
    const int index = slots.Find(kPlaceTag);
    if (index < 0)
        return;
    // The unchecked cast relies on BuildActionPanel storing nothing but a YQuickPlaceValue under
    // kPlaceTag.
    auto* value = static_cast<YQuickPlaceValue*>(slots[index].slot.Get());
    TreeOf(target)->OnQuickPlace(value->place);
}
void DrivesClicked(YEventTarget* target, const YOnClickParams*)
{
    TreeOf(target)->OnDrives();
}
void DriveChosen(YEventTarget* target, const YOnNotifyParams*)
{
    TreeOf(target)->OnDriveChosen();
}

// The tree is both the button's parent and the target of its click, while the layout only places
// it. The id stays untranslated, the text is translated, and the Tab key passes the button by.
YButton* AddButton(YDirectoryTreeControl* tree, YLayout* layout, const YString& id,
                   const char* text, YButton::ClickFunction handler)
{
    auto* button = new YButton(tree, id, YContentDataRef(YTranslate(text), kSingleLineText), tree,
                               handler);
    button->SetControlType(YControlType::Button);
    button->SetFlag(YControlFlag::TabStop, false);
    layout->AddControlNoSpace(button);
    return button;
}

// Whether text has a component "." or "..", '/' and '\' both separating.
bool HasDotComponent(const YString& text)
{
    int start = 0;
    const int n = text.GetLength();
    // i goes up to n itself, so the end of the text closes the last component. For "a/..", i = 1
    // closes "a" and i = 4 closes the two dots from start 2, giving true. Names such as ".git" or
    // "..." are too long to match, and the empty component in "a//b" has length 0.
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != u'/' && text[i] != u'\\')
            continue;
        const int length = i - start;
        if ((length == 1 && text[start] == u'.') ||
            (length == 2 && text[start] == u'.' && text[start + 1] == u'.'))
            return true;
        start = i + 1;
    }
    return false;
}

// "", "/", or a bare drive ("T:", "T:/"): never a folder to delete.
bool IsVolumeRootText(const YString& path)
{
    const int n = path.GetLength();
    if (n == 0 || (n == 1 && (path[0] == u'/' || path[0] == u'\\')))
        return true;
    // path[2] is read only when the length is 3. "T:/x" has four characters and so counts as a
    // folder.
    return (n == 2 || n == 3) && path[1] == u':' && (n == 2 || path[2] == u'/' || path[2] == u'\\');
}

// A path made of parent and name as typed, for messages about a name that was refused.
YString ShownPath(const YString& parent, const YString& name)
{
    // A separator is added unless the parent already ends in '/': "/" and "x" give "/x", and so do
    // an empty parent and "x".
    YString path = parent;
    if (path.IsEmpty() || path[path.GetLength() - 1] != u'/')
        path.Append("/");
    return path.Append(name);
}

} // namespace

void YDirectoryTreeControl::BuildActionPanel(YLayout* layout)
{
    if (!layout)
        layout = new YLayoutBottom(this);
    AddButton(this, layout, "create", "Create", &CreateClicked);
    AddButton(this, layout, "rename", "Rename", &RenameClicked);
    AddButton(this, layout, "delete", "Delete", &DeleteClicked);
    // Decided once, when the panel is built: SetRootPath neither adds nor removes these buttons
    // later.
    if (!GetRootPath().IsEmpty())
        return;
    auto* places = new YLayoutBottom(this);
    int index = 0;
    for (const QuickPlace& place : kQuickPlaces) {
        YButton* button = AddButton(this, places, YString::FromInt(index++), place.text,
                                    &QuickPlaceClicked);
        // The slot takes over the value only when Insert returns an index; on a negative result
        // the unique_ptr still owns it and frees it.
        auto value = std::make_unique<YQuickPlaceValue>(place.place);
        if (button->GetTaggedSlots().Insert(kPlaceTag, YObjectSlot::kOwned, value.get()) >= 0)
            value.release();
    }
    AddButton(this, places, "Drives", "Drives", &DrivesClicked);
}

void YDirectoryTreeControl::ShowFailure(const YString& message)
{
    YShowError(YContentDataRef(message, kSingleLineText), this, YString());
}

// Asks for a name, creates the folder below the current path, then makes the selected item read
// the disk again and selects the result. The reload also runs after a failure, so the tree shows
// whatever part of the path does exist.
void YDirectoryTreeControl::OnCreateDirectory()
{
    YString name;
    if (!YAskForText(YContentDataRef(YTranslate("Enter new directory name"), kSingleLineText),
                     name, true, this, YString(), YCharFilter::theAllFilter, false))
        return;
    name.Trim();
    if (name.IsEmpty())
        return;
    YString folder, path, failure;
    {
        // Taken only after the prompt has ended, so the path used is that of the selection at this
        // moment, not the one from before the prompt.
        auto guard = WriteLock();
        folder = GetPath();
        path = YPathJoin(folder, name);
        // Below the folder only: nothing in the current directory (an all-drives root has no
        // folder), nothing above or beside it.
        if (folder.IsEmpty() || name[0] == u'/' || name[0] == u'\\' || HasDotComponent(name)) {
            // The exception is built only for its formatted message and is not thrown.
            failure = YFileSystemError("Could not create path \"{0}\".", 0,
                                       {ShownPath(folder, name)})
                          .message;
            // Nothing is created, so the selection step at the end goes back to the existing
            // folder.
            path = folder;
        } else {
            path.ReplaceChar(u'\\', "/");
            // Shrinks each run of slashes to one, so "/home/a//b" becomes "/home/a/b". The search
            // starts at index 1, which leaves a double slash at the very start of the path as it
            // is.
            for (int slash = path.Find(u'/', 1); slash > 0; slash = path.Find(u'/', slash + 1))
                while (slash + 1 < path.GetLength() && path[slash + 1] == u'/')
                    path.Delete(slash + 1, 1);
            // Trailing slashes go, but a path of one character is kept, so "/" cannot become
            // empty.
            while (path.GetLength() > 1 && path[path.GetLength() - 1] == u'/')
                path.Delete(path.GetLength() - 1, 1);
            try {
                YCreatePath(path);
            } catch (const YException& e) {
                failure = e.message;
            }
        }
    }
    // Shown between the two locked parts, so this method does not hold the write lock while the
    // message is up. The selection is therefore read afresh afterwards.
    if (!failure.IsEmpty())
        ShowFailure(failure);
    auto guard = WriteLock();
    Item* item = GetSelected();
    if (!item)
        item = GetRoot();
    if (!item)
        return;
    // Forget deletes the item's children and clears its scan results, so the next look reads the
    // disk and finds the new folder. LeaveSubtree has to come first, while those children still
    // exist.
    LeaveSubtree(item);
    item->Forget();
    // Partial matches are accepted, so if creation failed halfway the deepest folder that can be
    // found is selected.
    SelectSubdirectory(path, true);
    Refresh();
}

void YDirectoryTreeControl::OnRenameDirectory()
{
    Item* item = GetSelected();
    if (!item || IsFixedItem(item))
        return;
    const YString name = item->name;
    const YString prompt =
        YFormatter(YTranslate("Rename directory \"{0}\" to")).Arg(name).GetText();
    YString answer = name;
    if (!YAskForText(YContentDataRef(prompt, kSingleLineText), answer, true, this, YString(),
                     YCharFilter::theAllFilter, false))
        return;
    answer.Trim();
    YString failure;
    {
        // Until the comparison below succeeds, item is only a remembered address and must not be
        // dereferenced.
        auto guard = WriteLock();
        // The prompt ran a message loop: the tree may have changed meanwhile.
        if (GetSelected() != item)
            return;
        const YString oldPath = BuildItemPath(item);
        const YString folder = BuildItemPath(item->parent);
        try {
            // A refused name is thrown so that it takes the same way out as a failed rename: the
            // message is kept and shown after the lock is released.
            if (!YIsSingleEntryName(answer))
                throw YFileSystemError("Could not rename file \"{0}\" to \"{1}\".", 0,
                                       {oldPath, ShownPath(folder, answer)});
            // The disk comes first: if this throws, the item keeps its old name and still matches
            // the folder. Children already loaded need no rescan, because their paths are built
            // from their parents' names on each call.
            YRenameFile(oldPath, YPathJoin(folder, answer));
            item->name = answer;
            InvalidateItem(item);
        } catch (const YException& e) {
            failure = e.message;
        }
    }
    if (!failure.IsEmpty())
        ShowFailure(failure);
}

void YDirectoryTreeControl::OnDeleteDirectory()
{
    Item* item = GetSelected();
    // The path text is tested in addition to the item's place in the tree, so an item whose path
    // is a bare drive or "/" is refused wherever it sits.
    if (!item || IsFixedItem(item) || IsVolumeRootText(BuildItemPath(item)))
        return;
    const YString question =
        YFormatter(YTranslate("Are you sure you want to delete directory \"{0}\" and all "
                              "subdirectories?"))
            .Arg(item->name)
            .GetText();
    if (!YAskQuestion(YContentDataRef(question, kSingleLineText), this, false, YString()))
        return;
    YString failure;
    {
        auto guard = WriteLock();
        // Goes on only if the selection is still the item named in the question.
        if (GetSelected() != item)
            return;
        try {
            // The row is removed only after the deletion has returned; if it throws, the item
            // stays in the tree and the message is shown.
            YDeleteTree(BuildItemPath(item), false);
            RemoveItem(item, false);
            Refresh();
            RaiseSelectionChanged();
        } catch (const YException& e) {
            failure = e.message;
        }
    }
    if (!failure.IsEmpty())
        ShowFailure(failure);
}

void YDirectoryTreeControl::OnQuickPlace(int32_t place)
{
    // A folder the system cannot give throws before the tree changes.
    const YString path = place < 0 ? YString() : YGetSystemPath(place);
    SetRootPath(path);
}

void YDirectoryTreeControl::OnDrives()
{
    auto guard = WriteLock();
    // Each row's value is its index in this list, so the list must stay unchanged until the menu
    // has closed.
    m_drivePaths.Clear();
    YGetLogicalDrives(m_drivePaths);
    auto* menu = new YMenu(this, YString());
    if (m_ownsDrivesMenu)
        delete m_drivesMenu;
    m_drivesMenu = menu;
    m_ownsDrivesMenu = true;
    // The rows of the previous menu were given these bitmaps, so that menu is deleted before its
    // icons.
    m_driveIcons.DeleteAll();
    for (int i = 0; i < m_drivePaths.GetCount(); ++i) {
        auto* icon = new YBitmap;
        // Put into the owning list before the icon is loaded, so the bitmap has an owner even if
        // loading throws.
        m_driveIcons.Add(icon);
        YGetFileIcon(m_drivePaths[i], *icon, kIconSize);
        menu->AddItem(new YMenuItem(m_drivePaths[i], icon, i));
    }
    menu->GetClosedEvent().Connect(this, &DriveChosen);
    menu->ShowModeless(this);
}

void YDirectoryTreeControl::OnDriveChosen()
{
    if (!m_drivesMenu)
        return;
    // With drives "C:/" and "D:/", choosing the second row gives 1 and so "D:/"; a cancelled menu
    // gives -1 and changes nothing. The menu is not deleted here, because its own closed event is
    // still running; the next OnDrives or the destructor does that.
    const int32_t index = m_drivesMenu->GetChosenValue();
    if (index >= 0 && index < m_drivePaths.GetCount())
        SetRootPath(m_drivePaths[index]);
}
