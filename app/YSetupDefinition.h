#pragma once
// The setup definition (the XML tree under the root "install") and its state file
// "setup.state": small views over the tree's elements that read each attribute the engine and
// the windows use, with its default, as a required text, or as a number or flag. Views never copy
// the tree: choices and run-time attributes are written back into the same elements, and whatever
// no view reads stays as it is and is saved with the rest.
//
// Reading rules: names compare without regard to case or accents. A number is the decimal reading
// of the text (an optional '-', then the digits up to the first other character; 0 without
// digits), a flag a number other than 0. A missing required attribute throws "Could not find
// required attribute ({0})." naming it.
#include "app/YExitStatus.h"
#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The state file beside the installed copy of the installer.
inline constexpr const char* kYSetupStateFileName = "setup.state";

// Saves the definition as a state file, compact and in UTF-8. It is written into a temporary file
// beside path (YTemporaryPrefix of its name and the marker below, then six random characters) and
// then renamed over path, so a failed write leaves the previous state whole. A failure names path
// ("Could not write file", or the stream's message), a full disk its folder (YDiskFullError).
inline constexpr const char* kYSetupStateTemporaryMarker = ".tmp-";
// Whether name is a temporary of "setup.state": its prefix and six random characters (not the
// "setup.state.tmp-" and six an older run wrote: a user's "setup.state.tmp-backup" is that too).
// A clean-up takes one only beside the record.
bool YIsSetupStateTemporaryName(const std::string& name);
// The mode an installation gives "setup.state": the uninstaller acts on it as root.
inline constexpr uint32_t kYSetupStateMode = 0644;
// With permissions, the file gets exactly those whatever the umask (0: those the umask leaves);
// with writeThrough, it reaches the disk before it replaces the record, and the rename too
// (YReplacingFile::SetWriteThrough).
void YSaveSetupState(YXMLItem& root, const YString& path, uint32_t permissions = 0,
                     bool writeThrough = false);
// Loads a state file into state. A run of root's removes what it names, so it is read only where
// no other user can have changed it: its folder reached by the safe walk (a folder of the user's
// that an earlier build left open, and that the record says the product made, is narrowed), and
// the file a regular file with one name, the user's or root's, that nobody else may write (not a
// link, never a pipe or device), of at most kYMaxSetupStateSize bytes. Throws when it is not there
// ("File ... could not be open", code 257), when it is such a file or folder that others could
// have changed (YUnsafeFolderError's or "The file ... cannot be used" texts, code 257), or is no
// document (YUnreadableRecordError). Without narrow, such a folder is taken as it stands (a look
// before the run that narrows it).
inline constexpr int64_t kYMaxSetupStateSize = int64_t(256) << 20;
void YLoadSetupState(YXMLItem& state, const YString& path, bool narrow = true);
// A record whose bytes are no document (cut short, changed, too large): "The file \"{0}\" cannot
// be read: it is cut short or its contents are damaged." naming it (code 256).
YException YUnreadableRecordError(const YString& path);
// A record that cannot be used: "The installation's record \"setup.state\" is damaged. Please
// install the software again." (naming fileName, the record's file that cannot be used), a line
// break and cause's message (code 256; the run ends with status corrupt).
YStatusException YDamagedRecord(const YException& cause,
                                const char* fileName = kYSetupStateFileName);
// Throws YDamagedRecord unless the record has what every run over it reads first: "name",
// "mainpath" and "adminrights".
void YCheckSetupState(const YXMLItem& state);
// An installation saves its record before its files are in place, so that whatever it ends with
// can be removed: until its last step the record's root carries this mark, and the last save
// takes it away. A record without it (a finished installation's, an earlier build's) is a
// finished one.
inline constexpr const char* kYUnfinishedAttribute = "unfinished";
void YMarkInstallationUnfinished(YXMLItem& root, bool unfinished);
bool YIsInstallationUnfinished(const YXMLItem& state);
// Throws, for the record of an installation that did not reach its end (the product may lack
// files, menu entries or registry values), "The installation in \"{0}\" has not been finished.
// Please install the software again." naming the record's "mainpath" (code 256; the run ends with
// status corrupt): nothing is put over such a product. Installing again finishes it.
void YCheckInstallationFinished(const YXMLItem& state);
// Throws YDamagedRecord unless the record's "mainpath" is the folder that holds statePath, by
// identity (another spelling of it passes): a record that names another (one an earlier build
// wrote below a folder whose name it could not keep) would lead a run elsewhere, or find nothing
// there and take the product for removed. A record gone meanwhile passes: it went with its
// product, which the run tells.
void YCheckRecordFolder(const YXMLItem& state, const YString& statePath);

// One element of the definition and the reading rules.
class YDefinitionElement {
public:
    explicit YDefinitionElement(YXMLItem* item) noexcept : m_item(item) {}

