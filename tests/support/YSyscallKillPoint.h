#pragma once
// Test helper of the killed runs: a kill -9 of the whole process at an exact point between two of
// its steps, from outside the program. A seccomp filter hands every call that makes a folder,
// removes or renames an entry of the file system (mkdirat, unlinkat, renameat2, and where the
// processor has them mkdir, unlink, rmdir, rename, renameat), sets a mode (fchmod, fchmodat) or
// writes at an offset (pwrite64: the lock's note) to a watching thread (the filter's user
// notification); the watcher lets each call go on, except the first one the test's choice picks,
// at which it kills the process before the call is made. Installed in a child process while it
// has one thread; every thread made afterwards inherits the filter. Needs Linux 5.5 or later
// (YSyscallKillPointUnsupported says).
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The call the watcher is asked about: what it does, and the last names of the paths it is given.
struct YSyscallKillCall {
    enum Kind { Remove, RemoveFolder, Rename, MakeFolder, SetMode, Write } kind = Remove;
    std::string name;     // the entry removed, made, given a mode or written, or renamed from
    std::string newName;  // renamed to
};

namespace ysyscallkill {

// The path at address in this process, copied by the system a page at a time: the thread that
// made the call waits in it, and a copy the system makes is no unsynchronised read of its memory
// (which a thread checker would take for a race).
inline std::string CallPath(unsigned long long address)
{
    std::string text;
    constexpr size_t kPage = 4096, kMost = 4096;
    while (address != 0 && text.size() < kMost) {
        char chunk[kPage];
        const size_t size = kPage - size_t(address % kPage);
        iovec local{chunk, size};
        iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size};
        const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got <= 0)
            break;
        const size_t end = strnlen(chunk, size_t(got));
        text.append(chunk, end);
        if (end < size_t(got))
            break;
        address += static_cast<unsigned long long>(got);
    }
    return text;
}

inline std::string LastNameOf(std::string text)
{
    if (text.empty())
        return text;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

inline std::string LastName(unsigned long long address) { return LastNameOf(CallPath(address)); }

// The last name of the file open at descriptor fd in this process ("" when it has none).
inline std::string DescriptorName(unsigned long long fd)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%llu", fd);
    const ssize_t size = readlink(link, target, sizeof target - 1);
    return size > 0 ? LastNameOf(std::string(target, size_t(size))) : std::string();
}

// Processors whose calls the filter knows (newer ones have only the "at" forms of the calls).
#if defined(__x86_64__)
inline constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr uint32_t kAuditArch = 0;
#endif

inline YSyscallKillCall Describe(const seccomp_data& data)
{
    YSyscallKillCall call;
    const auto* a = data.args;
    switch (data.nr) {
#ifdef __NR_unlink
    case __NR_unlink: call.name = LastName(a[0]); break;
#endif
#ifdef __NR_rmdir
    case __NR_rmdir: call.kind = YSyscallKillCall::RemoveFolder; call.name = LastName(a[0]); break;
#endif
#ifdef __NR_mkdir
    case __NR_mkdir: call.kind = YSyscallKillCall::MakeFolder; call.name = LastName(a[0]); break;
#endif
    case __NR_mkdirat: call.kind = YSyscallKillCall::MakeFolder; call.name = LastName(a[1]); break;
    case __NR_fchmod:
        call.kind = YSyscallKillCall::SetMode;
        call.name = DescriptorName(a[0]);
        break;
    case __NR_fchmodat: call.kind = YSyscallKillCall::SetMode; call.name = LastName(a[1]); break;
    case __NR_pwrite64:
        call.kind = YSyscallKillCall::Write;
        call.name = DescriptorName(a[0]);
        break;
    case __NR_unlinkat:
        call.kind =
            (a[2] & AT_REMOVEDIR) ? YSyscallKillCall::RemoveFolder : YSyscallKillCall::Remove;
        call.name = LastName(a[1]);
        break;
#ifdef __NR_rename
    case __NR_rename:
        call.kind = YSyscallKillCall::Rename;
        call.name = LastName(a[0]);
        call.newName = LastName(a[1]);
        break;
#endif
    default:  // renameat, renameat2
        call.kind = YSyscallKillCall::Rename;
        call.name = LastName(a[1]);
        call.newName = LastName(a[3]);
        break;
    }
    return call;
}

} // namespace ysyscallkill

// The exit status of a process whose system does not let watched calls go on.
inline constexpr int kYKillPointRefused = 123;

