#pragma once
// Test helper of the X11 runs whose server is killed under the program: the program's entry
// function started on a display in a child process, optionally held at one of its file-system
// calls (a seccomp filter, as the killed-run tests use) until the test lets it go on.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSyscallKillPoint.h"
#include "tests/support/YTestDeadline.h"

#include <functional>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const char* kX11LostText = "The connection to the X server was lost.\n";

// The child held at the first watched call that pick chooses: it says so on one pipe and waits
// on the other until the test lets it go on.
class CallHold {
public:
    CallHold()
    {
        if (pipe(m_reached) != 0 || pipe(m_release) != 0)
            throw std::runtime_error("pipe failed");
    }
    ~CallHold()
    {
        for (int fd : {m_reached[0], m_reached[1], m_release[0], m_release[1]})
            close(fd);
    }
    CallHold(const CallHold&) = delete;
    CallHold& operator=(const CallHold&) = delete;

    // The watcher's question, in the child: never a kill.
    std::function<bool(const YSyscallKillCall&)> At(std::function<bool(const YSyscallKillCall&)> pick)
    {
        const int reached = m_reached[1], release = m_release[0];
        auto held = std::make_shared<bool>(false);
        return [=](const YSyscallKillCall& call) {
            if (*held || !pick(call))
                return false;
            *held = true;
            char c = 1;
            if (write(reached, &c, 1) == 1)
                static_cast<void>(read(release, &c, 1));
            return false;
        };
    }
    // Whether the child reached the call before it ended or the test's time ran out.
    bool Reached(pid_t child)
    {
        while (YTestMillisecondsLeft() > 0) {
            pollfd reached{m_reached[0], POLLIN, 0};
            if (poll(&reached, 1, 100) == 1)
                return true;
            // Ended (left waitable for the test's own wait).
            siginfo_t info{};
            if (waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child)
                return false;
        }
        return false;
    }
    void Release()
    {
        char c = 1;
        static_cast<void>(write(m_release[1], &c, 1));
    }

private:
    int m_reached[2];
    int m_release[2];
};

// The program's entry function on the X11 backend of display, in a child process that believes
// it is the executable at path, held at the call at picks (when given). Its output goes to log
// + ".out" and ".err".
inline pid_t StartOnDisplay(const std::string& path, const std::vector<std::string>& arguments,
                            const std::string& display,
                            std::function<bool(const YSyscallKillCall&)> at, const std::string& log)
{
    std::fflush(nullptr);
    const std::string out = log + ".out", err = log + ".err";
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setpgid(0, 0);
    if (!RedirectChildOutput(out, err))
        _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("Y_WINDOW_BACKEND");
    YPlatformSetExecutablePath(path);
    YPlatformHoldExecutable();
    if (at && !YKillAtSyscall(at))
        _exit(124);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), path);
    std::vector<char*> argv = CStrings(args);
    int result = 200;
    try {
        result = YRunProgram(int(args.size()), argv.data());
    } catch (...) {
        result = 201;
    }
    std::fflush(nullptr);
    _exit(result & 0xFF);
}

} // namespace e2e
