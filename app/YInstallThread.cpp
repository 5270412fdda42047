#include "app/YInstallThread.h"

#include "app/YFileProcessor.h"
#include "app/YPathMacros.h"
#include "app/YProgressDisplay.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupWizardContext.h"
#include "app/YSfx.h"
#include "app/YShortcuts.h"
#include "core/YException.h"
#include "io/files/YFileSystem.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"

#include <memory>

namespace {

// The installed copy is written under this name beside its place, then renamed over it: a
// re-installation started from the installed copy itself cannot write into the running file.
constexpr const char* kCopyTemporarySuffix = ".ysetup-partial";
constexpr uint32_t kExecutablePermissions = 0755;

// The executable part of the running installer, as the installed copy at path.
void WriteInstalledCopy(const YString& path)
{
    const YString temporary = path + kCopyTemporarySuffix;
    const std::string native = YToSystemText(temporary);
    try {
        YSfx sfx;
        std::unique_ptr<YStream> source = sfx.GetExecutablePart();
        YStdFileStream target(temporary, Y_FILE_WRITE | Y_FILE_CREATE);
        source->CopyTo(target);
        target.Close();
    } catch (const YException&) {
        YPlatformDeleteFile(native);
        throw;
    }
    int error = YPlatformSetPermissions(native, kExecutablePermissions);
    if (error == 0)
        error = YPlatformReplaceFile(native, YToSystemText(path));
    if (error != 0) {
        YPlatformDeleteFile(native);
        throw YFileSystemError("Could not rename file \"{0}\" to \"{1}\".", error,
                               {temporary, path});
    }
}

} // namespace

YInstallThread::~YInstallThread() { WaitForEnd(-1); }

int YInstallThread::Run()
{
    // Held until "setup.state" is saved; closed by the holder after a failure.
    YRegistryKey key;
    try {
        Install(key);
    } catch (const YException& e) {
        m_errorText = e.message;
    }
    return 0;
}

void YInstallThread::Install(YRegistryKey& key)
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

    YFileProcessor processor;
    processor.CheckAndCopyFiles(&root, &wizard.GetLibrary(), &m_page->GetInfo(),
                                &m_page->GetFileInfo(), &m_page->GetOpProgress(),
                                &m_page->GetTotalProgress(), 0);

    const YString mainPath = m_page->GetMainPath();
    const YString installedCopy = YPathJoin(mainPath, YString("setup") + kYExecutableExtension);
    wizard.SetInstalledCopyPath(installedCopy);
    WriteInstalledCopy(installedCopy);

    YWriteUninstallEntry(key, definition, installedCopy);

    m_page->GetInfo().SetText("Creating shortcuts...");
    const YString startMenu = YGetStartMenuFolder(m_adminRights);
    // Every Windows system has its Start menu; here it may not be made yet.
    YCreatePath(startMenu);
    YShortcutSettings settings;
    settings.adminRights = m_adminRights;
    settings.mainPath = mainPath;
    settings.macros = &macros;
    YCreateShortcuts(settings, startMenu, &root);

    definition.SetMainPath(mainPath);
    definition.SetAdminRights(m_adminRights);
    YSaveSetupState(root, YPathJoin(mainPath, kYSetupStateFileName));
    key.Close();
}
