/*
 * Builds the installer's wizard from its definition and walks the user through it. The window's
 * constructor makes one page for each part the definition has, links them into a chain and
 * activates the first. From then on a button click goes to the current page, which checks whether
 * it may be left, commits and activates its neighbour; a page that declines is skipped, and one
 * that throws leads to the error page or back. Pages share the window's current page, buttons,
 * macros and definition. YRunSetupWizard surrounds this with the clean-up before and the update
 * search after.
 */
#include "setupui/YSetupWindow.h"

#include "app/YExitStatus.h"
#include "app/YPayloadEntry.h"
#include "app/YKilledRunSweep.h"
#include "app/YRegistryKey.h"
#include "controls/YButton.h"
#include "controls/YColorBox.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YMessageDialog.h"
#include "setupui/YControlDisplays.h"
#include "setupui/YComponentSetupPage.h"
#include "setupui/YConfigurationSetupPage.h"
#include "setupui/YDirectorySetupPage.h"
#include "setupui/YInfoSetupPage.h"
#include "setupui/YLicenceSetupPage.h"
#include "setupui/YProcessingSetupPage.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"

// --- YStaticHeader ---------------------------------------------------------------------------

YStaticHeader::YStaticHeader(YControl* page, const YString& name, const YString& title)
    : YStaticMultiLine(page, name, YString(), kMultiLineText)
{
    SetTitle(title);
    SetFlag(YControlFlag::Plastic, true);
}

void YStaticHeader::SetTitle(const YString& title)
{
    // An empty title skips the markup, which would otherwise produce an empty formatted paragraph.
    // A title such as "Licence" becomes "<left><l1><cred>Licence</left><p>".
    if (title.IsEmpty()) {
        SetContent(YContentDataRef(YString(), kSingleLineText));
        return;
    }
    SetContent(YMakeSTMLContent(
        YFormatter(YString("<left><l1><cred>{0}</left><p>")).Arg(title).GetText()));
}

// --- YSetupPage ------------------------------------------------------------------------------

YSetupPage::YSetupPage(YSetupWindow* window, const YString& name)
    : YPanel(window, name, false), m_window(window)
{
    // Pages start hidden and appear only when the window's switch shows them, so that building the
    // whole chain does not display them on top of each other.
    SetVisible(false);
    SetLayoutPlacement(0);
}

// The defaults describe a page that accepts entry and can be left in either direction: 0 from
// OnActivate means stay here, while 1 from the others means allowed. A derived page overrides just
// the answers that differ.
int YSetupPage::OnActivate(int) { return 0; }
int YSetupPage::CanGoNext() { return 1; }
int YSetupPage::CanGoBack() { return 1; }
int YSetupPage::CanExit() { return 1; }
int YSetupPage::CommitForward() { return 1; }
int YSetupPage::CommitBack() { return 1; }
void YSetupPage::OnLeave() {}
bool YSetupPage::ReturnsWhenEntryFails() const { return false; }

// Enters the page, or passes the turn on in the same direction. With pages A, B and C where B asks
// to be skipped, Next on A calls B.Activate(0), which commits B and calls C.Activate(0); Previous
// on C runs the same way with 1 and reaches A.
void YSetupPage::Activate(int direction)
{
    try {
        if (OnActivate(direction) != 0) {
            YSetupPage* neighbour = direction == 1 ? m_previous : m_next;
            // Running off the chain closes the wizard. Going forward this happens when the success
            // page is skipped, since it has no next page.
            if (!neighbour) {
                m_window->CloseWizard(1);
                return;
            }
            // The result is ignored here: a skipped page is never shown, so it cannot hold the
            // user back.
            CommitForward();
            SetVisible(false);
            neighbour->Activate(direction);
            return;
        }
        // The current page changes only after OnActivate has succeeded. The handler below relies
        // on this to find the page the user came from.
        m_window->SetCurrentPage(this);
        m_window->ShowPage(this);
        UpdateButtons();
    } catch (const YException& e) {
        SetVisible(false);
        // The box comes before any turn: an error page that closes the wizard behind an open box
        // would leave the window open on no page at all. A refusal that has shown its own box
        // arrives without a message.
        if (!e.message.IsEmpty())
            YShowError(YContentDataRef(e.message, kMultiLineText), this, YString());
        // When OnActivate threw, this is still the page that was left. If the failure came later
        // it is already this page, which the from != this test rules out as a place to return to.
        YSetupPage* from = m_window->GetCurrentPage();
        if (direction == 0 && ReturnsWhenEntryFails() && from && from != this) {
            // Nothing was installed: the user gets the page back as it was left.
            m_window->ShowPage(from);
            from->UpdateButtons();
            return;
        }
        // The failure is recorded before the error page opens. The error != this test keeps an
        // error page whose own entry fails from activating itself without end.
        YReportExitStatus(YExitStatusOf(e, YExitStatus::kFailed));
        if (YInfoSetupPage* error = m_window->GetErrorPage(); error && error != this)
            error->Activate(0);
    }
}