    YXMLItem* GetItem() const noexcept { return m_item; }
    // The characters between the element's tags: descriptions and labels.
    YString GetText() const { return m_item->text; }

protected:
    YString Text(const char* name, const char* defaultValue) const;
    YString Required(const char* name) const;
    int64_t Number(const char* name, const char* defaultText) const;
    int64_t RequiredNumber(const char* name) const;
    bool Flag(const char* name, const char* defaultText) const;
    // Run-time attributes: flags are written as "1" or "0".
    void SetFlag(const char* name, bool value);
    void SetText(const char* name, const YString& value);
    // The children of that name in document order.
    template <class View> std::vector<View> Children(const char* name) const
    {
        std::vector<View> views;
        YXMLItemIterator children(m_item, name);
        while (YXMLItem* child = children.Next())
            views.emplace_back(child);
        return views;
    }
    // The first child of that name, or none.
    template <class View> std::optional<View> Child(const char* name) const
    {
        if (YXMLItem* child = m_item->FindSubItem(name))
            return View(child);
        return std::nullopt;
    }
    // The children named first or second, mixed, in document order.
    std::vector<YXMLItem*> ChildrenNamed(const char* first, const char* second) const;

    YXMLItem* m_item;
};

// ---------------------------------------------------------------- pages

enum class YInfoType { None, Introduction, Success, Error, Abort };

// "info": the heading and built-in text of an information page.
class YDefinitionInfo : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    static bool Is(const YXMLItem& item);

    // "type" ("introduction", "success", "error" or "abort", any case); None otherwise.
    YInfoType GetType() const;
    // "title", else the built-in title of the type.
    YString GetTitle(const YString& builtInTitle) const;
};

// "execute": what runs when the wizard moves past it; its text labels the page's check box.
class YDefinitionExecute : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    static bool Is(const YXMLItem& item);

    YString GetDestination() const;  // required; a path with macros or a web address
    bool IsWait() const;             // "wait", default 0
    bool IsEnabled() const;          // "enabled", default 1: written by the page's check box
    void SetEnabled(bool enabled);
};

// "onstart", "onsuccess", "onabort", "onerror": information pages.
class YDefinitionPage : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    // The "info" and "execute" children in document order.
    std::vector<YXMLItem*> GetSteps() const { return ChildrenNamed("info", "execute"); }
};

// "licence", "topimage", "leftimage": a payload entry shown by the wizard.
class YDefinitionPayloadFile : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    int64_t GetFileStart() const;  // required: the entry's place in the payload
    int64_t GetFileSize() const;   // required: its unpacked size
};

class YDefinitionLicence : public YDefinitionPayloadFile {
public:
    using YDefinitionPayloadFile::YDefinitionPayloadFile;
    // "agreetext", default "I agree to the licence terms.".
    YString GetAgreeText() const;
};

// ---------------------------------------------------------------- choices

// "configuration": one choice of the configuration page; its text is the description.
class YDefinitionConfiguration : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    YString GetId() const;    // required
    YString GetName() const;  // required
    bool IsWindows() const;   // "windows", default 1: 0 hides the choice here
    bool IsSetup() const;     // "setup", default 1: 0 skips the components page
    bool IsX64() const;       // "x64", default 0: 64-bit software
};

// "directory": one destination directory; its text is the description.
class YDefinitionDirectory : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    YString GetId() const;       // required: the macro name
    YString GetName() const;     // required: the field's label
    bool IsWindows() const;      // "windows", default 1
    YString GetDefault() const;  // required: the proposed path
    // The texts of the "default" children: further proposals, in document order.
    YStringList GetDefaultAlternatives() const;
    YString GetPath() const;     // required: the chosen path (run time)
    void SetPath(const YString& path);
};

// ---------------------------------------------------------------- components and files

enum class YDefinitionOp { Create, Update, Leave, Delete, Other };

// "file": one payload entry of a component.
class YDefinitionFile : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    static bool Is(const YXMLItem& item);

    YString GetName() const;  // required
    // The name, or when it is empty the last part of the holding element's required "path".
    YString GetFileName() const;
    YString GetOp() const;    // required
    // The op, any case; other values do nothing.
    YDefinitionOp GetOperation() const;
    int64_t GetFileStart() const;  // required for "create" and "update"
    int64_t GetFileSize() const;   // required for "create" and "update"
};

// "dir": a folder inside a component, holding "file" and "dir" entries.
class YDefinitionDir : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    static bool Is(const YXMLItem& item);

    YString GetName() const;  // required
    YString GetOp() const;    // required
    // "create" and "delete" count; any other op only walks the children.
    YDefinitionOp GetOperation() const;
    bool IsRewritable() const;  // "rewritable", default 1; it can only switch the subtree off
    // The "file" and "dir" children in document order.
    std::vector<YXMLItem*> GetEntries() const { return ChildrenNamed("file", "dir"); }
};

// "files" and "copy": a destination the user chooses with a component.
class YDefinitionDestination : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    // "name", else the holding element's required "name" (the product's for a component, the
    // component's for a copy).
    YString GetName() const;
    bool IsRequired() const;       // "required", default 0
    bool IsWindows() const;        // "windows", default 1
    bool IsEnabled() const;        // "enabled", default 0: chosen (run time)
    void SetEnabled(bool enabled);
    YString GetDestination() const;  // required, macros allowed
    YString GetCurrentPath() const;  // required: the destination expanded (run time)
    void SetCurrentPath(const YString& path);
    bool IsCreatePath() const;     // "createpath", default 1
    bool IsIgnoreSubdirs() const;  // "ignoresubdirs", default 0
};

