/*
 * Reads, checks and saves the XML record of an installation, and gives typed access to the
 * elements of a setup definition. The free functions at the top work on whole records: loading
 * accepts a file only from a folder and file that pass the platform's checks, and the check
 * functions then test what it says. The element classes below keep no copies of values: each
 * getter parses an attribute of m_item when called, and each setter writes into the same tree, so
 * a change reaches the disk only when YSaveSetupState writes that tree. YCheckInstallationFinished
 * and YCheckRecordFolder read "mainpath" as a required attribute, so YCheckSetupState belongs
 * before them.
 */
#include "app/YSetupDefinition.h"

#include "app/YInstallFolders.h"
#include "app/YReplacingFile.h"
#include "app/YSafePlaces.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YMemoryStream.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformSafeWalk.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Element names, operations and page types all go through this comparison, so "File" and "file"
// are the same in a definition.
bool SameName(const YString& a, const char* b) { return YString::CompareNoCase(a, b) == 0; }

// An unknown operation gives Other instead of an exception, which leaves the decision to the
// caller.
YDefinitionOp ParseOp(const YString& op)
{
    struct Entry { const char* name; YDefinitionOp op; };
    static const Entry kOps[] = {
        {"create", YDefinitionOp::Create},
        {"update", YDefinitionOp::Update},
        {"leave", YDefinitionOp::Leave},
        {"delete", YDefinitionOp::Delete},
    };
    for (const Entry& entry : kOps) {
        if (SameName(op, entry.name))
            return entry.op;
    }
    return YDefinitionOp::Other;
}

// The element that holds item; the item itself when it is a root.
const YXMLItem& Holder(const YXMLItem* item) { return item->parent ? *item->parent : *item; }

} // namespace

// Relies on the same marker that YSaveSetupState passes to Create; if one changes without the
// other, leftover temporary files are no longer recognised.
bool YIsSetupStateTemporaryName(const std::string& name)
{
    return YPlatformDirectory::IsUniqueOf(name, kYSetupStateTemporaryMarker, kYSetupStateFileName);
}

// The document goes to a temporary file first and takes the place of path only in Commit. An
// exception from WriteDocument leaves before Commit is reached. A caller that passes 0 as
// permissions gets whatever Create sets.
void YSaveSetupState(YXMLItem& root, const YString& path, uint32_t permissions, bool writeThrough)
{
    // A name of its own: two runs that save at once never write into one file.
    YReplacingFile file;
    const int error = file.Create(path, kYSetupStateTemporaryMarker);
    if (error == 0 && permissions != 0)
        file.SetPermissions(permissions);
    if (writeThrough)
        file.SetWriteThrough();
    if (error != 0)
        throw YCommitError(path, error);
    root.WriteDocument(file.GetStream(), true, "utf-8");
    // Commit can fail even after every write succeeded, so its result decides whether the record
    // counts as saved.
    if (const int error = file.Commit())
        throw YCommitError(path, error);
}

