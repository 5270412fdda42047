#include "app/YUpdateInstall.h"

#include "app/YExitStatus.h"
#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YInstallRecord.h"
#include "app/YKilledRunSweep.h"
#include "app/YPathMacros.h"
#include "app/YProductLock.h"
#include "app/YProductRoots.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YReplacingFile.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupUserInterface.h"
#include "app/YSfx.h"
#include "app/YStagedChanges.h"
#include "app/YUpdateContext.h"
#include "app/YUpdateJournal.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kIncompleteLog =
    "Installation log is not complete. Please download and use the newest installer. There is no "
    "need to remove current installation.";
constexpr uint32_t kExecutablePermissions = 0755;
constexpr const char* kNoInstallation =
    "No installation has been found on this computer. You either didn't install the software or a "
    "buggy antivirus/registry cleaner removed important components. Please reinstall the software.";

bool NumberSet(const YXMLItem& item, const char* name)
{
    return item.GetAttribute(name, "0").ToInt64(10) != 0;
}

// A "currentpath" that ends in a file name (one with a '.') becomes that file's folder; returns
// the name taken off ("" when none).
YString RemoveLastFileFromPath(YXMLItem& element)
{
    if (!NumberSet(element, "enabled"))
        return YString();
    const YString path = element.GetAttribute("currentpath", "");
    const YString name = YGetFileNamePart(path);
    if (name.Find(u'.') < 0)
        return YString();
    element.SetAttribute("currentpath", YGetDirectoryPart(path));
    return name;
}

// The path fix-up of a component and its copies. When every place its entries were written to
// lost the same last name, those entries now lie in a folder of that name: they are recorded so.
// Places that lost different names (or some none) leave no one folder the entries lie in; they
// stay recorded where they lie, in earlier: the component as it was, places and entries (empty
// when nothing needs it), for the state's earlier places (YKeepEarlierPlaces).
void FixLastFileFromPath(YXMLItem& component, YXMLItem& earlier)
{
    YXMLItem before;
    before.Assign(component);
    std::vector<YString> removed;
    if (NumberSet(component, "enabled"))
        removed.push_back(RemoveLastFileFromPath(component));
    YXMLItemIterator copies(&component, "copy");
    while (YXMLItem* copy = copies.Next())
        if (NumberSet(*copy, "enabled"))
            removed.push_back(RemoveLastFileFromPath(*copy));
    const auto named = [](const YString& name) { return !name.IsEmpty(); };
    if (std::none_of(removed.begin(), removed.end(), named))
        return;
    if (std::count(removed.begin(), removed.end(), removed.front())
        != std::ptrdiff_t(removed.size())) {
        bool entries = false;
        for (const YXMLItem* child : before.GetChildren())
            entries = entries || YString::CompareNoCase(child->name, "file") == 0
                      || YString::CompareNoCase(child->name, "dir") == 0;
        if (entries)
            earlier.Assign(before);
        component.DeleteSubItems("file");
        component.DeleteSubItems("dir");
        return;
    }
    YXMLItem folder;
    folder.name = "dir";
    folder.SetAttribute("name", removed.front());
    folder.SetAttribute("op", "update");
    for (const YXMLItem* child : component.GetChildren()) {
        const bool file = YString::CompareNoCase(child->name, "file") == 0;
        if (!file && YString::CompareNoCase(child->name, "dir") != 0)
            continue;
        YXMLItem* entry = folder.AddSubItem(child->name);
        entry->Assign(*child);
        // A file without a name of its own takes the component's: in a folder it has none.
        if (file && entry->GetAttribute("name", YString()).IsEmpty())
            entry->SetAttribute("name",
                                YGetFileNamePart(component.GetRequiredAttribute("path")));
    }
    component.DeleteSubItems("file");
    component.DeleteSubItems("dir");
    if (folder.GetChildCount() > 0)
        component.AddSubItem(folder.name)->Assign(folder);
}

// The next component of the state an update pairs: earlier places are passed over.
YXMLItem* NextPaired(YXMLItemIterator& components)
{
    YXMLItem* component = components.Next();
    while (component && YIsEarlierPlaces(*component))
        component = components.Next();
    return component;
}

