/*
 * Drives one window in two modes: over the updates and packages of an index fetched from the
 * server, or over a single local package handed in by the caller. In index mode a thread downloads
 * the index, the event loop presents it in two lists, and UpdateSummary turns the lists and ticks
 * into a work count that enables the process button. Processing then runs on the context's own
 * thread, whose finished event leads to one closing box and Close(1). The flags for fetching,
 * processing started, processing ended and stop requested decide what Exit or a close request does
 * at each moment. The two runners at the end also finish the work when the display is lost.
 */
#include "setupui/YUpdateInstallerWindow.h"

#include "app/YExitStatus.h"
#include "app/YFormatByteSize.h"
#include "controls/YButton.h"
#include "controls/YProgressBar.h"
#include "controls/YScroller.h"
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "lists/dialogs/YMessageDialog.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <cmath>
#include <memory>

namespace {

// Filled by ListBoxType::Refresh in this order: size, time, name, description. The result is
// parsed as STML, so the tags here shape the row.
constexpr const char* kRowTemplate =
    "<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify><b>{2}</b>"
    "</justify>{3}</td></tr>";
// Filled by UpdateSummary: update count, their size, ticked packages, packages offered, ticked
// size, sum of both sizes. The whole string passes through YTranslate, so a translation has to
// keep all six placeholders.
constexpr const char* kSummaryTemplate =
    "<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number of packages: {2} of {3}"
    "<p>Size: {4}</td><td valign=center><p><b>To download: <cred>{5}</cred></b>";

// Sizes are decimal and kept in 64 bits, so that the sums in UpdateSummary may pass 2147483647
// without wrapping.
int64_t SizeOf(const YXMLItem& offer)
{
    return offer.GetRequiredAttribute("size").ToInt64(10);
}

YContentDataRef OfferLine(const YString& text)
{
    return YContentDataRef(text, kSingleLineText);
}

} // namespace

// ---- ListBoxType ----

YUpdateInstallerWindow::ListBoxType::ListBoxType(YControl* parent, const YString& name,
                                                 const YList<YXMLItem*>* items)
    : YListBox(parent, name), m_items(items)
{
    SetItemHeight(0);
    SetMinimalClientSizeField({GetMinimalClientSizeField().width, 150});
}

// Rebuilds the rows from the borrowed offer list, one row per offer in the same order.
// UpdateSummary relies on that: row i stands for package i. The rows are new objects created
// without a tick, so a refresh forgets what the user had ticked.
void YUpdateInstallerWindow::ListBoxType::Refresh()
{
    {
        // The inner block holds the write lock only while the rows change; it is released before
        // the base class refreshes.
        auto guard = WriteLock();
        auto* rows = GetItemList();
        rows->DeleteAll();
        // A null list is allowed and leaves the box empty.
        if (m_items) {
            for (YXMLItem* offer : *m_items) {
                const YString name = offer->GetRequiredAttribute("name");
                YString description = offer->GetText();
                description.RemoveLineFeeds();
                const int64_t size = SizeOf(*offer);
                const YDateTime time = YDateTime::Parse(offer->GetRequiredAttribute("time"));
                const YString text = YFormatter(YString(kRowTemplate))
                                         .Arg(YFormatByteSize(size))
                                         .Arg(time.ToDisplayText())
                                         .Arg(name)
                                         .Arg(description)
                                         .GetText();
                // Rows of both lists carry the check box flag, but only the packages list has its
                // item checks switched on, in BuildSettings.
                rows->Add(new YListBoxItem(YMakeSTMLContent(text),
                                           YListItemFlags::kHasCheckBox | YListItemFlags::kEnabled));
            }
        }
    }
    YListBox::Refresh();
}

// ---- the window ----

