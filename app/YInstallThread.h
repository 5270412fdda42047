#pragma once
// YInstallThread: the worker thread of an installation, run once the user has made every choice
// in the wizard. It fixes the destination of every chosen component and copy, writes the files,
// puts the installer without its payload into the main directory, registers the uninstall entry,
// creates the shortcuts and saves the definition as "setup.state", which records what has been
// done all along (YInstallRecord). The wizard's processing page holds it as its installation
// thread and reads its error text when it has finished.
#include "core/YString.h"
#include "core/YThread.h"

#include <cstdint>

enum class YExitStatus : int;
class YProgressDisplay;
class YRegistryKey;
class YSetupWizardContext;
class YStatusDisplay;

// What the installation thread uses of the processing page, which implements it.
class YProcessingPageContext {
public:
    virtual ~YProcessingPageContext() = default;

    // The page's setup window.
    virtual YSetupWizardContext& GetWizard() = 0;
    // The first chosen directory: where the installed copy and "setup.state" go.
    virtual YString GetMainPath() = 0;
    // The page's controls "Info" (status line), "FileInfo" (per-file text), "OpProgress" (file
    // progress bar) and "TotalProgess" (total progress bar).
    virtual YStatusDisplay& GetInfo() = 0;
    virtual YStatusDisplay& GetFileInfo() = 0;
    virtual YProgressDisplay& GetOpProgress() = 0;
    virtual YProgressDisplay& GetTotalProgress() = 0;
    // From the thread: it begins (true) or ends (false) waiting for another run of the product,
    // which the user may then cancel by stopping the thread.
    virtual void SetWaiting(bool) {}
};

class YInstallThread : public YThread {
public:
    YInstallThread() = default;
    // Waits for a run still going: it uses the page and this object to the end.
    ~YInstallThread() override;

    // Set by the page before Start; not owned.
    void SetPage(YProcessingPageContext* page) noexcept { m_page = page; }
    YProcessingPageContext* GetPage() const noexcept { return m_page; }

    // Installs: checks that the list of installed programs and the menu folder can be written,
    // takes the product's lock (waiting while another run of the product holds it) and clears
    // what a run killed before it left, then makes the main path and writes the installed copy
    // and "setup.state" (the record of what the run has done so far), the uninstall entry, the
    // chosen directories, the files and the shortcuts, then "setup.state" whole. Every folder it
    // makes is noted in the lock before it is made and listed in the record; what it makes has
    // fixed modes. Any exception ends the run with an error text (its message, for a YException)
    // and reports a failed installation (a damaged payload: corrupt) as the exit status; what was
    // made before the first record goes again, and what was done after stays done, listed in the
    // record for the uninstaller. Returns 0.
    int Run() override;

    // Empty after a successful run. Read once the finished event has arrived.
    const YString& GetErrorText() const noexcept { return m_errorText; }
    // Whether the run ended because it was stopped while it waited for another run of the
    // product: nothing was installed. Read once the finished event has arrived.
    bool IsCancelled() const noexcept { return m_cancelled; }
    // The wizard's flag, copied when the run starts: 1 puts the shortcuts into the all-users
    // folders.
    int32_t GetAdminRights() const noexcept { return m_adminRights; }

private:
    void Install(YRegistryKey& key, YExitStatus& failure);

    int32_t m_adminRights = 0;
    YProcessingPageContext* m_page = nullptr;
    YString m_errorText;
    bool m_cancelled = false;
};
