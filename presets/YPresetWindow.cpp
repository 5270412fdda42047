// The preset window: building it, filling the list, the saved state, and the link between a
// preset element, the tree, the list and the manager's current preset.
#include "presets/YPresetWindow.h"

#include "controls/YButton.h"
#include "controls/YSplitter.h"
#include "core/YException.h"
#include "core/YList.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "lists/YListBox.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTree.h"
#include "presets/YPresetsFile.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YLayoutSide.h"

#include <algorithm>

namespace {

// Calls a window operation from an event of one of its controls.
template <void (YPresetWindowBase::*Method)(), class Params>
void CallWindow(YEventTarget* target, const Params*)
{
    (static_cast<YPresetWindowBase*>(static_cast<YControl*>(target))->*Method)();
}

// Creates a button under owner and places it in row, while its click goes to window. CallWindow
// casts the event target back to YPresetWindowBase, so window must be the target here, not the
// owner.
template <void (YPresetWindowBase::*Method)()>
YButton* AddButton(YControl* owner, YLayoutBottom* row, const char* text, const char* name,
                   YStdIcon icon, YPresetWindowBase* window)
{
    auto* button = new YButton(owner, name,
                               YContentDataRef(YTranslate(text), icon, YContentData::kIconLeft),
                               window, &CallWindow<Method, YOnClickParams>);
    button->SetFlag(YControlFlag::TabStop, false);
    row->AddControlNoSpace(button);
    return button;
}

bool IsWindowItemNamed(const YXMLItem* item, const char* name)
{
    return YString::CompareNoCase(item->name, name) == 0;
}

} // namespace

