#pragma once
// YUpdateInstallerWindow: the update manager. In the update mode it lists what the update server
// offers for the installed copy in the current directory (every newer update, and the packages not
// installed yet for the user to tick) and has them downloaded and installed; in the package mode
// it describes one package or update from the disk and installs it. The engine's update context
// does the work on the processing thread and reports through this window.
#include "app/YUpdateContext.h"
#include "lists/YListBox.h"
#include "setupui/YControlDisplays.h"
#include "ui/YWindow.h"

enum class YExitStatus : int;
class YButton;
class YDisplayLost;
class YContainer;
class YLayoutSwitch;
class YProgressBar;
class YStatic;
class YStaticMultiLine;
class YStream;

class YUpdateInstallerWindow : public YWindow, public YUpdateWindowContext {
public:
    // A list box bound to one of the window's offer lists; Refresh rebuilds its rows from it.
    class ListBoxType : public YListBox {
    public:
        ListBoxType(YControl* parent, const YString& name, const YList<YXMLItem*>* items);

        // Throws the required-attribute YException of an offer without "name", "size" or "time".
        void Refresh() override;

    private:
        const YList<YXMLItem*>* m_items;  // not owned
    };

    // package null: the update mode. Loads "setup.state" from the current directory; throws
    // "Software definition file has not been found. Please reinstall the application." when it
    // is missing or has no "mainpath", the required-attribute YException without "name".
    explicit YUpdateInstallerWindow(YXMLItem* package, YStream* packageSource = nullptr);
    // Stops the index and processing threads and waits for them before anything they use goes.
    ~YUpdateInstallerWindow() override;

    // The update mode: fetches the index on a thread of its own; when it is done, the lists show
    // the offers, or a box tells why there are none (the reason of a failure with it) and the
    // window closes. Exit or a close request meanwhile stops the transfer and closes at once.
    void StartIndexFetch();
    bool IsFetchingIndex() const noexcept { return m_fetching; }

    YUpdateContext& GetContext() noexcept { return m_context; }

    // Work count, the action button's state and the summary table (update mode).
    void UpdateSummary();

    // A close request of the window system while the thread runs is the Exit button.
    bool QueryClose() override;

    // The package mode's outcome: processed to its end without an error.
    bool WasInstalled() const noexcept { return m_installed; }

    // --- YUpdateWindowContext ---
    YStatusDisplay& GetMainStatus() override { return m_mainStatus; }
    YStatusDisplay& GetOperationStatus() override { return m_operationStatus; }
    YProgressDisplay& GetTotalProgress() override { return m_totalDisplay; }
    YProgressDisplay& GetOperationProgress() override { return m_operationDisplay; }
    bool IsPackageTicked(int index) override;
    void RefreshLists() override;
    void Close(int result) override { YControl::Close(result); }
    YObject* GetDialogOwner() override { return this; }
    void SetWaiting(bool waiting) override { m_waiting.Set(waiting); }

    YButton* GetProcessButton() const noexcept { return m_processButton; }
    YButton* GetExitButton() const noexcept { return m_exitButton; }
    ListBoxType* GetUpdatesList() const noexcept { return m_updatesList; }
    ListBoxType* GetPackagesList() const noexcept { return m_packagesList; }
    YStaticMultiLine* GetSummary() const noexcept { return m_summary; }
    YStaticMultiLine* GetPackageInfo() const noexcept { return m_packageInfo; }
    YProgressBar* GetTotalProgressBar() const noexcept { return m_totalProgress; }

    void OnProcess();
    void OnExit();
    void OnProcessingFinished();
    void OnIndexFetched();
    // The display is gone: the processing that has begun goes on to its end without the window
    // (a wait for another run ends, as Exit ends it) and its outcome is reported as the exit
    // status and told on standard error; true then. False when nothing was processed (no
    // processing began, or it was stopped before its first item was installed).
    bool FinishWithoutDisplay(const YDisplayLost& lost);

private:
    // How the processing ended, once its thread has: the status to report and the words for it.
    struct Outcome {
        YExitStatus status;
        YString text;
        bool nothingDone;
    };
    Outcome ProcessingOutcome();

    static void OnProcessClick(YEventTarget* target, const YOnClickParams* params);
    static void OnExitClick(YEventTarget* target, const YOnClickParams* params);
    static void OnPackageChecked(YEventTarget* target, const YOnItemParams<YListBoxItem*>* params);
    static void OnThreadFinished(YEventTarget* target, const YOnThreadNotifyParams* params);
    static void OnIndexThreadFinished(YEventTarget* target, const YOnThreadNotifyParams* params);

    // Fetches the index off the GUI thread; the window presents the outcome.
    class IndexThread : public YThread {
    public:
        explicit IndexThread(YUpdateContext& context) noexcept : m_context(context) {}
        ~IndexThread() override { WaitForEnd(-1); }
        int Run() override;

        YIndexOutcome outcome = YIndexOutcome::kNothing;
        YString error;  // empty unless the fetch failed

    private:
        YUpdateContext& m_context;
    };

    // Ends the index fetch and closes the window; the user gave up waiting.
    void CancelIndexFetch();

    void BuildSettings();
    void BuildProcessing();
    // A package's Exit, otherwise off while it is installed, ends a wait for another run.
    void OnWaiting(bool waiting);
    bool IsProcessing();

    YButton* m_processButton = nullptr;
    YButton* m_exitButton = nullptr;
    YLayoutSwitch* m_pageSwitch = nullptr;
    YContainer* m_settingsPanel = nullptr;
    YContainer* m_processingPanel = nullptr;
    YStaticMultiLine* m_summary = nullptr;
    YStaticMultiLine* m_packageInfo = nullptr;
    YControlContent* m_processingHeader = nullptr;
    YControlContent* m_fileInfo = nullptr;
    YProgressBar* m_totalProgress = nullptr;
    YProgressBar* m_fileProgress = nullptr;
    ListBoxType* m_updatesList = nullptr;
    ListBoxType* m_packagesList = nullptr;
    YXMLItem* m_package = nullptr;
    bool m_processingStarted = false;
    bool m_processingEnded = false;
    bool m_stopRequested = false;
    // Exit's question or notice is open; the work's end then waits for it (pending).
    bool m_exitAsking = false;
    bool m_finishPending = false;
    bool m_installed = false;
    bool m_fetching = false;
    YControlStatusDisplay m_mainStatus{m_processingHeader, true};
    YControlStatusDisplay m_operationStatus{m_fileInfo, false};
    YControlProgressDisplay m_totalDisplay{m_totalProgress};
    YControlProgressDisplay m_operationDisplay{m_fileProgress};
    YWaitingRelay m_waiting{[this](bool waiting) { OnWaiting(waiting); }};
    // Holds the processing thread; the destructor ends it before the controls go.
    YUpdateContext m_context{*this};
    // After the context: destroyed first, it waits for a fetch that still uses the context.
    IndexThread m_indexThread{m_context};
};

// The update manager over the installed copy in the current directory: shown and painted, then the
// index fetched while it runs modally (each wait for the server at most timeoutMs). The outcome is
// reported as the exit status: unreachable after a failed fetch, aborted after Exit during it,
// failed or aborted after processing. A YException of the window's construction passes to the
// caller.
void YRunUpdateInstaller(int timeoutMs = YSocketStream::kDefaultTimeoutMs);
// The update window over a local package whose files source holds; true when it was installed.
bool YRunPackageInstaller(YXMLItem& package, YStream& source);
