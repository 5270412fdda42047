#pragma once
// YUpdateContext: what the update manager's protocol and the installation of updates and packages
// share about the installed copy they work on: its state ("setup.state"), main path and time, the
// update server and its index, the offers chosen from it, the package of the update-package mode,
// the file processor, the processing thread and its error text. The update window holds one and
// implements YUpdateWindowContext, through which the engine reports to it; the engine itself runs
// without windows.
//
// The update server is spoken to in plain HTTP/1.0, and nothing authenticates the index or the
// packages: the length and MD5 checks of a download catch damage in transit, not a changed server
// or a changed reply.
#include "app/YExitStatus.h"
#include "app/YFileProcessor.h"
#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YThread.h"
#include "io/net/YSocketStream.h"
#include "io/xml/YXMLItem.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YObject;
class YProgressDisplay;
class YStatusDisplay;
class YStream;
class YUpdateContext;

// What the index offered: something to choose from, nothing new, or no server to ask at all.
enum class YIndexOutcome { kOffers, kNothing, kNoServer };

// The maker's default update server (the build setting Y_UPDATE_SERVER): a host, optionally
// followed by ':' and a port.
extern const char* const kYUpdateServer;

// What the engine uses of the update window. The controls take the window's lock themselves, so
// they may be called from the processing thread.
class YUpdateWindowContext {
public:
    virtual ~YUpdateWindowContext() = default;

    // The header of the processing view; its text is STML source, parsed by the window.
    virtual YStatusDisplay& GetMainStatus() = 0;
    // The line between the two progress bars.
    virtual YStatusDisplay& GetOperationStatus() = 0;
    virtual YProgressDisplay& GetTotalProgress() = 0;
    virtual YProgressDisplay& GetOperationProgress() = 0;
    // Whether row index of the packages list is ticked, read under the window's lock for reading.
    virtual bool IsPackageTicked(int index) = 0;
    // Rebuilds the updates and packages lists and the summary.
    virtual void RefreshLists() = 0;
    // Closes the window with a modal result.
    virtual void Close(int result) = 0;
    // The window that owns the message boxes.
    virtual YObject* GetDialogOwner() = 0;
    // From the processing thread: it begins (true) or ends (false) waiting for another run of the
    // product, which the user may then cancel by stopping the thread.
    virtual void SetWaiting(bool) {}
};

// The update window's worker: runs the context's ProcessSelected once. Its stop flag is honoured
// between offers; the context's net stop ends a download in the middle.
class YUpdateProcessingThread : public YThread {
public:
    explicit YUpdateProcessingThread(YUpdateContext& context) noexcept : m_context(context) {}
    // Waits for a run still going: it uses the context to the end.
    ~YUpdateProcessingThread() override;

    // ProcessSelected's result: 1 when an offer asked the program to exit, else 0.
    int Run() override;

private:
    YUpdateContext& m_context;
};

class YUpdateContext {
public:
    // The longest index and package replies held in memory.
    static constexpr int64_t kMaxIndexBytes = int64_t(4) << 20;
    static constexpr int64_t kMaxPackageBytes = int64_t(512) << 20;

    explicit YUpdateContext(YUpdateWindowContext& window);
    ~YUpdateContext();
    YUpdateContext(const YUpdateContext&) = delete;
    YUpdateContext& operator=(const YUpdateContext&) = delete;

    YUpdateWindowContext& GetWindow() const noexcept { return m_window; }

    // Loads "setup.state" from the current directory, which every caller has made the installed
    // copy's folder, and remembers where it lies as an absolute path (the processing thread saves
    // it there, whatever the current directory is by then). Reads the required "mainpath"; a
    // missing file throws "Software definition file has not been found. Please reinstall the
    // application." (code 0), one that cannot be used the damaged record (YDamagedRecord), each
    // leaving the context as it was. The record of an installation that did not reach its end is
    // refused before the sweep of killed runs, so that nothing changes
    // (YCheckInstallationFinished). A missing or unreadable "time" makes the installed time the
    // start of year 1, so that every update counts as newer.
    void LoadInstalledState();
    // Under the product's lock: reads "setup.state" again from where LoadInstalledState found it,
    // as another run of the product may have changed or removed it meanwhile. False, the context
    // as it was, when it is gone: the product has been uninstalled. One that cannot be read, or
    // whose installation has not been finished, throws as LoadInstalledState does.
    bool ReloadInstalledState();

