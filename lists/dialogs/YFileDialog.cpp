// The file dialog: building it, the file types, Ok with its checks and question, and the state
// it remembers.
#include "lists/dialogs/YFileDialog.h"

#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "lists/YFileSelector.h"
#include "lists/YMenu.h"
#include "lists/dialogs/YMessageDialog.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

namespace {

constexpr int kSelectorRows = 16;
constexpr int kLineBorder = 4;
// SetSelection's end for "the whole text".
constexpr int32_t kWholeFileName = 2147483647;

// Each handler below is connected with the dialog itself as target, which is what makes these
// unchecked casts valid. A handler connected with another target would work on the wrong object.
YFileDialog* DialogOf(YEventTarget* target)
{
    return static_cast<YFileDialog*>(static_cast<YControl*>(target));
}

void OkClicked(YEventTarget* target, const YOnClickParams*) { DialogOf(target)->OnOk(); }
void FilterClicked(YEventTarget* target, const YOnClickParams*)
{
    DialogOf(target)->ShowFilterMenu();
}
void FilterMenuClosed(YEventTarget* target, const YOnNotifyParams*)
{
    DialogOf(target)->OnFilterMenuClosed();
}
void PathEntered(YEventTarget* target, const YOnNotifyParams*)
{
    DialogOf(target)->OnPathEntered();
}
void FolderChanged(YEventTarget* target, const YOnNotifyParams*)
{
    DialogOf(target)->UpdatePathEdit();
}
void FileClicked(YEventTarget* target, const YOnNotifyParams*)
{
    DialogOf(target)->UpdateFileNameFromSelection();
}
void FileActivated(YEventTarget* target, const YOnNotifyParams*)
{
    DialogOf(target)->OnFileActivated();
}

// Whether name ends with "." and extension, case and accents folded.
bool HasExtension(const YString& name, const YString& extension)
{
    // An empty extension matches nothing; otherwise a name without an extension would count as
    // already carrying the current one.
    return !extension.IsEmpty() && YString::CompareNoCase(YGetFileExtension(name), extension) == 0;
}

} // namespace

// m_filters is set in the initializer list because Build already counts the filters and hands them
// to the selector.
YFileDialog::YFileDialog(const YString& id, int mode, const YString& title,
                         const YFileFilterList* filters, const YString& initialDirectory,
                         uint16_t selectorFlags)
    : YControl(nullptr, id), m_filters(filters)
{
    Build(mode, title, initialDirectory, selectorFlags);
}

YFileDialog::YFileDialog(const YString& id, const YString& title, const YFileFilterList* filters,
                         int mode, YControl* custom)
    : YControl(nullptr, id), m_filters(filters)
{
    // Build has to run first: it creates the m_custom panel that takes the caller's control.
    Build(mode, title, YString(), YFileSelector::kDefaultFlags);
    if (custom) {
        m_custom->AdoptChild(custom);
        m_custom->SetOverlayControl(custom);
    }
}

YFileDialog::~YFileDialog()
{
    // The menu is created without a parent, so the dialog has to delete it; null when it was never
    // shown.
    delete m_filterMenu;
}

