#include "setupui/YDirectorySetupPage.h"

#include "app/YSafePlaces.h"
#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/dialogs/YDirectoryDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformFiles.h"
#include "setupui/YControlDisplays.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

YException YChosenFolderRefusal(const char* format, int error, const YString& path)
{
    YException refusal = YFileSystemError(format, error, {path});
    if (error == EACCES || error == EPERM)
        refusal.message.Append(" ").Append(
            YTranslate("Please choose a folder of your own, or start the installation as a user "
                       "who may install software."));
    return refusal;
}

namespace {

bool IsDirectoryItemNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.GetName(), YString(name)) == 0;
}

bool IsChosen(const YXMLItem& item)
{
    return item.GetAttribute("enabled", "0").ToInt64(10) != 0;
}

// "~" and "~/..." as a shell reads them; anything else as typed. Without a home folder the text
// stays, and is refused as not absolute.
YString YDirectoryPageExpandHome(const YString& typed)
{
    if (typed.IsEmpty() || typed[0] != u'~' || (typed.GetLength() > 1 && typed[1] != u'/'))
        return typed;
    try {
        return YGetSystemPath(Y_PATH_USER) + typed.Substring(1, typed.GetLength() - 1);
    } catch (const YException&) {
        return typed;
    }
}

bool YDirectoryPageIsAbsolute(const YString& path)
{
    return !path.IsEmpty() &&
           (path[0] == u'/' || path[0] == u'\\' || (path.GetLength() >= 2 && path[1] == u':'));
}

// The deepest level of path that exists (the topmost level tried when none does); the names of
// the levels below it go to missing, deepest first.
YString YDirectoryPageDeepestLevel(const YString& path, std::vector<std::string>& missing)
{
    YString existing = path;
    while (!YFileExists(existing)) {
        YString parent = YGetDirectoryPart(existing);
        if (parent.IsEmpty() && existing[0] == u'/')
            parent = "/";
        if (parent.IsEmpty() || parent == existing)
            break;
        missing.push_back(YToSystemText(YGetFileNamePart(existing)));
        existing = parent;
    }
    return existing;
}

// 0 when a file can be made in folder, else the system's reason. Tried with a file that never gets
// a name there: an uninstallation of the product removing that folder meanwhile must find it
// empty. Only where the file system has no unnamed files, a folder of the probe's own is made
// there and removed again.
int YDirectoryPageProbeLevel(const YString& folder)
{
    int error = YPlatformProbeFolderUnnamed(YToSystemText(folder));
    if (error != EOPNOTSUPP)
        return error;
    // The named folder's name is one no other process uses: this one's id, and a count past a
    // leftover of an earlier one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = YToSystemText(YPathJoin(
            folder, YFromSystemText(".ysetup-probe-" + std::to_string(getpid()) + "-" +
                                    std::to_string(attempt))));
        error = YPlatformCreateDirectory(probe);
        if (error == 0)
            YPlatformRemoveDirectory(probe);
        if (error != EEXIST)
            break;
    }
    return error;
}

// Throws, with the system's reason, when the folder cannot be made or written; the missing levels
// are made when the installation starts.
void YDirectoryPageProbeFolder(const YString& path)
{
    // A level that goes between being found and being tried (an uninstallation removing the
    // product's folders) is looked for again, a level higher.
    constexpr int kRounds = 100;
    for (int round = 0;; ++round) {
        std::vector<std::string> missing;
        const YString existing = YDirectoryPageDeepestLevel(path, missing);
        const bool found = YFileExists(existing);
        // The levels to make must have names the folder takes.
        const long longest = pathconf(YToSystemText(existing).c_str(), _PC_NAME_MAX);
        for (const std::string& name : missing)
            if (longest > 0 && long(name.size()) > longest)
                throw YFileSystemError("Could not create path \"{0}\".", ENAMETOOLONG, {path});
        const int error = found ? YDirectoryPageProbeLevel(existing) : ENOTDIR;
        if (error == 0)
            return;
        if (found && round < kRounds && !YFileExists(existing))
            continue;
        const char* format = existing == path && YDirectoryExists(path)
                                 ? "Could not write into the folder \"{0}\"."
                                 : "Could not create path \"{0}\".";
        throw YChosenFolderRefusal(format, error, path);
    }
}

} // namespace