// Pairs the state's components with the package's in document order. Each paired component of
// the state gets the package's entries added to its own (the record lists everything the
// installation and its updates put in place), and work gets a copy of it with the package's
// entries alone (what this update writes).
void MergeComponents(YXMLItem& state, YXMLItem& package, YXMLItem& work)
{
    YXMLItemIterator installed(&state, "files");
    YXMLItemIterator offered(&package, "files");
    // Added once the pairing is done.
    std::vector<std::unique_ptr<YXMLItem>> earlierPlaces;
    YXMLItem* a = NextPaired(installed);
    YXMLItem* b = offered.Next();
    for (; a && b; a = NextPaired(installed), b = offered.Next()) {
        if (NumberSet(*b, "removelastfilefrompath")) {
            auto earlier = std::make_unique<YXMLItem>();
            try {
                FixLastFileFromPath(*a, *earlier);
            } catch (const YException&) {
                throw YException(kIncompleteLog, Y_ERROR_GENERAL);
            }
            if (earlier->GetChildCount() > 0)
                earlierPlaces.push_back(std::move(earlier));
        }
        YXMLItem* written = work.AddSubItem(a->name);
        written->Assign(*a);
        written->DeleteSubItems("file");
        written->DeleteSubItems("dir");
        for (const YXMLItem* child : b->GetChildren())
            if (YString::CompareNoCase(child->name, "copy") != 0)
                written->AddSubItem(child->name)->Assign(*child);
        YRecordEntries(*a, *b);
    }
    for (const std::unique_ptr<YXMLItem>& earlier : earlierPlaces)
        YKeepEarlierPlaces(state, *earlier);
}

// The processor stages its changes, makes its folders through the installation's maker and knows
// the product's own folders while it runs, and only then.
class StagingScope {
public:
    StagingScope(YFileProcessor& processor, YStagedChanges& changes, YInstallFolders& folders,
                 std::vector<YString> ownFolders)
        : m_processor(processor)
    {
        processor.SetStaging(&changes);
        processor.SetFolderMaker(&folders);
        processor.SetProductFolders(std::move(ownFolders));
        // What the update writes gets the installation's modes, whatever the umask.
        processor.SetFixedModes(true);
    }
    ~StagingScope()
    {
        m_processor.SetStaging(nullptr);
        m_processor.SetFolderMaker(nullptr);
        m_processor.SetProductFolders({});
        m_processor.SetFixedModes(false);
    }
    StagingScope(const StagingScope&) = delete;
    StagingScope& operator=(const StagingScope&) = delete;

private:
    YFileProcessor& m_processor;
};

YException CannotExecute(const YString& file)
{
    return YFileSystemError("Could not execute file \"{0}\".", 0, {file});
}

// The program an offer asks to run: a relative path without drive or ".." whose target, links
// resolved, is a regular file inside the main path.
YString ProgramInsideProduct(const YString& mainPath, const YString& value)
{
    YString relative = value;
    relative.ReplaceChar(u'\\', "/");
    if (relative.IsEmpty() || relative[0] == u'/' || relative.Find(u':') >= 0)
        throw CannotExecute(value);
    YStringList parts;
    relative.Split(u'/', parts);
    for (const YString& part : parts)
        if (part == "..")
            throw CannotExecute(value);
    const YString program = YPathJoin(mainPath, relative);

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::canonical(YPlatformNativePath(YToSystemText(mainPath)), error);
    if (error)
        throw CannotExecute(value);
    const fs::path target = fs::canonical(YPlatformNativePath(YToSystemText(program)), error);
    if (error || !fs::is_regular_file(target, error))
        throw CannotExecute(value);
    const fs::path inside = target.lexically_relative(base);
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        throw CannotExecute(value);
    return program;
}

// Writes the running executable without its payload over path, through a complete temporary
// beside it: a failure leaves the old file whole.
void ReplaceExecutable(YSfx& sfx, const YString& path)
{
    try {
        std::unique_ptr<YStream> source = sfx.GetExecutablePart();
        YReplacingFile target(path, kYSetupTemporaryMarker);
        source->CopyTo(target.GetStream());
        target.SetPermissions(kExecutablePermissions);
        // A power loss leaves the old copy or the new one whole, never an uninstaller cut short.
        target.SetWriteThrough();
        target.Commit();
    } catch (const YException&) {
        // The old copy stays; the package itself is installed.
    }
}