YUpdateInstallerWindow::YUpdateInstallerWindow(YXMLItem* package, YStream* packageSource)
    : YWindow(nullptr, "updateinstaller", YTranslate("Update installer"), true), m_package(package)
{
    SetCaptionType(YCaptionType::Small);
    SetFlag(YControlFlag::AutoSaveState, false);
    SetFlag(YControlFlag::CloseOnEscape, false);
    // Without a package the source is dropped too, so the context gets either both or neither.
    m_context.SetLocalPackage(package, package ? packageSource : nullptr);

    // Comes before any control is built because the header needs the product's name. Nothing here
    // catches a failure: it leaves the constructor and YRunUpdateInstaller, and the caller tells
    // it.
    m_context.LoadInstalledState();
    YXMLItem& state = m_context.GetInstalledState();
    AddGradientHeader(OfferLine(state.GetRequiredAttribute("name") + YTranslate(" update manager")));

    // The buttons have to exist before BuildSettings runs, since its UpdateSummary uses
    // m_processButton without a null check.
    auto* buttons = new YLayoutBottom(this);
    m_processButton = new YButton(
        this, "Process",
        OfferLine(package ? YTranslate("Install") : YTranslate("Download and install")), this,
        &YUpdateInstallerWindow::OnProcessClick);
    m_processButton->MakeDefault();
    m_processButton->SetFont(int(YStdFont::Large1));
    buttons->AddControl(m_processButton);
    m_exitButton = new YButton(this, "Exit", OfferLine(YTranslate("Exit")), this,
                               &YUpdateInstallerWindow::OnExitClick);
    m_exitButton->SetFont(int(YStdFont::Large1));
    buttons->AddControl(m_exitButton);

    // Both pages are built now and share one place; OnProcess later swaps the settings page for
    // the processing page.
    m_pageSwitch = new YLayoutSwitch(this);
    m_settingsPanel = new YContainer(this, "settings");
    m_settingsPanel->SetMinimalClientSizeField({m_settingsPanel->GetMinimalClientSizeField().width, 200});
    m_pageSwitch->AddControlNoSpace(m_settingsPanel);
    m_processingPanel = new YContainer(this, "processing");
    m_pageSwitch->AddControlNoSpace(m_processingPanel);

    BuildSettings();

    auto* overlay = new YPanel(this, "info", false);
    overlay->SetMinimalClientSizeField({400, overlay->GetMinimalClientSizeField().height});
    SetOverlayControl(overlay);

    BuildProcessing();
    m_pageSwitch->ShowOnly(m_settingsPanel, false);
}

// Builds one of two pages. With a local package it is just a text about it, and the lists and the
// summary are not built, which is why the methods using them test the pointers first.
void YUpdateInstallerWindow::BuildSettings()
{
    if (m_package) {
        const YString intro =
            YIsPackageOffer(*m_package)
                ? YTranslate("<justify>You are going to install a package with following information:<p><p>")
                : YTranslate("<justify>You are going to install an update with following information:<p><p>");
        // A package without a name attribute shows an empty title here instead of failing.
        const YString text = intro + YFormatter(YString("<b>{0}</b><p><p>{1}"))
                                         .Arg(m_package->GetAttribute("name", ""))
                                         .Arg(m_package->GetText())
                                         .GetText();
        m_packageInfo = new YStaticMultiLine(m_settingsPanel, "info", YString(), 0);
        m_packageInfo->SetContent(YMakeSTMLContent(text));
        m_packageInfo->SetLayoutRatio(100, 100);
        m_packageInfo->SetMinimalClientSizeField({600, m_packageInfo->GetMinimalClientSizeField().height});
        m_packageInfo->SetFlag(YControlFlag::Plastic, true);
        m_settingsPanel->SetOverlayControl(m_packageInfo);
        return;
    }

    auto* column = new YLayoutVertical(m_settingsPanel);
    auto* updatesTitle = new YStatic(m_settingsPanel, YString(), OfferLine("Available updates"), true);
    updatesTitle->SetLayoutRatio(updatesTitle->GetLayoutRatio().x, 0);
    column->AddControlNoSpace(updatesTitle);
    // The list box keeps the address of the context's list, not its contents, so offers that
    // arrive after this point appear at the next Refresh.
    m_updatesList = new ListBoxType(m_settingsPanel, "UpdatesListBox", &m_context.GetUpdates());
    column->AddControlNoSpace(m_updatesList);
    column->AddControlNoSpace(new YSpacer(m_settingsPanel, YString(), {8, 8}));
    auto* packagesTitle = new YStatic(m_settingsPanel, YString(), OfferLine("Available packages"), true);
    packagesTitle->SetLayoutRatio(packagesTitle->GetLayoutRatio().x, 0);
    column->AddControlNoSpace(packagesTitle);
    m_packagesList = new ListBoxType(m_settingsPanel, "PackagesListBox", &m_context.GetPackages());
    // Packages are optional and get ticks; updates have none and count in full. A changed tick
    // goes through OnPackageChecked to a new summary.
    m_packagesList->SetListFlag(ListBoxType::kItemChecks, true);
    m_packagesList->OnItemCheckChange.Connect(this, &YUpdateInstallerWindow::OnPackageChecked);
    column->AddControlNoSpace(m_packagesList);
    m_summary = new YStaticMultiLine(m_settingsPanel, "info", YString(), 0);
    m_summary->SetLayoutRatio(m_summary->GetLayoutRatio().x, 0);
    column->AddControlNoSpace(m_summary);
    // While the context's lists are empty this gives a work count of 0 and so a disabled process
    // button.
    UpdateSummary();
}

