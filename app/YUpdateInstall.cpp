#include "app/YUpdateInstall.h"

#include "app/YExitStatus.h"
#include "app/YFileProcessor.h"
#include "app/YPathMacros.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YReplacingFile.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupUserInterface.h"
#include "app/YSfx.h"
#include "app/YStagedChanges.h"
#include "app/YUpdateContext.h"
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

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kIncompleteLog =
    "Installation log is not complete. Please download and use the newest installer. There is no "
    "need to remove current installation.";
constexpr uint32_t kExecutablePermissions = 0755;

bool NumberSet(const YXMLItem& item, const char* name)
{
    return item.GetAttribute(name, "0").ToInt64(10) != 0;
}

// A "currentpath" that ends in a file name (one with a '.') becomes that file's folder.
void RemoveLastFileFromPath(YXMLItem& element)
{
    if (!NumberSet(element, "enabled"))
        return;
    const YString path = element.GetAttribute("currentpath", "");
    if (YGetFileNamePart(path).Find(u'.') >= 0)
        element.SetAttribute("currentpath", YGetDirectoryPart(path));
}

// Pairs the state's components with the package's in document order and gives each paired
// component the package's entries; returns the paired components.
std::vector<YXMLItem*> MergeComponents(YXMLItem& state, YXMLItem& package)
{
    std::vector<YXMLItem*> paired;
    YXMLItemIterator installed(&state, "files");
    YXMLItemIterator offered(&package, "files");
    YXMLItem* a = installed.Next();
    YXMLItem* b = offered.Next();
    for (; a && b; a = installed.Next(), b = offered.Next()) {
        if (NumberSet(*b, "removelastfilefrompath")) {
            try {
                RemoveLastFileFromPath(*a);
                YXMLItemIterator copies(a, "copy");
                while (YXMLItem* copy = copies.Next())
                    RemoveLastFileFromPath(*copy);
            } catch (const YException&) {
                throw YException(kIncompleteLog, Y_ERROR_GENERAL);
            }
        }
        a->DeleteSubItems("file");
        a->DeleteSubItems("dir");
        b->DeleteSubItems("copy");
        a->CopyChildren(*b, a->parent, a->GetDepth());
        paired.push_back(a);
    }
    return paired;
}

// The processor stages its changes while it runs, and only then.
class StagingScope {
public:
    StagingScope(YFileProcessor& processor, YStagedChanges& changes) : m_processor(processor)
    {
        processor.SetStaging(&changes);
    }
    ~StagingScope() { m_processor.SetStaging(nullptr); }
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

// The installed copy's folder from the product's uninstall entry.
YString FindInstalledFolder(const YString& name)
{
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    // An empty name would read the list itself, one with '\' another key.
    if (name.IsEmpty() || name.Find(u'\\') >= 0)
        throw YException(YString("Cannot open registry key ") + name + ".", Y_ERROR_GENERAL);
    key.Open(key.GetHandle(), name);
    const YString uninstallString = key.GetString("UninstallString");
    key.Close();
    return YGetDirectoryPart(YMakeAbsolutePath(uninstallString));
}

// Writes the running executable without its payload over path, through a complete temporary
// beside it: a failure leaves the old file whole.
void ReplaceExecutable(YSfx& sfx, const YString& path)
{
    try {
        std::unique_ptr<YStream> source = sfx.GetExecutablePart();
        YReplacingFile target(path, kYSetupTemporaryMarker);
        source->CopyTo(target.GetStream());
        if (target.SetPermissions(kExecutablePermissions) == 0)
            target.Commit();
    } catch (const YException&) {
        // The old copy stays; the package itself is installed.
    }
}

} // namespace

bool YInstallUpdate(YUpdateContext& context, YXMLItem& offer, YStream& stream)
{
    YUpdateWindowContext& window = context.GetWindow();
    const bool package = YIsPackageOffer(offer);
    if (!package) {
        const YDateTime time = YDateTime::Parse(offer.GetRequiredAttribute("time"));
        if (time.ToMicroseconds() <= context.GetInstalledTime().ToMicroseconds())
            throw YException(YTranslate("This update is already installed."), Y_ERROR_GENERAL);
    }
    const YString name = offer.GetRequiredAttribute("name");
    window.GetMainStatus().SetText(
        YFormatter(YTranslate("<b>Installing <i>{0}</i>...")).Arg(name).GetText());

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
    // failure on the way leaves nothing half merged for the next offer to save.
    YXMLItem state;
    state.Assign(context.GetInstalledState());
    const std::vector<YXMLItem*> paired = MergeComponents(state, library);

    // Only the paired components: the others still name entries of the payload they were
    // installed from, not of this library.
    YXMLItem work;
    work.name = state.name;
    for (YXMLItem* component : paired)
        work.AddSubItem(component->name)->Assign(*component);
    // The total bar counts the offers of the whole run, one step each (below); the processor
    // would set it to this offer's bytes. A package installed on its own is the whole run.
    YProgressDisplay* total = context.HasLocalPackage() ? &window.GetTotalProgress() : nullptr;
    // Every entry is unpacked and checked into its temporary before any file of the product is
    // replaced; then all of them are put in place and the state saved, or none.
    YFileProcessor& processor = context.GetFileProcessor();
    YStagedChanges changes;
    try {
        StagingScope staging(processor, changes);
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
    if (package) {
        YXMLItem* record = state.AddSubItem("package");
        record->Assign(offer);
        record->name = "package";
    } else
        state.SetAttribute("time", offer.GetRequiredAttribute("time"));
    changes.Commit();
    // A state that cannot be saved puts every file back (the changes go with the scope).
    YSaveSetupState(state, context.GetStatePath());
    changes.Keep();
    context.GetInstalledState().Assign(state);
    window.GetTotalProgress().AddValue(1);

    YSetupDialogs& dialogs = YGetSetupDialogs();
    YObject* owner = window.GetDialogOwner();
    if (offer.HasAttribute("showinfo"))
        dialogs.ShowInformation(offer.GetAttribute("showinfo", ""), owner, true, YString());
    const bool restart = NumberSet(offer, "restart");
    if (restart && !context.HasLocalPackage())
        dialogs.ShowInformation(
            YTranslate("The update requires the installer to exit. Please run the update installer again later."),
            owner, false, YString());
    if (offer.HasAttribute("execute")) {
        const YString program =
            ProgramInsideProduct(context.GetMainPath(), offer.GetAttribute("execute", ""));
        YExecuteFile(program, nullptr, context.GetMainPath(), !restart);
    }
    return restart;
}

void YRunUpdatePackage(YXMLItem& definition, YStream& definitionStream, YSfx& sfx)
{
    YXMLItem& package = *definition.GetOrCreateSubItem("updateinformation");
    const YString name = definition.GetRequiredAttribute("name");
    const YString keyName = definition.GetAttribute("installationname", name);
    YString folder;
    try {
        folder = FindInstalledFolder(keyName);
    } catch (const YException&) {
        YGetSetupDialogs().ShowError(
            YTranslate("No installation has been found on this computer. You either didn't install "
                       "the software or a buggy antivirus/registry cleaner removed important "
                       "components. Please reinstall the software."),
            nullptr, YString());
        YReportExitStatus(YExitStatus::kFailed);
        return;
    }
    YSetCurrentDirectory(folder);
    if (YGetSetupRunners().RunPackageInstaller(package, definitionStream))
        ReplaceExecutable(sfx, YPathJoin(folder, YString("setup") + kYExecutableExtension));
}
