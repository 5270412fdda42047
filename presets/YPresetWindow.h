#pragma once
// YPresetWindowBase: the preset window of one preset manager, everything of it that does not
// depend on the manager's target: the folder tree on the left, the presets of the selected folder
// on the right, a row of buttons under each, the Close button at the bottom, and the commands.
// While it is open it holds the whole presets file as a document and writes it back after every
// change. YPresetManagerT<T>::PresetWindow (presets/YPresetManager.inl) supplies the target.
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YDialogButtonBar.h"
#include "ui/YWindow.h"

#include <memory>
#include <optional>
#include <vector>

class YButton;
class YContentDataRef;
class YListBox;
class YPresetManagerBase;
class YPresetTree;
class YSplitter;
template <class Item> class YTreeControlT;

// What the window asks of its manager's target.
class YPresetWindowTarget {
public:
    virtual ~YPresetWindowTarget() = default;
    // The list row of a preset; false: the preset gets no row.
    virtual bool GetRowContent(YXMLItem* preset, YContentDataRef& content, YControl* window) = 0;
    // The target's state into preset; false when the user cancelled.
    virtual bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace) = 0;
    // YPresetManagerT::ApplyPreset.
    virtual bool ApplyPreset(YXMLItem* preset, YControl* control) = 0;
};

class YPresetWindowBase : public YWindow {
public:
    // Loads the presets file (packing plain presets and writing them back), builds the tree,
    // the list and the buttons, and shows the manager's current preset. A folder without "Name"
    // throws, and no window is made.
    YPresetWindowBase(YPresetManagerBase* manager, YControl* parent,
                      std::unique_ptr<YPresetWindowTarget> target);
    ~YPresetWindowBase() override;

    void OnSizeChanged() override;
    // Refills the preset list for the selected folder and sets the buttons' states.
    void Refresh() override;
    // The saved state in two passes around a refill: the tree's folder first, then the list's row.
    void LoadState(YXMLItem& item) override;

    // Shows a preset: its folder selected in the tree, the list refilled, its row selected.
    void SelectPreset(YXMLItem* preset);
    // Makes preset the manager's current preset; -1 when it is not in the document.
    void SetCurrentPreset(YXMLItem* preset);
    // Packs the presets and writes the document to the presets file. A file that existed but did
    // not load is kept first as "<file>.bak" (or a numbered name), never overwritten.
    void SavePresets();

    // The commands of the buttons; each shows its own failure.
    void OnLoad();
    void OnSave();
    void OnReplace();
    void OnNewFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    void OnDeletePreset();
    // "Export" and "Import": the preset folder file is chosen in the file dialog "ExportPresets".
    void OnExport();
    void OnImport();
    // Writes the selected folder (the whole document for the root) to path as a preset folder
    // file. Nothing in the window changes.
    void ExportFolder(const YString& path);
    // Replaces the contents of the selected folder by the root's children of the preset folder
    // file at path, once the user agreed, then saves and rebuilds the tree with the root
    // selected. A file that does not load, or holds a "Directory" without "Name", is refused
    // before the question and changes nothing.
    void ImportFolder(const YString& path);

    YXMLItem& GetDocument() noexcept { return m_document; }
    const YString& GetPresetsPath() const noexcept { return m_presetsPath; }
    YPresetManagerBase* GetManager() const noexcept { return m_manager; }
    YTreeControlT<YPresetTree>* GetTree() const noexcept { return m_tree; }
    YListBox* GetList() const noexcept { return m_list; }
    // The preset a list row shows; null outside the rows.
    YXMLItem* GetRowPreset(int row) const;
    // The backup the last save made of a file that did not load; empty when none was made.
    const YString& GetBackupPath() const noexcept { return m_backupPath; }

private:
    // The selected folder node; null when nothing is selected.
    YPresetTree* SelectedFolder() const;
    // The preset of the list's selected row, or null.
    YXMLItem* SelectedPreset() const;
    int RowCount() const;
    void KeepUnreadableFile();
    // The folder nodes built afresh from the document, the root selected, the list refilled.
    void RebuildTree();
    // Runs a command, showing a YException in the error box.
    template <class Command> void RunCommand(const char* name, Command command);
    // The text prompt of the folder commands; false for Cancel.
    bool AskText(const char* prompt, YString& text);
    bool Confirm(const char* question);

    YXMLItem m_document;
    YString m_presetsPath;
    YPresetTree* m_root = nullptr;  // owned by the tree
    YTreeControlT<YPresetTree>* m_tree = nullptr;
    YButton* m_renameFolderButton = nullptr;
    YButton* m_deleteFolderButton = nullptr;
    YButton* m_exportButton = nullptr;
    YButton* m_importButton = nullptr;
    YButton* m_loadButton = nullptr;
    YButton* m_replaceButton = nullptr;
    YButton* m_deletePresetButton = nullptr;
    YPresetManagerBase* m_manager;
    YXMLItem* m_pendingPreset = nullptr;
    YListBox* m_list = nullptr;
    std::optional<YDialogButtonBar> m_buttonBar;
    YSplitter* m_splitter = nullptr;
    std::unique_ptr<YPresetWindowTarget> m_target;
    // The presets the list rows show, row by row.
    std::vector<YXMLItem*> m_rowPresets;
    // The presets file exists but did not load: the first save keeps it.
    bool m_keepUnreadableFile = false;
    YString m_backupPath;
};

// The name of a new preset: with replace true at once (a replaced preset keeps its name); else
// asks with the translated "Preset " and count + 1 proposed, again while the text is empty, and
// sets "name". False when the user cancelled.
bool YAskPresetName(YXMLItem* preset, int count, YControl* parent, bool replace);

// The list and menu row of a named preset: its "name" as text ("Unnamed preset" for an empty
// one). False for a preset without "name".
bool YGetPresetContent(YXMLItem* preset, YContentDataRef& content, YControl* control);
