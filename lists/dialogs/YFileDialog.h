#pragma once
// YFileDialog: the modal window that chooses a file to load or a file name to save to: a file
// selector, a "Path" line, the file type button, a "Filename" line in save mode, an empty area
// for the caller and Ok and Cancel. ShowModal answers 1 for Ok or a double-clicked file, 2 for
// Cancel, Escape or closing; GetPath is the chosen file. It remembers the folder, the file name,
// the file type and the selector's state under its id, but only when it was not cancelled.
#include "core/YString.h"
#include "io/files/YFileFilter.h"
#include "ui/YControl.h"

#include <cstdint>

class YButton;
class YEdit;
class YFileSelector;
class YMenu;
class YPanel;

class YFileDialog : public YControl {
public:
    enum Mode { Load = 0, Save = 1 };

    // id names the saved state; filters (null or empty: all files) belongs to the caller and
    // must outlive the dialog; initialDirectory is the tree's root (empty: all drives; created
    // when missing); selectorFlags are YFileSelector's.
    YFileDialog(const YString& id, int mode, const YString& title,
                const YFileFilterList* filters, const YString& initialDirectory,
                uint16_t selectorFlags);
    // All drives and the default selector; custom (built without a parent, or null) is placed
    // in the "custom" area.
    YFileDialog(const YString& id, const YString& title, const YFileFilterList* filters,
                int mode, YControl* custom);
    ~YFileDialog() override;

    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // The selected folder joined with GetFileName.
    YString GetPath() const;
    // Load mode: the selected file's name. Save mode: the typed name, with "." and the current
    // file type's extension when it has exactly one and the name does not end with it already.
    // Empty when nothing is chosen.
    YString GetFileName() const;
    YString GetRootPath() const;
    YString GetRelativePath() const;
    // Selects the folder (relative to the root) when it can be entered, else shows "Sorry, this
    // directory is not accessible."; keep leaves the remembered "Path" out of state loading.
    void SetRelativeDirectory(const YString& relativePath, bool keep);
    // Selects the file and puts its name into the "Filename" line (save mode); keep leaves the
    // remembered selection and name out of state loading.
    void SetFileName(const YString& name, bool keep);

    bool IsSaveMode() const noexcept { return m_saveMode; }
    int GetCurrentFilter() const noexcept { return m_currentFilter; }
    // "name (ext;ext)", or the name alone without extensions.
    YString GetFilterCaption(int index) const;

    YEdit* GetPathEdit() const noexcept { return m_pathEdit; }
    YFileSelector* GetSelector() const noexcept { return m_selector; }
    // Null in load mode.
    YEdit* GetFileNameEdit() const noexcept { return m_fileNameEdit; }
    // Null without filters.
    YButton* GetFilterButton() const noexcept { return m_filterButton; }
    YPanel* GetCustomArea() const noexcept { return m_custom; }
    // Null until the menu was first shown.
    YMenu* GetFilterMenu() const noexcept { return m_filterMenu; }

    // ---- handlers ----
    // The current filter into the selector and onto the button.
    void ApplyFilter();
    void ShowFilterMenu();
    void OnFilterMenuClosed();
    void UpdatePathEdit();
    void UpdateFileNameFromSelection();
    void OnPathEntered();
    void OnOk();
    void OnFileActivated();
    // Ok (1) in save mode asks before overwriting an existing file.
    void CloseWithResult(int result);

private:
    void Build(int mode, const YString& title, const YString& initialDirectory,
               uint16_t selectorFlags);
    int FilterCount() const noexcept { return m_filters ? m_filters->GetCount() : 0; }
    // The current file type's one extension, else empty.
    YString CurrentExtension() const;

    YEdit* m_pathEdit = nullptr;
    YFileSelector* m_selector = nullptr;
    YEdit* m_fileNameEdit = nullptr;
    YButton* m_filterButton = nullptr;
    YPanel* m_custom = nullptr;
    YMenu* m_filterMenu = nullptr;  // owned
    const YFileFilterList* m_filters = nullptr;
    int m_currentFilter = 0;
    // A copy of the current filter: what the selector lists with.
    YFileFilterList m_activeFilters;
    bool m_saveMode = false;
    bool m_askBeforeOverwrite = true;
};
