#pragma once
// YFileListBox: the files of one folder, optionally only those of a set of file types, each row
// with the file's icon and its name (without the extension when the types admit exactly one).
// The file selector shows it beside the directory tree and connects its rename and delete
// handlers to buttons. "filelistbox" in interface descriptions (icons on).
#include "core/YEvent.h"
#include "core/YList.h"
#include "core/YString.h"
#include "graphics/YBitmap.h"
#include "io/files/YFileFilter.h"
#include "lists/YListBoxT.h"
#include "lists/YListItemTraits.h"
#include "ui/YControlContent.h"

#include <cstdint>

class YLayout;

class YFileListBoxItem {
public:
    YFileListBoxItem(const YString& name, const YString& displayText);
    YFileListBoxItem(const YFileListBoxItem&) = delete;
    YFileListBoxItem& operator=(const YFileListBoxItem&) = delete;

    uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(uint8_t value) noexcept { flags = value; }
    // The name: what finding items and saved state go by.
    YString GetText() const { return name; }
    // The display text, single line, with the icon left of it when there is one.
    YContentDataRef GetContent(YControl* list, int drawFlags) const;

    uint8_t flags = YListItemFlags::kNew;
    YString name;         // as listed, with its extension
    YString displayText;  // what the row shows
    uint8_t kind = 0;     // bit 0: a folder (never listed here)
    YBitmap icon;         // empty unless the list shows icons
};

// The one extension over all the filters, when exactly one exists; else empty.
YString YGetDefaultExtension(const YFileFilterList* filters);
// name with "." and the one extension of the filters appended, unless there is not exactly one
// or name already ends with it (case and accents folded).
YString YAppendDefaultExtension(const YString& name, const YFileFilterList* filters);

extern template class YListBoxT<YList<YFileListBoxItem, 2>>;

class YFileListBox : public YListBoxT<YList<YFileListBoxItem, 2>> {
public:
    // folders must be false (YNotImplemented otherwise): folders belong to the directory tree
    // beside the list.
    YFileListBox(YControl* parent, const YString& name, bool icons);
    YFileListBox(YControl* parent, const YString& name, bool folders, bool icons);

    bool ProcessEvent(YSystemEvent& event) override;

    // Lists the files of folder taken by filters (null: all), sorted by display text. A folder
    // that cannot be listed throws the listing's error with the list already emptied. filters
    // belongs to the caller and must outlive the list's use of it.
    void SetDirectory(const YString& folder, const YFileFilterList* filters);
    // No folder and no rows.
    void Clear();
    YString GetFolder() const;
    const YFileFilterList* GetFilters() const noexcept { return m_filters; }
    // Empty when the list is empty.
    YString GetSelectedFileName() const;
    YString GetSelectedName() const;
    YString GetSelectedFilePath() const;
    // The display text a file of that name gets under the current filters.
    YString GetItemDisplayName(const YString& name) const;
    // The identical name first, else one equal without regard to case and accents; -1 for none.
    int FindItemByName(const YString& name) const;
    // Makes index the only selected item.
    void SelectOnly(int index, bool notify);

    // "rename" and "delete" buttons in layout (a new bottom layout of the list when null).
    void BuildActionPanel(YLayout* layout);
    void OnRenameFile();
    void OnDeleteFile();

    // A left press and a left double click inside an item, after the list handled them.
    YEvent<YOnNotifyParams> OnFileClick;
    YEvent<YOnNotifyParams> OnFileDoubleClick;

private:
    void ShowFailure(const YString& message);
    void SortItems();

    YString m_folder;
    bool m_icons = false;
    const YFileFilterList* m_filters = nullptr;
};

void YRegisterFileListBox();
