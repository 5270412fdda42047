#pragma once
// Test helper of the whole-program runs: the demo product's installer built with ypack in a
// sandbox (its "updateaddress" pointed at the tests' update server), the real executables run
// with their output captured, and the program's entry function run in a child process on the
// headless backend, driven like a person would: boxes answered and buttons pressed by a script,
// everything shown written to a log the test reads. A run that outlives its bound is killed with
// its process group and reported.
#include "app/YEntry.h"
#include "app/main/YProgramStart.h"
#include "controls/YCheckBox.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "graphics/YFontEngine.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YHeadlessWindowBackend.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformProcess.h"
#include "setupui/YLicenceSetupPage.h"
#include "setupui/YSetupWindow.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YUpdateFixtureServer.h"
#include "tools/ypack/YPackWriter.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

// The whole file in one read ("" when it cannot be read): the program files compared here are
// tens of megabytes.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "";
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return in ? bytes : "";
}

inline std::string Utf8(const YString& text) { return YToSystemText(text); }

// Appends line to the file at path, made the tester's alone: at once and by system calls only, so
// that a process about to be killed, or a watcher thread, keeps what it wrote.
inline void AppendLine(const std::string& path, const std::string& line)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0)
        std::perror(path.c_str());
    close(fd);
}

// How a child process ended.
struct Ending {
    int status = -1;      // the exit status, -1 when it did not exit by itself
    bool killed = false;  // outlived its bound (or died by a signal)
    double seconds = 0;
};

// Waits for pid at most seconds; past that its process group is killed.
inline Ending Reap(pid_t pid, double seconds)
{
    Ending ending;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::milliseconds(int64_t(seconds * 1000));
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return ending;
        if (std::chrono::steady_clock::now() > limit) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ending.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ending.killed && WIFEXITED(status))
        ending.status = WEXITSTATUS(status);
    else
        ending.killed = true;
    return ending;
}

// In a forked child: standard output and error into the files, whose names the parent made so
// that the child allocates nothing; false when either cannot be opened or redirected.
inline bool RedirectChildOutput(const std::string& out, const std::string& err)
{
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return o >= 0 && e >= 0 && dup2(o, 1) >= 0 && dup2(e, 2) >= 0;
}

// The strings' characters as a null-ended vector of pointers (an argv or envp); the strings must
// outlive it.
inline std::vector<char*> CStrings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A real executable's run: its ending and what it wrote.
struct ProgramRun {
    Ending ending;
    std::string out;
    std::string err;
};