namespace {

// Returns the exception for the caller to throw. Several different failures share this text: a
// path without a file name, a folder or file that does not open, and a read error. The error
// number is not passed on.
YException StateNotFound(const YString& path)
{
    return YException(
        YFormatter(YTranslate("File \"{0}\" could not be open. Make sure it exists."))
            .Arg(path)
            .GetText(),
        Y_ERROR_OPEN);
}

// Expects an absolute path, because the result depends on a slash being found.
// "/opt/app/setup.state" gives "/opt/app"; "/setup.state" has its only slash at 0 and gives "/"
// where the plain substring would be empty.
std::string StateParent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// Works in stages: reach the folder, open the file inside it, read it within a size limit, parse
// it, and, for a folder open to others, check that the record lists that folder. This last check
// needs the parsed record, so state may already be filled when it throws; a caller must not use
// state after an exception. With narrow false the folder's permissions stay as they are.
void YLoadSetupState(YXMLItem& state, const YString& path, bool narrow)
{
    // The record names what a run of root's removes: it is read only where no other user can have
    // changed it, through the folders the safe walk reaches.
    const std::string file = YFolderPathOf(YMakeAbsolutePath(path));
    // Neither value has a file name that could be split off below.
    if (file.empty() || file == "/")
        throw StateNotFound(path);
    const std::string folderPath = StateParent(file);
    const std::string name = file.substr(file.rfind('/') + 1);
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    // On failure walk tells at which level the walk stopped and why, which the exception below
    // needs.
    int error = YPlatformOpenSafeFolder(folderPath, false, folder, walk);
    // Its own folder, left open to others by an earlier build, is taken when it is the user's and
    // the record in it says the product made it; it is narrowed then.
    const bool open = error == EPERM && walk.level == folderPath
                      && walk.reason == YPlatformUnsafeReason::OpenToOthers && folderPath != "/";
    // Only the last level gets this leniency. For "/opt/app/setup.state" a walk stopped at
    // "/opt/app" comes here, but one stopped at "/opt" is refused. The parent has to pass a full
    // walk of its own, and the folder is then opened from the parent's handle, not by its whole
    // path.
    if (open) {
        YPlatformSafeWalk above;
        YPlatformDirectory parent;
        error = YPlatformOpenSafeFolder(StateParent(folderPath), false, parent, above);
        if (error == 0)
            error = parent.OpenChild(folderPath.substr(folderPath.rfind('/') + 1), folder);
        // Reports the first walk, which names the record's own folder, even when the parent was
        // the level that failed.
        if (error != 0)
            throw YUnsafeFolderError(walk);
    } else if (YPlatformSafeWalkRefused(error, walk)) {
        throw YUnsafeFolderError(walk);
    } else if (error != 0) {
        throw StateNotFound(path);
    }
    int fd = -1;
    YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
    // Opened by name relative to the folder handle just checked, so the file comes from that
    // folder even if the path meanwhile leads elsewhere.
    error = YPlatformOpenSafeFile(folder, name, fd, why);
    if (error == EPERM)
        throw YException(YUnsafeFileText(YFromSystemText(file), why), Y_ERROR_OPEN);
    if (error != 0)
        throw StateNotFound(path);
    std::string bytes;
    error = YPlatformReadOpenFile(fd, kYMaxSetupStateSize, bytes);
    // Closed before the result is looked at, since each error branch below throws and would
    // otherwise leave the descriptor open.
    close(fd);
    if (error == EINVAL)
        throw YException(YUnsafeFileText(YFromSystemText(file), YPlatformUnsafeFile::NotRegular),
                         Y_ERROR_STREAM);
    // A record above the size limit is reported as damaged, not as missing.
    if (error == EFBIG)
        throw YUnreadableRecordError(YFromSystemText(file));
    if (error != 0)
        throw StateNotFound(path);
    YMemoryStream stream;
    // The cast to int depends on kYMaxSetupStateSize fitting an int, as larger files were turned
    // away above.
    if (!bytes.empty())
        stream.Write(bytes.data(), int(bytes.size()));
    // Writing left the position at the end; Load has to start from the first byte.
    stream.Seek(0, Y_SEEK_BEGIN);
    // The reader's own words say where the markup broke off, which the person cannot act on.
    bool loaded = false;
    // A false result and a YException both end in the same message below. Other exception types
    // pass through.
    try {
        loaded = state.Load(stream);
    } catch (const YException&) {
    }
    if (!loaded)
        throw YUnreadableRecordError(YFromSystemText(file));
    // The proof promised by the leniency above: the folder must be among those the record says
    // were created. Both sides go through YFolderPathOf, so they are compared in the same form.
    if (open) {
        std::vector<YString> made;
        YReadCreatedFolders(state, made);
        const bool own = std::any_of(made.begin(), made.end(), [&](const YString& folderMade) {
            return YFolderPathOf(folderMade) == folderPath;
        });
        // The order matters: narrowing is tried only once the folder is known to be the product's,
        // so a foreign folder keeps its permissions. A failed narrowing refuses the record too.
        if (!own || (narrow && YPlatformNarrowLevel(folder) != 0))
            throw YUnsafeFolderError(walk);
    }
}

YException YUnreadableRecordError(const YString& path)
{
    return YException(YFormatter(YTranslate("The file \"{0}\" cannot be read: it is cut short or "
                                            "its contents are damaged."))
                          .Arg(path)
                          .GetText(),
                      Y_ERROR_STREAM);
}

// Puts the general advice on the first line and the cause's own message on the second, and carries
// the exit status for a corrupt installation.
YStatusException YDamagedRecord(const YException& cause, const char* fileName)
{
    return YStatusException(YFormatter(YTranslate("The installation's record \"{0}\" is damaged. "
                                                  "Please install the software again."))
                                    .Arg(fileName)
                                    .GetText() +
                                "\n" + cause.message,
                            Y_ERROR_STREAM, YExitStatus::kCorrupt);
}

// Asks for the three attributes only for the exception that a missing one raises; their values are
// not examined. That exception is turned into the damaged-record message.
void YCheckSetupState(const YXMLItem& state)
{
    try {
        for (const char* name : {"name", "mainpath", "adminrights"})
            state.GetRequiredAttribute(name);
    } catch (const YException& e) {
        throw YDamagedRecord(e);
    }
}

// Finished is stored as the absence of the attribute, which YIsInstallationUnfinished reads as
// "0". A record that never had the mark therefore counts as finished. Only the tree changes here;
// it still has to be saved.
void YMarkInstallationUnfinished(YXMLItem& root, bool unfinished)
{
    if (unfinished)
        root.SetAttribute(kYUnfinishedAttribute, YString("1"));
    else
        root.RemoveAttribute(kYUnfinishedAttribute);
}

bool YIsInstallationUnfinished(const YXMLItem& state)
{
    return state.GetAttribute(kYUnfinishedAttribute, "0").ToInt64(10) != 0;
}

void YCheckInstallationFinished(const YXMLItem& state)
{
    if (!YIsInstallationUnfinished(state))
        return;
    throw YStatusException(YFormatter(YTranslate("The installation in \"{0}\" has not been "
                                                 "finished. Please install the software again."))
                               .Arg(state.GetRequiredAttribute("mainpath"))
                               .GetText(),
                           Y_ERROR_STREAM, YExitStatus::kCorrupt);
}

// Guards against a record that was copied or moved away from its product. A record in "/tmp/x"
// that names "/opt/app" fails, because the two folders differ in device or inode. Comparing these
// instead of the text lets two spellings of one folder match.
void YCheckRecordFolder(const YXMLItem& state, const YString& statePath)
{
    const YString mainPath = state.GetRequiredAttribute("mainpath");
    const YString absolute = YMakeAbsolutePath(statePath);
    YPlatformFileStatus main, holder, record;
    if (YPlatformGetStatus(YToSystemText(mainPath), true, main) == 0
        && YPlatformGetStatus(YToSystemText(YGetDirectoryPart(absolute)), true, holder) == 0
        && main.device == holder.device && main.inode == holder.inode)
        return;
    // Reached when the folders differ or one of them cannot be examined. Without a record file at
    // statePath there is nothing to call damaged, so the function returns quietly.
    if (YPlatformGetStatus(YToSystemText(absolute), false, record) != 0)
        return;
    throw YDamagedRecord(YException(
        YFormatter(YTranslate("It names \"{0}\" as the product's folder, which does not hold it."))
            .Arg(mainPath)
            .GetText(),
        Y_ERROR_STREAM));
}

// ---------------------------------------------------------------- YDefinitionElement

YString YDefinitionElement::Text(const char* name, const char* defaultValue) const
{
    return m_item->GetAttribute(name, defaultValue);
}

YString YDefinitionElement::Required(const char* name) const
{
    return m_item->GetRequiredAttribute(name);
}

// The default is given as text and takes the same decimal conversion as a stored value.
int64_t YDefinitionElement::Number(const char* name, const char* defaultText) const
{
    return Text(name, defaultText).ToInt64(10);
}

int64_t YDefinitionElement::RequiredNumber(const char* name) const
{
    return Required(name).ToInt64(10);
}

// Every number but 0 counts as true, so "2" is set as well; SetFlag writes just "1" or "0".
bool YDefinitionElement::Flag(const char* name, const char* defaultText) const
{
    return Number(name, defaultText) != 0;
}

void YDefinitionElement::SetFlag(const char* name, bool value)
{
    m_item->SetAttribute(name, value ? "1" : "0");
}

void YDefinitionElement::SetText(const char* name, const YString& value)
{
    m_item->SetAttribute(name, value);
}

// One pass over the direct children tests both names, so elements of the two kinds stay in
// document order relative to each other. The pointers refer to items of the tree and are not
// copies.
std::vector<YXMLItem*> YDefinitionElement::ChildrenNamed(const char* first, const char* second) const
{
    std::vector<YXMLItem*> children;
    for (YXMLItem* child : m_item->GetChildren()) {
        if (SameName(child->name, first) || SameName(child->name, second))
            children.push_back(child);
    }
    return children;
}

// ---------------------------------------------------------------- pages

bool YDefinitionInfo::Is(const YXMLItem& item) { return SameName(item.name, "info"); }

// A missing or unknown type gives None, so such a page raises no error here.
YInfoType YDefinitionInfo::GetType() const
{
    const YString type = Text("type", "");
    if (SameName(type, "introduction"))
        return YInfoType::Introduction;
    if (SameName(type, "success"))
        return YInfoType::Success;
    if (SameName(type, "error"))
        return YInfoType::Error;
    if (SameName(type, "abort"))
        return YInfoType::Abort;
    return YInfoType::None;
}

YString YDefinitionInfo::GetTitle(const YString& builtInTitle) const
{
    return m_item->GetAttribute("title", builtInTitle);
}

bool YDefinitionExecute::Is(const YXMLItem& item) { return SameName(item.name, "execute"); }
YString YDefinitionExecute::GetDestination() const { return Required("destination"); }
bool YDefinitionExecute::IsWait() const { return Flag("wait", "0"); }
// Enabled unless the definition says otherwise, the opposite of YDefinitionDestination, which
// starts disabled.
bool YDefinitionExecute::IsEnabled() const { return Flag("enabled", "1"); }
void YDefinitionExecute::SetEnabled(bool enabled) { SetFlag("enabled", enabled); }

// Offset and size have no default: a missing one throws and is not mistaken for 0.
int64_t YDefinitionPayloadFile::GetFileStart() const { return RequiredNumber("filestart"); }
int64_t YDefinitionPayloadFile::GetFileSize() const { return RequiredNumber("filesize"); }

YString YDefinitionLicence::GetAgreeText() const
{
    return Text("agreetext", "I agree to the licence terms.");
}

// ---------------------------------------------------------------- choices

YString YDefinitionConfiguration::GetId() const { return Required("id"); }
YString YDefinitionConfiguration::GetName() const { return Required("name"); }
bool YDefinitionConfiguration::IsWindows() const { return Flag("windows", "1"); }
bool YDefinitionConfiguration::IsSetup() const { return Flag("setup", "1"); }
bool YDefinitionConfiguration::IsX64() const { return Flag("x64", "0"); }

YString YDefinitionDirectory::GetId() const { return Required("id"); }
YString YDefinitionDirectory::GetName() const { return Required("name"); }
bool YDefinitionDirectory::IsWindows() const { return Flag("windows", "1"); }
YString YDefinitionDirectory::GetDefault() const { return Required("default"); }

// Collects the texts of child elements called "default", in document order. They are separate from
// the attribute of the same name that GetDefault reads.
YStringList YDefinitionDirectory::GetDefaultAlternatives() const
{
    YStringList paths;
    YXMLItemIterator children(m_item, "default");
    while (YXMLItem* child = children.Next())
        paths.Add(child->text);
    return paths;
}

// Throws as long as the element has no "path" attribute, so SetPath must come first unless the
// document already holds one.
YString YDefinitionDirectory::GetPath() const { return Required("path"); }
void YDefinitionDirectory::SetPath(const YString& path) { SetText("path", path); }

// ---------------------------------------------------------------- components and files

bool YDefinitionFile::Is(const YXMLItem& item) { return SameName(item.name, "file"); }
YString YDefinitionFile::GetName() const { return Required("name"); }

// An empty name, though not a missing one, means that the file is called after the last part of
// its holder's path: under an element with the path "bin/tool.exe" it becomes "tool.exe".
YString YDefinitionFile::GetFileName() const
{
    YString name = GetName();
    if (name.IsEmpty())
        name = YGetFileNamePart(Holder(m_item).GetRequiredAttribute("path"));
    return name;
}

YString YDefinitionFile::GetOp() const { return Required("op"); }
YDefinitionOp YDefinitionFile::GetOperation() const { return ParseOp(GetOp()); }
int64_t YDefinitionFile::GetFileStart() const { return RequiredNumber("filestart"); }
int64_t YDefinitionFile::GetFileSize() const { return RequiredNumber("filesize"); }

bool YDefinitionDir::Is(const YXMLItem& item) { return SameName(item.name, "dir"); }
YString YDefinitionDir::GetName() const { return Required("name"); }
YString YDefinitionDir::GetOp() const { return Required("op"); }

// Directories know just create and delete; "update" and "leave", valid for files, become Other
// here.
YDefinitionOp YDefinitionDir::GetOperation() const
{
    YDefinitionOp op = ParseOp(GetOp());
    return op == YDefinitionOp::Create || op == YDefinitionOp::Delete ? op : YDefinitionOp::Other;
}

bool YDefinitionDir::IsRewritable() const { return Flag("rewritable", "1"); }

// Without a name of its own the destination takes its holder's. GetCachedAttribute has no name
// argument and returns what HasAttribute has just found, so no other lookup may come between the
// two calls. A name that is present but empty is kept.
YString YDefinitionDestination::GetName() const
{
    if (m_item->HasAttribute("name"))
        return m_item->GetCachedAttribute();
    return Holder(m_item).GetRequiredAttribute("name");
}

bool YDefinitionDestination::IsRequired() const { return Flag("required", "0"); }
bool YDefinitionDestination::IsWindows() const { return Flag("windows", "1"); }
bool YDefinitionDestination::IsEnabled() const { return Flag("enabled", "0"); }
void YDefinitionDestination::SetEnabled(bool enabled) { SetFlag("enabled", enabled); }
YString YDefinitionDestination::GetDestination() const { return Required("destination"); }
YString YDefinitionDestination::GetCurrentPath() const { return Required("currentpath"); }
void YDefinitionDestination::SetCurrentPath(const YString& path) { SetText("currentpath", path); }
bool YDefinitionDestination::IsCreatePath() const { return Flag("createpath", "1"); }
bool YDefinitionDestination::IsIgnoreSubdirs() const { return Flag("ignoresubdirs", "0"); }

YString YDefinitionExtension::GetSource() const { return Required("src"); }
YString YDefinitionExtension::GetTarget() const { return Required("dst"); }

std::vector<YDefinitionExtension> YDefinitionCopy::GetExtensions() const
{
    return Children<YDefinitionExtension>("extension");
}

// No "configurations" attribute means preselected for every configuration. Otherwise the id must
// equal one entry of the comma-separated list, ignoring case: "full,typical" matches "Typical" but
// not "minimal".
bool YDefinitionComponent::IsPreselectedFor(const YString& configurationId) const
{
    if (!m_item->HasAttribute("configurations"))
        return true;
    YStringList ids;
    m_item->GetCachedAttribute().Split(u',', ids);
    for (const YString& id : ids) {
        if (YString::CompareNoCase(id, configurationId) == 0)
            return true;
    }
    return false;
}

bool YDefinitionComponent::IsRewritable() const { return Flag("rewritable", "1"); }
bool YDefinitionComponent::IsUninstall() const { return Flag("uninstall", "1"); }
YString YDefinitionComponent::GetSourcePath() const { return Required("path"); }

bool YDefinitionComponent::IsRemoveLastFileFromPath() const
{
    return Flag("removelastfilefrompath", "0");
}

std::vector<YDefinitionCopy> YDefinitionComponent::GetCopies() const
{
    return Children<YDefinitionCopy>("copy");
}

// ---------------------------------------------------------------- shortcuts

YString YDefinitionShortcut::GetName() const { return Required("name"); }
YString YDefinitionShortcut::GetPreset() const { return Text("preset", ""); }
YString YDefinitionShortcut::GetDestination() const { return Required("destination"); }
YString YDefinitionShortcut::GetArguments() const { return Text("arguments", ""); }
bool YDefinitionShortcut::IsDesktop() const { return Flag("desktop", "0"); }

std::vector<YDefinitionShortcut> YDefinitionShortcutGroup::GetShortcuts() const
{
    return Children<YDefinitionShortcut>("shortcut");
}

std::vector<YDefinitionShortcutDirectory> YDefinitionShortcutGroup::GetShortcutDirectories() const
{
    return Children<YDefinitionShortcutDirectory>("shortcutdirectory");
}

YString YDefinitionShortcutDirectory::GetName() const { return Required("name"); }

// ---------------------------------------------------------------- the root

bool YDefinitionExecuteUpdate::IsEnabled() const { return Flag("enabled", "1"); }
void YDefinitionExecuteUpdate::SetEnabled(bool enabled) { SetFlag("enabled", enabled); }

YString YSetupDefinition::GetName() const { return Required("name"); }

YString YSetupDefinition::GetInstallationName() const
{
    YString name = GetName();
    // An empty name would make the registry entry the list of installed programs itself.
    YString installationName = m_item->GetAttribute("installationname", name);
    // The default above covers a missing attribute; this covers one that is present but empty.
    return installationName.IsEmpty() ? name : installationName;
}

YString YSetupDefinition::GetId() const { return Required("id"); }

YString YSetupDefinition::GetExitConfirm() const
{
    return Text("exitconfirm", "Are you sure you want to exit the installation.");
}

// Needed beside GetUpdateAddress, whose empty result cannot tell a missing attribute from an empty
// one.
bool YSetupDefinition::HasUpdateAddress() const { return m_item->HasAttribute("updateaddress"); }
YString YSetupDefinition::GetUpdateAddress() const { return Text("updateaddress", ""); }
YDateTime YSetupDefinition::GetTime() const { return YDateTime::Parse(Required("time")); }
YString YSetupDefinition::GetMainPath() const { return Required("mainpath"); }
void YSetupDefinition::SetMainPath(const YString& path) { SetText("mainpath", path); }
// Unlike the other flags this one has no default, so a definition without "adminrights" throws.
// SetAdminRights stores the number itself, and any value but 0 reads as true.
bool YSetupDefinition::IsAdminRights() const { return RequiredNumber("adminrights") != 0; }
void YSetupDefinition::SetAdminRights(int32_t rights) { m_item->SetIntAttribute("adminrights", rights); }
// The mere presence of the child element makes the definition an update package; its content is
// not looked at.
bool YSetupDefinition::IsUpdatePackage() const { return m_item->HasSubItem("updateinformation"); }

YStringList YSetupDefinition::GetUninstallNames() const
{
    YStringList names;
    YXMLItemIterator children(m_item, "uninstall");
    while (YXMLItem* child = children.Next())
        names.Add(child->text);
    return names;
}

std::optional<YDefinitionLicence> YSetupDefinition::FindLicence() const
{
    return Child<YDefinitionLicence>("licence");
}

std::optional<YDefinitionPayloadFile> YSetupDefinition::FindTopImage() const
{
    return Child<YDefinitionPayloadFile>("topimage");
}

std::optional<YDefinitionPayloadFile> YSetupDefinition::FindLeftImage() const
{
    return Child<YDefinitionPayloadFile>("leftimage");
}

std::vector<YDefinitionConfiguration> YSetupDefinition::GetConfigurations() const
{
    return Children<YDefinitionConfiguration>("configuration");
}

std::vector<YDefinitionDirectory> YSetupDefinition::GetDirectories() const
{
    return Children<YDefinitionDirectory>("directory");
}

// The components are the elements called "files"; the single "file" entries are a different
// element.
std::vector<YDefinitionComponent> YSetupDefinition::GetComponents() const
{
    return Children<YDefinitionComponent>("files");
}

std::optional<YDefinitionExecuteUpdate> YSetupDefinition::FindExecuteUpdate() const
{
    return Child<YDefinitionExecuteUpdate>("executeupdate");
}

// Adds the element when it is missing and so may change the tree, while FindExecuteUpdate only
// looks and can come back empty.
YDefinitionExecuteUpdate YSetupDefinition::CreateExecuteUpdate()
{
    return YDefinitionExecuteUpdate(m_item->GetOrCreateSubItem("executeupdate"));
}