// The order matters: the document gets its final contents first, then the nodes that point into it
// are built, then the controls, and last the manager's current preset is selected.
YPresetWindowBase::YPresetWindowBase(YPresetManagerBase* manager, YControl* parent,
                                     std::unique_ptr<YPresetWindowTarget> target)
    : YWindow(parent, manager->GetId() + "presets", YTranslate("Presets"), true),
      m_manager(manager), m_target(std::move(target))
{
    SetCaptionType(YCaptionType::Small);
    m_document.name = GetName() + "presets";
    m_presetsPath = manager->GetPresetsPath();

    if (YLoadPresetsDocument(m_document, m_presetsPath)) {
        // Presets still stored plain (an installer's, for instance) are packed once.
        YCatchAll("YPresetWindowBase (packing)", [&] {
            // The file is written only when something was packed. A failure here does not stop the
            // window from opening.
            if (YCompressPresets(&m_document) != 0)
                YSavePresetsFile(m_document, m_presetsPath);
        });
    } else {
        // A file that is there but does not load is never written over unseen: the first save
        // keeps it.
        m_keepUnreadableFile = YFileExists(m_presetsPath);
        m_document.name = GetName() + "presets";
    }

    SetHelp(YTranslate(
        "<name>Preset management window</name> provides management for your presets."));

    if (manager->IsExchangeDue(m_document)) {
        YCatchAll("YPresetWindowBase (exchange)",
                  [&] { manager->ExchangePresets(manager->GetExchangeURL(), parent); });
        // Even a failed exchange may have written the file (its date); a document older than the
        // file would drop that, and the stamps, with the window's next save.
        YXMLItem reloaded;
        // Loaded into a separate element, so a failed reload leaves m_document as it was. Once the
        // file does load, there is nothing unreadable left to keep, and the flag is cleared.
        if (YLoadPresetsDocument(reloaded, m_presetsPath)) {
            m_document.Assign(reloaded);
            m_keepUnreadableFile = false;
        }
    }

    // Built only after the last Assign to m_document, because the nodes hold pointers to its
    // elements. LoadFolders may throw on a folder without "Name"; the unique_ptr then frees the
    // nodes made so far.
    auto root = std::make_unique<YPresetTree>();
    YPresetTree::LoadFolders(root.get(), &m_document);

    m_splitter = new YSplitter(this, "splitter", false);
    m_splitter->SetGrid(2, 1);
    SetOverlayControl(m_splitter);

    m_tree = new YPresetTreeControl(m_splitter, "tree");
    m_tree->SetCaption(YTranslate("Folders"), YCaptionType::Small);
    // Connected before the list exists. A selection change raised during the setup below reaches
    // Refresh, which returns at once while m_list is null.
    m_tree->OnSelectionChanged.Connect(this,
                                       &CallWindow<&YPresetWindowBase::Refresh, YOnNotifyParams>);
    m_root = root.release();
    m_tree->SetRoot(m_root);
    m_tree->SetTreeFlags(uint8_t(m_tree->GetTreeFlags() | YPresetTreeControl::kShowRoot));
    m_tree->SetHelp(YTranslate(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. "
        "Use the buttons in the bottom to create, rename or delete subfolders."));

    auto* treeRow = new YLayoutBottom(m_tree);
    AddButton<&YPresetWindowBase::OnNewFolder>(m_tree, treeRow, "Add", "add", YStdIcon::Add, this);
    m_renameFolderButton = AddButton<&YPresetWindowBase::OnRenameFolder>(
        m_tree, treeRow, "Rename", "rename", YStdIcon::Process, this);
    m_deleteFolderButton = AddButton<&YPresetWindowBase::OnDeleteFolder>(
        m_tree, treeRow, "Delete", "delete", YStdIcon::Delete, this);
    m_exportButton = AddButton<&YPresetWindowBase::OnExport>(m_tree, treeRow, "Export", "export",
                                                             YStdIcon::Save, this);
    m_importButton = AddButton<&YPresetWindowBase::OnImport>(m_tree, treeRow, "Import", "import",
                                                             YStdIcon::Load, this);

    m_list = new YListBox(m_splitter, "listbox");
    m_list->SetCaption(YTranslate("Presets"), YCaptionType::Small);
    m_list->SetItemHeight(0);
    m_list->EnsureItemList();
    m_list->SetMinimalClientSizeField({150, 300});
    m_list->GetClickEvent(YControl::DoubleClick)
        .Connect(this, &CallWindow<&YPresetWindowBase::OnLoad, YOnClickParams>);
    m_list->OnActivate.Connect(this, &CallWindow<&YPresetWindowBase::OnLoad, YOnNotifyParams>);
    m_list->SetFocus();
    m_list->SetHelp(YTranslate(
        "<name>Presets list</name> contains all presets available in selected folder. "
        "<control>Double-click</control> or a preset or use <control>Load</control> button to "
        "load a preset. Use buttons in the bottom of the list to perform additional changes."));

    auto* listRow = new YLayoutBottom(m_list);
    m_loadButton = AddButton<&YPresetWindowBase::OnLoad>(m_list, listRow, "Load", "load",
                                                         YStdIcon::Load, this);
    // No member is kept for this button: adding works in an empty folder too, so Refresh never
    // changes its state.
    AddButton<&YPresetWindowBase::OnSave>(m_list, listRow, "Add", "add", YStdIcon::Add, this);
    m_replaceButton = AddButton<&YPresetWindowBase::OnReplace>(m_list, listRow, "Replace",
                                                               "replace", YStdIcon::Process, this);
    m_deletePresetButton = AddButton<&YPresetWindowBase::OnDeletePreset>(
        m_list, listRow, "Delete", "delete", YStdIcon::Delete, this);

    m_splitter->SetCell(0, 0, m_tree);
    m_splitter->SetCell(1, 0, m_list);

    YList<YXMLItem*> presets;
    YCollectPresets(&m_document, presets);
    // The manager stores its current preset as a position in the order of YCollectPresets over the
    // whole document, not as a row of one folder. An index outside that range, such as -1, means
    // no preset to show.
    const int32_t current = manager->GetCurrentPresetIndex();
    if (current >= 0 && current < presets.GetCount()) {
        // Remembered as well as selected, because a later LoadState restores the saved folder and
        // row and would otherwise move the selection away.
        m_pendingPreset = presets[current];
        SelectPreset(m_pendingPreset);
    } else {
        Refresh();
    }

    m_buttonBar.emplace(this);
}

