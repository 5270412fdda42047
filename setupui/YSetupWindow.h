#pragma once
// YSetupWindow: the installer's wizard, a top-level control holding a linear chain of pages
// (followed by the abort and error pages) and the Previous / Next / Exit bar. YSetupPage is the
// page base with the navigation protocol; YStaticHeader the title strip of every page.
#include "app/YPathMacros.h"
#include "app/YSetupWizardContext.h"
#include "controls/YStatic.h"
#include "graphics/YBitmap.h"
#include "core/YString.h"
#include "ui/YControl.h"
#include "ui/YWindow.h"

#include <cstdint>
#include <vector>

class YButton;
class YLayoutSwitch;
class YInfoSetupPage;
class YProcessingSetupPage;
class YLargeResourceLibrary;
class YSetupWindow;
struct YOnClickParams;
struct YOnNotifyParams;

class YStaticHeader : public YStaticMultiLine {
public:
    YStaticHeader(YControl* page, const YString& name, const YString& title);
    // An empty title leaves an empty single-line text.
    void SetTitle(const YString& title);
};

class YSetupPage : public YPanel {
public:
    YSetupPage(YSetupWindow* window, const YString& name);

    // direction 0 forward, 1 backward; nonzero asks to be skipped.
    virtual int OnActivate(int direction);
    virtual int CanGoNext();
    virtual int CanGoBack();
    virtual int CanExit();
    // Also called when the page is skipped, in either direction; 0 stays on the page.
    virtual int CommitForward();
    virtual int CommitBack();
    virtual void OnLeave();
    // Whether an entry forward that fails (OnActivate throws) shows the error and returns to the
    // page the user came from, instead of turning to the error page.
    virtual bool ReturnsWhenEntryFails() const;

    void Activate(int direction);
    void GoNext();
    void GoPrevious();
    // Asks whether to leave the installation and turns to the abort page; a page whose work runs
    // on a thread ends it its own way.
    virtual void Exit();
    void UpdateButtons();
    bool IsFirstPage() const;
    bool IsLastPage() const;
    YString ExpandMacros(const YString& text) const;
    static void OnOptionClick(YEventTarget* target, const YOnNotifyParams* params);

    YSetupWindow& GetSetupWindow() const { return *m_window; }
    YSetupPage* GetNextPage() const noexcept { return m_next; }
    YSetupPage* GetPreviousPage() const noexcept { return m_previous; }
    bool IsFinal() const noexcept { return m_final != 0; }

protected:
    // The wizard's question whether to leave the installation ("exitconfirm"): true for yes.
    bool ConfirmExit();

private:
    friend class YSetupWindow;
    YSetupWindow* m_window;
    YSetupPage* m_next = nullptr;
    YSetupPage* m_previous = nullptr;
    int32_t m_final = 0;
};

class YSetupWindow : public YControl, public YSetupWizardContext {
public:
    explicit YSetupWindow(YLargeResourceLibrary& definition);
    // Waits for a running installation first.
    ~YSetupWindow() override;

    // YSetupWizardContext
    YXMLItem& GetDefinition() override;
    YLargeResourceLibrary& GetLibrary() override { return m_definition; }
    YPathMacros& GetPathMacros() override { return m_macros; }
    YString GetInstalledCopyPath() override { return m_installedCopyPath; }
    void SetInstalledCopyPath(const YString& path) override { m_installedCopyPath = path; }
    int32_t GetAdminRights() override { return m_adminRights; }

    const std::vector<YSetupPage*>& GetPages() const noexcept { return m_pages; }
    YSetupPage* GetCurrentPage() const noexcept { return m_currentPage; }
    void SetCurrentPage(YSetupPage* page) noexcept { m_currentPage = page; }
    YInfoSetupPage* GetAbortPage() const noexcept { return m_abortPage; }
    YInfoSetupPage* GetErrorPage() const noexcept { return m_errorPage; }
    YProcessingSetupPage* GetProcessingPage() const noexcept { return m_processingPage; }
    YButton* GetNextButton() const noexcept { return m_nextButton; }
    YButton* GetPreviousButton() const noexcept { return m_previousButton; }
    YButton* GetExitButton() const noexcept { return m_exitButton; }
    const YString& GetProductName() const noexcept { return m_productName; }
    const YString& GetConfigurationId() const noexcept { return m_configurationId; }
    void SetConfigurationId(const YString& id) { m_configurationId = id; }
    int32_t GetShowComponents() const noexcept { return m_showComponents; }
    void SetShowComponents(int32_t show) noexcept { m_showComponents = show; }
    // Whether the chain closed the window already while it was being built.
    bool IsClosedDuringConstruction() const noexcept { return m_closedEarly; }
    void CloseWizard(int result);
    // The result the chain closed the window with (0 while it is open).
    int GetWizardResult() const noexcept { return m_result; }
    void ShowPage(YSetupPage* page);
    bool QueryClose() override;

    static void OnPreviousClick(YEventTarget* target, const YOnClickParams* params);
    static void OnNextClick(YEventTarget* target, const YOnClickParams* params);
    static void OnExitClick(YEventTarget* target, const YOnClickParams* params);

private:
    void RemoveEarlierInstallations();

    // The payload picture element names, read as a TGA image; false without the element.
    bool LoadImage(const char* element, YBitmap& bitmap);

    YBitmap m_leftImage;
    YBitmap m_topImage;
    std::vector<YSetupPage*> m_pages;
    YButton* m_exitButton = nullptr;
    YButton* m_nextButton = nullptr;
    YButton* m_previousButton = nullptr;
    YInfoSetupPage* m_errorPage = nullptr;
    YInfoSetupPage* m_abortPage = nullptr;
    YSetupPage* m_currentPage = nullptr;
    YProcessingSetupPage* m_processingPage = nullptr;
    YString m_productName;
    YLargeResourceLibrary& m_definition;
    YPathMacros m_macros;
    YString m_configurationId;
    YString m_installedCopyPath;
    int32_t m_showComponents = 1;
    int32_t m_adminRights = 0;
    YLayoutSwitch* m_switch = nullptr;
    int m_result = 0;
    bool m_constructing = true;
    bool m_closedEarly = false;
};

// The installer's wizard over the application's definition library, run modally; then, when the
// user asked for it on the success page, the update manager over the installed copy: what the
// search meets is told in its boxes and leaves the exit status as the installation set it.
void YRunSetupWizard(YLargeResourceLibrary& definition);
