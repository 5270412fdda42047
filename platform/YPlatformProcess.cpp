#include "platform/YPlatformProcess.h"

#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// waitpid, repeated when a signal interrupts it; the exit status, or -1 when it cannot be had.
int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

struct ExecutableOverride {
    std::mutex lock;
    std::string path;
};

ExecutableOverride& Override()
{
    static ExecutableOverride instance;
    return instance;
}

} // namespace

namespace {

// Starts program (searched in $PATH with search) with argv = {shown, arguments...}; keep is a
// descriptor the child is to hold open (-1: none).
int ProcessSpawnProgram(const std::string& program, bool search, const std::string& shown, int keep,
                 const std::vector<std::string>& arguments, const std::string& workingDirectory,
                 bool wait, int& exitCode)
{
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(shown);
    for (const std::string& argument : arguments)
        texts.push_back(argument);
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    FileActions actions;
    if (!workingDirectory.empty()) {
        YPlatformFileStatus status;
        std::string directory = YPlatformNativePath(workingDirectory);
        if (YPlatformGetStatus(directory, true, status) == 0 &&
            status.kind == YPlatformFileKind::Directory) {
            int error = posix_spawn_file_actions_addchdir_np(actions.Get(), directory.c_str());
            if (error != 0)
                return error;
        }
    }
    // Duplicated onto itself, it loses its close-on-exec flag in the child alone.
    if (keep >= 0) {
        if (int error = posix_spawn_file_actions_adddup2(actions.Get(), keep, keep))
            return error;
    }

    pid_t pid = 0;
    int error = search ? posix_spawnp(&pid, program.c_str(), actions.Get(), nullptr, argv.data(),
                                      environ)
                       : posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(),
                                     environ);
    if (error != 0)
        return error;
    if (wait) {
        exitCode = WaitFor(pid);
    } else {
        exitCode = 0;
        std::thread([pid] { WaitFor(pid); }).detach();
    }
    return 0;
}

} // namespace

int YPlatformSpawn(const std::string& file, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory, bool wait, int& exitCode)
{
    const std::string program = YPlatformNativePath(file);
    return ProcessSpawnProgram(program, true, program, -1, arguments, workingDirectory, wait, exitCode);
}

int YPlatformSpawnOpenFile(int fd, const std::string& shownName,
                           const std::vector<std::string>& arguments,
                           const std::string& workingDirectory, bool wait, int& exitCode)
{
    if (fd < 0)
        return EBADF;
    // The child runs what the descriptor holds, whatever its name leads to meanwhile. A script's
    // interpreter opens the same path after the exec, so for a script alone the descriptor stays
    // open in the child (a program is loaded before close-on-exec applies).
    bool script = false;
    YPlatformIsProgram(fd, &script);
    const std::string program = "/proc/self/fd/" + std::to_string(fd);
    return ProcessSpawnProgram(program, false, shownName, script ? fd : -1, arguments,
                               workingDirectory, wait, exitCode);
}

std::string YPlatformExecutablePath()
{
    {
        ExecutableOverride& current = Override();
        std::lock_guard guard(current.lock);
        if (!current.path.empty())
            return current.path;
    }
    std::string path(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return {};
        if (size_t(n) < path.size()) {
            path.resize(size_t(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void YPlatformSetExecutablePath(const std::string& path)
{
    ExecutableOverride& current = Override();
    std::lock_guard guard(current.lock);
    current.path = path;
}
