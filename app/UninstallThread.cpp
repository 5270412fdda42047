#include "app/UninstallThread.h"

#include "app/YExitStatus.h"
#include "app/YInstallFolders.h"
#include "app/YPathMacros.h"
#include "app/YProductLock.h"
#include "app/YProductRoots.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YShortcuts.h"
#include "app/YUpdateJournal.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/net/YSendFeedback.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <vector>

namespace {

// Deletes the product's entry below the list of installed programs when it is installedCopy's:
// one whose "UninstallString" names another copy (the product installed elsewhere as well) stays,
// and false says so. An entry already gone (taken away by hand, or by an earlier run that stopped
// later) counts as deleted, and so does one without the value (a run killed while writing it). A
// name holding '\' would name another key, and the empty name the list itself: neither is deleted.
bool DeleteUninstallEntry(const YString& name, const YString& installedCopy)
{
    YRegistryKey list;
    list.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    if (!YIsExactSystemText(name))
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    if (name.IsEmpty() || name.Find(u'\\') >= 0)
        throw YException("Cannot delete registry key " + name + ".", 0);
    const std::string native = YToSystemText(name);
    YPlatformRegistryHandle entry = nullptr;
    const int error = YPlatformRegistryOpenKey(list.GetHandle(), native, false, entry);
    if (error == ENOENT)
        return true;
    if (error == 0) {
        YPlatformRegistryValue value;
        const int read = YPlatformRegistryGetValue(entry, "UninstallString", value);
        YPlatformRegistryCloseKey(entry);
        if (read != ENOENT) {
            const YString named = YFromSystemText(value.text);
            if (read != 0 || value.type != Y_REG_SZ || !YIsFolderWithin(named, installedCopy)
                || !YIsFolderWithin(installedCopy, named))
                return false;
        }
    }
    YRegistryKey::DeleteKey(list.GetHandle(), name);
    return true;
}

bool UninstallPathIsAbsolute(const YString& path)
{
    return YIsFolderWithin(path, "/");
}

} // namespace

UninstallThread::~UninstallThread() { WaitForEnd(-1); }

int UninstallThread::Run()
{
    m_errorText.Clear();
    m_nothingToDo = false;
    m_cancelled = false;
    bool failed = true;
    YExitStatus status = YExitStatus::kFailed;
    try {
        Uninstall();
        failed = false;
    } catch (const YMissingAttributeError& e) {
        // The record lacks what the uninstallation reads.
        m_errorText = YDamagedRecord(e).message;
        status = YExitStatus::kCorrupt;
    } catch (const YException& e) {
        m_errorText = e.message;
        status = YExitStatusOf(e, status);
    } catch (const std::exception& e) {
        m_errorText = YTranslate("The uninstallation has failed: ") + YFromSystemText(e.what());
    } catch (...) {
    }
    if (failed) {
        if (m_errorText.IsEmpty())
            m_errorText = YTranslate("The uninstallation has failed.");
        m_cancelled = status == YExitStatus::kAborted;
        YReportExitStatus(status);
    }
    return 0;
}

