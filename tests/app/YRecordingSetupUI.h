#pragma once
// Recording stand-ins for the windows the application shell and the engine use (the interfaces of
// app/YSetupUserInterface.h): every call becomes a line of one shared log, in call order, with its
// texts; questions and text prompts answer from scripts; a progress window can be told to have
// its Cancel confirmed after a number of progress calls. YSetupUIFakes registers all of them for
// its lifetime.
#include "app/YModule.h"
#include "app/YSetupUserInterface.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The log; the message boxes may be called from worker threads.
class YSetupLog {
public:
    void Add(std::string line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

    static std::string Text(const YString& text) { return YToSystemText(text); }
    static std::string Number(double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// An object that counts its deletions (a GUI singleton, a style).
class YCountedObject : public YObject {
public:
    explicit YCountedObject(int& deletions) : m_deletions(deletions) {}
    ~YCountedObject() override { ++m_deletions; }

private:
    int& m_deletions;
};

// Lines "CreateWindows", "SetWindows <null|object>". The singleton it makes is a YCountedObject
// counting into deletions.
class YFakeWindowsHost : public YWindowsHost {
public:
    explicit YFakeWindowsHost(YSetupLog& log) : m_log(log) {}

    YObject* CreateWindows(YModule& module, YObject* style, YObject* windowSystem) override
    {
        m_log.Add("CreateWindows");
        lastModule = &module;
        lastStyle = style;
        lastWindowSystem = windowSystem;
        if (createFailure)
            throw *createFailure;
        ++created;
        windows = new YCountedObject(deletions);
        return windows;
    }
    YObject* GetWindows() override { return windows; }
    void SetWindows(YObject* replacement) override
    {
        m_log.Add(std::string("SetWindows ") + (replacement ? "object" : "null"));
        windows = replacement;
    }

    YObject* windows = nullptr;  // the process-wide pointer
    int created = 0;
    int deletions = 0;
    YModule* lastModule = nullptr;
    YObject* lastStyle = nullptr;
    YObject* lastWindowSystem = nullptr;
    std::optional<YException> createFailure;  // thrown by CreateWindows when set

private:
    YSetupLog& m_log;
};

// Lines "progress <operation> ...", "progress closed" when it goes. Every call that checks for a
// cancel (SetInfo, SetRange, SetPosition, UpdateAndSetBase) counts; after cancelAfter of them the Cancel counts as confirmed ("progress cancel
// confirmed"), and the next checking call throws while the check is on. Update, called as often
// as a waiting caller likes, is neither logged nor counted: it confirms the Cancel when
// cancelWhen (if any) says so.
class YRecordingProgressWindow : public YProgressWindowContext {
public:
    YRecordingProgressWindow(YSetupLog& log, int cancelAfter,
                             std::function<bool()> cancelWhen = nullptr)
        : m_log(log), m_cancelAfter(cancelAfter), m_cancelWhen(std::move(cancelWhen)) {}
    ~YRecordingProgressWindow() override { m_log.Add("progress closed"); }

    void ShowAndUpdate() override { m_log.Add("progress show"); }
    void Hide() override { m_log.Add("progress hide"); }
    void SetInfo(const YString& text, int level) override
    {
        Check();
        m_log.Add("progress info " + std::to_string(level) + ": " + YSetupLog::Text(text));
        Counted();
    }
    void SetRange(double minimum, double maximum, int level) override
    {
        Check();
        m_log.Add("progress range " + std::to_string(level) + ": " + YSetupLog::Number(minimum)
                  + ".." + YSetupLog::Number(maximum));
        Counted();
    }
    void SetPosition(double position, int level) override
    {
        Check();
        m_log.Add("progress position " + std::to_string(level) + ": "
                  + YSetupLog::Number(position));
        Counted();
    }
    void UpdateAndSetBase() override
    {
        Check();
        m_log.Add("progress base");
        Counted();
    }
    void Update() override
    {
        if (!m_cancelled && m_cancelWhen && m_cancelWhen()) {
            m_cancelled = true;
            m_log.Add("progress cancel confirmed");
        }
    }
    void ShowCancelButton(bool visible) override
    {
        m_log.Add(std::string("progress cancel button ") + (visible ? "shown" : "hidden"));
    }
    void SetCustomStatistics(const YString& text) override
    {
        m_log.Add("progress statistics: " + YSetupLog::Text(text));
    }
    bool IsCancelled() override { return m_cancelled; }
    void SetCancelCheck(bool enabled) override
    {
        m_log.Add(std::string("progress cancel check ") + (enabled ? "on" : "off"));
        m_check = enabled;
    }

private:
    // Before a progress call: a confirmed cancel throws while the check is on.
    void Check()
    {
        if (m_cancelled && m_check)
            throw YException(YTranslate("Processing has been cancelled."));
    }
    // After it: the user's Cancel arrives while the call pumps the window's messages.
    void Counted()
    {
        if (++m_calls == m_cancelAfter) {
            m_cancelled = true;
            m_log.Add("progress cancel confirmed");
        }
    }

    YSetupLog& m_log;
    int m_cancelAfter;
    std::function<bool()> m_cancelWhen;
    int m_calls = 0;
    bool m_cancelled = false;
    bool m_check = true;
};

// Lines "error: <text>", "information: <text>" (" (stml)" when flagged), "question: <text>",
// "text prompt: <prompt> = <text>", "clipboard: <text>", "progress window: <info> <min>..<max> =
// <position>" (" with cancel" when the button shows); a caption that is given follows as
// " [<caption>]". Questions answer from answers (No when it is empty); text prompts from texts
// (a text confirms with it, nullopt cancels; cancelled when empty).
class YRecordingDialogs : public YSetupDialogs {
public:
    explicit YRecordingDialogs(YSetupLog& log) : m_log(log) {}

    void ShowError(const YString& text, YObject* owner, const YString& caption) override
    {
        Record("error: " + YSetupLog::Text(text), owner, caption);
    }
    void ShowInformation(const YString& text, YObject* owner, bool stml,
                         const YString& caption) override
    {
        Record("information: " + YSetupLog::Text(text) + (stml ? " (stml)" : ""), owner, caption);
    }
    bool AskQuestion(const YString& text, YObject* owner, bool yesIsDefault,
                     const YString& caption) override
    {
        (void)yesIsDefault;
        Record("question: " + YSetupLog::Text(text), owner, caption);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (answers.empty())
            return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AskForText(const YString& prompt, YString& text, bool withCancel, YObject* owner,
                    const YString& caption) override
    {
        (void)withCancel;
        Record("text prompt: " + YSetupLog::Text(prompt) + " = " + YSetupLog::Text(text), owner,
               caption);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (texts.empty())
            return false;
        std::optional<std::string> answer = texts.front();
        texts.pop_front();
        if (!answer)
            return false;
        text = YFromSystemText(*answer);
        return true;
    }
    void SetClipboardText(const YString& text) override
    {
        m_log.Add("clipboard: " + YSetupLog::Text(text));
        clipboard = YSetupLog::Text(text);
    }
    std::unique_ptr<YProgressWindowContext>
    CreateProgressWindow(const YString& info, YObject* owner, double minimum, double maximum,
                         double position, bool cancelButton, const YString& caption) override
    {
        Record("progress window: " + YSetupLog::Text(info) + " " + YSetupLog::Number(minimum)
                   + ".." + YSetupLog::Number(maximum) + " = " + YSetupLog::Number(position)
                   + (cancelButton ? " with cancel" : ""),
               owner, caption);
        return std::make_unique<YRecordingProgressWindow>(m_log, cancelAfter, cancelWhen);
    }

    std::deque<bool> answers;
    std::deque<std::optional<std::string>> texts;
    std::string clipboard;
    int cancelAfter = -1;      // progress windows made from now on; -1: never cancelled
    std::function<bool()> cancelWhen;  // asked by their Update; null: never
    std::vector<YObject*> owners;  // of every box and window, in order

private:
    void Record(std::string line, YObject* owner, const YString& caption)
    {
        if (!caption.IsEmpty())
            line += " [" + YSetupLog::Text(caption) + "]";
        m_log.Add(std::move(line));
        std::lock_guard<std::mutex> lock(m_mutex);
        owners.push_back(owner);
    }

    YSetupLog& m_log;
    std::mutex m_mutex;
};

// Lines "wizard", "update manager", "package installer", "uninstaller". Each runner records the
// current directory it runs in, then runs onRun when set (to throw, or to look around).
class YRecordingRunners : public YSetupRunners {
public:
    explicit YRecordingRunners(YSetupLog& log) : m_log(log) {}

    void RunSetupWizard(YSetupApplication& application) override
    {
        (void)application;
        Run("wizard");
    }
    void RunUpdateInstaller() override { Run("update manager"); }
    bool RunPackageInstaller(YXMLItem& package, YStream& source) override
    {
        lastPackage = &package;
        lastSource = &source;
        Run("package installer");
        return packageInstalled;
    }
    void RunUninstallWindow() override { Run("uninstaller"); }

    std::function<void()> onRun;
    bool packageInstalled = true;
    std::vector<std::string> directories;
    YXMLItem* lastPackage = nullptr;
    YStream* lastSource = nullptr;

private:
    void Run(const char* line)
    {
        m_log.Add(line);
        directories.push_back(YToSystemText(YGetCurrentDirectory()));
        if (onRun)
            onRun();
    }

    YSetupLog& m_log;
};

// All four registered for the object's lifetime; what was registered before comes back after.
class YSetupUIFakes {
public:
    YSetupUIFakes()
        : m_oldHost(YSetWindowsHost(&host)), m_oldDialogs(YSetSetupDialogs(&dialogs)),
          m_oldRunners(YSetSetupRunners(&runners))
    {
    }
    ~YSetupUIFakes()
    {
        YSetWindowsHost(m_oldHost);
        YSetSetupDialogs(m_oldDialogs);
        YSetSetupRunners(m_oldRunners);
    }
    YSetupUIFakes(const YSetupUIFakes&) = delete;
    YSetupUIFakes& operator=(const YSetupUIFakes&) = delete;

    YSetupLog log;
    YFakeWindowsHost host{log};
    YRecordingDialogs dialogs{log};
    YRecordingRunners runners{log};

private:
    YWindowsHost* m_oldHost;
    YSetupDialogs* m_oldDialogs;
    YSetupRunners* m_oldRunners;
};
