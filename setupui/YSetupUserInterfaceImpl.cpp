/*
 * Implements the three interfaces through which application code reaches the GUI: the singleton,
 * the standard dialogs and the setup windows. Callers hand over owners, styles and window systems
 * as plain YObject pointers, and the code here recovers the GUI type with dynamic_cast before it
 * calls the library function. Message texts become content data on the way.
 * YRegisterSetupUserInterface publishes one static instance of each implementation and has to run
 * before the interfaces are used. Those instances hold no data; state lives in the singleton and
 * in the progress window adapter.
 */
#include "setupui/YSetupUserInterfaceImpl.h"

#include "app/YModule.h"
#include "app/YSetupApplication.h"
#include "core/YCharFilter.h"
#include "core/YException.h"
#include "drawer/YTextFlags.h"
#include "io/streams/YClipboard.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "lists/dialogs/YProgressWindow.h"
#include "setupui/YControlDisplays.h"
#include "setupui/YSetupWindow.h"
#include "setupui/YUninstallWindow.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "ui/YApplicationInfo.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

namespace {

// Answers the singleton's questions by asking the module anew at each call, so nothing is cached
// here. It keeps only a reference, which means the module must outlive the singleton.
class YModuleApplicationInfo : public YApplicationInfo {
public:
    explicit YModuleApplicationInfo(YModule& module) noexcept : m_module(module) {}

    YString GetModuleName() override { return m_module.GetModuleName(); }
    YString GetModuleFileName() override { return m_module.GetModuleFileName(); }
    YString GetDataDirectory() override { return m_module.GetDataPath(); }
    YResourceLibrary* GetBuiltInResources() override { return &m_module.GetGlobalResources(); }

private:
    YModule& m_module;
};

// Built before the singleton's base, which reads it from its constructor on.
struct YApplicationInfoMember {
    explicit YApplicationInfoMember(YModule& module) noexcept : application(module) {}
    YModuleApplicationInfo application;
};

// The order of the two bases matters. C++ builds bases in the order listed and destroys them in
// reverse, so application already exists when YWindows receives its address and is still there
// while YWindows is destroyed. As an ordinary data member it would be built too late and destroyed
// too early.
class YModuleWindows final : private YApplicationInfoMember, public YWindows {
public:
    YModuleWindows(YModule& module, YStyle* style, YWindowSystem* windowSystem)
        : YApplicationInfoMember(module), YWindows(&application, style, windowSystem)
    {
    }
};

YControl* OwnerControl(YObject* owner)
{
    // A null owner and an object that is not a control both come out as null, so the dialog opens
    // without an owner instead of failing.
    return dynamic_cast<YControl*>(owner);
}

YContentDataRef Message(const YString& text, bool stml)
{
    // With stml set, the text is read as markup; otherwise it is shown as plain text.
    return stml ? YMakeSTMLContent(text) : YContentDataRef(text, kSingleLineText);
}

// Lets application code drive a progress window through the abstract context. The adapter owns the
// window, so destroying the context destroys the window with it. Calls are passed straight on;
// SetInfo alone converts its argument first.
class YProgressWindowAdapter : public YProgressWindowContext {
public:
    explicit YProgressWindowAdapter(std::unique_ptr<YProgressWindow> window) noexcept
        : m_window(std::move(window))
    {
    }

    void ShowAndUpdate() override { m_window->ShowAndUpdate(); }
    void Hide() override { m_window->Hide(); }
    void SetInfo(const YString& text, int level) override
    {
        m_window->SetInfo(YContentDataRef(text, kSingleLineText), level);
    }
    void SetRange(double minimum, double maximum, int level) override
    {
        m_window->SetRange(minimum, maximum, level);
    }
    void SetPosition(double position, int level) override { m_window->SetPosition(position, level); }
    void UpdateAndSetBase() override { m_window->UpdateAndSetBase(); }
    void Update() override { m_window->Update(); }
    void ShowCancelButton(bool visible) override { m_window->ShowCancelButton(visible); }
    void SetCustomStatistics(const YString& text) override { m_window->SetCustomStatistics(text); }
    // Reports a request that the window has recorded; the work has to poll this and stop by
    // itself.
    bool IsCancelled() override { return m_window->IsCancelRequested(); }
    void SetCancelCheck(bool enabled) override { m_window->SetCancelCheck(enabled); }

private:
    std::unique_ptr<YProgressWindow> m_window;
};

} // namespace

