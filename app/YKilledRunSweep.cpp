#include "app/YKilledRunSweep.h"

#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YProductLock.h"
#include "app/YProductRoots.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YUpdateJournal.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformRegistry.h"

#include <memory>
#include <vector>

namespace {

void SweepDeletedKeys()
{
    YPlatformRegistryHandle list = nullptr;
    if (YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list) == 0) {
        YPlatformRegistrySweepDeletedKeys(list);
        YPlatformRegistryCloseKey(list);
    }
}

void LoadRecord(YXMLItem& state, const YString& statePath)
{
    YLoadSetupState(state, statePath);
    YCheckSetupState(state);
    YCheckRecordFolder(state, statePath);
}

// The temporaries runs of the product killed on their way left, as the uninstallation finds them
// (its places, the folders its runs made, its entries), with nothing else of it done.
void SweepTemporaries(const YString& statePath)
{
    YXMLItem shown;
    LoadRecord(shown, statePath);
    const YString name = YSetupDefinition(shown).GetInstallationName();
    // A run killed on its way never gave its lock back, so its file is there; without one there
    // is nothing to sweep. A live run holds it: what is there may be its own.
    const std::unique_ptr<YProductLock> lock = YProductLock::TryTake(name, true);
    if (!lock)
        return;
    // An update killed among its renames is taken back before any temporary goes: some hold its
    // old files.
    YRollBackUpdate(statePath);
    // Read again under the lock: a run that held it meanwhile may have changed the product.
    YXMLItem state;
    LoadRecord(state, statePath);
    const YString mainPath = state.GetRequiredAttribute("mainpath");
    if (YString::CompareNoCase(YSetupDefinition(state).GetInstallationName(), name) != 0
        || !YIsFolderWithin(mainPath, "/"))
        return;
    const int32_t adminRights = state.GetRequiredAttribute("adminrights").ToInt64(10) != 0;
    const YProductRoots roots(state, mainPath);
    const YRemovalPlaces removal = YTakeRemovalPlaces(state, roots, adminRights);
    YInstallFolders leftovers(*lock, removal.places, removal.shortcutFolders);
    leftovers.AddOwnFiles(YGetProductFiles(state, mainPath, adminRights));
    std::vector<YString> folders = leftovers.ClearLeftTemporaries();
    std::vector<YString> made, refused;
    YReadCreatedFolders(state, made);
    made = YProductFolders(made, removal.places, removal.shortcutFolders, refused);
    folders.insert(folders.end(), made.begin(), made.end());
    leftovers.ClearTemporaries(made);

    YRemoveSetupTemporaries(mainPath);
    YFileProcessor processor;
    processor.SetProductFolders(roots.GetOwnFolders(folders));
    processor.RemoveLeftTemporaries(&state);
}

// An uninstallation killed in its last steps, once no uninstaller of it is left: the record alone
// and the folders its note names at its main path and above go, and the note with them.
void FinishKilledUninstall(const YString& name)
{
    const std::unique_ptr<YProductLock> lock = YProductLock::TryTake(name, true);
    if (!lock || lock->GetUnfinishedUninstall().IsEmpty())
        return;
    const YString mainPath = lock->GetUnfinishedUninstall();
    YInstallFolders folders(*lock, {}, {mainPath});
    if (folders.FinishUninstall(mainPath, name))
        lock->ClearNote();
}

} // namespace

void YSweepKilledRuns(const YString& statePath) noexcept
{
    try {
        SweepDeletedKeys();
        if (!statePath.IsEmpty())
            SweepTemporaries(YMakeAbsolutePath(statePath));
    } catch (...) {
        // Left to the next run.
    }
}

void YSweepKilledRunsOf(YXMLItem& definition) noexcept
{
    YString name, statePath;
    try {
        name = YSetupDefinition(definition).GetInstallationName();
        statePath = YPathJoin(YFindInstalledFolder(name), kYSetupStateFileName);
    } catch (...) {
        // Not installed: only the registry's store is swept, and what an uninstallation left.
    }
    YSweepKilledRuns(statePath);
    try {
        if (!name.IsEmpty())
            FinishKilledUninstall(name);
    } catch (...) {
        // Left to the next run.
    }
}

void YCheckKilledUpdate(const YString& statePath)
{
    std::unique_ptr<YProductLock> lock;
    YString state;
    try {
        state = YMakeAbsolutePath(statePath);
        // Without a journal (nearly always) nothing is taken.
        YPlatformFileStatus status;
        const YString journal = YPathJoin(YGetDirectoryPart(state), kYUpdateJournalFileName);
        if (YPlatformGetStatus(YToSystemText(journal), false, status) != 0)
            return;
        YXMLItem record;
        LoadRecord(record, state);
        // Not only where a killed run's lock file is left: a run that met the journal and failed
        // gave the lock back, its file with it.
        lock = YProductLock::TryTake(YSetupDefinition(record).GetInstallationName());
        if (!lock)
            return;
        YRollBackUpdate(state);
    } catch (const YDamagedJournal&) {
        throw;
    } catch (const YException&) {
        // Left to the run.
    }
}
