#pragma once
// Developer tools behind the Help caption button with Ctrl, Alt and Shift held: an HTML page of
// a window's help texts with pictures of its controls, and PNG screenshots of a window.
// YControl's parts of them (GetNamePath, WriteDocumentation, SaveImage, ...) are declared with
// the control and built in YDocumentation.cpp.
#include "core/YHashTable.h"
#include "core/YList.h"
#include "core/YString.h"

class YControl;
class YStream;

// The control classes met while writing a main window's page: {display name, HTML section} in
// 32 buckets by the name's case-insensitive hash, each bucket sorted by name.
class YDocumentationTypes {
public:
    struct Entry {
        YString name;
        YString html;
    };

    bool Contains(const YString& name) const;
    // Adds the section at its sorted place.
    void Add(const YString& name, const YString& html);
    // Every section, bucket by bucket, each followed by two empty lines.
    void Write(YStream& stream) const;
    int GetCount() const noexcept { return m_table.GetCount(); }

private:
    YHashTable<YList<Entry>, 32> m_table;
};

// Copies the file into stream when it exists.
void YIncludeFile(const YString& path, YStream& stream);

// Writes the documentation page of window to pagePath with its pictures in "images" beside it.
// Include files come from the folder named by Y_GENDOC_DIR, else the page's folder. Pictures of
// an earlier run listed in "images/.gendoc-files" are deleted first; nothing else there is
// touched. A failure is shown in the error box over window; what was written stays.
void YGenerateDocumentation(YControl* window, const YString& pagePath);

// The Help caption button's click: context help, or with Ctrl, Alt and Shift held the file
// dialog and the documentation page.
void YOnHelpButton(YControl* window);
// The Help caption button's right click: a screenshot of the window when Ctrl, Alt and Shift
// are all held, else nothing.
void YCheckScreenshotKeys(YControl* window);