    // The root of the state. An installed update or package replaces its contents: pointers to its
    // elements do not survive one.
    YXMLItem& GetInstalledState() noexcept { return m_state; }
    const YString& GetStatePath() const noexcept { return m_statePath; }
    const YString& GetMainPath() const noexcept { return m_mainPath; }
    // 1980-01-01 00:00:00 until the state is loaded.
    const YDateTime& GetInstalledTime() const noexcept { return m_installedTime; }

    // The update-package mode: the package's description and the stream holding it, both not
    // owned; null in the update mode.
    void SetLocalPackage(YXMLItem* item, YStream* stream) noexcept
    {
        m_localPackage = item;
        m_localPackageStream = stream;
    }
    YXMLItem* GetLocalPackage() const noexcept { return m_localPackage; }
    YStream* GetLocalPackageStream() const noexcept { return m_localPackageStream; }
    bool HasLocalPackage() const noexcept { return m_localPackage != nullptr; }

    YFileProcessor& GetFileProcessor() noexcept { return m_fileProcessor; }

    // Empty until processing fails.
    const YString& GetErrorText() const noexcept { return m_errorText; }
    // How the failure in the error text ends the run: unreachable for what the server did or
    // sent, corrupt for a damaged package from the disk, else failed.
    YExitStatus GetErrorStatus() const noexcept { return m_errorStatus; }
    // Whether processing ended because the thread was stopped while it waited for another run of
    // the product (no error text then): nothing of the offer it waited for was installed.
    bool IsCancelled() const noexcept { return m_cancelled; }

    // --- the update server ---

    // The server used when the installed state names none ("updateaddress"); kYUpdateServer
    // unless replaced (tests, private builds).
    void SetDefaultServer(const YString& server) { m_defaultServer = server; }
    // The longest wait for the server in milliseconds, for every connect, send and receive.
    void SetTimeout(int milliseconds) noexcept { m_timeoutMs = milliseconds; }
    int GetTimeout() const noexcept { return m_timeoutMs; }

    // Set by FetchUpdateIndex. The port is 0 when the address named one that is not a number
    // from 1 to 65535: every request then fails like an unreachable server.
    const YString& GetServerHost() const noexcept { return m_serverHost; }
    uint16_t GetServerPort() const noexcept { return m_serverPort; }
    // Whether the address began with "https://": the requests then go over TLS.
    bool IsServerSecure() const noexcept { return m_serverSecure; }
    // The path and query start every request's operation parameters are appended to.
    const YString& GetRequestPrefix() const noexcept { return m_requestPrefix; }

    // The index document; the lists point into it, in index order.
    YXMLItem& GetIndex() noexcept { return *m_index; }
    // The updates newer than the installed copy (all of them are installed).
    const YList<YXMLItem*>& GetUpdates() const noexcept { return m_updates; }
    // The packages not installed yet; the user ticks the rows of those wanted.
    const YList<YXMLItem*>& GetPackages() const noexcept { return m_packages; }
    // The updates plus the ticked packages, kept by the window's summary.
    void SetSelectedCount(int32_t count) noexcept { m_selectedCount = count; }
    int32_t GetSelectedCount() const noexcept { return m_selectedCount; }

    // Finds the server, requests the index and keeps what it offers for PresentIndex, which fills
    // the two lists. Touches neither the window nor the lists, so it may run on a thread of its
    // own. Throws the download's failures (see DownloadFromUpdateServer),
    // "The update server sent a reply that could not be understood. Please try again later." for
    // an index that is not XML (cut short among them), and "Could not find required attribute
    // (time)." for an offer without a time.
    YIndexOutcome DownloadIndex();
    // On the GUI thread: the offers DownloadIndex found become the lists, and what the outcome
    // means to the window: its lists refreshed for offers;
    // without a server "Sorry. This software does not support automatic updates.", with nothing
    // to offer "No updates or packages are available at the moment.", both closing the window
    // with 1.
    void PresentIndex(YIndexOutcome outcome);
    // DownloadIndex then PresentIndex on the calling thread.
    void FetchUpdateIndex();

