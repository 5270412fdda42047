#pragma once
// YFileSelector: a directory tree and the file list of its selected folder side by side in a
// splitter (or the list alone). The file dialog fills its client area with one; "fileselector" in
// interface descriptions (all drives, no filters, flags kDefaultFlags).
#include "core/YEvent.h"
#include "core/YString.h"
#include "io/files/YFileFilter.h"
#include "ui/YWindow.h"

#include <cstdint>

class YDirectoryTreeControl;
class YFileListBox;
class YSplitter;

class YFileSelector : public YPanel {
public:
    // Option bits.
    static constexpr uint16_t kCaptions = 0x01;     // "Directory tree" and "Available files"
    static constexpr uint16_t kTreeActions = 0x02;  // create, rename and delete folders
    static constexpr uint16_t kFileActions = 0x04;  // rename and delete files
    static constexpr uint16_t kTreeIcons = 0x10;
    static constexpr uint16_t kFileIcons = 0x20;
    // With kFileIcons: none when the filters admit exactly one extension.
    static constexpr uint16_t kNoIconsForOneExtension = 0x40;
    // The tree is hidden and the list fills the selector.
    static constexpr uint16_t kNoTree = 0x80;
    static constexpr uint16_t kDefaultFlags = 0x76;

    // The tree starts at initialDirectory (empty: all drives), which is created when missing
    // ("Could not create path" otherwise). filters (null: all files) belongs to the caller and
    // must outlive the selector's use of it.
    YFileSelector(YControl* parent, const YString& name, const YString& initialDirectory,
                  const YFileFilterList* filters, uint16_t flags);

    void GetLayoutFlags(int& bits) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    // The tree's folder first, then the list's selection in the folder listed for it.
    void LoadState(YXMLItem& item) override;

    // Selects the folder (relative to the tree's root) without notification and lists it,
    // selecting fileName when it is there.
    void SelectRelativeDirectory(const YString& relativePath, const YString& fileName);
    // Lists again with other filters, keeping the selected file when it is still listed.
    void SetFilters(const YFileFilterList* filters);
    const YFileFilterList* GetFilters() const noexcept { return m_filters; }
    // Lists the tree's folder and selects name in it; a folder that cannot be read leaves the
    // list empty and disabled.
    void UpdateFileList(const YString& name);
    // The file of that name becomes current without notification; nothing when it is absent.
    void SelectFile(const YString& name);
    void SetMinVisibleRows(int rows);

    YString GetSelectedFileName() const;
    // The tree's selected folder, or its root when nothing is selected.
    YString GetPath() const;
    YString GetRootPath() const;
    YString GetRelativePath() const;

    YDirectoryTreeControl* GetDirectoryTree() const noexcept { return m_tree; }
    YFileListBox* GetFileList() const noexcept { return m_list; }
    // Null with kNoTree.
    YSplitter* GetSplitter() const noexcept { return m_splitter; }
    uint16_t GetSelectorFlags() const noexcept { return m_selectorFlags; }

    // The tree's selection changed.
    YEvent<YOnNotifyParams> FolderChanged;
    // A left press on a file of the list.
    YEvent<YOnNotifyParams> FileClicked;
    // A double click on a file of the list.
    YEvent<YOnNotifyParams> FileActivated;

    void OnFolderChanged();
    void OnFileDoubleClick();

private:
    const YFileFilterList* m_filters = nullptr;
    YDirectoryTreeControl* m_tree = nullptr;
    YFileListBox* m_list = nullptr;
    YSplitter* m_splitter = nullptr;
    uint16_t m_selectorFlags = 0;
};

void YRegisterFileSelector();
