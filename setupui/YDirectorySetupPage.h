#pragma once
// YDirectorySetupPage: the installation directories the definition declares ("directory"
// elements), one row each with an edit and a Browse button. Rows that no chosen component uses
// are greyed out; with none in use the page skips itself.
#include "setupui/YSetupWindow.h"

#include <set>
#include <string>
#include <vector>

class YButton;
class YEdit;
class YXMLItem;
struct YOnClickParams;

// The refusal of a folder the user chose that cannot be made or written (format names it) for the
// system's reason error; where the user lacks the rights to it, what to do instead follows.
YException YChosenFolderRefusal(const char* format, int error, const YString& path);

class YDirectorySetupPage : public YSetupPage {
public:
    YDirectorySetupPage(YSetupWindow* window, const YString& name);

    // Either direction: the defaults, then the rows in use; skipped when none is.
    int OnActivate(int direction) override;
    // Writes each row's path, made absolute, into "path". A row in use that is empty, relative,
    // cannot be made or written, or that another user could change (as the installation judges
    // the folders its files go into) is refused with a box saying why and what to do.
    int CommitForward() override;

    // Sets every edit to its default path.
    void FillDefaults();
    // Enables the rows in use; nonzero (skip) when none is.
    virtual int UpdateDirectoryUse();
    static void OnBrowseClick(YEventTarget* target, const YOnClickParams* params);

    struct Row {
        YEdit* edit;
        YButton* browse;
        YXMLItem* element;  // borrowed
    };
    const std::vector<Row>& GetRows() const noexcept { return m_rows; }

private:
    YString DefaultPath(YXMLItem& element) const;
    // The folders the record in the chosen program folder says the product made.
    std::set<std::string> RecordedFolders() const;
    std::vector<Row> m_rows;
};
