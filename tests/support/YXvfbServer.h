#pragma once
// Test helper: an Xvfb server of our own on a display number it picks itself (-displayfd), ready
// once it has reported the number and its socket exists; stopped by its process id. Throws
// std::runtime_error when Xvfb is missing or ends (at once) or is not up by the test's deadline
// (YTestDeadline.h), so tests fail instead of skipping.
#include "tests/support/YTestDeadline.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class YXvfbServer {
public:
    YXvfbServer()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::string fd = std::to_string(kReportFd);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        // Only async-signal-safe calls between fork and exec. The server dies with the test
        // (a crashed or killed test must not leave it holding a display and the test's output),
        // and its output goes nowhere: an inherited stdout would keep CTest waiting.
        int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The child's end must survive exec; dup2 onto a fixed number clears close-on-exec.
            if (dup2(fds[1], kReportFd) < 0 || dup2(devnull, 1) < 0 || dup2(devnull, 2) < 0)
                _exit(127);
            execvp("Xvfb", const_cast<char* const*>(argv));
            _exit(127);
        }
        int failed = m_pid < 0 ? errno : 0;
        if (devnull >= 0)
            close(devnull);
        close(fds[1]);
        if (failed != 0) {
            close(fds[0]);
            m_pid = -1;
            throw std::runtime_error(std::string("cannot start Xvfb: ") + std::strerror(failed));
        }
        // However slowly a loaded machine starts it, the server is waited for until the test's
        // deadline; one that ends first (a missing program exits at once) fails at once.
        std::string number;
        bool closed = false;
        while (!closed && (number.empty() || number.back() != '\n')) {
            pollfd poller{fds[0], POLLIN, 0};
            const int64_t left = YTestMillisecondsLeft();
            if (left <= 0)
                break;
            const int ready = poll(&poller, 1, int(std::min<int64_t>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) == 1)
                number += c;
            else
                closed = true;
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            // A server that closed its end without a number has ended, or is about to.
            std::string ended = Ended();
            while (closed && ended.empty() && YTestMillisecondsLeft() > 0) {
                usleep(1000);
                ended = Ended();
            }
            Stop();
            throw std::runtime_error(
                !ended.empty() ? ended : "Xvfb did not report its display by the test's deadline");
        }
        number.pop_back();
        m_display = ":" + number;
        const std::string socket = "/tmp/.X11-unix/X" + number;
        struct stat info{};
        while (stat(socket.c_str(), &info) != 0) {
            std::string ended = Ended();
            if (ended.empty() && YTestMillisecondsLeft() <= 0)
                ended = "Xvfb's socket " + socket + " did not appear by the test's deadline";
            if (!ended.empty()) {
                Stop();
                throw std::runtime_error(ended);
            }
            usleep(10000);
        }
    }
    ~YXvfbServer() { Stop(); }
    YXvfbServer(const YXvfbServer&) = delete;
    YXvfbServer& operator=(const YXvfbServer&) = delete;

    const std::string& Display() const { return m_display; }
    // Ends the server at once, as a crash would: its clients lose their connection.
    void Kill() { Stop(SIGKILL); }

private:
    static constexpr int kReportFd = 3;

    // Why the server is gone when it has ended, else empty.
    std::string Ended()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid)
            return {};
        m_pid = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            return "Xvfb is missing";
        return "Xvfb ended before it took a display (" +
               (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status))) +
               ")";
    }

    void Stop(int signal = SIGTERM)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};