YDirectorySetupPage::YDirectorySetupPage(YSetupWindow* window, const YString& name)
    : YSetupPage(window, name)
{
    auto* header = new YStaticHeader(this, "header",
                                     YTranslate("Specify installation directories, then click Next."));
    (new YLayoutTop(this))->AddControl(header);
    auto* grid = new YLayoutGrid(this, 3, 0);

    for (YXMLItem* element : window->GetDefinition().GetChildren()) {
        if (!IsDirectoryItemNamed(*element, "directory") || element->GetAttribute("windows", "1").ToInt64(10) == 0)
            continue;
        const YString id = element->GetRequiredAttribute("id");

        auto* label = new YStatic(this, id + "label",
                                  YContentDataRef(element->GetRequiredAttribute("name"), kSingleLineText), false);
        label->SetFont(int(YStdFont::Bold));
        grid->AddControlNoSpace(label);

        auto* edit = new YEdit(this, id, YString());
        edit->SetMinimalClientSizeField({300, 0});
        grid->AddControlNoSpace(edit);

        auto* browse = new YButton(this, id + "browse",
                                   YContentDataRef(YTranslate("Browse"), kSingleLineText), this,
                                   &YDirectorySetupPage::OnBrowseClick);
        browse->SetLayoutRatio(0, browse->GetLayoutRatio().y);
        grid->AddControlNoSpace(browse);
        m_rows.push_back({edit, browse, element});

        grid->NextCell();
        auto* info = new YStaticMultiLine(this, id + "info", YString(), kMultiLineText);
        info->SetContent(YMakeSTMLContent("<i>" + element->GetText()));
        info->SetFlag(YControlFlag::Plastic, true);
        grid->AddControlNoSpace(info);
        grid->SetColumnSpan(info, 2, true);
    }
}

YString YDirectorySetupPage::DefaultPath(YXMLItem& element) const
{
    const YString first = YMakeAbsolutePath(ExpandMacros(element.GetRequiredAttribute("default")));
    std::vector<YString> alternatives;
    for (YXMLItem* child : element.GetChildren())
        if (IsDirectoryItemNamed(*child, "default"))
            alternatives.push_back(YMakeAbsolutePath(ExpandMacros(child->GetText())));

    if (YDirectoryExists(first))
        return first;
    for (const YString& path : alternatives)
        if (YDirectoryExists(path))
            return path;
    if (YDirectoryExists(YGetDirectoryPart(first)))
        return first;
    for (const YString& path : alternatives)
        if (YDirectoryExists(YGetDirectoryPart(path)))
            return path;
    return first;
}

void YDirectorySetupPage::FillDefaults()
{
    GetSetupWindow().GetPathMacros().CreatePathMacros();
    for (const Row& row : m_rows)
        row.edit->SetText(DefaultPath(*row.element));
}

int YDirectorySetupPage::UpdateDirectoryUse()
{
    YXMLItem& root = GetSetupWindow().GetDefinition();
    bool anyUsed = false;
    for (const Row& row : m_rows) {
        const YString macro =
            YFormatter(YString("{{{0}}}")).Arg(row.element->GetRequiredAttribute("id")).GetText();
        bool used = false;
        for (YXMLItem* files : root.GetChildren()) {
            if (used)
                break;
            if (!IsDirectoryItemNamed(*files, "files"))
                continue;
            if (IsChosen(*files) && files->GetRequiredAttribute("destination").FindNoCase(macro) >= 0) {
                used = true;
                break;
            }
            for (YXMLItem* copy : files->GetChildren())
                if (IsDirectoryItemNamed(*copy, "copy") && IsChosen(*copy) &&
                    copy->GetRequiredAttribute("destination").FindNoCase(macro) >= 0) {
                    used = true;
                    break;
                }
        }
        row.edit->SetEnabled(used);
        row.browse->SetEnabled(used);
        anyUsed = anyUsed || used;
    }
    return anyUsed ? 0 : 1;
}

