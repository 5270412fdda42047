#include "app/YInstallThread.h"

#include "app/YExitStatus.h"
#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YInstallRecord.h"
#include "app/YPathMacros.h"
#include "app/YPayloadEntry.h"
#include "app/YProductLock.h"
#include "app/YProductRoots.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YReplacingFile.h"
#include "app/YSafePlaces.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupWizardContext.h"
#include "app/YSfx.h"
#include "app/YShortcuts.h"
#include "app/YUpdateJournal.h"
#include "core/YException.h"
#include "core/YSynchronizer.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformRegistry.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kExecutablePermissions = 0755;

// The executable part of the running installer, as the installed copy at path. Written under a
// temporary name and renamed: a re-installation started from the installed copy itself cannot
// write into the running file. On the disk before the record and the uninstall entry name it: a
// power loss never leaves an uninstaller cut short.
void WriteInstalledCopy(const YString& path)
{
    YReplacingFile target(path, kYSetupTemporaryMarker);
    {
        YSfx sfx;
        std::unique_ptr<YStream> source = sfx.GetExecutablePart();
        source->CopyTo(target.GetStream());
    }
    target.SetPermissions(kExecutablePermissions);
    target.SetWriteThrough();
    if (const int error = target.Commit())
        throw YCommitError(path, error);
}

// A user without the rights to change the list of installed programs or the menu learns it before
// anything is written.
void CheckInstallRights(const YString& menuFolder)
{
    YCheckInstalledProgramsWritable("Nothing has been installed.",
                                    "The list of installed programs cannot be changed; nothing has "
                                    "been installed. Please start the installation as a user who "
                                    "may install software.");
    if (const int error = YPlatformCheckCreatable(YToSystemText(menuFolder)))
        throw YFileSystemError("The menu folder \"{0}\" cannot be written; nothing has been "
                               "installed.",
                               error, {menuFolder});
}

// Whether the product's uninstall entry names the installed copy at path: an earlier
// installation went there.
bool EntryNames(const YString& installationName, const YString& installedCopy)
{
    YString path = installedCopy;
    path.ReplaceChar(u'/', "\\");
    try {
        YRegistryKey key;
        key.Open(Y_HKEY_LOCAL_MACHINE, YString(kYUninstallListPath) + "\\" + installationName);
        return key.GetString("UninstallString") == path;
    } catch (const YException&) {
        return false;
    }
}

} // namespace

YInstallThread::~YInstallThread() { WaitForEnd(-1); }

int YInstallThread::Run()
{
    m_errorText.Clear();
    m_cancelled = false;
    YExitStatus status = YExitStatus::kFailed;
    // Held until "setup.state" is saved; closed by the holder after a failure.
    YRegistryKey key;
    // Whatever ends the run early is a failure, never a success without a state.
    bool failed = true;
    try {
        Install(key, status);
        failed = false;
    } catch (const YMissingAttributeError& e) {
        // The definition lacks what the installation reads: a damaged payload.
        m_errorText = YDamagedPayload(e).message;
        status = YExitStatus::kCorrupt;
    } catch (const YException& e) {
        m_errorText = e.message;
        // A damaged payload found before the files are written says so itself.
        if (status == YExitStatus::kFailed)
            status = YExitStatusOf(e, status);
    } catch (const std::exception& e) {
        m_errorText = YString("The installation has failed: ") + YFromSystemText(e.what());
    } catch (...) {
    }
    if (failed) {
        if (m_errorText.IsEmpty())
            m_errorText = "The installation has failed.";
        m_cancelled = status == YExitStatus::kAborted;
        YReportExitStatus(status);
    }
    return 0;
}