void YSetupPage::UpdateButtons()
{
    YButton* next = m_window->GetNextButton();
    YButton* previous = m_window->GetPreviousButton();
    YButton* exit = m_window->GetExitButton();
    // The window creates its buttons after its pages, so a call made while pages are still being
    // built finds null and does nothing.
    if (!next || !previous || !exit)
        return;
    // Final pages (success, abort, error) show neither Next nor Previous and are left through
    // Exit.
    next->SetVisible(!IsFinal());
    previous->SetVisible(!IsFinal());
    next->SetEnabled(!IsLastPage() && CanGoNext() != 0);
    previous->SetEnabled(!IsFirstPage() && CanGoBack() != 0);
    exit->SetVisible(CanExit() != 0);
}

void YSetupPage::GoNext()
{
    // The order counts: CommitForward runs only once the page has allowed the move, and the page
    // is hidden only after the commit. A refusal or an exception from the commit therefore leaves
    // the page on screen and current.
    if (IsLastPage() || CanGoNext() == 0 || CommitForward() == 0)
        return;
    if (!m_next) {
        m_window->CloseWizard(1);
        return;
    }
    SetVisible(false);
    m_next->Activate(0);
}

void YSetupPage::GoPrevious()
{
    if (IsFirstPage() || CanGoBack() == 0 || CommitBack() == 0)
        return;
    if (!m_previous)
        return;
    SetVisible(false);
    m_previous->Activate(1);
}

// On a final page this closes the window at once with result 2. On any other page it asks first,
// and a yes leads to the abort page; as that page is final, a second Exit there closes the window.
void YSetupPage::Exit()
{
    if (IsFinal()) {
        OnLeave();
        m_window->CloseWizard(2);
        return;
    }
    if (!ConfirmExit())
        return;
    YReportExitStatus(YExitStatus::kAborted);
    OnLeave();
    SetVisible(false);
    YReportExitStatus(YExitStatus::kAborted);
    if (YInfoSetupPage* abort = m_window->GetAbortPage())
        abort->Activate(0);
}

bool YSetupPage::ConfirmExit()
{
    YXMLItem& root = m_window->GetDefinition();
    // The exitconfirm attribute of the definition replaces the translated standard question.
    const YString question =
        root.HasAttribute("exitconfirm")
            ? root.GetAttribute("exitconfirm", YString())
            : YTranslate("Are you sure you want to exit the installation.");
    return YAskQuestion(YContentDataRef(question, kMultiLineText), this, true, YString());
}

bool YSetupPage::IsFirstPage() const
{
    const auto& pages = m_window->GetPages();
    return !pages.empty() && pages.front() == this;
}

// After construction the list ends with the error page, not with the success page. The success
// page therefore answers false here, and it is IsFinal that hides its Next button. An empty list
// counts as last, so there is no way forward from it.
bool YSetupPage::IsLastPage() const
{
    const auto& pages = m_window->GetPages();
    if (pages.empty())
        return true;
    return pages.back() == this;
}

YString YSetupPage::ExpandMacros(const YString& text) const
{
    return m_window->GetPathMacros().ExpandMacros(text);
}

void YSetupPage::OnOptionClick(YEventTarget* target, const YOnNotifyParams*)
{
    // The cast is unchecked: this handler may only be connected with a YSetupPage as its target.
    // Refreshing the buttons asks CanGoNext and CanGoBack again, so a changed option takes effect
    // at once.
    static_cast<YSetupPage*>(target)->UpdateButtons();
}

// --- YSetupWindow ----------------------------------------------------------------------------

