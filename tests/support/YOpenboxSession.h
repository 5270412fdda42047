#pragma once
// Test helper: an Xvfb server of its own with openbox managing it, as on a person's desktop. The
// window manager runs with a generated configuration (one desktop, nothing of the user's, Alt+F4
// closing the focused window) and counts as up once its check window names itself on the root
// (_NET_SUPPORTING_WM_CHECK) and it has framed a window of the helper's. MissingReason tells a
// test to skip when Xvfb or openbox is not installed; one installed that ends, or is not up by
// the test's deadline (YTestDeadline.h), throws.
#include "platform/YPlatformClock.h"
#include "platform/YX11Probe.h"
#include "tests/support/YTestDeadline.h"
#include "tests/support/YXvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class YOpenboxSession {
public:
    // Empty when the session can run, else what is missing.
    static std::string MissingReason()
    {
        for (const char* program : {"Xvfb", "openbox"})
            if (!OnPath(program))
                return std::string(program) + " is not installed";
        return {};
    }

    YOpenboxSession() : m_server(std::make_unique<YXvfbServer>())
    {
        char pattern[] = "/tmp/y-openbox-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make the window manager's folder");
        m_folder = pattern;
        const std::string rc = m_folder + "/rc.xml";
        std::ofstream(rc) << kConfiguration;
        const std::string display = m_server->Display();
        // Nothing of the user's desktop: its own configuration and folders. Made before the
        // fork, as only async-signal-safe calls may come between it and exec.
        std::vector<std::string> settings;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("HOME=", 0) != 0 &&
                text.rfind("XDG_", 0) != 0)
                settings.push_back(text);
        }
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="})
            settings.push_back(name + m_folder);
        settings.push_back("DISPLAY=" + display);
        std::vector<char*> environment;
        for (std::string& text : settings)
            environment.push_back(text.data());
        environment.push_back(nullptr);
        const char* argv[] = {"openbox", "--config-file", rc.c_str(), "--sm-disable", nullptr};
        int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (dup2(devnull, 1) < 0 || dup2(devnull, 2) < 0)
                _exit(127);
            execvpe("openbox", const_cast<char* const*>(argv), environment.data());
            _exit(127);
        }
        if (devnull >= 0)
            close(devnull);
        if (m_pid < 0) {
            Stop();
            throw std::runtime_error("cannot start openbox");
        }
        // However slowly a loaded machine starts it, openbox is waited for until the test's
        // deadline; one that ends first fails at once.
        m_probe = std::make_unique<YX11Probe>(display);
        while (!m_probe->HasWindowManager()) {
            int status = 0;
            const bool ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (ended)
                m_pid = -1;  // reaped: nothing left to stop
            if (ended || YTestMillisecondsLeft() <= 0) {
                Stop();
                throw std::runtime_error("openbox did not take the display " + display);
            }
            usleep(5000);
        }
        // The check window comes before the window manager takes windows, and one mapped in
        // between stays unmanaged: up once a fresh window of ours is put into a frame.
        for (bool framed = false; !framed;) {
            unsigned long window = m_probe->CreateWindow({0, 0, 10, 10}, "y-openbox-ready");
            const int64_t patience = YPlatformMilliseconds() + 300;
            while (!(framed = m_probe->GetParent(window) != m_probe->GetRoot()) &&
                   YPlatformMilliseconds() < patience)
                usleep(5000);
            m_probe->DestroyWindow(window);
            if (!framed && YTestMillisecondsLeft() <= 0) {
                Stop();
                throw std::runtime_error("openbox does not manage windows on " + display);
            }
        }
    }
    ~YOpenboxSession() { Stop(); }
    YOpenboxSession(const YOpenboxSession&) = delete;
    YOpenboxSession& operator=(const YOpenboxSession&) = delete;

    const std::string& Display() const { return m_server->Display(); }
    // A client of the session's display that acts as a person and reads the server.
    YX11Probe& Probe() { return *m_probe; }

private:
    static constexpr const char* kConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse><dragThreshold>1</dragThreshold></mouse>
</openbox_config>
)";

    static bool OnPath(const char* program)
    {
        const char* path = std::getenv("PATH");
        std::string list = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            std::string candidate = list.substr(start, end - start) + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return true;
            start = end + 1;
        }
        return false;
    }

    void Stop()
    {
        m_probe.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
            m_folder.clear();
        }
    }

    std::unique_ptr<YXvfbServer> m_server;
    std::unique_ptr<YX11Probe> m_probe;
    std::string m_folder;
    pid_t m_pid = -1;
};