    // One GET of the request prefix followed by query (already encoded) into output, from its
    // position, moving progress (may be null; it stays at its start when the reply has no
    // length) after each piece. Each failure names its reason: a server that cannot be reached
    // throws the connection message naming the maker's web address; one that does not answer in
    // time (a stalled or trickling one) "The update server is not answering. Please try again
    // later."; a stop "The transfer was stopped."; a reply that is no usable HTTP "The update
    // server sent a reply that could not be understood. Please try again later."; more than 5
    // redirects "The update server redirected the request too many times."; another status than
    // 2xx "Could not download a file from the update server (HTTP status {0} {1})."; a body
    // longer than maxBytes tooLong as soon as that shows; each a YStatusException (code 0) that
    // ends the run as unreachable. Returns the body's length.
    // The description says what is downloaded; nothing shows it.
    int64_t DownloadFromUpdateServer(const YString& query, const YString& description,
                                     YStream& output, YProgressDisplay* progress,
                                     int64_t maxBytes, const char* tooLong);

    // Downloads the offer (an "update" element of the index) and installs it with YInstallUpdate.
    // A body that does not match the offer's "size" or "md5" (each when given) throws "The update
    // has not been downloaded correctly. Please try again." (unreachable) before anything is
    // installed. True
    // when the offer asks the program to exit.
    bool DownloadAndInstall(YXMLItem& offer);

    // The processing thread's work: the local package in the update-package mode; otherwise every
    // update, then every ticked package, checking the thread's stop flag before each. An update
    // not newer than one this run installed is passed over (the operation status says so, the
    // total bar counts it): the index may list a newer one first. Clears the error text; a
    // YException ends the work and becomes it, unless the net stop ended it. 1 when an offer
    // asked the program to exit (the rest is left), else 0.
    int ProcessSelected();
    // Whether an offer is being put in place, from the product's lock taken to its "execute"
    // started: a stop asked meanwhile takes effect once it is installed. Any thread.
    bool IsInstalling() const noexcept { return m_installing.load(); }
    void SetInstalling(bool installing) noexcept { m_installing.store(installing); }

    YUpdateProcessingThread& GetProcessingThread() noexcept { return m_processingThread; }
    // Ends every transfer of the context, now and later, from any thread.
    YNetStop& GetNetStop() noexcept { return m_netStop; }

private:
    // Host, port and request prefix from the installed state; throws when there is no server.
    void FindServer();
    // Loads the state at statePath (absolute) into the context.
    void LoadStateFrom(const YString& statePath);

    YUpdateWindowContext& m_window;
    YXMLItem m_state;
    YString m_statePath;
    YString m_mainPath;
    YDateTime m_installedTime;
    YXMLItem* m_localPackage = nullptr;
    YStream* m_localPackageStream = nullptr;
    YFileProcessor m_fileProcessor;
    YString m_errorText;
    YExitStatus m_errorStatus = YExitStatus::kSuccess;
    bool m_cancelled = false;
    std::atomic<bool> m_installing{false};
    YString m_defaultServer;
    int m_timeoutMs;
    YString m_serverHost;
    uint16_t m_serverPort = 0;
    bool m_serverSecure = false;
    YString m_requestPrefix;
    std::unique_ptr<YXMLItem> m_index = std::make_unique<YXMLItem>();
    YList<YXMLItem*> m_updates;
    YList<YXMLItem*> m_packages;
    // What DownloadIndex found, taken over by PresentIndex on the GUI thread: the window's lists
    // read the offers while the fetch runs.
    std::unique_ptr<YXMLItem> m_fetchedIndex;
    YList<YXMLItem*> m_fetchedUpdates;
    YList<YXMLItem*> m_fetchedPackages;
    int32_t m_selectedCount = 0;
    YNetStop m_netStop;
    // Last: destroyed first, it waits for a run that still uses the rest.
    YUpdateProcessingThread m_processingThread{*this};
};

// Whether an offer (an "update" element of the update index or a package's "updateinformation")
// is a package: its "package" read as a decimal number is not 0. An update otherwise.
bool YIsPackageOffer(const YXMLItem& offer);

// Splits an "updateaddress" ([http:// or https://]host[:port][/path]): secure for https, the
// port that scheme's default when none is named and 0 when it is not a number from 1 to 65535,
// the prefix the path (or "/") ending in "/?", ready for the operation's parameters.
void YSplitUpdateAddress(YString address, YString& host, uint16_t& port, bool& secure,
                         YString& prefix);