void UninstallThread::Uninstall()
{
    YXMLItem& shown = m_window->GetStateDocument();
    const YString mainPath = m_window->GetMainPath();
    // Nothing is touched for a state the run could not finish with.
    YCheckSetupState(shown);
    const YString installationName = YSetupDefinition(shown).GetInstallationName();

    // A user who may not change the list of installed programs learns it before anything goes.
    YCheckInstalledProgramsWritable("Nothing has been removed.",
                                    "The list of installed programs cannot be changed; nothing has "
                                    "been removed. Please start the uninstallation as a user who "
                                    "may install software.");
    YProductLock lock(installationName, m_window->GetStatus(), [this] { return IsStopping(); },
                      [this](bool waiting) { m_window->SetWaiting(waiting); });

    // Only an absolute main path is the product's; the record is read again under the lock: a run
    // that held it meanwhile may have changed or removed the product.
    const bool hasMain = UninstallPathIsAbsolute(mainPath);
    // An update killed among its renames is taken back first: some temporaries hold its old files.
    if (hasMain)
        YRollBackUpdate(YPathJoin(mainPath, kYSetupStateFileName));
    bool removed = false;
    YXMLItem state;
    if (hasMain) {
        const YString statePath = YPathJoin(mainPath, kYSetupStateFileName);
        YPlatformFileStatus status;
        removed = YPlatformGetStatus(YToSystemText(statePath), false, status) == ENOENT;
        if (!removed) {
            try {
                YLoadSetupState(state, statePath);
            } catch (const YException& e) {
                throw YDamagedRecord(e);
            }
            YCheckSetupState(state);
        }
    }
    // The product's places are those of the record, or of the one shown when it is gone.
    if (!hasMain || removed)
        state.Assign(shown);
    m_adminRights = state.GetRequiredAttribute("adminrights").ToInt64(10) != 0;
    const YProductRoots roots(state, hasMain ? mainPath : YString());
    // A destination outside the product is left alone, and counted.
    const YRemovalPlaces removal = YTakeRemovalPlaces(state, roots, m_adminRights);
    const std::vector<YString>& places = removal.places;
    const std::vector<YString>& shortcutFolders = removal.shortcutFolders;
    int outside = removal.outside;
    // Every folder is removed from the product's roots and places, a level at a time.
    std::vector<YString> anchors = places;
    anchors.insert(anchors.end(), shortcutFolders.begin(), shortcutFolders.end());
    YInstallFolders leftovers(lock, places, shortcutFolders);
    leftovers.AddOwnFiles(YGetProductFiles(state, mainPath, m_adminRights));
    std::vector<YString> folders = leftovers.ClearLeftFolders(mainPath);
    if (removed) {
        m_nothingToDo = true;
        YRemoveCreatedFolders(folders, anchors);
        lock.ClearNote();
        m_window->GetStatus().SetText(YTranslate("Done."));
        return;
    }

    const YSetupDefinition definition(state);
    const YString entryName = definition.GetInstallationName();
    m_window->GetStatus().SetText(YTranslate("Removing files..."));
    if (hasMain)
        YRemoveSetupTemporaries(mainPath);
    // Of the folders the record says the installation made, only those of the product's places
    // go; any other that is there is left, and counted.
    std::vector<YString> made, refused;
    const bool recorded = YReadCreatedFolders(state, made);
    made = YProductFolders(made, places, shortcutFolders, refused);
    folders.insert(folders.end(), made.begin(), made.end());
    // The product's own folders that an earlier build left open to others are narrowed first:
    // the walks below leave alone what another user could change.
    leftovers.Adopt(folders);
    leftovers.NarrowPlaces();
    // The temporaries killed runs left in the folders the record lists (a repair's in a menu
    // folder an earlier run made) go with the rest: they would keep their folders.
    leftovers.ClearTemporaries(folders);
    for (const YString& folder : refused) {
        YPlatformFileStatus status;
        if (UninstallPathIsAbsolute(folder)
            && YPlatformGetStatus(YToSystemText(folder), false, status) == 0
            && status.kind == YPlatformFileKind::Directory)
            ++outside;
    }
    // The installed copy stays, and the state file goes last: neither makes the folder that
    // holds them a failure. With a record of the folders the installation made, those are
    // removed at the end, and no other.
    YStringList kept;
    kept.Add(YPathJoin(mainPath, YString("setup") + kYExecutableExtension));
    kept.Add(YPathJoin(mainPath, kYSetupStateFileName));
    m_processor.SetKeptFiles(kept);
    m_processor.SetKeepFolders(recorded);
    // In the product's own folders every temporary goes: also those of files only a killed
    // update brought, and the short names of files it moved aside.
    m_processor.SetProductFolders(roots.GetOwnFolders(folders));
    m_processor.CheckAndCopyFiles(&state, nullptr, nullptr, nullptr, nullptr,
                                  &m_window->GetProgress(), 1);
    for (int i = 0; i < outside; ++i)
        m_processor.AddFailure();

    YShortcutSettings settings;
    settings.adminRights = m_adminRights ? 1 : 0;
    settings.mainPath = mainPath;
    settings.keepFolders = recorded;
    // A linked folder of the menu is skipped, and what it leads to stays: a failure each.
    int skipped = 0;
    try {
        skipped = YRemoveShortcuts(settings, YGetStartMenuFolder(settings.adminRights), &state);
    } catch (const YException&) {
        try {
            skipped = YRemoveShortcuts(
                settings, YGetSystemPath(m_adminRights ? Y_PATH_STARTMENU : Y_PATH_USERSTARTMENU),
                &state);
        } catch (const YException&) {
            m_processor.AddFailure();
        }
    }
    for (; skipped > 0; --skipped)
        m_processor.AddFailure();

    // Every folder that can go goes while the uninstaller still works: a run killed meanwhile
    // leaves it to finish. Left are those holding something, and the main path with the levels
    // made above it.
    YRemoveCreatedFolders(folders, anchors, removal.left);
    // The last steps, in the note first (the main path, and the folders made there and above it):
    // a run killed among them leaves no uninstaller, and the next run of the product finishes
    // them from the note. The entry, then the installed copy (a running program may be unlinked),
    // then the record: whatever a kill leaves in between is a working uninstaller, or a record
    // alone, which the next run removes.
    std::vector<YString> last;
    for (const YString& folder : folders)
        if (YIsFolderWithin(mainPath, folder))
            last.push_back(folder);
    if (hasMain)
        lock.NoteUninstalling(mainPath, last);
    if (!DeleteUninstallEntry(entryName,
                              YPathJoin(mainPath, YString("setup") + kYExecutableExtension)))
        m_processor.AddFailure();
    if (hasMain) {
        try {
            YDeleteFileBelow(mainPath, YString("setup") + kYExecutableExtension);
        } catch (const YException&) {
            m_processor.AddFailure();
        }
        YDeleteFileBelow(mainPath, kYSetupStateFileName);
    } else {
        // Without an absolute main path the record and the copy are not the run's to delete.
        m_processor.AddFailure();
    }
    YRemoveCreatedFolders(last, anchors, removal.left);
    // The folders the walk would have removed that the installation made and that are still
    // there now: they hold something of the user's.
    for (int i = YCountMadeFoldersLeft(m_processor.GetKeptFolders(), folders); i > 0; --i)
        m_processor.AddFailure();
    lock.ClearNote();
    m_window->GetStatus().SetText(YTranslate("Done."));
}

YString YUninstallCompletionText(const UninstallThread& thread)
{
    if (!thread.GetErrorText().IsEmpty())
        return thread.GetErrorText();
    if (thread.HadNothingToDo())
        return YTranslate("The software has already been uninstalled.");
    if (thread.GetFailures() <= 0)
        return YTranslate("Uninstallation has been completed.");
    return YTranslate("<b>Uninstallation has been completed.</b><p><p>Some of the files could not "
                      "be deleted. You may delete them manually, but they are completely "
                      "harmless.");
}

YString YMakeFeedbackNumber()
{
    const int16_t year = int16_t(YDateTime::NowUTC().year);
    const int32_t product = int32_t(uint32_t(int32_t(year)) * uint32_t(YGetFeedbackMultiplier()));
    return YString::FromInt64(int64_t(product));
}