// How an offer stands against the installed copy: a package is never compared, an update goes in
// only when it is newer.
enum class Standing { Newer, Installed, Older };

Standing StandingOf(const YUpdateContext& context, const YXMLItem& offer)
{
    if (YIsPackageOffer(offer))
        return Standing::Newer;
    const int64_t time = YDateTime::Parse(offer.GetRequiredAttribute("time")).ToMicroseconds();
    const int64_t installed = context.GetInstalledTime().ToMicroseconds();
    return time > installed ? Standing::Newer
                            : time == installed ? Standing::Installed : Standing::Older;
}

[[noreturn]] void ThrowAlreadyInstalled()
{
    throw YException(YTranslate("This update is already installed."), Y_ERROR_GENERAL);
}

// A package run from the disk puts its own program in place of the installed copy, while it holds
// the product's lock: no other run of the product comes between, and nothing waits for one unseen
// once the window is gone.
void PutPackageProgramInPlace(const YString& mainPath)
{
    YSfx sfx;
    ReplaceExecutable(sfx, YPathJoin(mainPath, YString("setup") + kYExecutableExtension));
}

// An update package from the disk that carries the update installed (run again, or after a run
// killed once the record was saved and before its program was in place) still puts its program in
// place, unless the package is damaged; an older one's would take the place of a newer program.
[[noreturn]] void RefuseInstalled(YUpdateContext& context, Standing standing, YStream& stream)
{
    if (standing == Standing::Installed && context.HasLocalPackage()) {
        YLargeResourceLibrary library;
        bool whole = true;
        try {
            stream.Seek(0, Y_SEEK_BEGIN);
            library.Open(&stream);
        } catch (const YException&) {
            whole = false;
        }
        if (whole)
            PutPackageProgramInPlace(context.GetMainPath());
    }
    ThrowAlreadyInstalled();
}

// Records a package in the state once, by its time as the update manager compares it: a run of
// the same package again (after one killed once its record was saved) takes the place of the
// record that run left.
void RecordPackage(YXMLItem& state, const YXMLItem& offer)
{
    if (const YString time = offer.GetAttribute("time", ""); !time.IsEmpty()) {
        std::vector<YXMLItem*> same;
        YXMLItemIterator records(&state, "package");
        while (YXMLItem* record = records.Next())
            if (YString::CompareNoCase(record->GetAttribute("time", ""), time) == 0)
                same.push_back(record);
        for (YXMLItem* record : same)
            record->Remove();
    }
    YXMLItem* record = state.AddSubItem("package");
    record->Assign(offer);
    record->name = "package";
}