namespace ysyscallkill {

// Installs the filter (the calls it hands on go to a listener) and starts the watcher thread,
// which gives each such call to seen, on the watcher, and then lets it go on. seen makes none of
// the watched calls: it would wait on itself. False when the system refuses (nothing changed,
// errno says why).
inline bool Watch(sock_filter* filter, size_t length,
                  std::function<void(const seccomp_notif&)> seen)
{
    sock_fprog program{static_cast<unsigned short>(length), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const int listener = int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                     SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    if (listener < 0)
        return false;
    std::thread([listener, seen = std::move(seen)] {
        for (;;) {
            seccomp_notif request{};
            if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == EINTR || errno == ENOENT)
                    continue;
                return;
            }
            // The caller waits until answered: its paths are still in place.
            seen(request);
            seccomp_notif_resp response{};
            response.id = request.id;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            // A system that cannot let the call go on (before Linux 5.5) would leave it waiting:
            // the process ends with kYKillPointRefused instead.
            if (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT)
                _exit(kYKillPointRefused);
        }
    }).detach();
    return true;
}

} // namespace ysyscallkill

// Installs the filter and starts the watcher: false when the system refuses (nothing changed,
// errno says why). at is asked on the watcher thread for every such call until it says yes. The
// call waits while at runs: an at that waits holds the process at that call, alive (every other
// watched call of it waits too).
inline bool YKillAtSyscall(std::function<bool(const YSyscallKillCall&)> at)
{
    if (ysyscallkill::kAuditArch == 0) {
        errno = ENOSYS;
        return false;
    }
#define Y_KILL_WATCH(nr) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1), \
                         BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ysyscallkill::kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_unlink
        Y_KILL_WATCH(__NR_unlink),
#endif
#ifdef __NR_rmdir
        Y_KILL_WATCH(__NR_rmdir),
#endif
#ifdef __NR_mkdir
        Y_KILL_WATCH(__NR_mkdir),
#endif
        Y_KILL_WATCH(__NR_mkdirat),
#ifdef __NR_rename
        Y_KILL_WATCH(__NR_rename),
#endif
#ifdef __NR_renameat
        Y_KILL_WATCH(__NR_renameat),
#endif
        Y_KILL_WATCH(__NR_unlinkat),
        Y_KILL_WATCH(__NR_renameat2),
        Y_KILL_WATCH(__NR_fchmod),
        Y_KILL_WATCH(__NR_fchmodat),
        Y_KILL_WATCH(__NR_pwrite64),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
#undef Y_KILL_WATCH
    return ysyscallkill::Watch(filter, sizeof filter / sizeof filter[0],
                               [at = std::move(at)](const seccomp_notif& request) {
                                   if (at(ysyscallkill::Describe(request.data)))
                                       kill(getpid(), SIGKILL);
                               });
}

// Why this system cannot stop a process at a watched call and let the others go on; "" when it
// can. Probed once, in a child process that makes one watched call: where the filter or its
// listener is refused (an old kernel, a sandboxing kernel, a listener already in place) or the
// call cannot be let go on, the tests that need the kill point skip, saying so.
inline const std::string& YSyscallKillPointUnsupported()
{
    static const std::string reason = [] {
        int channel[2];
        if (pipe(channel) != 0)
            return std::string("no pipe for the probe: ") + std::strerror(errno);
        const pid_t pid = fork();
        if (pid < 0)
            return std::string("no process for the probe: ") + std::strerror(errno);
        if (pid == 0) {
            close(channel[0]);
            if (!YKillAtSyscall([](const YSyscallKillCall&) { return false; })) {
                const std::string text = std::string("seccomp user notification is refused: ")
                                         + std::strerror(errno);
                if (write(channel[1], text.data(), text.size()) < 0)
                    _exit(2);
                _exit(1);
            }
            // A watched call that fails by itself once it is let go on.
            unlinkat(AT_FDCWD, "/nonexistent/ysyscallkill-probe", 0);
            _exit(0);
        }
        close(channel[1]);
        int status = 0;
        bool ended = false;
        // Generous: a loaded machine answers the one call in well under a second.
        for (int waited = 0; waited < 3000 && !ended; ++waited) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                usleep(10000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(channel[0]);
        if (!ended)
            return std::string("a watched call was never answered");
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return std::string();
        if (WIFEXITED(status) && WEXITSTATUS(status) == kYKillPointRefused)
            return std::string("a watched call cannot be let go on (Linux 5.5 or later needed)");
        return text.empty() ? "the probe ended with status " + std::to_string(status) : text;
    }();
    return reason;
}

// A test that stops the program at a call is skipped, with the reason, where the system cannot.
#define Y_SKIP_WITHOUT_KILL_POINT()                                                        \
    if (!YSyscallKillPointUnsupported().empty())                                           \
        GTEST_SKIP() << "this system cannot stop a process at a call ("                    \
                     << YSyscallKillPointUnsupported() << ")"
