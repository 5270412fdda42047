#pragma once
// The setup windows' side of app/YSetupUserInterface.h: the GUI singleton, the standard dialogs
// with the progress window and the runners of the setup windows, over the window system and the
// lists library. YRegisterSetupUserInterface registers them; the program calls it once at
// start-up, before the application object creates its GUI singleton.
#include "app/YSetupUserInterface.h"

class YApplicationInfo;
class YModule;

// The window system's singleton functions; the singleton it creates reads the module's names,
// data folder and built-in resources.
class YWindowsHostImpl : public YWindowsHost {
public:
    // style and windowSystem must be a YStyle and a YWindowSystem (or null); the singleton takes
    // them over.
    YObject* CreateWindows(YModule& module, YObject* style, YObject* windowSystem) override;
    YObject* GetWindows() override;
    // Anything that is not a GUI singleton clears the pointer.
    void SetWindows(YObject* windows) override;
};

// The message boxes, the text prompt, the clipboard and the progress window. Owners are controls
// (any other object counts as no owner).
class YSetupDialogsImpl : public YSetupDialogs {
public:
    void ShowError(const YString& text, YObject* owner, const YString& caption) override;
    void ShowInformation(const YString& text, YObject* owner, bool stml,
                         const YString& caption) override;
    bool AskQuestion(const YString& text, YObject* owner, bool yesIsDefault,
                     const YString& caption) override;
    bool AskForText(const YString& prompt, YString& text, bool withCancel, YObject* owner,
                    const YString& caption) override;
    void SetClipboardText(const YString& text) override;
    std::unique_ptr<YProgressWindowContext>
    CreateProgressWindow(const YString& info, YObject* owner, double minimum, double maximum,
                         double position, bool cancelButton, const YString& caption) override;
};

class YSetupRunnersImpl : public YSetupRunners {
public:
    void RunSetupWizard(YSetupApplication& application) override;
    void RunUpdateInstaller() override;
    bool RunPackageInstaller(YXMLItem& package, YStream& source) override;
    void RunUninstallWindow() override;
};

// Registers one process-wide instance of each of the three.
void YRegisterSetupUserInterface();