YSetupWindow::YSetupWindow(YLargeResourceLibrary& definition)
    : YControl(nullptr, "YSetupWindow"), m_definition(definition)
{
    // Runs before the window is created, which is why its question has no owner.
    RemoveEarlierInstallations();
    m_macros.CreatePathMacros();
    m_adminRights = 1;
    YXMLItem& root = GetDefinition();
    m_productName = root.GetRequiredAttribute("name");
    const YString title = m_productName + YTranslate(" installer");

    CreateWindow(nullptr, title, true, {0, 0}, {1, 1}, 0);
    SetCaptionType(YCaptionType::None);
    SetFlag(YControlFlag::AutoSaveState, false);
    SetFlag(YControlFlag::DragOnAreasOnly, false);
    SetFlag(YControlFlag::HasHeader, true);

    // The picture is optional; without a topimage element the header shows the title text.
    const YContentDataRef headerContent = LoadImage("topimage", m_topImage)
                                              ? YContentDataRef(&m_topImage, 0)
                                              : YContentDataRef(title, kSingleLineText);
    auto* header = new YPanelGradientBlack(this, "gradient", headerContent, true);
    header->SetFont(int(YStdFont::Large3));
    (new YLayoutTop(this))->AddControlNoSpace(header);
    auto* bottom = new YLayoutBottom(this);

    if (LoadImage("leftimage", m_leftImage)) {
        YContentDataRef picture(&m_leftImage, 0);
        picture.Edit().SetBorders(0, 0);
        auto* left = new YStatic(this, "leftimage", picture, false);
        (new YLayoutLeft(this))->AddControlNoSpace(left);
    }

    new YLayoutOccupyBorder(this, 8, 8, 8, 0);
    m_switch = new YLayoutSwitch(this);

    // The order of these blocks is the order of the wizard. Optional pages exist only if their
    // element does, while processing and success are always added. A definition with just licence
    // and files gives licence, components, processing, onsuccess.
    if (YXMLItem* start = root.FindSubItem("onstart"))
        m_pages.push_back(new YInfoSetupPage(this, "onstart", start, false));
    if (YXMLItem* licence = root.FindSubItem("licence"))
        m_pages.push_back(new YLicenceSetupPage(this, "licence", *licence));
    if (root.FindSubItem("configuration"))
        m_pages.push_back(new YConfigurationSetupPage(this, "configuration"));
    if (root.FindSubItem("files"))
        m_pages.push_back(new YComponentSetupPage(this, "components"));
    if (root.FindSubItem("directory"))
        m_pages.push_back(new YDirectorySetupPage(this, "directories"));
    m_processingPage = new YProcessingSetupPage(this, "processing");
    m_pages.push_back(m_processingPage);
    m_pages.push_back(new YInfoSetupPage(this, "onsuccess", root.FindSubItem("onsuccess"),
                                         root.HasAttribute("updateaddress")));

    // The success page is marked final while it is still the last entry, before the abort and
    // error pages are appended.
    m_pages.back()->m_final = 1;
    // Links both directions in one pass. With four pages, i runs from 1 to 3 and leaves the first
    // without a previous page and the last without a next one.
    for (size_t i = 1; i < m_pages.size(); ++i) {
        m_pages[i]->m_previous = m_pages[i - 1];
        m_pages[i - 1]->m_next = m_pages[i];
    }
    for (YSetupPage* page : m_pages) {
        page->SetMinimalClientSizeField({400, 0});
        m_switch->AddControl(page);
    }
    m_switch->ShowOnly(m_pages.front(), false);
    SetMinimalClientSizeField({750, 400});

    m_abortPage = new YInfoSetupPage(this, "onabort", root.FindSubItem("onabort"), false);
    m_errorPage = new YInfoSetupPage(this, "onerror", root.FindSubItem("onerror"), false);
    // Appended after the linking, so these two have no neighbours. Next and Previous cannot reach
    // them; they are activated through GetAbortPage and GetErrorPage.
    for (YInfoSetupPage* page : {m_abortPage, m_errorPage}) {
        page->m_final = 1;
        m_pages.push_back(page);
        m_switch->AddControl(page);
    }

    auto* bar = new YColorBox(this, "Buttons");
    bar->SetColorIndex(4);
    bar->SetLayoutRatio(bar->GetLayoutRatio().x, 0);
    bottom->AddControl(bar);
    auto* row = new YLayoutHorizontal(bar);
    row->SetDefaultBorders(4, 4);
    m_previousButton = new YButton(bar, "Prev", YContentDataRef(YString("< Previous"), kSingleLineText),
                                   this, &YSetupWindow::OnPreviousClick);
    m_nextButton = new YButton(bar, "Next", YContentDataRef(YString("Next >"), kSingleLineText),
                               this, &YSetupWindow::OnNextClick);
    m_exitButton = new YButton(bar, "Exit", YContentDataRef(YString("Exit"), kSingleLineText),
                               this, &YSetupWindow::OnExitClick);
    for (YButton* button : {m_previousButton, m_nextButton, m_exitButton}) {
        button->SetFont(int(YStdFont::Large1));
        row->AddControl(button);
    }
    m_nextButton->SetFocus();

    SetFlag(YControlFlag::CloseOnEscape, false);
    m_showComponents = 1;
    // Comes after the buttons exist, because activation updates them, and before m_constructing is
    // cleared, because ShowPage and CloseWizard act differently until then. If all pages skip
    // themselves, the wizard is already closed when the constructor returns.
    m_pages.front()->Activate(0);
    m_constructing = false;
}