void YInstallThread::Install(YRegistryKey& key, YExitStatus& failure)
{
    YSetupWizardContext& wizard = m_page->GetWizard();
    m_adminRights = wizard.GetAdminRights();
    YXMLItem& root = wizard.GetDefinition();
    YSetupDefinition definition(root);
    const YPathMacros& macros = wizard.GetPathMacros();

    // A copy is installed when it is chosen, whether or not its component is.
    for (YDefinitionComponent& component : definition.GetComponents()) {
        if (component.IsEnabled())
            component.SetCurrentPath(macros.ExpandMacros(component.GetDestination()));
        for (YDefinitionCopy& copy : component.GetCopies()) {
            if (copy.IsEnabled())
                copy.SetCurrentPath(macros.ExpandMacros(copy.GetDestination()));
        }
    }
    const YString mainPath = m_page->GetMainPath();
    const YString installedCopy = YPathJoin(mainPath, YString("setup") + kYExecutableExtension);
    const YString statePath = YPathJoin(mainPath, kYSetupStateFileName);
    definition.SetMainPath(mainPath);
    definition.SetAdminRights(m_adminRights);
    // Every record saved before the last step says so: the product may lack files, menu entries
    // or registry values, and no update is put over it until an installation finishes it.
    YMarkInstallationUnfinished(root, true);

    const YString startMenu = YGetStartMenuFolder(m_adminRights);
    CheckInstallRights(startMenu);
    YProductLock lock(definition.GetInstallationName(), m_page->GetInfo(),
                      [this] { return IsStopping(); },
                      [this](bool waiting) { m_page->SetWaiting(waiting); });
    // An update killed among its renames is taken back first: some temporaries hold its old files.
    // One whose journal cannot be read is what installing again mends: the journal stays until
    // this run's record is saved, so that a run killed before still tells the damaged record.
    bool damagedJournal = false;
    try {
        YRollBackUpdate(statePath);
    } catch (const YDamagedJournal&) {
        damagedJournal = true;
    }
    // What a run of the product killed before its record left at this run's places: what still
    // holds something is the product's.
    const YString absoluteMain = YMakeAbsolutePath(mainPath);
    YProductPlaces places = YGetProductPlaces(root, absoluteMain, m_adminRights);
    YInstallFolders folders(lock, std::move(places.roots), std::move(places.places));
    folders.AddOwnFiles(YGetProductFiles(root, absoluteMain, m_adminRights));
    folders.Adopt(folders.ClearLeftFolders(absoluteMain));

    // The uninstaller and its record come first, so that whatever the run writes afterwards can
    // be removed however the run ends; the uninstall entry only ever points at both.
    const bool copyExisted = YFileExists(installedCopy);
    YInstallRecord record(root, statePath);
    std::vector<YPlannedTarget> targets;
    YFileProcessor::PlanTargets(&root, targets);
    record.Plan(targets);
    // Over an installation of the product, the files at its places are the product's: the record
    // of the new run keeps them removable as the old one did (those its updates brought too), and
    // the folders it made. An earlier state that does not list them all leaves this run's list
    // partial: the uninstaller then also removes the folders the definition names, as it would
    // have for the earlier state.
    bool complete = true;
    bool readable = false;
    if (YFileExists(statePath)) {
        record.RecordAll();
        complete = false;
        readable = YCatchAll("The earlier record", [&] {
            YXMLItem earlier;
            std::vector<YString> made;
            YLoadSetupState(earlier, statePath);
            complete = YReadCreatedFolders(earlier, made);
            folders.Adopt(made);
            folders.AddOwnFiles(YGetProductFiles(earlier, absoluteMain, m_adminRights));
            record.KeepEarlierEntries(earlier);
        });
    }
    if (!readable && (copyExisted || EntryNames(definition.GetInstallationName(), installedCopy))) {
        // Its record lost or damaged (a power loss soon after the installation), an earlier
        // installation still shows in the folders that hold the product's files: it made them.
        // Without its copy or entry here the files are another's.
        folders.Adopt(YFoldersOfLostRecord(root, mainPath, macros, m_adminRights), false);
    }
    const auto writeFolders = [&] { YWriteCreatedFolders(root, folders.GetFolders(), complete); };
    // Nothing goes where another user could lead it, or change what is put there.
    folders.CheckPlaces("Nothing has been installed.");
    // What killed runs of the product left in its folders, those earlier runs made too (a menu
    // entry's temporary in a menu folder a repair found there): only this run writes there now.
    folders.ClearTemporaries(folders.GetFolders());
    try {
        folders.MakePath(mainPath);
        YRemoveSetupTemporaries(mainPath);
        wizard.SetInstalledCopyPath(installedCopy);
        WriteInstalledCopy(installedCopy);
        writeFolders();
        record.Save();
    } catch (...) {
        // Nothing refers to them yet: what this run made goes again.
        if (!copyExisted)
            YPlatformDeleteFile(YToSystemText(installedCopy));
        folders.RemoveMade();
        throw;
    }

    // From here on the record lists what the run made, also when it ends early.
    try {
        YWriteUninstallEntry(key, definition, installedCopy);
        // The chosen directories, also those the page never showed.
        for (const YDefinitionDirectory& directory : definition.GetDirectories())
            folders.MakePath(macros.ExpandMacros(directory.GetPath()));

        YFileProcessor processor;
        processor.SetWrittenHook([&record](YXMLItem* file) { record.Written(file); });
        processor.SetFolderMaker(&folders);
        // A killed run's temporaries in the product's own folders go, a killed update's too.
        processor.SetProductFolders(
            YProductRoots(root, mainPath).GetOwnFolders(folders.GetFolders()));
        processor.SetFixedModes(true);
        try {
            processor.CheckAndCopyFiles(&root, &wizard.GetLibrary(), &m_page->GetInfo(),
                                        &m_page->GetFileInfo(), &m_page->GetOpProgress(),
                                        &m_page->GetTotalProgress(), 0);
        } catch (...) {
            if (processor.IsPayloadDamaged())
                failure = YExitStatus::kCorrupt;
            throw;
        }
        record.RecordAll();
        writeFolders();
        record.Save();

        m_page->GetInfo().SetText("Creating shortcuts...");
        // Every Windows system has its Start menu; here it may not be made yet.
        folders.MakePath(startMenu);
        YShortcutSettings settings;
        settings.adminRights = m_adminRights;
        settings.mainPath = mainPath;
        settings.macros = &macros;
        settings.folders = &folders;
        YCreateShortcuts(settings, startMenu, &root);

        writeFolders();
        YMarkInstallationUnfinished(root, false);
        record.Save();
        // The product is this installation's alone now.
        if (damagedJournal)
            YRemoveUpdateJournal(statePath);
    } catch (...) {
        YCatchAll("Saving the installation record", [&] {
            writeFolders();
            YMarkInstallationUnfinished(root, true);
            record.Save();
            // Listed in the record now: the note has served.
            lock.ClearNote();
        });
        throw;
    }
    lock.ClearNote();
    key.Close();
}
