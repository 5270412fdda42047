#include "setupui/YUninstallWindow.h"

#include "app/YExitStatus.h"
#include "app/YKilledRunSweep.h"
#include "app/YSetupDefinition.h"
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/net/YSendFeedback.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformProcess.h"
#include "setupui/YFeedbackAddress.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <string>

namespace {

constexpr const char* kReasons[YUninstallWindow::kReasonCount] = {
    "I like it, I will install it again.",
    "It is too complicated for me.",
    "It is too slow.",
    "I just don't like it.",
    "It does not work... <i>(please specify what it does)</i>",
    "I use another software... <i>(please specify)</i>",
    "Something else... <i>(please specify)</i>",
};

YContentDataRef Line(const YString& text)
{
    return YContentDataRef(text, kSingleLineText);
}

// Whether anything stands at the record's name (a link, a pipe, a folder included): a record that
// cannot be used then is damaged, not missing.
bool IsRecordThere()
{
    YPlatformFileStatus status;
    return YPlatformGetStatus(kYSetupStateFileName, false, status) == 0;
}

// The words of a rich text, for standard error: tags dropped, a paragraph's or line's break a
// space.
YString PlainWords(const YString& text)
{
    const std::string stml = YToSystemText(text);
    std::string plain;
    for (size_t i = 0; i < stml.size(); ++i) {
        if (stml[i] != '<') {
            plain.push_back(stml[i]);
            continue;
        }
        const size_t end = stml.find('>', i);
        if (end == std::string::npos)
            break;
        const std::string tag = stml.substr(i + 1, end - i - 1);
        if ((tag == "p" || tag == "br") && !plain.empty() && plain.back() != ' ')
            plain.push_back(' ');
        i = end;
    }
    while (!plain.empty() && plain.back() == ' ')
        plain.pop_back();
    return YFromSystemText(plain);
}

} // namespace

const char* YUninstallReason(int index) noexcept
{
    return index >= 0 && index < YUninstallWindow::kReasonCount ? kReasons[index] : nullptr;
}

YUninstallWindow::YUninstallWindow(YControl* parent)
    : YWindow(parent, "uninstaller", YTranslate("Uninstaller"), true)
{
    SetCaptionType(YCaptionType::Small);
    YXMLItem state;
    try {
        // Only a regular file of a bounded size: a pipe or a device there must not hold the
        // program before any window is up.
        try {
            YLoadSetupState(state, kYSetupStateFileName);
        } catch (const YException& e) {
            if (!IsRecordThere())
                throw;
            throw YDamagedRecord(e);
        }
        YCheckSetupState(state);
        YCheckRecordFolder(state, kYSetupStateFileName);
    } catch (const YStatusException& e) {
        YReportExitStatus(e.status);
        YShowError(Line(e.message), nullptr, YString());
        Close(1);
        return;
    } catch (const YException&) {
        // An uninstaller whose file went with the record was started as another one removed the
        // product: there is nothing left to do.
        if (YPlatformExecutableRemoved()) {
            YShowInformation(Line(YTranslate("The software has already been uninstalled.")), nullptr,
                             YString());
        } else {
            YReportExitStatus(YExitStatus::kCorrupt);
            YShowError(Line(YTranslate("Sorry. The software definition file has not been found.")),
                       nullptr, YString());
        }
        Close(1);
        return;
    }
    m_state.Assign(state);
    // Whether or not the user goes on, what killed runs left goes.
    YSweepKilledRuns(kYSetupStateFileName);
    Build();
    m_built = true;
}