void YUpdateInstallerWindow::BuildProcessing()
{
    auto* top = new YLayoutTop(m_processingPanel);
    auto* header = new YStaticMultiLine(m_processingPanel, "info", YTranslate("Processing files..."), 0);
    header->SetFont(int(YStdFont::Bold));
    header->SetFlag(YControlFlag::Plastic, true);
    top->AddControlNoSpace(header);
    m_processingHeader = header;

    new YLayoutGrid(m_processingPanel, 2, 0);
    // ProcessingOutcome reads this bar's value as the number of finished offers, so in index mode
    // whatever moves it has to count offers, not percent.
    m_totalProgress = new YProgressBar(m_processingPanel, "totalprogress", 0, 100);
    m_processingPanel->AddLabel(OfferLine(YTranslate("Total progress")), m_totalProgress);
    auto* fileInfo = new YStatic(m_processingPanel, "fileinfo", OfferLine(YTranslate("Processing files...")), true);
    m_processingPanel->AddLabel(OfferLine(YString()), fileInfo);
    m_fileInfo = fileInfo;
    m_fileProgress = new YProgressBar(m_processingPanel, "opprogress", 0, 100);
    m_processingPanel->AddLabel(OfferLine(YTranslate("File progress")), m_fileProgress);
}

// Stops and collects both threads. The network stop is raised only if no processing has begun,
// because the downloads of a running installation obey the same stop, as OnExit shows.
YUpdateInstallerWindow::~YUpdateInstallerWindow()
{
    // An index fetch still waiting is of no use any more; an update being installed goes on to
    // its end, as a stop between offers does.
    if (!m_processingStarted)
        m_context.GetNetStop().Stop();
    m_indexThread.SignalStop();
    YWaitForThreadEnd(m_indexThread);
    // The thread writes into the controls and reads the context: it ends before either goes.
    YUpdateProcessingThread& thread = m_context.GetProcessingThread();
    thread.SignalStop();
    YWaitForThreadEnd(thread);
}

// ---- lists and summary ----

bool YUpdateInstallerWindow::IsPackageTicked(int index)
{
    // In package mode there is no list, and nothing counts as ticked.
    if (!m_packagesList)
        return false;
    // Held over both the count and the item's flags, so that Refresh cannot delete the row in
    // between.
    auto guard = ReadLock();
    // The context may hold more offers than there are rows until Refresh has run; those count as
    // not ticked.
    if (index < 0 || index >= m_packagesList->GetItemCount())
        return false;
    return (m_packagesList->GetItem(index)->GetFlags() & YListItemFlags::kCheckMask) != 0;
}

// The summary comes last because it reads the ticks from the rows just rebuilt.
void YUpdateInstallerWindow::RefreshLists()
{
    if (m_updatesList)
        m_updatesList->Refresh();
    if (m_packagesList)
        m_packagesList->Refresh();
    UpdateSummary();
}

