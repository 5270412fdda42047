#pragma once
// Test helper: a Python HTTP server on 127.0.0.1, on a port it picks and announces in its first
// line ("... port N ..."), stopped by its process id when the object goes. Either Python's own
// "http.server" over a folder, or the tests' configurable server tests/support/yhttp_fixture.py.
// A missing python3 is an error the test reports, never a skip.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/YTestPython.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

class PythonHTTPServer {
public:
    // "python3 -m http.server" serving directory.
    static std::vector<std::string> ServeFolder(const std::string& directory)
    {
        return {"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", directory};
    }
    // yhttp_fixture.py with its JSON configuration; script is its path.
    static std::vector<std::string> Fixture(const std::string& script, const std::string& config)
    {
        return {script, config};
    }

    // Starts "python3 -u" with the arguments and waits for the announcement.
    explicit PythonHTTPServer(const std::vector<std::string>& arguments)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            m_error = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {YTestPython(), "-u"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int failed = posix_spawnp(&m_pid, YTestPython(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_output = out[0];
        if (failed != 0) {
            m_pid = -1;
            m_error = std::string("python3 could not be started: ") + std::strerror(failed);
            return;
        }
        ReadPort();
    }
    PythonHTTPServer(const PythonHTTPServer&) = delete;
    PythonHTTPServer& operator=(const PythonHTTPServer&) = delete;
    ~PythonHTTPServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    // Empty once the server listens, else why it does not.
    const std::string& Error() const { return m_error; }
    uint16_t Port() const { return m_port; }

private:
    // The first line names "port N". The limit only turns a server that never starts into a
    // failure instead of a hang.
    void ReadPort()
    {
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd entry{m_output, POLLIN, 0};
            char piece[256];
            ssize_t got = poll(&entry, 1, 60000) > 0 ? read(m_output, piece, sizeof piece) : -1;
            if (got <= 0) {
                m_error = "the python3 server did not announce its port: " + line;
                return;
            }
            line.append(piece, size_t(got));
        }
        size_t at = line.find(" port ");
        m_port = at == std::string::npos ? 0 : uint16_t(std::stoi(line.substr(at + 6)));
        if (m_port == 0)
            m_error = "unexpected announcement: " + line;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    uint16_t m_port = 0;
    std::string m_error;
};