// Shared by both constructors. The controls are created first and put into the bottom rows
// afterwards, and some steps rely on earlier ones: m_saveMode decides whether the file name line
// exists, and ApplyFilter needs the selector and the filter button.
void YFileDialog::Build(int mode, const YString& title, const YString& initialDirectory,
                        uint16_t selectorFlags)
{
    // A third of the work area each way at every scale: a size in pixels, not in style units.
    const YRect area = YGetWorkArea(this);
    // Both edges belong to the area, hence the + 1: edges 0 and 1919 give 1920 / 3 = 640. The
    // subtraction is done in 64 bits so that extreme coordinates cannot overflow.
    const int width = int((int64_t(area.right) - area.left + 1) / 3);
    const int height = int((int64_t(area.bottom) - area.top + 1) / 3);
    CreateWindowInPixels(nullptr, title, true, {0, 0}, {width, height}, 0);
    // The parts' states are written by SaveState itself, and a cancelled dialog keeps what was
    // remembered.
    SetFlag(YControlFlag::SaveSubControlState, false);
    SetFlag(YControlFlag::SaveStateOnlyWhenAccepted, true);
    m_saveMode = mode == Save;
    // Clears only the help bit and leaves the other caption buttons as they are.
    SetShowHelp(uint8_t(GetCaptionButtonsShown() & ~kCaptionHelp));
    SetHelp(YTranslate(
        "<p><name>File selection window</name> serves to select a file to save data to or load "
        "from. You can see a file selector in the middle of the window. File selector contains a "
        "directory tree you use to move across the file system. In many cases the range is "
        "limited to a subtree to maintain better organisation. Next to the tree you can see list "
        "of files present in selected directory. There is a splitter between both of them you "
        "can use to change size of both of the lists.</p>"));

    m_pathEdit = new YEdit(this, "path", YString());
    AddLabel(YContentDataRef(YTranslate("Path"), kSingleLineText), m_pathEdit);
    m_pathEdit->SetLayoutBorder(m_pathEdit->GetLayoutBorder().x, kLineBorder);
    m_pathEdit->GetEnterEvent().Connect(this, &PathEntered);
    m_pathEdit->SetHelp(YTranslate("<name>Path</name> contains current path. Write a different "
                                   "one and press enter to get into it."));
    // The line is hidden rather than left out, because UpdatePathEdit, SetRelativeDirectory and
    // LoadState use m_pathEdit without a null check.
    if (selectorFlags & YFileSelector::kNoTree)
        m_pathEdit->SetVisible(false);

    // The selector starts with the caller's whole list; ApplyFilter below narrows it to the
    // current type.
    m_selector = new YFileSelector(this, "fileselector", initialDirectory, m_filters,
                                   selectorFlags);
    m_selector->SetMinVisibleRows(kSelectorRows);
    SetOverlayControl(m_selector);
    m_selector->FolderChanged.Connect(this, &FolderChanged);
    m_selector->FileClicked.Connect(this, &FileClicked);
    m_selector->FileActivated.Connect(this, &FileActivated);

    YStatic* fileNameLabel = nullptr;
    // In load mode m_fileNameEdit stays null, so code that touches it has to check m_saveMode
    // first.
    if (m_saveMode) {
        fileNameLabel = new YStatic(
            this, "filenamelabel", YContentDataRef(YTranslate("Filename"), kSingleLineText),
            false);
        fileNameLabel->SetLayoutRatio(0, fileNameLabel->GetLayoutRatio().y);
        m_fileNameEdit = new YEdit(this, "filename", YString());
        m_fileNameEdit->SetLayoutBorder(kLineBorder, kLineBorder);
        m_fileNameEdit->SetHelp(YTranslate(
            "<name>Filename</name> contains current filename to save data to. It is modified "
            "automatically when you select an existing file or you can modify it manually."));
    }

    if (FilterCount() > 0) {
        m_filterButton = new YButton(this, "filter",
                                     YContentDataRef(YTranslate("Filter"), kSingleLineText), this,
                                     &FilterClicked);
        // With a single type the button only shows its name, as there is nothing to choose.
        m_filterButton->SetEnabled(FilterCount() > 1);
        m_filterButton->SetHelp(YTranslate(
            "<name>Filter button</name> changes current filter, which modifies files shown in the "
            "file list. It may also define resulting file extension."));
    }
    // Must come after the button is created: with filters present, ApplyFilter writes the caption
    // to it without a null check.
    ApplyFilter();

    // Created even when the caller has no control for it, since saving and loading state go
    // through m_custom unconditionally.
    m_custom = new YPanel(this, "custom", false);

    // Ok gets a handler instead of a modal value because OnOk may refuse to close the window.
    auto* ok = new YButton(this, "ok", YContentDataRef(YStdIcon::Ok, 0), this, &OkClicked);
    ok->MakeDefault();
    auto* cancel = new YButton(this, "cancel", YContentDataRef(YStdIcon::Cancel, 0));
    cancel->SetModalValue(YModalValue::Cancel);

    auto* buttons = new YLayoutBottom(this);
    buttons->AddControlNoSpace(ok);
    buttons->AddControlNoSpace(cancel);
    (new YLayoutBottom(this))->AddControlNoSpace(m_custom);
    if (m_filterButton)
        (new YLayoutBottom(this))->AddControlNoSpace(m_filterButton);
    if (m_saveMode) {
        auto* line = new YLayoutBottom(this);
        line->AddControlNoSpace(fileNameLabel);
        line->AddControlNoSpace(m_fileNameEdit);
        m_fileNameEdit->SetFocus();
    } else {
        YControl* list = m_selector->GetFileList();
        (selectorFlags & YFileSelector::kNoTree ? list
                                                : static_cast<YControl*>(
                                                      m_selector->GetDirectoryTree()))
            ->SetFocus();
    }
}