void YUninstallWindow::Build()
{
    SetFlag(YControlFlag::AutoSaveState, false);
    AddGradientHeader(Line(m_state.GetRequiredAttribute("name") + YTranslate(" uninstaller")));
    new YLayoutOccupyBorder(this, 10, 10, 10, 10);
    m_productName = m_state.GetRequiredAttribute("name");

    auto place = [this](YControl* control) { (new YLayoutTop(this))->AddControlNoSpace(control); };
    auto gap = [this] { new YLayoutOccupyBorder(this, 0, 10, 0, 0); };

    auto* top = new YStatic(
        this, "top",
        Line(YFormatter(YTranslate("Are you sure you want to uninstall {0}?")).Arg(m_productName).GetText()),
        true);
    top->SetFont(int(YStdFont::Large1));
    top->SetMinimalClientSizeField({500, top->GetMinimalClientSizeField().height});
    place(top);
    gap();
    auto* top2 = new YStaticMultiLine(
        this, "top2",
        YTranslate("If you are certain you want to remove the software from your computer, please "
                   "help us improve it by selecting the reasons you are doing so. We would "
                   "appreciate any information that would help us make our software better. "
                   "Thank you!"),
        0);
    top2->SetFlag(YControlFlag::Plastic, true);
    place(top2);
    gap();
    for (int i = 0; i < kReasonCount; ++i) {
        m_reasons[size_t(i)] = new YCheckBox(this, YFormatter(YString("option{0}")).Arg(i).GetText(),
                                             YMakeSTMLContent(YTranslate(kReasons[i])));
        place(m_reasons[size_t(i)]);
    }
    gap();
    m_comments = new YMultiLineEdit(this, "details", YString());
    m_comments->SetLayoutRatio(m_comments->GetLayoutRatio().x, 100);
    m_comments->SetMinimalClientSizeField({m_comments->GetMinimalClientSizeField().width, 64});
    m_comments->SetCaption(YTranslate("Comments"), YCaptionType::Small);
    place(m_comments);

    auto* buttons = new YLayoutBottom(this);
    m_uninstallButton = new YButton(this, "Uninstall", Line(YTranslate("Uninstall")), this,
                                    &YUninstallWindow::OnUninstallClick);
    m_updateButton = new YButton(this, "Update", Line(YTranslate("Update")), this,
                                 &YUninstallWindow::OnUpdateClick);
    m_cancelButton = new YButton(this, "Cancel", Line(YTranslate("Cancel")));
    m_cancelButton->SetModalValue(YModalValue::Cancel);
    for (YButton* button : {m_uninstallButton, m_updateButton, m_cancelButton}) {
        button->SetFont(int(YStdFont::Large1));
        buttons->AddControl(button);
    }

    gap();
    m_info = new YStatic(this, "info", Line(YTranslate("Preparing...")), true);
    m_info->SetLayoutRatio(100, m_info->GetLayoutRatio().y);
    m_infoContent = m_info;
    place(m_info);
    gap();
    m_progress = new YProgressBar(this, "progress", 0, 100);
    place(m_progress);
    gap();

    SetMinimalClientSizeField({400, GetMinimalClientSizeField().height});
    SetFlag(YControlFlag::CloseOnEscape, false);
    SetFlag(YControlFlag::AutoSaveState, false);
    m_mainPath = m_state.GetRequiredAttribute("mainpath");
}

YUninstallWindow::~YUninstallWindow()
{
    YWaitForThreadEnd(m_feedback);
    // The thread reads the state and writes into the controls: it ends before they go.
    m_thread.SignalStop();
    YWaitForThreadEnd(m_thread);
}

bool YUninstallWindow::QueryClose()
{
    // A running removal cannot be stopped half-way; a wait for another run can. A thread that
    // took the lock meanwhile removes to its end.
    if (m_running) {
        if (m_waiting.IsWaiting())
            m_thread.SignalStop();
        return false;
    }
    return YWindow::QueryClose();
}

// ---- handlers ----

void YUninstallWindow::OnUninstallClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YUninstallWindow*>(target)->OnUninstall();
}

void YUninstallWindow::OnUpdateClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YUninstallWindow*>(target)->OnUpdate();
}

void YUninstallWindow::OnThreadFinished(YEventTarget* target, const YOnThreadNotifyParams*)
{
    static_cast<YUninstallWindow*>(target)->OnFinished();
}

void YUninstallWindow::SendFeedback()
{
    YString reasons;
    for (int i = 0; i < kReasonCount; ++i)
        if (m_reasons[size_t(i)]->GetCheck() != 0)
            reasons.Append(YString(kReasons[i])).Append("\n");
    YString comments = m_comments->GetText();
    comments.Trim();
    if (reasons.IsEmpty() && comments.IsEmpty())
        return;
    // Off the GUI thread: the window stays responsive while the endpoint takes its time.
    m_feedback.subject = YString("UNINSTALLATION - ") + m_productName;
    m_feedback.text = reasons + "\n\n" + comments;
    m_feedback.timeoutMs = m_feedbackTimeoutMs;
    m_feedback.Start();
}

