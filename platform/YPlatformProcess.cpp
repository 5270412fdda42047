#include "platform/YPlatformProcess.h"

#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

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
    int held = -1;  // the descriptor YPlatformHoldExecutable keeps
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

namespace {

constexpr const char* kProcessSelfImage = "/proc/self/exe";
// What the system adds to the name of an executable whose name has been removed.
constexpr const char* kProcessDeletedSuffix = " (deleted)";

// The overflow-safe end of [offset, offset + size); false when it cannot be a place in a file.
bool ProcessReach(uint64_t offset, uint64_t size, uint64_t& end)
{
    constexpr uint64_t kLimit = uint64_t(1) << 62;
    if (offset > kLimit || size > kLimit)
        return false;
    end = std::max(end, offset + size);
    return true;
}

template <class Record> bool ProcessReadAt(int fd, uint64_t offset, Record& record)
{
    return pread(fd, &record, sizeof record, off_t(offset)) == ssize_t(sizeof record);
}

template <class Header, class Segment, class Section> int64_t ProcessElfImageSize(int fd)
{
    // More entries than any program has: a header that claims them is no program.
    constexpr uint64_t kMaxEntries = 1 << 20;
    Header header;
    struct stat file {};
    if (!ProcessReadAt(fd, 0, header) || header.e_ehsize < sizeof header || fstat(fd, &file) != 0)
        return -1;
    // The count of segments kept elsewhere: not worth reading.
    if (header.e_phnum == PN_XNUM)
        return -1;
    const uint64_t size = uint64_t(file.st_size);
    uint64_t end = header.e_ehsize;
    if (header.e_phnum > 0
        && (header.e_phentsize < sizeof(Segment)
            || !ProcessReach(header.e_phoff, uint64_t(header.e_phnum) * header.e_phentsize, end)))
        return -1;
    uint64_t sections = 0;
    if (header.e_shoff != 0) {
        if (header.e_shentsize < sizeof(Section))
            return -1;
        sections = header.e_shnum;
        // Past 0xff00 sections the count is the first section's size.
        if (sections == 0) {
            Section first;
            if (header.e_shoff >= size || size - header.e_shoff < sizeof first)
                sections = 1;  // cut off before it: that much is declared all the same
            else if (ProcessReadAt(fd, header.e_shoff, first))
                sections = first.sh_size;
            else
                return -1;
        }
        if (sections > kMaxEntries
            || !ProcessReach(header.e_shoff, sections * header.e_shentsize, end))
            return -1;
    }
    // Tables the file no longer holds: the file was cut short, and the image is what the header
    // declares. A program still starts without its unloaded tail (the section headers).
    if (end > size)
        return int64_t(end);
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        Segment segment;
        if (!ProcessReadAt(fd, header.e_phoff + i * header.e_phentsize, segment)
            || !ProcessReach(segment.p_offset, segment.p_filesz, end))
            return -1;
    }
    for (uint64_t i = 0; i < sections; ++i) {
        Section section;
        if (!ProcessReadAt(fd, header.e_shoff + i * header.e_shentsize, section))
            return -1;
        if (section.sh_type != SHT_NOBITS && !ProcessReach(section.sh_offset, section.sh_size, end))
            return -1;
    }
    return int64_t(end);
}

} // namespace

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
        ssize_t n = readlink(kProcessSelfImage, path.data(), path.size());
        if (n < 0)
            return {};
        if (size_t(n) < path.size()) {
            path.resize(size_t(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    // A program whose file was deleted (an uninstaller that removed itself meanwhile) still has
    // the folder and the name it was started as.
    const size_t suffix = std::strlen(kProcessDeletedSuffix);
    struct stat image {};
    if (path.size() > suffix && path.compare(path.size() - suffix, suffix, kProcessDeletedSuffix) == 0
        && stat(kProcessSelfImage, &image) == 0 && image.st_nlink == 0)
        path.resize(path.size() - suffix);
    return path;
}

void YPlatformSetExecutablePath(const std::string& path)
{
    ExecutableOverride& current = Override();
    std::lock_guard guard(current.lock);
    current.path = path;
    if (current.held >= 0)
        close(std::exchange(current.held, -1));
}

bool YPlatformHoldExecutable()
{
    ExecutableOverride& current = Override();
    std::lock_guard guard(current.lock);
    if (current.held >= 0)
        return false;
    int fd = -1;
    if (YPlatformOpenRegularFile(current.path.empty() ? kProcessSelfImage : current.path, fd) != 0)
        return false;
    current.held = fd;
    return true;
}

void YPlatformReleaseExecutable()
{
    ExecutableOverride& current = Override();
    std::lock_guard guard(current.lock);
    if (current.held >= 0)
        close(std::exchange(current.held, -1));
}

int YPlatformOpenExecutable(int& fd)
{
    fd = -1;
    ExecutableOverride& current = Override();
    std::lock_guard guard(current.lock);
    if (current.held >= 0)
        return YPlatformReopenForReading(current.held, fd);
    return YPlatformOpenRegularFile(current.path.empty() ? kProcessSelfImage : current.path, fd);
}

bool YPlatformExecutableRemoved()
{
    const std::string name = YPlatformExecutablePath();
    int fd = -1;
    if (name.empty() || YPlatformOpenExecutable(fd) != 0)
        return false;
    struct stat image {};
    const bool measured = fstat(fd, &image) == 0;
    close(fd);
    if (!measured)
        return false;
    if (image.st_nlink == 0)
        return true;
    struct stat named {};
    if (stat(name.c_str(), &named) != 0)
        return errno == ENOENT;
    return named.st_dev != image.st_dev || named.st_ino != image.st_ino;
}

int64_t YPlatformProgramImageSize(int fd)
{
    unsigned char ident[EI_NIDENT];
    if (pread(fd, ident, sizeof ident, 0) != ssize_t(sizeof ident)
        || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return -1;
    // Only the byte order this program reads its own numbers in.
    constexpr unsigned char kOwnOrder =
        __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != kOwnOrder)
        return -1;
    if (ident[EI_CLASS] == ELFCLASS64)
        return ProcessElfImageSize<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(fd);
    if (ident[EI_CLASS] == ELFCLASS32)
        return ProcessElfImageSize<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(fd);
    return -1;
}