// ---- state ----

bool YFileDialog::SaveState(YXMLItem& item)
{
    // GetFileName takes the read lock again under this one, so the lock has to allow nesting. The
    // same holds for the write lock in LoadState.
    auto guard = ReadLock();
    YControl::SaveState(item);
    struct Part {
        const char* element;
        YControl* control;
    };
    // Each part writes into its own sub-item; a part that reports nothing saved has the item
    // removed, so no empty or outdated element stays behind.
    for (const Part& part : {Part{"Selector", m_selector}, Part{"Custom", m_custom}}) {
        YXMLItem* sub = item.GetOrCreateSubItem(part.element);
        if (!part.control->SaveState(*sub))
            sub->Remove();
    }
    // An index means something only when there is a choice. Otherwise an attribute left from an
    // earlier save is removed.
    if (FilterCount() > 1)
        item.SetIntAttribute("filterindex", m_currentFilter);
    else
        item.RemoveAttribute("filterindex");
    item.SetAttribute("Path", GetRelativePath());
    // In save mode this is the name with its extension; SetFileName takes the extension off again
    // on loading.
    item.SetAttribute("FileName", GetFileName());
    return true;
}

// The order matters: the file type is restored before the name, because SetFileName compares the
// name with the current type's extension. The folder is also set before the file is selected.
void YFileDialog::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    YControl::LoadState(item);
    const bool selectorLoads = m_selector->GetFlag(YControlFlag::EnableSaveState);
    if (selectorLoads)
        if (YXMLItem* sub = item.FindSubItem("Selector"))
            m_selector->LoadState(*sub);
    if (YXMLItem* sub = item.FindSubItem("Custom"))
        m_custom->LoadState(*sub);
    // A remembered type the caller's list no longer has leaves the current one.
    if (FilterCount() > 1 && item.HasAttribute("filterindex")) {
        // Kept in 64 bits until the range is checked: 4294967296 cut to an int would become 0 and
        // pass as the first type.
        const int64_t index = item.GetAttribute("filterindex", "0").ToInt64(10);
        if (index >= 0 && index < FilterCount()) {
            m_currentFilter = int(index);
            ApplyFilter();
        }
    }
    if (m_saveMode)
        m_selector->SelectFile(GetFileName());
    if (m_pathEdit->GetFlag(YControlFlag::EnableSaveState) && item.HasAttribute("Path"))
        SetRelativeDirectory(item.GetAttribute("Path", YString()), false);
    if (selectorLoads && item.HasAttribute("FileName"))
        SetFileName(item.GetAttribute("FileName", YString()), true);
}

// ---- paths ----

YString YFileDialog::GetPath() const
{
    return YPathJoin(m_selector->GetPath(), GetFileName());
}