// ---- YWindowsHostImpl ----

YObject* YWindowsHostImpl::CreateWindows(YModule& module, YObject* style, YObject* windowSystem)
{
    auto* ownStyle = dynamic_cast<YStyle*>(style);
    auto* ownSystem = dynamic_cast<YWindowSystem*>(windowSystem);
    // A null argument is accepted, while a non-null one of the wrong type is refused. For example,
    // a valid style with a wrong window system fails the second half of the test, and then both
    // objects are deleted, the valid one included.
    if ((style && !ownStyle) || (windowSystem && !ownSystem)) {
        // Taken over whatever happens, as the singleton would have.
        delete style;
        delete windowSystem;
        throw YException("The GUI singleton needs a style and a window system.", Y_ERROR_GENERAL);
    }
    auto* windows = new YModuleWindows(module, ownStyle, ownSystem);
    YSetWindows(windows);
    return windows;
}

YObject* YWindowsHostImpl::GetWindows()
{
    return YGetWindows();
}

void YWindowsHostImpl::SetWindows(YObject* windows)
{
    YSetWindows(dynamic_cast<YWindows*>(windows));
}

// ---- YSetupDialogsImpl ----

void YSetupDialogsImpl::ShowError(const YString& text, YObject* owner, const YString& caption)
{
    YShowError(Message(text, false), OwnerControl(owner), caption);
}

void YSetupDialogsImpl::ShowInformation(const YString& text, YObject* owner, bool stml,
                                        const YString& caption)
{
    YShowInformation(Message(text, stml), OwnerControl(owner), caption);
}

bool YSetupDialogsImpl::AskQuestion(const YString& text, YObject* owner, bool yesIsDefault,
                                    const YString& caption)
{
    return YAskQuestion(Message(text, false), OwnerControl(owner), yesIsDefault, caption);
}

bool YSetupDialogsImpl::AskForText(const YString& prompt, YString& text, bool withCancel,
                                   YObject* owner, const YString& caption)
{
    // The prompt is converted like other messages, but text is passed on by reference, so what
    // YAskForText writes there reaches the caller directly.
    return YAskForText(Message(prompt, false), text, withCancel, OwnerControl(owner), caption,
                       YCharFilter::theAllFilter, false);
}

void YSetupDialogsImpl::SetClipboardText(const YString& text)
{
    YSetClipboardText(text);
}

std::unique_ptr<YProgressWindowContext>
YSetupDialogsImpl::CreateProgressWindow(const YString& info, YObject* owner, double minimum,
                                        double maximum, double position, bool cancelButton,
                                        const YString& caption)
{
    auto window = std::make_unique<YProgressWindow>(YContentDataRef(info, kSingleLineText),
                                                    OwnerControl(owner), minimum, maximum,
                                                    position, cancelButton, 1, caption);
    // Ownership moves from the local pointer into the adapter and then to the caller, so the
    // window is released at whichever step an exception occurs.
    return std::make_unique<YProgressWindowAdapter>(std::move(window));
}

// ---- YSetupRunnersImpl ----

void YSetupRunnersImpl::RunSetupWizard(YSetupApplication& application)
{
    // Blocks until the wizard, and the update search that may follow it, has ended.
    YRunSetupWizard(application.GetDefinitionLibrary());
}

void YSetupRunnersImpl::RunUpdateInstaller()
{
    YRunUpdateInstaller();
}

bool YSetupRunnersImpl::RunPackageInstaller(YXMLItem& package, YStream& source)
{
    return YRunPackageInstaller(package, source);
}

void YSetupRunnersImpl::RunUninstallWindow()
{
    YRunUninstallWindow();
}

// ---- registration ----

void YRegisterSetupUserInterface()
{
    // Function-local statics are built on the first call and live until the program ends, which
    // the registered raw pointers depend on. A second call registers the same three addresses
    // again.
    static YWindowsHostImpl host;
    static YSetupDialogsImpl dialogs;
    static YSetupRunnersImpl runners;
    YSetWindowsHost(&host);
    YSetSetupDialogs(&dialogs);
    YSetSetupRunners(&runners);
}