// "extension" of a copy: a rename rule for that destination.
class YDefinitionExtension : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    YString GetSource() const;  // "src", required
    YString GetTarget() const;  // "dst", required
};

// "copy": a second destination for a component's files.
class YDefinitionCopy : public YDefinitionDestination {
public:
    using YDefinitionDestination::YDefinitionDestination;
    std::vector<YDefinitionExtension> GetExtensions() const;
};

// "files": one component; its text is the description.
class YDefinitionComponent : public YDefinitionDestination {
public:
    using YDefinitionDestination::YDefinitionDestination;
    // "configurations": absent, every configuration; else the ids split at ',' (taken as they
    // stand, blanks included), compared without regard to case; an empty list matches none.
    bool IsPreselectedFor(const YString& configurationId) const;
    bool IsRewritable() const;  // "rewritable", default 1
    bool IsUninstall() const;   // "uninstall", default 1
    YString GetSourcePath() const;  // "path", required where read
    bool IsRemoveLastFileFromPath() const;  // "removelastfilefrompath", default 0
    // The "file" and "dir" children in document order.
    std::vector<YXMLItem*> GetEntries() const { return ChildrenNamed("file", "dir"); }
    std::vector<YDefinitionCopy> GetCopies() const;
};

// ---------------------------------------------------------------- shortcuts

// "shortcut": a link in the Start menu or on the desktop; its text is the description.
class YDefinitionShortcut : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    YString GetName() const;         // required: the link's file name without extension
    YString GetPreset() const;       // "preset" ("uninstall", "update"), default empty
    YString GetDestination() const;  // required without a preset
    YString GetArguments() const;    // "arguments", default empty
    bool IsDesktop() const;          // "desktop", default 0
};

class YDefinitionShortcutDirectory;

// The root or a "shortcutdirectory": shortcuts and folders of shortcuts.
class YDefinitionShortcutGroup : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    std::vector<YDefinitionShortcut> GetShortcuts() const;
    std::vector<YDefinitionShortcutDirectory> GetShortcutDirectories() const;
};

class YDefinitionShortcutDirectory : public YDefinitionShortcutGroup {
public:
    using YDefinitionShortcutGroup::YDefinitionShortcutGroup;
    YString GetName() const;  // required: the folder's name
};

// ---------------------------------------------------------------- the root

// "executeupdate": the success page's choice of the update search.
class YDefinitionExecuteUpdate : public YDefinitionElement {
public:
    using YDefinitionElement::YDefinitionElement;
    bool IsEnabled() const;  // "enabled", default 1
    void SetEnabled(bool enabled);
};

// The root "install".
class YSetupDefinition : public YDefinitionElement {
public:
    explicit YSetupDefinition(YXMLItem& root) noexcept : YDefinitionElement(&root) {}

    YString GetName() const;  // required: the product's name
    // "installationname", else (also when it is empty) "name" (read first, so it is required
    // either way).
    YString GetInstallationName() const;
    YString GetId() const;    // required where read
    // "exitconfirm", default "Are you sure you want to exit the installation.".
    YString GetExitConfirm() const;
    bool HasUpdateAddress() const;
    YString GetUpdateAddress() const;  // default empty
    // "time", required where read: the build time, "year-month-day hour:minute:second".
    YDateTime GetTime() const;
    YString GetMainPath() const;  // required (run time)
    void SetMainPath(const YString& path);
    bool IsAdminRights() const;   // "adminrights", required (run time)
    void SetAdminRights(int32_t rights);
    // An update package rather than an installer: the root holds "updateinformation".
    bool IsUpdatePackage() const;

    // The texts of the "uninstall" elements: earlier installations to remove first.
    YStringList GetUninstallNames() const;
    std::optional<YDefinitionPage> FindOnStart() const { return Child<YDefinitionPage>("onstart"); }
    std::optional<YDefinitionPage> FindOnSuccess() const { return Child<YDefinitionPage>("onsuccess"); }
    std::optional<YDefinitionPage> FindOnAbort() const { return Child<YDefinitionPage>("onabort"); }
    std::optional<YDefinitionPage> FindOnError() const { return Child<YDefinitionPage>("onerror"); }
    std::optional<YDefinitionLicence> FindLicence() const;
    std::optional<YDefinitionPayloadFile> FindTopImage() const;
    std::optional<YDefinitionPayloadFile> FindLeftImage() const;
    std::vector<YDefinitionConfiguration> GetConfigurations() const;
    // The first directory is the product's main directory.
    std::vector<YDefinitionDirectory> GetDirectories() const;
    std::vector<YDefinitionComponent> GetComponents() const;
    // The top-level "shortcut" and "shortcutdirectory" elements.
    YDefinitionShortcutGroup GetShortcutRoot() const { return YDefinitionShortcutGroup(m_item); }
    std::optional<YDefinitionExecuteUpdate> FindExecuteUpdate() const;
    // The success page's element, created when missing.
    YDefinitionExecuteUpdate CreateExecuteUpdate();
};