YString YFileDialog::GetFileName() const
{
    auto guard = ReadLock();
    if (!m_saveMode)
        return m_selector->GetSelectedFileName();
    const YString typed = m_fileNameEdit->GetText();
    // An empty line is returned before an extension can be added, so OnOk sees that no name was
    // given instead of a bare ".txt".
    if (typed.IsEmpty())
        return typed;
    return YAppendDefaultExtension(typed, &m_activeFilters);
}

YString YFileDialog::GetRootPath() const
{
    return m_selector->GetRootPath();
}

YString YFileDialog::GetRelativePath() const
{
    return m_selector->GetRelativePath();
}

void YFileDialog::SetRelativeDirectory(const YString& relativePath, bool keep)
{
    {
        // The inner block ends this lock before the error box below, which runs its own modal
        // loop.
        auto guard = WriteLock();
        // The folder must be there and be reached from the root by the tree itself: a path
        // leading out of the root is no folder of this dialog.
        if (YVolumeDirectoryExists(YPathJoin(GetRootPath(), relativePath)) &&
            m_selector->GetDirectoryTree()->FindItemByPath(relativePath, false)) {
            // The line is rewritten from the selector, so it shows the selector's form of the path
            // and not the typed one. When the folder is refused, neither the selection nor the
            // typed text changes.
            m_selector->SelectRelativeDirectory(relativePath, YString());
            UpdatePathEdit();
            // LoadState reads this flag to decide whether the remembered "Path" may replace the
            // folder set here.
            m_pathEdit->SetFlag(YControlFlag::EnableSaveState, !keep);
            return;
        }
    }
    YShowError(YContentDataRef(YTranslate("Sorry, this directory is not accessible."),
                               kSingleLineText),
               this, YString());
}

void YFileDialog::SetFileName(const YString& name, bool keep)
{
    auto guard = WriteLock();
    m_selector->SelectFile(name);
    // The flag covers the whole selector: with keep set, LoadState skips its "Selector" item as
    // well as the remembered name.
    m_selector->SetFlag(YControlFlag::EnableSaveState, !keep);
    if (!m_saveMode)
        return;
    const YString extension = CurrentExtension();
    // With "txt" as the current extension, "a.txt" is shown as "a" and GetFileName adds the ending
    // again, while "a.png" is shown in full. The selector above gets the full name, as its files
    // are listed under that.
    const YString shown = HasExtension(name, extension) ? YRemoveFileExtension(name) : name;
    m_fileNameEdit->SetText(shown);
    m_fileNameEdit->SetSelection(0, kWholeFileName);
}

// ---- file types ----

YString YFileDialog::GetFilterCaption(int index) const
{
    // The index is not checked here; callers pass 0 to FilterCount() - 1, and the list must not be
    // null.
    const YFileFilter* filter = (*m_filters)[index];
    const YString extensions = filter->extensions.Join(";");
    if (extensions.IsEmpty())
        return YFormatter("{0}").Arg(filter->caption).GetText();
    return YFormatter("{0} ({1})").Arg(filter->caption).Arg(extensions).GetText();
}

YString YFileDialog::CurrentExtension() const
{
    return YGetDefaultExtension(&m_activeFilters);
}

void YFileDialog::ApplyFilter()
{
    auto guard = WriteLock();
    // The list belongs to the caller and is counted afresh on each call. A button can exist here
    // only if the list was emptied after Build, and it is then hidden.
    if (FilterCount() == 0) {
        m_selector->SetFilters(nullptr);
        if (m_filterButton)
            m_filterButton->SetVisible(false);
        return;
    }
    m_activeFilters.DeleteAll();
    // The active list holds a copy of its own: it is emptied at each change of type, while the
    // caller's filter has to stay usable.
    m_activeFilters.Add(new YFileFilter(*(*m_filters)[m_currentFilter]));
    m_selector->SetFilters(&m_activeFilters);
    m_filterButton->SetContent(YContentDataRef(GetFilterCaption(m_currentFilter), kSingleLineText));
}