// Recounts the work from the lists and ticks, then passes it to the context, the button and the
// text. With two updates of 3 and 5 MB and three packages, of which one of 4 MB is ticked, it
// shows 8 MB of updates, "1 of 3" packages with 4 MB and 12 MB to download, and the work count is
// 3.
void YUpdateInstallerWindow::UpdateSummary()
{
    if (m_package || !m_summary)
        return;
    const YList<YXMLItem*>& updates = m_context.GetUpdates();
    const YList<YXMLItem*>& packages = m_context.GetPackages();
    int64_t updatesSize = 0, packagesSize = 0;
    for (YXMLItem* update : updates)
        updatesSize += SizeOf(*update);
    int ticked = 0;
    for (int i = 0; i < packages.GetCount(); ++i) {
        if (IsPackageTicked(i)) {
            packagesSize += SizeOf(*packages[i]);
            ++ticked;
        }
    }
    const int32_t work = int32_t(updates.GetCount() + ticked);
    // ProcessingOutcome later reads this count back as the total in its "{0} of {1} items"
    // message.
    m_context.SetSelectedCount(work);
    m_processButton->SetEnabled(work > 0);
    const YString text = YFormatter(YTranslate(kSummaryTemplate))
                             .Arg(updates.GetCount())
                             .Arg(YFormatByteSize(updatesSize))
                             .Arg(ticked)
                             .Arg(packages.GetCount())
                             .Arg(YFormatByteSize(packagesSize))
                             .Arg(YFormatByteSize(updatesSize + packagesSize))
                             .GetText();
    m_summary->ReplaceContent(YMakeSTMLContent(text));
}

// ---- handlers ----

void YUpdateInstallerWindow::OnProcessClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YUpdateInstallerWindow*>(target)->OnProcess();
}

void YUpdateInstallerWindow::OnExitClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YUpdateInstallerWindow*>(target)->OnExit();
}

void YUpdateInstallerWindow::OnPackageChecked(YEventTarget* target,
                                              const YOnItemParams<YListBoxItem*>*)
{
    static_cast<YUpdateInstallerWindow*>(target)->UpdateSummary();
}

// While m_exitAsking is set the end is only noted in m_finishPending, and OnExit handles it once
// its boxes are gone.
void YUpdateInstallerWindow::OnThreadFinished(YEventTarget* target, const YOnThreadNotifyParams*)
{
    auto* window = static_cast<YUpdateInstallerWindow*>(target);
    // The end's box comes after the boxes of Exit, never over them.
    if (window->m_exitAsking)
        window->m_finishPending = true;
    else
        window->OnProcessingFinished();
}

bool YUpdateInstallerWindow::IsProcessing()
{
    // Started and its finished event not handled yet.
    return m_processingStarted && !m_processingEnded;
}

void YUpdateInstallerWindow::OnProcess()
{
    // Nothing here clears this flag again, so a window runs its processing once at most, even if
    // UpdateSummary enables the button later.
    if (m_processingStarted)
        return;
    m_pageSwitch->ShowOnly(m_processingPanel, true);
    m_processButton->SetEnabled(false);
    // A package can be stopped only while it waits for another run, so Exit goes dark here and
    // OnWaiting lights it for the length of such a wait. In index mode Exit stays usable.
    if (m_package)
        m_exitButton->SetEnabled(false);
    YUpdateProcessingThread& thread = m_context.GetProcessingThread();
    thread.SetProcessor(YGetWindows());
    thread.GetFinishedEvent().Connect(this, &YUpdateInstallerWindow::OnThreadFinished);
    // Set before the start, so that a wait or an end that comes at once already finds IsProcessing
    // true.
    m_processingStarted = true;
    thread.Start();
}

// Index mode needs nothing here, as its Exit stays enabled. The IsProcessing test keeps a late
// notice from touching the button once the end has been handled.
void YUpdateInstallerWindow::OnWaiting(bool waiting)
{
    if (m_package && m_exitButton && IsProcessing())
        m_exitButton->SetEnabled(waiting);
}