// Starts program with arguments in folder, its standard output and error in outputs + ".out" and
// ".err"; environment changes: name → value, "" unsets. The child (in a process group of its own),
// or -1.
inline pid_t StartExecutable(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& folder, const std::string& outputs,
                             const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!environment.count(text.substr(0, text.find('='))))
            env.push_back(text);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty())
            env.push_back(name + "=" + value);
    std::vector<char*> envp = CStrings(env);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), program);
    std::vector<char*> argv = CStrings(args);
    const std::string out = outputs + ".out";
    const std::string err = outputs + ".err";

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (!RedirectChildOutput(out, err) || chdir(folder.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// StartExecutable, waited for at most seconds.
inline ProgramRun RunExecutable(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& folder, const std::string& outputs,
                                const std::map<std::string, std::string>& environment, double seconds)
{
    ProgramRun run;
    const pid_t pid = StartExecutable(program, arguments, folder, outputs, environment);
    if (pid < 0)
        return run;
    run.ending = Reap(pid, seconds);
    run.out = ReadFile(outputs + ".out");
    run.err = ReadFile(outputs + ".err");
    return run;
}

class Driver;

// What a scripted person does with the windows of one run.
struct Script {
    // Called for every visible window but message boxes, each time the program waits.
    std::function<void(Driver&, YControl& window)> act;
    // The button a message box is answered with ("Button0" is Yes, OK or Close).
    std::function<std::string(const std::string& text)> answer = [](const std::string&) {
        return std::string("Button0");
    };
    // Runs once, on the GUI thread, when the first window is shown.
    std::function<void(Driver&)> onFirstWindow;
    // Also act while the program is busy and only keeps its windows answering (a progress
    // window's Cancel pressed during a transfer), not only when it waits.
    bool actWhileBusy = false;
    // Runs in the child before the entry function, while it has one thread and once it holds its
    // program's file; false ends the child with status 124.
    std::function<bool()> beforeEntry;
};

// The scripted person inside the child: answers from the window system's waits, on the GUI
// thread, so that what it reads of the windows holds still.
class Driver {
public:
    Driver(Script script, const std::string& log) : m_script(std::move(script)), m_log(log) {}

    // One line a thing shown, line breaks written as "\n"; appended at once, so that a run that
    // is killed keeps what it saw.
    void Note(const std::string& text)
    {
        std::string line;
        for (char c : text)
            line += c == '\n' ? std::string("\\n") : std::string(1, c);
        // The tester's own file, closed to others like everything the program makes.
        AppendLine(m_log, line + "\n");
    }
    void Shown(YControl* window)
    {
        if (auto* box = dynamic_cast<YMessageDialogWindow*>(window)) {
            Note("box " + TextOf(box->GetInfo()));
            return;
        }
        // Windows without a name of their own (progress windows) are noted by their title.
        const YString name = window->GetName();
        Note("window " + (name.IsEmpty() || name == YString("0") ? "(" + Utf8(window->GetCaption()) + ")"
                                                                   : Utf8(name)));
        if (!m_firstShown && m_script.onFirstWindow) {
            m_firstShown = true;
            m_script.onFirstWindow(*this);
        }
    }
    void Step()
    {
        YWindows* windows = YGetWindows();
        if (!windows)
            return;
        const YList<YControl*> list = windows->GetWindowList();
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (auto* box = dynamic_cast<YMessageDialogWindow*>(list[i]))
                if (box->IsWindowVisible()) {
                    Press(*box, m_script.answer(TextOf(box->GetInfo())), "box");
                    return;
                }
        for (YControl* window : list)
            if (window->IsWindowVisible() && m_script.act)
                m_script.act(*this, *window);
    }

    // A click in the middle of the named control; the same press (key) is repeated only when it
    // has had a moment to take effect (an input block after a box drops a click).
    void Press(YControl& window, const std::string& name, const std::string& key)
    {
        const int64_t now = YPlatformMilliseconds();
        const std::string id = key + "/" + name;
        if (id == m_lastPress && now - m_lastPressTime < 300)
            return;
        YControl* control = Find(&window, YFromSystemText(name));
        if (!control)
            return;
        m_lastPress = id;
        m_lastPressTime = now;
        YHeadlessFixture::ClickMiddle(*backend, system->GetBackendWindow(&window), control);
    }

    static YControl* Find(YControl* control, const YString& name)
    {
        return YHeadlessFixture::Find(control, name);
    }
    static std::string TextOf(YControl* control)
    {
        auto* content = dynamic_cast<YControlContent*>(control);
        return content ? Utf8(content->GetContent().GetText()) : "";
    }

    bool ActsWhileBusy() const { return m_script.actWhileBusy; }

    std::shared_ptr<YHeadlessWindowBackend> backend;
    YWindowSystemPortable* system = nullptr;

private:
    Script m_script;
    std::string m_log;
    bool m_firstShown = false;
    std::string m_lastPress;
    int64_t m_lastPressTime = 0;
};

// The headless backend whose waits let the driver act first, and never longer than a moment.
class DrivenBackend : public YHeadlessWindowBackend {
public:
    explicit DrivenBackend(Driver& driver) : m_driver(driver), m_gui(std::this_thread::get_id()) {}

    bool Wait(int64_t deadline) override
    {
        if (std::this_thread::get_id() == m_gui)
            m_driver.Step();
        const int64_t soon = YPlatformMilliseconds() + 10;
        return YHeadlessWindowBackend::Wait(deadline < 0 || deadline > soon ? soon : deadline);
    }
    void Poll() override
    {
        if (m_driver.ActsWhileBusy() && std::this_thread::get_id() == m_gui)
            m_driver.Step();
        YHeadlessWindowBackend::Poll();
    }

private:
    Driver& m_driver;
    std::thread::id m_gui;
};

inline Driver* g_driver = nullptr;

inline YWindowSystem* MakeDrivenWindowSystem()
{
    auto backend = std::make_shared<DrivenBackend>(*g_driver);
    backend->SetOnWindowShown([](YControl* window) { g_driver->Shown(window); });
    g_driver->backend = backend;
    g_driver->system = new YWindowSystemPortable(backend);
    return g_driver->system;
}

// The entry function, started as main starts it, in a child process that believes it is the
// executable at path; the script answers its windows. StartEntry returns the child (or -1) at
// once; RunEntry waits for it at most seconds. The log lists the windows and boxes shown;
// the child's standard output and error go to log + ".out" and ".err".
inline pid_t StartEntry(const std::string& path, const std::vector<std::string>& arguments,
                        Script script, const std::string& log)
{
    std::fflush(nullptr);
    const std::string out = log + ".out";
    const std::string err = log + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (!RedirectChildOutput(out, err))
            _exit(126);
        int result = 200;
        // The program's file is fixed as an exec fixes it: what happens to its name from here on
        // is what happens to a running program's.
        YPlatformSetExecutablePath(path);
        YPlatformHoldExecutable();
        if (script.beforeEntry && !script.beforeEntry())
            _exit(124);
        try {
            Driver driver(std::move(script), log);
            g_driver = &driver;
            std::vector<std::string> args = arguments;
            args.insert(args.begin(), path);
            std::vector<char*> argv = CStrings(args);
            {
                YProgramGlobals globals(YGetEmbeddedResources());
                YPrepareProgram();
                YRegisterWindowSystemFactory(&MakeDrivenWindowSystem);
                result = YEntryMain(int(args.size()), argv.data());
                YGetFontEngine().Stop();
            }
        } catch (...) {
            result = 201;
        }
        std::fflush(nullptr);
        _exit(result & 0xFF);
    }
    return pid;
}

inline Ending RunEntry(const std::string& path, const std::vector<std::string>& arguments,
                       Script script, const std::string& log, double seconds)
{
    const pid_t pid = StartEntry(path, arguments, std::move(script), log);
    if (pid < 0)
        return {};
    return Reap(pid, seconds);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every file and folder below folder ('/' after a folder, a link as itself); none when it does not
// exist.
inline std::set<std::string> SandboxTree(const std::string& folder)
{
    std::set<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string()
                     + (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    return names;
}

// Flips 40 bytes in the middle of the last entry's stored bytes of the library at path; its index
// and the index's digest stay sound.
inline void DamageLastEntry(const std::string& path)
{
    int64_t start = 0, end = 0;
    {
        YLargeResourceLibrary library;
        library.GetFileStream().Open(YFromSystemText(path), Y_FILE_READ);
        library.Open(&library.GetFileStream());
        YList<YXMLItem*> files;
        library.CollectSubItems("file", files);
        for (YXMLItem* file : files)
            start = std::max(start, file->GetAttribute("filestart", "0").ToInt64(10));
        end = library.GetEntriesEnd();
    }
    ASSERT_GT(end - start, 200);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const int64_t at = start + (end - start) / 2;
    std::string bytes(40, '\0');
    file.seekg(at);
    file.read(bytes.data(), std::streamsize(bytes.size()));
    for (char& byte : bytes)
        byte = char(byte ^ 0x5A);
    file.seekp(at);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(file.good());
}

// What an update package says when it finds no installation of its product.
inline constexpr const char* kNoInstallationText =
    "No installation has been found on this computer. You either didn't install the software or "
    "a buggy antivirus/registry cleaner removed important components. Please reinstall the "
    "software.";

// The built ysetup and the demo product's sources.
inline std::string Executable() { return Y_SETUP_EXECUTABLE; }
inline std::string DemoFolder() { return Y_TEST_SOURCE_DIR "/examples/demo"; }

class YWholeProgramTest : public ::testing::Test {
protected:
    YWholeProgramTest()
    {
        // The program's own style only: no style file may lie in the current directory.
        fs::current_path(m_box.Path());
    }

    std::string Path(const std::string& relative = "") const { return m_box.Path(relative); }
    std::string Root(const std::string& relative) const { return m_box.Path("root/" + relative); }
    std::string Main(const std::string& relative = "") const
    {
        return Root("opt/Quillmere Notes") + (relative.empty() ? "" : "/" + relative);
    }
    static YString Y(const std::string& text) { return YFromSystemText(text); }

    // The demo's installer in build/: its definition with the update server's address (and each
    // text of changes replaced by its value), the payload, its digest and the real program in
    // front of it.
    void BuildInstaller(const std::map<std::string, std::string>& changes = {})
    {
        std::string definition = ReadFile(DemoFolder() + "/install.xml");
        for (const auto& [from, to] : changes) {
            const size_t found = definition.find(from);
            ASSERT_NE(found, std::string::npos) << from;
            definition.replace(found, from.size(), to);
        }
        const std::string opening = "<install ";
        const size_t at = definition.find(opening);
        ASSERT_NE(at, std::string::npos);
        definition.insert(at + opening.size(), "updateaddress=\"" + m_server.Address() + "\" ");
        m_box.WriteFile("build/install.xml", definition);
        YPackBuild(Y(Path("build/install.xml")), Y(DemoFolder() + "/files"), Y(Path("build/setup.dat")));
        YPackWriteMD5(Y(Path("build/setup.dat")));
        YPackWriteSfx(Y(Executable()), Y(Path("build/setup.dat")), Y(Path("build/quillmere-setup")));
        fs::permissions(Path("build/quillmere-setup"), fs::perms(0755));
    }

    // Packs folder's "install.xml" and "files" into folder/library; with program, also the program
    // carrying it (executable), as an update package run from the disk.
    void Pack(const std::string& folder, const std::string& library,
              const std::string& program = "")
    {
        YPackBuild(Y(Path(folder + "/install.xml")), Y(Path(folder + "/files")),
                   Y(Path(folder + "/" + library)));
        if (program.empty())
            return;
        YPackWriteSfx(Y(Executable()), Y(Path(folder + "/" + library)),
                      Y(Path(folder + "/" + program)));
        fs::permissions(Path(folder + "/" + program), fs::perms(0755));
    }

    // A person pressing button whenever the window named window is up.
    static Script Pressing(const std::string& window, const std::string& button)
    {
        Script script;
        script.act = [window, button](Driver& driver, YControl& shown) {
            if (Utf8(shown.GetName()) == window)
                driver.Press(shown, button, button);
        };
        return script;
    }

    // A person accepting every default of the wizard; the update search at the end finds nothing.
    static void AcceptDefaults(Driver& driver, YControl& window);
    Ending Install()
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    // Every default accepted; a failed installation ends on its page, left with Exit.
    Ending InstallOrFail() { return InstallOrFail(Path("build/quillmere-setup")); }
    Ending InstallOrFail(const std::string& installer)
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            if (wizard && wizard->GetCurrentPage()
                && Utf8(wizard->GetCurrentPage()->GetName()) == "onerror") {
                driver.Press(window, "Exit", "onerror");
                return;
            }
            AcceptDefaults(driver, window);
        };
        return Entry(installer, {}, std::move(script));
    }
    // The installer, left with Exit at its first page.
    Ending StartInstallerAndLeave()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            if (dynamic_cast<YSetupWindow*>(&window))
                driver.Press(window, "Exit", "exit");
        };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    Ending Entry(const std::string& path, const std::vector<std::string>& arguments, Script script)
    {
        fs::remove(Path("log"));
        return RunEntry(path, arguments, std::move(script), Path("log"), 60);
    }
    std::vector<std::string> Log() const { return Lines(ReadFile(Path("log"))); }
    // The folders every system has before anything is installed.
    void MakeSystemFolders()
    {
        for (const char* folder : {"root/opt", "root/var/lib", "root/usr/share/applications",
                                   "root/usr/share/desktop", "home/Desktop"})
            m_box.MakeDirectory(folder);
    }
    // Everything below the system root and the home folder, "root/" and "home/" before it.
    std::set<std::string> Sandbox() const
    {
        std::set<std::string> names;
        for (const char* part : {"root", "home"})
            for (const std::string& name : SandboxTree(Path(part)))
                names.insert(std::string(part) + "/" + name);
        return names;
    }
    // The names of Sandbox() that hold part (a temporary's marker).
    std::set<std::string> SandboxNamesWith(const std::string& part) const
    {
        std::set<std::string> found;
        for (const std::string& name : Sandbox())
            if (name.find(part) != std::string::npos)
                found.insert(name);
        return found;
    }
    // The system root and the home folder as they are, kept in the folder copy; and put back.
    void SaveSandbox(const std::string& copy)
    {
        fs::remove_all(Path(copy));
        m_box.MakeDirectory(copy);
        for (const char* part : {"root", "home"})
            fs::copy(Path(part), Path(copy + "/" + part),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void RestoreSandbox(const std::string& copy)
    {
        for (const char* part : {"root", "home"}) {
            fs::remove_all(Path(part));
            fs::copy(Path(copy + "/" + part), Path(part),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
    }
    std::string Out() const { return ReadFile(Path("log.out")); }
    std::string Err() const { return ReadFile(Path("log.err")); }

    YTestSandbox m_box;
    YUpdateFixtureServer m_server{m_box.Path("server")};
};

inline void YWholeProgramTest::AcceptDefaults(Driver& driver, YControl& window)
{
    auto* wizard = dynamic_cast<YSetupWindow*>(&window);
    if (!wizard || !wizard->GetCurrentPage())
        return;
    const std::string page = Utf8(wizard->GetCurrentPage()->GetName());
    if (page == "processing")
        return;
    if (page == "onsuccess") {
        driver.Press(window, "Exit", page);
        return;
    }
    if (auto* licence = dynamic_cast<YLicenceSetupPage*>(wizard->GetCurrentPage()))
        if (licence->GetAgreementBox()->GetCheck() != 1) {
            driver.Press(window, "licenceagree", page);
            return;
        }
    driver.Press(window, "Next", page);
}

} // namespace e2e
