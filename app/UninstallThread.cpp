#include "app/UninstallThread.h"

#include "app/YExitStatus.h"
#include "app/YPathMacros.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YShortcuts.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/net/YSendFeedback.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"

#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <exception>
#include <string>
#include <vector>

namespace {

// Deletes the product's entry below the list of installed programs. An entry already gone (taken
// away by hand, or by an earlier run that stopped later) counts as deleted. A name holding '\'
// would name another key, and the empty name the list itself: neither is deleted.
void DeleteUninstallEntry(const YString& name)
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
        return;
    if (error == 0)
        YPlatformRegistryCloseKey(entry);
    YRegistryKey::DeleteKey(list.GetHandle(), name);
}

// What an installation that was stopped left beside the installed copy and the state: their
// temporaries.
void RemoveUninstallTemporaries(const YString& mainPath)
{
    const std::string prefixes[] = {
        YToSystemText(YString("setup") + kYExecutableExtension + kYSetupTemporaryMarker),
        YToSystemText(YString(kYSetupStateFileName) + kYSetupStateTemporaryMarker)};
    YPlatformDirectoryReader reader;
    if (reader.Open(YToSystemText(mainPath)) != 0)
        return;
    std::string name;
    YPlatformFileKind kind;
    std::vector<std::string> stale;
    while (reader.Next(name, kind))
        for (const std::string& prefix : prefixes)
            if (kind == YPlatformFileKind::File && name.size() > prefix.size()
                && name.compare(0, prefix.size(), prefix) == 0)
                stale.push_back(name);
    for (const std::string& file : stale)
        YPlatformDeleteFile(YToSystemText(mainPath) + "/" + file);
}

} // namespace

UninstallThread::~UninstallThread() { WaitForEnd(-1); }

int UninstallThread::Run()
{
    m_errorText.Clear();
    bool failed = true;
    try {
        Uninstall();
        failed = false;
    } catch (const YException& e) {
        m_errorText = e.message;
    } catch (const std::exception& e) {
        m_errorText = YTranslate("The uninstallation has failed: ") + YFromSystemText(e.what());
    } catch (...) {
    }
    if (failed) {
        if (m_errorText.IsEmpty())
            m_errorText = YTranslate("The uninstallation has failed.");
        YReportExitStatus(YExitStatus::kFailed);
    }
    return 0;
}

void UninstallThread::Uninstall()
{
    YXMLItem& state = m_window->GetStateDocument();
    const YString mainPath = m_window->GetMainPath();
    m_adminRights = state.GetRequiredAttribute("adminrights").ToInt64(10) != 0;

    m_window->GetStatus().SetText(YTranslate("Removing files..."));
    // The installed copy stays, and the state file goes last: neither makes the folder that
    // holds them a failure.
    YStringList kept;
    kept.Add(YPathJoin(mainPath, YString("setup") + kYExecutableExtension));
    kept.Add(YPathJoin(mainPath, kYSetupStateFileName));
    m_processor.SetKeptFiles(kept);
    m_processor.CheckAndCopyFiles(&state, nullptr, nullptr, nullptr, nullptr,
                                  &m_window->GetProgress(), 1);

    YShortcutSettings settings;
    settings.adminRights = m_adminRights ? 1 : 0;
    settings.mainPath = mainPath;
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

    DeleteUninstallEntry(YSetupDefinition(state).GetInstallationName());
    RemoveUninstallTemporaries(mainPath);

    YDeleteFile(YPathJoin(mainPath, kYSetupStateFileName));
    m_window->GetStatus().SetText(YTranslate("Done."));
}

YString YUninstallCompletionText(const UninstallThread& thread)
{
    if (!thread.GetErrorText().IsEmpty())
        return thread.GetErrorText();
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