// Builds a fresh menu on each call and returns while it is open; the choice arrives later through
// OnFilterMenuClosed.
void YFileDialog::ShowFilterMenu()
{
    if (FilterCount() < 2)
        return;
    auto* menu = new YMenu(nullptr, "FilterMenu");
    // The previous menu is deleted only now, not in OnFilterMenuClosed, which runs from that
    // menu's own closed event.
    delete m_filterMenu;
    m_filterMenu = menu;
    // Each item's value is its index in the filter list, which OnFilterMenuClosed reads back as
    // the chosen value.
    for (int i = 0; i < FilterCount(); ++i)
        menu->AddItem(new YMenuItem(YContentDataRef(GetFilterCaption(i), kSingleLineText), i));
    menu->GetClosedEvent().Connect(this, &FilterMenuClosed);
    menu->ShowModeless(this);
}

void YFileDialog::OnFilterMenuClosed()
{
    if (!m_filterMenu)
        return;
    // A value that is no index of the list leaves the current type unchanged.
    const int32_t index = m_filterMenu->GetChosenValue();
    if (index < 0 || index >= FilterCount())
        return;
    m_currentFilter = index;
    ApplyFilter();
}

// ---- the lines ----

void YFileDialog::UpdatePathEdit()
{
    m_pathEdit->SetText(GetRelativePath());
}

void YFileDialog::UpdateFileNameFromSelection()
{
    if (!m_saveMode)
        return;
    YString name;
    {
        // The name is copied while the lock is held, because the item belongs to the list and the
        // pointer is not used after the block.
        auto guard = ReadLock();
        const YFileListBoxItem* item = m_selector->GetFileList()->GetSelectedItem();
        // Without a selected item, or with one whose kind has its lowest bit set, the typed name
        // stays.
        if (!item || (item->kind & 1))
            return;
        name = item->name;
    }
    const YString extension = CurrentExtension();
    if (HasExtension(name, extension))
        name = YRemoveFileExtension(name);
    m_fileNameEdit->SetText(name);
    m_fileNameEdit->SetSelection(0, kWholeFileName);
}

void YFileDialog::OnPathEntered()
{
    SetRelativeDirectory(m_pathEdit->GetText(), false);
}

// ---- closing ----

void YFileDialog::OnOk()
{
    // In save mode a file that does not exist yet passes these checks, and an existing one leads
    // to the question in CloseWithResult.
    const YString path = GetPath();
    // No name, no folder (the all-drives root), or a name that is no file to load or is a
    // folder: nothing to close with.
    if (GetFileName().IsEmpty() || m_selector->GetPath().IsEmpty() ||
        (!m_saveMode && !YFileExists(path)) || YDirectoryExists(path)) {
        YShowInformation(YContentDataRef(YTranslate("You have to select a file."), kSingleLineText),
                         this, YString());
        return;
    }
    CloseWithResult(int(YModalValue::Ok));
}

void YFileDialog::OnFileActivated()
{
    // In save mode GetPath reads the file name line, so the activated name must be there before
    // CloseWithResult builds the path.
    UpdateFileNameFromSelection();
    CloseWithResult(int(YModalValue::Ok));
}

void YFileDialog::CloseWithResult(int result)
{
    // Results other than Ok, and load mode, close at once without a question.
    if (result == int(YModalValue::Ok) && m_saveMode && m_askBeforeOverwrite) {
        const YString path = GetPath();
        if (YFileExists(path)) {
            const YString question =
                YFormatter(YTranslate("Are you sure you want to rewrite file \"{0}\"?"))
                    .Arg(path)
                    .GetText();
            // No is the default button, and any answer but Yes returns with the dialog still open,
            // so another name can be entered.
            if (!YAskQuestion(YContentDataRef(question, kSingleLineText), this, false, YString()))
                return;
        }
    }
    Close(result);
}
