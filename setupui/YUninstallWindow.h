#pragma once
// YUninstallWindow: the uninstaller. It asks whether the installed product in the current
// directory shall be removed, takes the reasons and a comment, posts them to the maker's feedback
// endpoint and runs the uninstallation thread, showing its progress. Its Update button opens the
// update manager instead.
#include "app/UninstallThread.h"
#include "core/YException.h"
#include "core/YThread.h"
#include "io/xml/YXMLItem.h"
#include "setupui/YControlDisplays.h"
#include "ui/YWindow.h"

#include <array>
#include <optional>

class YButton;
class YCheckBox;
class YMultiLineEdit;
class YProgressBar;
class YStatic;

class YUninstallWindow : public YWindow, public YUninstallWindowContext {
public:
    static constexpr int kReasonCount = 7;
    // The longest wait for the feedback endpoint; the post runs on a thread of its own, beside
    // the removal, and the completion box waits for it.
    static constexpr int kFeedbackTimeoutMs = 10000;

    // Loads "setup.state" from the current directory (a regular file only). When there is none it
    // shows "Sorry. The software definition file has not been found." and reports a missing
    // definition as the exit status, or, when the program's own file is gone as well (another
    // uninstaller removed the product meanwhile), says "The software has already been
    // uninstalled."; a record that is there but cannot be read, or lacks "name", "mainpath" or
    // "adminrights", is told as damaged (YDamagedRecord, status corrupt). In each case the
    // window closes itself with 1, built no further (IsBuilt is false).
    explicit YUninstallWindow(YControl* parent);
    // Waits for the feedback post and the uninstallation thread before anything they use goes.
    ~YUninstallWindow() override;

    bool IsBuilt() const noexcept { return m_built; }
    // A close request of the window system (Cancel's too) is ignored while the thread runs, but
    // for one that waits for another run of the product: it ends the wait, and the window closes
    // as if Cancel had been pressed before the removal began.
    bool QueryClose() override;

    void OnUninstall();
    void OnUpdate();
    void OnFinished();
    // The display is gone: a removal that has begun goes on to its end without the window and
    // its outcome is told on standard error (its status reported as always); true then, and also
    // when the update manager the Update button opened has ended its way. False when neither
    // began (or the removal was stopped while it waited for another run): nothing was done.
    bool FinishWithoutDisplay(const YDisplayLost& lost);
    // Throws the display's loss that ended the update manager opened by the Update button.
    void ThrowLostDisplay() const
    {
        if (m_lostInUpdate)
            throw *m_lostInUpdate;
    }

    void SetFeedbackTimeout(int milliseconds) noexcept { m_feedbackTimeoutMs = milliseconds; }

    // --- YUninstallWindowContext ---
    YXMLItem& GetStateDocument() override { return m_state; }
    YString GetMainPath() override { return m_mainPath; }
    YStatusDisplay& GetStatus() override { return m_statusDisplay; }
    YProgressDisplay& GetProgress() override { return m_progressDisplay; }
    void SetWaiting(bool waiting) override { m_waiting.Set(waiting); }

    const YString& GetProductName() const noexcept { return m_productName; }
    YCheckBox* GetReason(int index) const { return m_reasons.at(size_t(index)); }
    YMultiLineEdit* GetComments() const noexcept { return m_comments; }
    YStatic* GetInfo() const noexcept { return m_info; }
    YProgressBar* GetProgressBar() const noexcept { return m_progress; }
    UninstallThread& GetUninstallThread() noexcept { return m_thread; }

private:
    static void OnUninstallClick(YEventTarget* target, const YOnClickParams* params);
    static void OnUpdateClick(YEventTarget* target, const YOnClickParams* params);
    static void OnThreadFinished(YEventTarget* target, const YOnThreadNotifyParams* params);

    void Build();
    void SendFeedback();
    // Cancel stands for ending the thread's wait for another run.
    void OnWaiting(bool waiting);

    // Posts one feedback form; whatever the endpoint answers, the removal goes on.
    class FeedbackThread : public YThread {
    public:
        ~FeedbackThread() override { WaitForEnd(-1); }
        int Run() override;

        YString subject;
        YString text;
        int timeoutMs = kFeedbackTimeoutMs;
    };

    YStatic* m_info = nullptr;
    YProgressBar* m_progress = nullptr;
    YMultiLineEdit* m_comments = nullptr;
    YButton* m_uninstallButton = nullptr;
    YButton* m_updateButton = nullptr;
    YButton* m_cancelButton = nullptr;
    std::array<YCheckBox*, kReasonCount> m_reasons{};
    YString m_mainPath;
    YString m_productName;
    YXMLItem m_state;
    bool m_built = false;
    bool m_running = false;
    bool m_started = false;
    bool m_updateEnded = false;
    // The display lost by the update manager the Update button opened, with nothing done there.
    std::optional<YDisplayLost> m_lostInUpdate;
    int m_feedbackTimeoutMs = kFeedbackTimeoutMs;
    YControlContent* m_infoContent = nullptr;
    YControlStatusDisplay m_statusDisplay{m_infoContent, false};
    YControlProgressDisplay m_progressDisplay{m_progress};
    YWaitingRelay m_waiting{[this](bool waiting) { OnWaiting(waiting); }};
    UninstallThread m_thread;
    FeedbackThread m_feedback;
};

// The reasons offered, untranslated, as the feedback carries them (STML); null outside 0 to 6.
const char* YUninstallReason(int index) noexcept;

// The uninstaller over the installed copy in the current directory, run modally without an owner.
// Leaving it by Cancel or by closing it reports an abort as the exit status.
void YRunUninstallWindow();
