#pragma once
// YSetupWizardContext: what the setup engine uses of the wizard window, which implements it. The
// engine runs without windows; tests stand in for the window with a fake.
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

class YLargeResourceLibrary;
class YPathMacros;

class YSetupWizardContext {
public:
    virtual ~YSetupWizardContext() = default;

    // The setup definition: the root "install" of the payload library's index.
    virtual YXMLItem& GetDefinition() = 0;
    // The payload library whose index that is (the same object in the window): the files to
    // install.
    virtual YLargeResourceLibrary& GetLibrary() = 0;
    // The window's macro table, with the 64-bit flag of the chosen configuration.
    virtual YPathMacros& GetPathMacros() = 0;
    // The installed copy of the installer; empty until the installation writes it.
    virtual YString GetInstalledCopyPath() = 0;
    virtual void SetInstalledCopyPath(const YString& path) = 0;
    // 1 from the window's construction on: the wizard always installs for all users.
    virtual int32_t GetAdminRights() = 0;
};
