#pragma once
// Test helper: an Xvfb server of our own on a display number it picks itself (-displayfd), ready
// once it has reported the number and its socket exists; stopped by its process id. Throws
// std::runtime_error when Xvfb is missing or does not come up, so tests fail instead of skipping.
#include <cerrno>
#include <chrono>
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
        std::string number;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.empty() || number.back() != '\n') {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd poller{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&poller, 1, int(left.count())) <= 0)
                break;
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            Stop();
            throw std::runtime_error("Xvfb is missing or did not report its display");
        }
        number.pop_back();
        m_display = ":" + number;
        std::string socket = "/tmp/.X11-unix/X" + number;
        struct stat info{};
        for (int i = 0; i < 200 && stat(socket.c_str(), &info) != 0; ++i)
            usleep(10000);
        if (stat(socket.c_str(), &info) != 0) {
            Stop();
            throw std::runtime_error("Xvfb's socket " + socket + " did not appear");
        }
    }
    ~YXvfbServer() { Stop(); }
    YXvfbServer(const YXvfbServer&) = delete;
    YXvfbServer& operator=(const YXvfbServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    static constexpr int kReportFd = 3;

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};