int YDirectorySetupPage::OnActivate(int)
{
    FillDefaults();
    return UpdateDirectoryUse();
}

std::set<std::string> YDirectorySetupPage::RecordedFolders() const
{
    // The installation keeps its record in the definition's first directory.
    const Row* main = nullptr;
    for (YXMLItem* element : GetSetupWindow().GetDefinition().GetChildren())
        if (IsDirectoryItemNamed(*element, "directory")) {
            if (!m_rows.empty() && m_rows.front().element == element)
                main = &m_rows.front();
            break;
        }
    if (!main)
        return {};
    const YString path = ExpandMacros(YDirectoryPageExpandHome(main->edit->GetText()));
    if (!YDirectoryPageIsAbsolute(path) || path.Find(u'{') >= 0)
        return {};
    return YRecordedProductFolders(YMakeAbsolutePath(path));
}

int YDirectorySetupPage::CommitForward()
{
    // A row in use must name a folder that can be made and written before anything is written;
    // an empty or relative one would install relative to whatever the current directory is.
    // One that another user could change is refused as the installation would refuse it; the
    // folders the product made, which the installation narrows, pass.
    const std::set<std::string> own = RecordedFolders();
    const auto narrow = [&own](const std::string& level) { return own.count(level) != 0; };
    std::vector<YString> paths;
    for (const Row& row : m_rows) {
        const YString path = YDirectoryPageExpandHome(row.edit->GetText());
        paths.push_back(path);
        if (!row.edit->IsEnabled())
            continue;
        YString refusal;
        const YString expanded = ExpandMacros(path);
        if (row.edit->GetText().IsEmpty()) {
            refusal = YTranslate("Please enter a directory.");
        } else if (!YDirectoryPageIsAbsolute(expanded)) {
            refusal = YTranslate("Please enter a full path.");
        } else if (expanded.Find(u'{') < 0) {
            try {
                const YString absolute = YMakeAbsolutePath(expanded);
                YDirectoryPageProbeFolder(absolute);
                YCheckProductPlaces({absolute}, narrow, "Please choose another folder.", true);
            } catch (const YException& e) {
                refusal = e.message;
            }
        }
        if (!refusal.IsEmpty()) {
            YShowError(YContentDataRef(refusal, kMultiLineText), this, YString());
            row.edit->SetFocus();
            return 0;
        }
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Macros other rows define are expanded when the installation starts.
        const YString& path = paths[i];
        const YString stored = YDirectoryPageIsAbsolute(path) ? YMakeAbsolutePath(path) : path;
        m_rows[i].element->SetAttribute("path", stored);
    }
    return 1;
}

void YDirectorySetupPage::OnBrowseClick(YEventTarget* target, const YOnClickParams* params)
{
    auto* page = static_cast<YDirectorySetupPage*>(target);
    YEdit* edit = nullptr;
    for (const Row& row : page->m_rows)
        if (params && params->control == row.browse)
            edit = row.edit;
    if (!edit)
        return;
    const YString oldPath = YMakeAbsolutePath(YDirectoryPageExpandHome(edit->GetText()));

    auto dialog = std::make_unique<YDirectoryDialog>(YString(), YTranslate("Select directory"), YString(), true);
    dialog->GetTree()->SelectSubdirectory(oldPath, false);
    if (dialog->ShowModal(&page->GetSetupWindow()) != 1)
        return;
    const YString oldLast = YGetFileNamePart(oldPath);
    YString path = dialog->GetSelectedPath();
    // Choosing a parent folder keeps the product's own folder name.
    if (!oldLast.IsEmpty() && YString::CompareNoCase(YGetFileNamePart(path), oldLast) != 0)
        path = YPathJoin(path, oldLast);
    edit->SetText(path);
}
