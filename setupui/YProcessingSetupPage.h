#pragma once
// YProcessingSetupPage: the wizard page on which the installation runs. Entering it checks the
// chosen directories, defines their macros and starts the installation thread, which reports into
// the page's status lines and progress bars; the wizard cannot be left until the thread ends, then
// the page turns to the success page, or shows the error and turns to the error page. While the
// thread waits for another run of the product, Exit ends the wait (after the wizard's question)
// and the page turns to the abort page; a thread that has begun installing meanwhile goes on.
#include "app/YInstallThread.h"
#include "setupui/YControlDisplays.h"
#include "setupui/YSetupWindow.h"

class YDisplayLost;
class YProgressBar;
class YStatic;
struct YOnThreadNotifyParams;

class YProcessingSetupPage : public YSetupPage, public YProcessingPageContext {
public:
    using InstallThread = YInstallThread;

    YProcessingSetupPage(YSetupWindow* window, const YString& name);
    ~YProcessingSetupPage() override;

    int OnActivate(int direction) override;
    int CanGoNext() override { return 0; }
    int CanGoBack() override { return 0; }
    int CanExit() override { return m_waiting.IsWaiting() ? 1 : 0; }
    void Exit() override;
    // A folder the user chose that cannot be made sends the user back to choose another.
    bool ReturnsWhenEntryFails() const override { return m_chosenFolderFailed; }
    void OnLeave() override;

    // Disconnects the page from the thread's end and waits for a thread still running (it writes
    // into the page and the window to its last step).
    void StopInstallation();
    // The display is gone: an installation that has begun goes on to its end without the
    // window and its outcome is told on standard error (its status reported as always); true
    // then. False when no installation began (none started, or it was stopped while it waited
    // for another run): nothing was done.
    bool FinishWithoutDisplay(const YDisplayLost& lost);
    static void OnInstallFinished(YEventTarget* target, const YOnThreadNotifyParams* params);

    // YProcessingPageContext
    YSetupWizardContext& GetWizard() override;
    YString GetMainPath() override { return m_mainPath; }
    YStatusDisplay& GetInfo() override { return m_infoDisplay; }
    YStatusDisplay& GetFileInfo() override { return m_fileInfoDisplay; }
    YProgressDisplay& GetOpProgress() override { return m_opDisplay; }
    YProgressDisplay& GetTotalProgress() override { return m_totalDisplay; }
    void SetWaiting(bool waiting) override { m_waiting.Set(waiting); }

    InstallThread& GetInstallThread() noexcept { return m_thread; }
    YStatic* GetInfoControl() const noexcept { return m_info; }
    YStatic* GetFileInfoControl() const noexcept { return m_fileInfo; }
    YProgressBar* GetTotalProgressBar() const noexcept { return m_totalProgress; }
    YProgressBar* GetOpProgressBar() const noexcept { return m_opProgress; }

private:
    void OnFinished();

    YStatic* m_info = nullptr;
    YStatic* m_fileInfo = nullptr;
    YProgressBar* m_totalProgress = nullptr;
    YProgressBar* m_opProgress = nullptr;
    YString m_mainPath;
    bool m_chosenFolderFailed = false;
    bool m_started = false;
    YControlContent* m_infoContent = nullptr;
    YControlContent* m_fileInfoContent = nullptr;
    YControlStatusDisplay m_infoDisplay{m_infoContent, false};
    YControlStatusDisplay m_fileInfoDisplay{m_fileInfoContent, false};
    YControlProgressDisplay m_totalDisplay{m_totalProgress};
    YControlProgressDisplay m_opDisplay{m_opProgress};
    YWaitingRelay m_waiting{[this](bool) { UpdateButtons(); }};
    // Last: it goes first, while everything it writes into still stands.
    InstallThread m_thread;
};