// Takes the states in order: a fetch is cancelled without a question, running work is stopped
// after one, and an idle window closes after another.
void YUpdateInstallerWindow::OnExit()
{
    if (m_fetching) {
        CancelIndexFetch();
        return;
    }
    if (IsProcessing()) {
        // Events still arrive while a box is open, so a second Exit must not ask again; nor is
        // there anything to ask once a stop was requested or while a package is being put in
        // place.
        if (m_exitAsking || m_stopRequested || (m_package && !m_waiting.IsWaiting()))
            return;
        m_exitAsking = true;
        const bool terminate = YAskQuestion(
            OfferLine(YTranslate("Are you sure you want to terminate the installation?")), this, true,
            YString());
        // A work that ended while the question was open is told as it ended.
        if (terminate && !m_finishPending) {
            m_stopRequested = true;
            m_context.GetProcessingThread().SignalStop();
            // A download or a wait for another run ends now, and the end's box tells how far the
            // work got; only an update being put in place goes on to its end, and that is told.
            m_context.GetNetStop().Stop();
            if (!m_package && m_context.IsInstalling())
                YShowInformation(OfferLine(YTranslate("Program will terminate as soon as current "
                                                      "update is installed.")),
                                 this, YString());
        }
        m_exitAsking = false;
        // The end may have come during the question or during the notice after it; either way its
        // box is shown now.
        if (m_finishPending) {
            m_finishPending = false;
            OnProcessingFinished();
        }
        return;
    }
    if (YAskQuestion(OfferLine(YTranslate("Are you sure you want to close the application?")), this,
                     true, YString()))
        Close(1);
}

// Sends a close request down the same paths as Exit, except that an idle window closes without the
// question.
bool YUpdateInstallerWindow::QueryClose()
{
    if (m_fetching) {
        CancelIndexFetch();
        // False because CancelIndexFetch has already closed the window itself.
        return false;
    }
    if (!IsProcessing())
        return YWindow::QueryClose();
    // The button's state tells whether leaving is possible now; a package past its wait ignores
    // the request.
    if (m_exitButton->IsEnabled())
        OnExit();
    // Refused even when the user agreed to stop: OnProcessingFinished closes the window once the
    // thread has ended.
    return false;
}

// Turns the ended thread's results into a status and a text; call it only after waiting for the
// thread. An error outranks a stop, and a stop outranks success. With 5 items selected and the bar
// at 2, a stop gives "2 of 5"; if the bar had reached 5 before the stop took effect, it is a
// success.
YUpdateInstallerWindow::Outcome YUpdateInstallerWindow::ProcessingOutcome()
{
    const YString error = m_context.GetErrorText();
    m_installed = error.IsEmpty() && !m_context.IsCancelled();
    // A package is one item of work, whose bar follows its bytes; a stopped one is not installed.
    const int work = m_package ? 1 : m_context.GetSelectedCount();
    // The bar's value is fractional, so it is rounded to the nearest whole item instead of cut
    // off.
    const int done = m_package || !m_totalProgress ? 0 : int(std::lround(m_totalProgress->GetValue()));
    if (!error.IsEmpty())
        return {m_context.GetErrorStatus(), error, false};
    // A stop between offers may end the thread without marking it cancelled; in index mode the
    // request together with unfinished items shows it.
    if (m_context.IsCancelled() || (m_stopRequested && !m_package && done < work))
        return {YExitStatus::kAborted,
                YFormatter(YTranslate("The installation has been stopped: {0} of {1} items have been installed."))
                    .Arg(done)
                    .Arg(work)
                    .GetText(),
                m_context.IsCancelled() && done == 0};
    return {YExitStatus::kSuccess, YTranslate("Updates has been successfuly installed."), false};
}

void YUpdateInstallerWindow::OnProcessingFinished()
{
    // Set first, so that IsProcessing is false while the box below is open and a close request
    // then no longer leads to the stop question.
    m_processingEnded = true;
    YWaitForThreadEnd(m_context.GetProcessingThread());
    const Outcome outcome = ProcessingOutcome();
    // Reported before the box, so the status stands even if the display goes while the box is
    // open.
    YReportExitStatus(outcome.status);
    if (!m_context.GetErrorText().IsEmpty())
        YShowError(OfferLine(outcome.text), this, YString());
    else
        YShowInformation(OfferLine(outcome.text), this, YString());
    Close(1);
}