YPresetWindowBase::~YPresetWindowBase()
{
    // The controls go with the window part; nothing may refill the list on their way out.
    m_tree = nullptr;
    m_list = nullptr;
}

void YPresetWindowBase::OnSizeChanged()
{
    YWindow::OnSizeChanged();
    Refresh();
}

// Rebuilds the rows from the document, so it must run after a change to the presets of the shown
// folder. Rows and m_rowPresets are emptied and refilled together.
void YPresetWindowBase::Refresh()
{
    // Resizes reach the window while it is still being built.
    if (!m_tree || !m_list)
        return;
    auto guard = WriteLock();
    Invalidate();
    // The selection is kept as a row number, not as a preset. After row 2 of five is deleted, the
    // former row 3 moves up and is the one selected.
    const int selected = m_list->GetSelected();
    m_list->DeleteAllItems();
    auto* rows = m_list->EnsureItemList();
    m_rowPresets.clear();

    YPresetTree* folder = m_tree->GetSelected();
    // With nothing selected in the tree the root is chosen, so folder is not null from here on.
    if (!folder) {
        folder = m_root;
        m_tree->SetSelected(folder, false);
    }

    int widest = 0;
    {
        YDrawerHolder holder(this);
        YDrawer* drawer = holder.GetDrawer();
        // Direct children only: presets in subfolders show up when their own folder is selected.
        for (YXMLItem* child : folder->folder->GetChildren()) {
            if (!IsWindowItemNamed(child, "preset"))
                continue;
            YContentDataRef content;
            // A preset without content is left out of both the list and m_rowPresets, which keeps
            // their indexes equal. With A, B and C where B gets no row, row 1 is C in both.
            if (!m_target->GetRowContent(child, content, this))
                continue;
            if (drawer && !content.IsNull()) {
                int32_t width = 0, height = 0;
                content->GetSize(content, *drawer, width, height);
                widest = std::max(widest, int(width));
            }
            rows->Add(new YListBoxItem(content));
            m_rowPresets.push_back(child);
        }
    }

    // The column fits the widest row plus 10; an empty list gets a width of 10.
    m_list->SetColumnWidth(widest + 10);
    m_list->SetComputeColumnCount(true);
    m_list->SetSelected(selected, false);
    m_list->Refresh();

    const bool folderChosen = folder != m_root;
    m_renameFolderButton->SetEnabled(folderChosen);
    m_deleteFolderButton->SetEnabled(folderChosen);
    // Tests for rows, not for a selected one, so the commands behind these buttons still have to
    // check SelectedPreset for null.
    const bool hasRows = m_list->GetItemCount() > 0;
    m_loadButton->SetEnabled(hasRows);
    m_replaceButton->SetEnabled(hasRows);
    m_deletePresetButton->SetEnabled(hasRows);
}

void YPresetWindowBase::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    // First the tree's folder (and everything else but the list), so the list can be filled for
    // it; then the list's row, into the filled list.
    const bool listLoads = m_list->GetFlag(YControlFlag::EnableSaveState);
    m_list->SetFlag(YControlFlag::EnableSaveState, false);
    YWindow::LoadState(item);
    // Puts back the earlier value instead of true, so a list that had saving of its state switched
    // off keeps it off.
    m_list->SetFlag(YControlFlag::EnableSaveState, listLoads);

    Refresh();

    const bool treeLoads = m_tree->GetFlag(YControlFlag::EnableSaveState);
    m_tree->SetFlag(YControlFlag::EnableSaveState, false);
    // The tree is left out of this pass, so the folder the list was just filled for stays selected
    // while the row is restored.
    YWindow::LoadState(item);
    m_tree->SetFlag(YControlFlag::EnableSaveState, treeLoads);

    // The manager's current preset wins over the saved selection.
    if (YXMLItem* pending = m_pendingPreset) {
        // Used once: a second LoadState follows the saved selection. Commands that remove elements
        // also clear this pointer, since it may point into what they delete.
        m_pendingPreset = nullptr;
        SelectPreset(pending);
    }
}