YSetupWindow::~YSetupWindow()
{
    // The installation thread uses the definition, the macros and the page's controls to its
    // last step: it ends before any of them goes.
    if (m_processingPage)
        m_processingPage->StopInstallation();
}

// Collects the installed products that the definition's uninstall elements name, asks once about
// all of them, then runs their uninstallers in turn. If the user declines, nothing is removed and
// setup continues.
void YSetupWindow::RemoveEarlierInstallations()
{
    YStringList names;
    YStringList paths;
    for (YXMLItem* child : GetDefinition().GetChildren()) {
        if (YString::CompareNoCase(child->GetName(), YString("uninstall")) != 0)
            continue;
        // An entry that cannot be read or whose uninstaller is gone is left out silently.
        try {
            const YString name = child->GetText();
            YRegistryKey key;
            key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
            key.Open(key.GetHandle(), name);
            const YString path = YMakeAbsolutePath(key.GetString("UninstallString"));
            if (YFileExists(path)) {
                // Both lists grow together, so names[i] and paths[i] belong to the same product.
                names.Add(name);
                paths.Add(path);
            }
        } catch (const YException&) {
        }
    }
    if (names.GetCount() == 0)
        return;
    YString joined;
    // The line break goes before each name except the first: A and B give "A\nB".
    for (int i = 0; i < names.GetCount(); ++i)
        joined = joined + (i ? YString("\n") : YString()) + names[i];
    const YString question = YTranslate("Setup needs to uninstall following software from your computer.") +
                             "\n\n" + joined + "\n\n" + YTranslate("Do you want to proceed?");
    if (!YAskQuestion(YContentDataRef(question, kMultiLineText), nullptr, true, YString()))
        return;
    YStringList arguments;
    arguments.Add("uninstall");
    for (int i = 0; i < paths.GetCount(); ++i) {
        // Each uninstaller has its own try block, so one that cannot be started does not keep the
        // next from running.
        try {
            YExecuteFile(paths[i], &arguments, YString(), true);
        } catch (const YException&) {
        }
    }
}

// False means only that the element is absent. A picture that is present but cannot be read or
// decoded throws, which ends the window's construction.
bool YSetupWindow::LoadImage(const char* element, YBitmap& bitmap)
{
    YXMLItem* item = GetDefinition().FindSubItem(element);
    if (!item)
        return false;
    // Checked whole before it is decoded: a damaged picture is a damaged payload.
    std::unique_ptr<YMemoryStream> entry = YReadPayloadEntry(m_definition, item);
    // Only decoding errors are turned into YDamagedPayload; an exception from reading the entry
    // passes through unchanged.
    try {
        bitmap.LoadTGA(*entry, false);
    } catch (const YException& e) {
        throw YDamagedPayload(e);
    }
    return true;
}

YXMLItem& YSetupWindow::GetDefinition()
{
    // The definition library serves as its own root element, so attributes and sub-items are
    // looked up on it directly.
    return m_definition;
}

void YSetupWindow::ShowPage(YSetupPage* page)
{
    // The switch marks the window as not created while it changes pages; the installation
    // thread reads that mark (under the lock) before each repaint request.
    auto guard = WriteLock();
    m_switch->ShowOnly(page, !m_constructing);
}