// True means the outcome was told and the runner returns normally; false means nothing was done,
// and the runner throws the loss on.
bool YUpdateInstallerWindow::FinishWithoutDisplay(const YDisplayLost& lost)
{
    if (!m_processingStarted)
        return false;
    YUpdateProcessingThread& thread = m_context.GetProcessingThread();
    // A wait for another run, now or at a later offer, ends as Exit ends it: without a window
    // nobody could.
    YWaitForThreadEnd(thread, [&] {
        if (m_waiting.IsWaiting()) {
            thread.SignalStop();
            m_context.GetNetStop().Stop();
        }
    });
    const Outcome outcome = ProcessingOutcome();
    if (outcome.nothingDone)
        return false;
    YReportExitStatus(outcome.status);
    YTellWithoutDisplay(lost, outcome.text);
    return true;
}

// ---- the index fetch ----

int YUpdateInstallerWindow::IndexThread::Run()
{
    // The error must not leave the thread, so its text is kept for OnIndexFetched, which reads
    // both results only after waiting for the thread's end.
    try {
        outcome = m_context.DownloadIndex();
    } catch (const YException& e) {
        error = e.message;
    }
    return 0;
}

void YUpdateInstallerWindow::OnIndexThreadFinished(YEventTarget* target, const YOnThreadNotifyParams*)
{
    static_cast<YUpdateInstallerWindow*>(target)->OnIndexFetched();
}

// Does nothing in package mode or while a fetch is running. The process button stays disabled
// until a later UpdateSummary finds work.
void YUpdateInstallerWindow::StartIndexFetch()
{
    if (m_fetching || m_package)
        return;
    m_fetching = true;
    m_processButton->SetEnabled(false);
    m_indexThread.SetProcessor(YGetWindows());
    m_indexThread.GetFinishedEvent().Connect(this, &YUpdateInstallerWindow::OnIndexThreadFinished);
    m_indexThread.Start();
}

// m_fetching is cleared before the stop, so that OnIndexFetched returns quietly instead of
// reporting the broken download as an error.
void YUpdateInstallerWindow::CancelIndexFetch()
{
    // Closing the socket ends the wait at once; the destructor collects the thread.
    m_fetching = false;
    m_context.GetNetStop().Stop();
    YReportExitStatus(YExitStatus::kAborted);
    Close(1);
}

void YUpdateInstallerWindow::OnIndexFetched()
{
    YWaitForThreadEnd(m_indexThread);
    if (!m_fetching)
        return;  // cancelled: the window is closing
    m_fetching = false;
    // A non-empty text is the only sign of failure; the outcome has no meaning then.
    if (!m_indexThread.error.IsEmpty()) {
        YReportExitStatus(YExitStatus::kUnreachable);
        YShowError(OfferLine(m_indexThread.error), this, YString());
        Close(1);
        return;
    }
    // The status is set but the window stays open: PresentIndex still gets this outcome.
    if (m_indexThread.outcome == YIndexOutcome::kNoServer)
        YReportExitStatus(YExitStatus::kFailed);
    // Run from an event, whatever the lists throw would be dropped and leave an empty window.
    try {
        m_context.PresentIndex(m_indexThread.outcome);
    } catch (const YException& e) {
        YReportExitStatus(YExitStatus::kUnreachable);
        YShowError(OfferLine(e.message), this, YString());
        Close(1);
    }
}

// ---- runners ----

void YRunUpdateInstaller(int timeoutMs)
{
    auto window = std::make_unique<YUpdateInstallerWindow>(nullptr);
    // Has to precede StartIndexFetch, whose thread downloads through this context.
    window->GetContext().SetTimeout(timeoutMs);
    // Painted before the first byte goes out: the user sees what is waiting.
    window->Show();
    window->UpdateWindow();
    window->StartIndexFetch();
    try {
        // The modal result is not used, because the handlers report the exit status themselves.
        window->ShowModal(YControl::KeepOwner());
    } catch (const YDisplayLost& lost) {
        if (!window->FinishWithoutDisplay(lost))
            throw;
    }
}

bool YRunPackageInstaller(YXMLItem& package, YStream& source)
{
    auto window = std::make_unique<YUpdateInstallerWindow>(&package, &source);
    try {
        window->ShowModal(YControl::KeepOwner());
    } catch (const YDisplayLost& lost) {
        if (!window->FinishWithoutDisplay(lost))
            throw;
    }
    // Both a normal end and FinishWithoutDisplay after started work go through ProcessingOutcome,
    // which settles m_installed, so the answer is read only here.
    return window->WasInstalled();
}