void YPresetWindowBase::SelectPreset(YXMLItem* preset)
{
    auto guard = WriteLock();
    YXMLItem* folder = preset->parent;
    // Climbs to the nearest "Directory", or to the document element, which has no parent. For a
    // preset directly in the document the loop stops at once, and the search below finds the root
    // node, whose folder is the document.
    while (folder && folder->parent && !IsWindowItemNamed(folder, "Directory"))
        folder = folder->parent;
    YPresetTree* node = m_tree->FindItemByData(m_root, folder);
    // If no node matches, the selection is set to null and Refresh falls back to the root.
    m_tree->SetSelected(node, false);
    if (node)
        m_tree->EnsureVisible(node);
    Refresh();
    // Searched only after Refresh, which has just rebuilt m_rowPresets for the new folder. A
    // preset without a row leaves the selection as Refresh set it.
    const auto row = std::find(m_rowPresets.begin(), m_rowPresets.end(), preset);
    if (row != m_rowPresets.end())
        m_list->SetSelected(int(row - m_rowPresets.begin()), false);
}

// Finds the preset by pointer, not by name, so presets with equal names stay distinct. The index
// counts through the whole document and shifts when presets are added or removed, so it has to be
// worked out after such a change.
void YPresetWindowBase::SetCurrentPreset(YXMLItem* preset)
{
    YList<YXMLItem*> presets;
    YCollectPresets(&m_document, presets);
    int32_t index = -1;
    for (int i = 0; i < presets.GetCount(); ++i)
        if (presets[i] == preset) {
            index = i;
            break;
        }
    m_manager->SetCurrentPresetIndex(index);
}

void YPresetWindowBase::SavePresets()
{
    // The copy comes before the write. If it throws, nothing is written and the flag stays set, so
    // the next save tries the copy again.
    if (m_keepUnreadableFile)
        KeepUnreadableFile();
    YSavePresetsFile(m_document, m_presetsPath);
}

void YPresetWindowBase::KeepUnreadableFile()
{
    // The file may have gone since the window was opened; then there is nothing to copy, and only
    // the flag is cleared.
    if (YFileExists(m_presetsPath)) {
        YString backup = m_presetsPath + ".bak";
        // Looks for a name not yet taken, so earlier backups stay: for a file "p" it tries
        // "p.bak", then "p.1.bak", then "p.2.bak".
        for (int number = 1; YFileExists(backup); ++number)
            backup = m_presetsPath + "." + YString::FromInt(number) + ".bak";
        YCopyFile(m_presetsPath, backup);
        m_backupPath = backup;
    }
    m_keepUnreadableFile = false;
}

YXMLItem* YPresetWindowBase::GetRowPreset(int row) const
{
    // The negative test has to come first, because -1 cast to size_t would become a huge number.
    return row >= 0 && size_t(row) < m_rowPresets.size() ? m_rowPresets[size_t(row)] : nullptr;
}

YPresetTree* YPresetWindowBase::SelectedFolder() const
{
    return m_tree ? m_tree->GetSelected() : nullptr;
}

YXMLItem* YPresetWindowBase::SelectedPreset() const
{
    if (!m_list)
        return nullptr;
    const int row = m_list->GetSelected();
    // Both checks count: OnDeletePreset empties m_rowPresets while the list still has its rows,
    // and a row that is valid in the list then gives null here.
    return m_list->IsValidIndex(row) ? GetRowPreset(row) : nullptr;
}

int YPresetWindowBase::RowCount() const
{
    // Counts the rows of the selected folder only. It goes to the target's SavePreset as count,
    // from which YAskPresetName proposes count + 1: three rows give number 4.
    return m_list ? m_list->GetItemCount() : 0;
}
