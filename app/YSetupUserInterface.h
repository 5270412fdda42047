#pragma once
// What the application shell and the setup engine use of the windows: the GUI singleton, the
// standard dialogs with the progress window, and the runners of the setup windows. The window
// libraries sit above this one, so they implement these interfaces (the setup windows' library
// adapts what the window system and the dialogs offer) and register them at start-up; tests
// register recording fakes.
//
// Texts are plain texts; an implementation shows each as a single line (STML where a flag says
// so). Owners are window objects this library cannot see.
#include "core/YString.h"

#include <memory>

class YModule;
class YObject;
class YSetupApplication;
class YStream;
class YXMLItem;

// The window system's process-wide GUI singleton.
class YWindowsHost {
public:
    virtual ~YWindowsHost() = default;

    // Creates the GUI singleton for module with the style and the window system (null: the
    // defaults), publishes it as the process-wide singleton and returns it.
    virtual YObject* CreateWindows(YModule& module, YObject* style, YObject* windowSystem) = 0;
    // The process-wide singleton, or null.
    virtual YObject* GetWindows() = 0;
    // Replaces the process-wide pointer; the object it held before is not deleted.
    virtual void SetWindows(YObject* windows) = 0;
};

// A modeless progress window owned by the code that works on the GUI thread. SetInfo, SetRange,
// SetPosition and UpdateAndSetBase first check for a confirmed cancel and, while the check is on,
// throw "Processing has been cancelled."; they keep the window responsive, which is when the user
// can confirm a Cancel.
class YProgressWindowContext {
public:
    virtual ~YProgressWindowContext() = default;

    // Shows the window without a modal loop, activates and paints it.
    virtual void ShowAndUpdate() = 0;
    virtual void Hide() = 0;
    // The text line of a level (0 to 3); level 0 holds the caller's message (the window's caption
    // is the header above it).
    virtual void SetInfo(const YString& text, int level) = 0;
    virtual void SetRange(double minimum, double maximum, int level) = 0;
    // Clamped into the level's range; deeper levels restart at their minimum.
    virtual void SetPosition(double position, int level) = 0;
    // Time estimates count only the progress made after this call.
    virtual void UpdateAndSetBase() = 0;
    // Repaints and runs the GUI's pending messages (a Cancel among them) without a progress
    // change, at most every 100 ms: for a caller that waits on other work.
    virtual void Update() = 0;
    virtual void ShowCancelButton(bool visible) = 0;
    // Shown beside the statistics when not empty.
    virtual void SetCustomStatistics(const YString& text) = 0;
    // Whether the user confirmed Cancel.
    virtual bool IsCancelled() = 0;
    // On at creation; off, a confirmed cancel is only reported by IsCancelled.
    virtual void SetCancelCheck(bool enabled) = 0;
};

// The standard dialogs. The three message boxes may be called from a worker thread: the box is
// then shown on the GUI thread and the caller waits for the answer. The others belong to the GUI
// thread.
class YSetupDialogs {
public:
    virtual ~YSetupDialogs() = default;

    // An empty caption gives "Error".
    virtual void ShowError(const YString& text, YObject* owner, const YString& caption) = 0;
    // An empty caption gives "Information"; with stml the text is parsed as STML.
    virtual void ShowInformation(const YString& text, YObject* owner, bool stml,
                                 const YString& caption) = 0;
    // "Yes" and "No"; the default button is "Yes" when yesIsDefault. An empty caption gives
    // "Question". True for "Yes", false for any other way out.
    virtual bool AskQuestion(const YString& text, YObject* owner, bool yesIsDefault,
                             const YString& caption) = 0;
    // Shows text for editing under the prompt; true, with text replaced by the edited one, when
    // confirmed.
    virtual bool AskForText(const YString& prompt, YString& text, bool withCancel, YObject* owner,
                            const YString& caption) = 0;
    // Replaces the clipboard's contents by the text.
    virtual void SetClipboardText(const YString& text) = 0;
    // A hidden progress window of one level; an empty caption gives "Wait please...".
    virtual std::unique_ptr<YProgressWindowContext>
    CreateProgressWindow(const YString& info, YObject* owner, double minimum, double maximum,
                         double position, bool cancelButton, const YString& caption) = 0;
};

// The setup windows, each built, run modally and destroyed in one call.
class YSetupRunners {
public:
    virtual ~YSetupRunners() = default;

    // The installer wizard over the application's definition library (then the update search
    // when the definition asks for it).
    virtual void RunSetupWizard(YSetupApplication& application) = 0;
    // The update manager over the installed copy in the current directory.
    virtual void RunUpdateInstaller() = 0;
    // The update window over a local package; true when the package was installed.
    virtual bool RunPackageInstaller(YXMLItem& package, YStream& source) = 0;
    // The uninstaller window, without an owner.
    virtual void RunUninstallWindow() = 0;
};

// Registration: the implementation is not owned and must outlive its use; null unregisters. Each
// setter returns the implementation registered before. A getter used while nothing is registered
// throws "Service \"{0}\" is not implemented." (code 1) with the interface's name; a finder
// answers null.
YWindowsHost* YSetWindowsHost(YWindowsHost* host) noexcept;
YWindowsHost& YGetWindowsHost();
YWindowsHost* YFindWindowsHost() noexcept;

YSetupDialogs* YSetSetupDialogs(YSetupDialogs* dialogs) noexcept;
YSetupDialogs& YGetSetupDialogs();

YSetupRunners* YSetSetupRunners(YSetupRunners* runners) noexcept;
YSetupRunners& YGetSetupRunners();
