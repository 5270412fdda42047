#pragma once
// YUpdateContext: what the update manager's protocol and the installation of updates and packages
// share about the installed copy they work on: its state ("setup.state"), main path and time, the
// package of the update-package mode, the file processor and the error text of the processing
// thread. The update window holds one and implements YUpdateWindowContext, through which the
// engine reports to it; the engine itself runs without windows.
#include "app/YFileProcessor.h"
#include "core/YDateTime.h"
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

class YObject;
class YProgressDisplay;
class YStatusDisplay;
class YStream;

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
};

class YUpdateContext {
public:
    explicit YUpdateContext(YUpdateWindowContext& window) : m_window(window) {}
    YUpdateContext(const YUpdateContext&) = delete;
    YUpdateContext& operator=(const YUpdateContext&) = delete;

    YUpdateWindowContext& GetWindow() const noexcept { return m_window; }

    // Loads "setup.state" from the current directory, which every caller has made the installed
    // copy's folder, and remembers where it lies as an absolute path (the processing thread saves
    // it there, whatever the current directory is by then). Reads the required "mainpath"; a
    // missing or unreadable file or a missing "mainpath" throws "Software definition file has not
    // been found. Please reinstall the application." (code 0) and leaves the context as it was.
    // A missing or unreadable "time" makes the installed time the start of year 1, so that every
    // update counts as newer.
    void LoadInstalledState();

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
    void SetErrorText(const YString& text) { m_errorText = text; }

private:
    YUpdateWindowContext& m_window;
    YXMLItem m_state;
    YString m_statePath;
    YString m_mainPath;
    YDateTime m_installedTime;
    YXMLItem* m_localPackage = nullptr;
    YStream* m_localPackageStream = nullptr;
    YFileProcessor m_fileProcessor;
    YString m_errorText;
};

// Whether an offer (an "update" element of the update index or a package's "updateinformation")
// is a package: its "package" read as a decimal number is not 0. An update otherwise.
bool YIsPackageOffer(const YXMLItem& offer);