// Installs the offer's files and records it in "setup.state", under the product's lock.
void InstallFiles(YUpdateContext& context, YXMLItem& offer, YStream& stream, const YString& name)
{
    YUpdateWindowContext& window = context.GetWindow();
    const bool package = YIsPackageOffer(offer);
    // One run of the product at a time: an installation or an uninstallation that holds the lock
    // ends first, and what it left is read again.
    YProductLock lock(YSetupDefinition(context.GetInstalledState()).GetInstallationName(),
                      window.GetOperationStatus(),
                      [&context] { return context.GetProcessingThread().IsStopping(); },
                      [&window](bool waiting) { window.SetWaiting(waiting); });
    context.SetInstalling(true);
    // An update killed among its renames is taken back first: its temporaries hold old files.
    YRollBackUpdate(context.GetStatePath());
    if (!context.ReloadInstalledState())
        throw YStatusException(YTranslate(kNoInstallation), Y_ERROR_GENERAL, YExitStatus::kFailed);
    if (const Standing standing = StandingOf(context, offer); standing != Standing::Newer)
        RefuseInstalled(context, standing, stream);

    // A package that cannot be used is the file the person has (the package mode), or what the
    // server sent.
    const YExitStatus damaged =
        context.HasLocalPackage() ? YExitStatus::kCorrupt : YExitStatus::kUnreachable;
    YLargeResourceLibrary library;
    try {
        stream.Seek(0, Y_SEEK_BEGIN);
        library.Open(&stream);
    } catch (const YException&) {
        throw YStatusException(
            YTranslate("The update has not been downloaded correctly. Please try again."),
            Y_ERROR_GENERAL, damaged);
    }
    window.GetOperationStatus().SetText(
        YFormatter(YTranslate("Installing {0}...")).Arg(name).GetText());

    // The work is done on a copy of the state, which replaces the context's once it is saved: a
    // failure on the way leaves nothing half merged for the next offer to save. Only the paired
    // components are processed, with the package's entries alone: the state's entries name those
    // of the payloads they were installed from, not of this library.
    YXMLItem state;
    state.Assign(context.GetInstalledState());
    YXMLItem work;
    work.name = state.name;
    MergeComponents(state, library, work);
    // The total bar counts the offers of the whole run, one step each (below); the processor
    // would set it to this offer's bytes. A package installed on its own is the whole run.
    YProgressDisplay* total = context.HasLocalPackage() ? &window.GetTotalProgress() : nullptr;

    // The folders the update makes are noted in the lock before they are made and recorded with
    // those of the installation (a state written before the record existed gets none: its
    // uninstaller removes the folders the definition names). A killed run's go first.
    const YString mainPath = context.GetMainPath();
    const YString statePath = context.GetStatePath();
    YProductPlaces places = YGetProductPlaces(state, mainPath, NumberSet(state, "adminrights"));
    YInstallFolders folders(lock, std::move(places.roots), std::move(places.places));
    folders.AddOwnFiles(YGetProductFiles(state, mainPath, NumberSet(state, "adminrights")));
    folders.Adopt(folders.ClearLeftFolders());
    std::vector<YString> made;
    const bool recorded = YReadCreatedFolders(state, made);
    folders.Adopt(made);
    // Nothing goes where another user could lead it, or change what is put there.
    folders.CheckPlaces("Nothing has been updated.");
    std::vector<YString> own = YProductRoots(state, mainPath).GetOwnFolders(folders.GetFolders());
    if (YIsFolderWithin(mainPath, "/"))
        YRemoveSetupTemporaries(mainPath);

    // Every entry is unpacked and checked into its temporary before any file of the product is
    // replaced; then all of them are put in place and the state saved, or none.
    YFileProcessor& processor = context.GetFileProcessor();
    bool journaled = false;
    bool pendingSaved = false;
    try {
        YStagedChanges changes;
        StagingScope staging(processor, changes, folders, std::move(own));
        try {
            processor.CheckAndCopyFiles(&work, &library, nullptr, &window.GetOperationStatus(),
                                        &window.GetOperationProgress(), total, 0);
        } catch (const YException&) {
            if (processor.IsPayloadDamaged())
                throw YStatusException(
                    YFormatter(YTranslate("The update \"{0}\" is damaged; nothing of it has been "
                                          "installed. Please download it again."))
                            .Arg(name)
                            .GetText() +
                        "\n" + processor.GetDamageReason(),
                    Y_ERROR_STREAM, damaged);
            throw;
        }

        window.GetOperationStatus().SetText("Updating installation state...");
        // The folders the update made too; over a state without a complete record, as a partial
        // one.
        if (recorded || !folders.GetFolders().empty())
            YWriteCreatedFolders(state, folders.GetFolders(), recorded);
        // Until the state that records the update is saved, the journal lets the next run take
        // back whatever a kill leaves of it.
        YWriteUpdateJournal(statePath, changes);
        journaled = true;
        // While the files are put in place the record lists the update's files already, and not
        // the update itself: the uninstaller of a run killed among the renames removes the files
        // new to it, and the update is offered again.
        YXMLItem pending;
        pending.Assign(state);
        if (package)
            RecordPackage(state, offer);
        else
            state.SetAttribute("time", offer.GetRequiredAttribute("time"));
        pendingSaved = true;
        // Both records reach the disk before what they name changes: the journal's first, this
        // one before the first exchange, the update's before the journal goes.
        YSaveSetupState(pending, statePath, kYSetupStateMode, true);
        changes.Commit();
        YSaveSetupState(state, statePath, kYSetupStateMode, true);
        // Once it is gone the old files go for good: a journal left would take the update back.
        YRemoveUpdateJournal(statePath);
        changes.Keep();
    } catch (...) {
        // Every file is back as it was (the changes went with the block), or the journal puts
        // back what an undo could not: so is the record, and the folders made for the update go.
        const bool rolledBack =
            journaled && YCatchAll("Taking back the update", [&] { YRollBackUpdate(statePath); });
        if (pendingSaved && !rolledBack)
            YCatchAll("Restoring the installation record", [&] {
                YSaveSetupState(context.GetInstalledState(), statePath, kYSetupStateMode, true);
            });
        folders.RemoveMade();
        throw;
    }
    // Listed in the record now.
    lock.ClearNote();
    context.GetInstalledState().Assign(state);
    if (context.HasLocalPackage())
        PutPackageProgramInPlace(mainPath);
}