void YSetupWindow::CloseWizard(int result)
{
    // Closing a window that was never shown sets no modal result: the runner checks this flag
    // and skips the modal loop.
    if (m_constructing)
        m_closedEarly = true;
    // Pages pass 1 when the chain has run off its end and 2 when Exit is used on a final page.
    m_result = result;
    Close(result);
}

bool YSetupWindow::QueryClose()
{
    // A close request acts as the Exit button; while a page forbids leaving it is ignored.
    if (m_currentPage && m_currentPage->CanExit() != 0)
        m_currentPage->Exit();
    // The answer is false in every case, so the request itself closes nothing. On an ordinary page
    // it leads to the exit question and the abort page; on a final page, Exit calls CloseWizard.
    return false;
}

void YSetupWindow::OnPreviousClick(YEventTarget* target, const YOnClickParams*)
{
    auto* window = static_cast<YSetupWindow*>(target);
    // There is no current page until the first activation has succeeded, hence the null test in
    // all three click handlers.
    if (window->m_currentPage)
        window->m_currentPage->GoPrevious();
}

void YSetupWindow::OnNextClick(YEventTarget* target, const YOnClickParams*)
{
    auto* window = static_cast<YSetupWindow*>(target);
    if (!window->m_currentPage)
        return;
    // A page that refuses to be left has said why in its own box (an exception without a
    // message); the wizard stays on it.
    try {
        // Exceptions that arrive here come from the page being left. Those from entering the next
        // page are handled inside its Activate.
        window->m_currentPage->GoNext();
    } catch (const YException& e) {
        if (!e.message.IsEmpty())
            YShowError(YContentDataRef(e.message, kMultiLineText), window->m_currentPage, YString());
    }
}

void YSetupWindow::OnExitClick(YEventTarget* target, const YOnClickParams*)
{
    auto* window = static_cast<YSetupWindow*>(target);
    if (window->m_currentPage)
        window->m_currentPage->Exit();
}

// --- YRunSetupWizard -------------------------------------------------------------------------

void YRunSetupWizard(YLargeResourceLibrary& definition)
{
    // Whether or not the user goes on, what killed runs left goes.
    YSweepKilledRunsOf(definition);
    auto window = std::make_unique<YSetupWindow>(definition);
    // A chain that ran off its end while the window was built has nothing to show.
    if (!window->IsClosedDuringConstruction()) {
        try {
            window->ShowModal(nullptr);
        } catch (const YDisplayLost& lost) {
            // An installation that has begun ends as it would have with the window; the run
            // then ends as the installation did, without the update search.
            YProcessingSetupPage* processing = window->GetProcessingPage();
            // If no installation was under way to be finished, the lost display goes on to the
            // caller as the original exception.
            if (!processing || !processing->FinishWithoutDisplay(lost))
                throw;
            return;
        }
    }

    YXMLItem& root = window->GetDefinition();
    if (!root.HasAttribute("updateaddress"))
        return;
    YXMLItem* update = root.FindSubItem("executeupdate");
    // The element is created when missing so that the attribute lookup below has something to
    // read; its default then applies.
    if (!update)
        update = root.AddSubItem("executeupdate");
    const YString installedCopy = window->GetInstalledCopyPath();
    // The search is on by default: a missing enabled attribute reads as "1", and only a value of 0
    // turns it off. An empty path means that no installed copy was recorded, as after an aborted
    // run, so there is nothing to update.
    if (update->GetAttribute("enabled", "1").ToInt64(10) == 0 || installedCopy.IsEmpty())
        return;
    // The search follows an installation that succeeded: whatever it meets is told in its own
    // boxes, and the run ends as the installation did.
    const YExitStatus installation = YGetReportedExitStatus();
    try {
        // Inside the try block, so a folder that cannot be entered is reported in a box and the
        // search is left out.
        YSetCurrentDirectory(YGetDirectoryPart(installedCopy));
        YRunUpdateInstaller();
    } catch (const YDisplayLost& lost) {
        // Handled apart from other exceptions because a message box needs the display that has
        // just gone.
        YTellWithoutDisplay(lost, YString());
    } catch (const YException& e) {
        YShowError(YContentDataRef(e.message, kMultiLineText), nullptr, YString());
    }
    // Reached after success and after either handler. The reset drops whatever the search
    // reported, and the saved status is then put back.
    YResetExitStatus();
    YReportExitStatus(installation);
}
