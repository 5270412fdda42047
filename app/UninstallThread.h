#pragma once
// UninstallThread: the worker thread of the uninstaller window. It removes what an installation
// left behind, as recorded in "setup.state": the product's files and folders, its shortcuts, its
// uninstall entry, the installed copy of the installer and the state file itself, then the
// folders the installation made that are empty now. Also the feedback number the window sends
// with its feedback form.
#include "app/YFileProcessor.h"
#include "core/YString.h"
#include "core/YThread.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

class YProgressDisplay;
class YStatusDisplay;

// What the thread uses of the uninstaller window, which implements it.
class YUninstallWindowContext {
public:
    virtual ~YUninstallWindowContext() = default;

    // The root of "setup.state", loaded when the window was built.
    virtual YXMLItem& GetStateDocument() = 0;
    // The state's "mainpath", read when the window was built: where "setup.state" lies.
    virtual YString GetMainPath() = 0;
    // The window's status text and its progress bar.
    virtual YStatusDisplay& GetStatus() = 0;
    virtual YProgressDisplay& GetProgress() = 0;
    // From the thread: it begins (true) or ends (false) waiting for another run of the product,
    // which the user may then cancel by stopping the thread.
    virtual void SetWaiting(bool) {}
};

class UninstallThread : public YThread {
public:
    UninstallThread() = default;
    // Waits for a run still going: it uses the window and this object to the end.
    ~UninstallThread() override;

    // Set by the window before Start; not owned.
    void SetWindow(YUninstallWindowContext* window) noexcept { m_window = window; }
    YUninstallWindowContext* GetWindow() const noexcept { return m_window; }

    // Takes the product's lock (waiting, as a second installation does, while another run of the
    // product holds it) and reads "setup.state" again: a product removed meanwhile leaves nothing
    // to do (HadNothingToDo). Then removes the files and folders, the shortcuts, the uninstall
    // entry, the installed copy ("setup" plus the executable extension in the main path) and the
    // state, with the temporaries an interrupted run left beside them; last the folders the
    // installation made (its record in the state) that are empty now. Only destinations that lie
    // in the product are touched (below the absolute main path, a chosen directory, or the folder
    // their definition names); another one is left and counted. Deletions that fail are counted
    // and the run goes on; any other exception ends the run with an error text (a YException's
    // message), leaving the later steps undone, and reports a failure as the exit status.
    // Returns 0.
    int Run() override;

    // Removals that failed. Read once the finished event has arrived.
    int32_t GetFailures() const noexcept { return m_processor.GetFailures(); }
    // Empty after a run that reached its end.
    const YString& GetErrorText() const noexcept { return m_errorText; }
    // Whether the run ended because it was stopped while it waited for another run of the
    // product: nothing was removed.
    bool IsCancelled() const noexcept { return m_cancelled; }
    // Whether the product had been removed by another run when this one got the lock.
    bool HadNothingToDo() const noexcept { return m_nothingToDo; }
    // The state's "adminrights", read when the run starts: all-users folders when set.
    bool GetAdminRights() const noexcept { return m_adminRights; }

private:
    void Uninstall();

    YUninstallWindowContext* m_window = nullptr;
    YFileProcessor m_processor;
    bool m_adminRights = false;
    bool m_nothingToDo = false;
    bool m_cancelled = false;
    YString m_errorText;
};

// What the window shows when the thread has finished: the error text of a run that ended early,
// "The software has already been uninstalled." when there was nothing to do, else "Uninstallation
// has been completed.", with a note in STML about files left behind when removals failed.
YString YUninstallCompletionText(const UninstallThread& thread);

// The number the feedback form carries as its proof of origin: the current UTC year times the
// build's feedback multiplier (YGetFeedbackMultiplier), wrapped to 32 bits, in decimal. It shows
// the receiver the form was sent by this program; it is not a secret and not authentication.
YString YMakeFeedbackNumber();