// Ends the installing state of the context however the offer ends.
class InstallingScope {
public:
    explicit InstallingScope(YUpdateContext& context) noexcept : m_context(context) {}
    ~InstallingScope() { m_context.SetInstalling(false); }
    InstallingScope(const InstallingScope&) = delete;
    InstallingScope& operator=(const InstallingScope&) = delete;

private:
    YUpdateContext& m_context;
};

} // namespace

bool YInstallUpdate(YUpdateContext& context, YXMLItem& offer, YStream& stream)
{
    YUpdateWindowContext& window = context.GetWindow();
    // Begins once the lock is taken (InstallFiles).
    InstallingScope installing(context);
    // The one installed is refused under the lock, where a package from the disk still puts its
    // program in place.
    const Standing standing = StandingOf(context, offer);
    if (standing == Standing::Older
        || (standing == Standing::Installed && !context.HasLocalPackage()))
        ThrowAlreadyInstalled();
    const YString name = offer.GetRequiredAttribute("name");
    window.GetMainStatus().SetText(
        YFormatter(YTranslate("<b>Installing <i>{0}</i>...")).Arg(name).GetText());
    // The lock is given back before anything is shown or run: a program the offer starts may be
    // a run of the product itself.
    InstallFiles(context, offer, stream, name);
    window.GetTotalProgress().AddValue(1);

    YSetupDialogs& dialogs = YGetSetupDialogs();
    YObject* owner = window.GetDialogOwner();
    // The offer is installed: a display lost meanwhile leaves its words unshown, nothing more.
    auto inform = [&](const YString& text, bool stml) {
        try {
            dialogs.ShowInformation(text, owner, stml, YString());
        } catch (const YDisplayLost&) {
        }
    };
    if (offer.HasAttribute("showinfo"))
        inform(offer.GetAttribute("showinfo", ""), true);
    const bool restart = NumberSet(offer, "restart");
    if (restart && !context.HasLocalPackage())
        inform(YTranslate("The update requires the installer to exit. Please run the update installer again later."),
               false);
    if (offer.HasAttribute("execute")) {
        const YString program =
            ProgramInsideProduct(context.GetMainPath(), offer.GetAttribute("execute", ""));
        YExecuteFile(program, nullptr, context.GetMainPath(), !restart);
    }
    return restart;
}

void YRunUpdatePackage(YXMLItem& definition, YStream& definitionStream)
{
    // Whether or not an installation is found.
    YSweepKilledRuns();
    YXMLItem& package = *definition.GetOrCreateSubItem("updateinformation");
    const YString name = definition.GetRequiredAttribute("name");
    const YString keyName = definition.GetAttribute("installationname", name);
    YString folder;
    try {
        folder = YFindInstalledFolder(keyName);
    } catch (const YException&) {
        YGetSetupDialogs().ShowError(YTranslate(kNoInstallation), nullptr, YString());
        YReportExitStatus(YExitStatus::kFailed);
        return;
    }
    YSetCurrentDirectory(folder);
    YGetSetupRunners().RunPackageInstaller(package, definitionStream);
}