int YUninstallWindow::FeedbackThread::Run()
{
    YCatchAll("YUninstallWindow::OnUninstall", [this] {
        YSendFeedback(YGetFeedbackAddress(), subject, YMakeFeedbackNumber(), text, YString(),
                      YString(), YString(), false, timeoutMs);
    });
    return 0;
}

void YUninstallWindow::OnUninstall()
{
    if (m_running)
        return;
    SendFeedback();
    m_uninstallButton->SetEnabled(false);
    m_updateButton->SetEnabled(false);
    m_cancelButton->SetEnabled(false);
    m_thread.SetProcessor(YGetWindows());
    m_thread.GetFinishedEvent().Connect(this, &YUninstallWindow::OnThreadFinished);
    m_thread.SetWindow(this);
    m_running = true;
    m_thread.Start();
    m_started = true;
}

void YUninstallWindow::OnUpdate()
{
    Close(1);
    Hide();
    // The update manager reports what happens with the server itself; what is left is the
    // installed state it could not read.
    try {
        YRunUpdateInstaller();
        m_updateEnded = true;
    } catch (const YDisplayLost& lost) {
        // Out of a click's handler nothing would reach the runner.
        m_lostInUpdate = lost;
    } catch (const YException& e) {
        YReportExitStatus(YExitStatusOf(e, YExitStatus::kFailed));
        YShowError(Line(e.message), nullptr, YString());
    }
}

void YUninstallWindow::OnWaiting(bool waiting)
{
    if (m_cancelButton && m_running)
        m_cancelButton->SetEnabled(waiting);
}

void YUninstallWindow::OnFinished()
{
    YCatchAll("YUninstallWindow::OnFinished", [this] {
        YWaitForThreadEnd(m_thread);
        YWaitForThreadEnd(m_feedback);
        m_running = false;
        // Stopped while it waited: nothing was removed, and the window leaves as Cancel does.
        if (m_thread.IsCancelled())
            return;
        const YString text = YUninstallCompletionText(m_thread);
        // A run that ended early leaves the bar where it was.
        if (!m_thread.GetErrorText().IsEmpty()) {
            YShowError(Line(text), this, YString());
            return;
        }
        m_progress->SetRange(0, 1, 1);
        if (m_thread.GetFailures() > 0)
            YShowInformation(YMakeSTMLContent(text), this, YString());
        else
            YShowInformation(Line(text), this, YString());
    });
    m_running = false;
    Close(m_thread.IsCancelled() ? 2 : 1);
}

bool YUninstallWindow::FinishWithoutDisplay(const YDisplayLost& lost)
{
    if (m_updateEnded)
        return true;
    if (!m_started)
        return false;
    YWaitForThreadEnd(m_feedback);
    // A wait for another run ends here, as Cancel ends it; a removal that has begun goes on.
    m_thread.SignalStop();
    YWaitForThreadEnd(m_thread);
    if (m_thread.IsCancelled())
        return false;
    // Only the completion with files left behind is rich text, as its box shows it.
    const YString text = YUninstallCompletionText(m_thread);
    YTellWithoutDisplay(lost, m_thread.GetErrorText().IsEmpty() && m_thread.GetFailures() > 0
                                  ? PlainWords(text)
                                  : text);
    return true;
}

void YRunUninstallWindow()
{
    auto window = std::make_unique<YUninstallWindow>(nullptr);
    // A window that could not read the state has told the user and has nothing to run. Cancel,
    // or closing the window, leaves without the removal or the update the user was asked about.
    if (!window->IsBuilt())
        return;
    try {
        if (window->ShowModal(nullptr) != 1)
            YReportExitStatus(YExitStatus::kAborted);
        window->ThrowLostDisplay();
    } catch (const YDisplayLost& lost) {
        if (!window->FinishWithoutDisplay(lost))
            throw;
    }
}
