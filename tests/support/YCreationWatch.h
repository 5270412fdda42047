#pragma once
// Test helper of the runs under an open umask: every call of a process that makes a file or a
// folder is written down with the mode it asks for, from outside the program's code. A seccomp
// filter hands each open or openat with O_CREAT or O_TMPFILE, creat, openat2, mkdir and mkdirat
// to a watcher thread, which reads the path from the caller's memory, writes one line
// "<kind> <mode> <path>" (kind "file" or "folder", mode in octal as asked, path made absolute)
// to the record, and lets the call go on. Installed in a child process while it has one thread,
// like the kill point (YSyscallKillPoint.h), whose probe tells whether the system can do it.
#include "tests/support/YSyscallKillPoint.h"

#include <cstdio>
#include <linux/openat2.h>
#include <sstream>
#include <string>
#include <sys/uio.h>
#include <vector>

namespace ycreationwatch {

// A string of another thread or process, read a page at a time (a string may end just before a
// page that is not mapped).
inline std::string ReadString(pid_t pid, unsigned long long address)
{
    std::string text;
    while (text.size() < 8192) {
        char chunk[256];
        const size_t room = 4096 - (address + text.size()) % 4096;
        iovec local{chunk, room < sizeof chunk ? room : sizeof chunk};
        iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address + text.size())),
                     local.iov_len};
        const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (got <= 0)
            break;
        const size_t end = std::string(chunk, size_t(got)).find('\0');
        if (end != std::string::npos)
            return text + std::string(chunk, end);
        text.append(chunk, size_t(got));
    }
    return text;
}

inline std::string ReadLink(const std::string& path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, size_t(n)) : "?";
}

// The path of a call relative to folder (AT_FDCWD: the caller's current folder).
inline std::string Absolute(pid_t pid, long long folder, const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    const std::string base = "/proc/" + std::to_string(pid);
    return ReadLink(int(folder) == AT_FDCWD ? base + "/cwd"
                                            : base + "/fd/" + std::to_string(int(folder)))
           + "/" + path;
}

// O_CREAT, or the bit of O_TMPFILE that is not O_DIRECTORY (an unnamed file).
inline constexpr uint32_t kMaking = O_CREAT | 020000000;

// The line of one watched call ("" for an open that makes nothing).
inline std::string Describe(const seccomp_notif& request)
{
    const auto* a = request.data.args;
    const pid_t pid = pid_t(request.pid);
    const auto line = [](const char* kind, unsigned long long mode, const std::string& path) {
        char text[32];
        std::snprintf(text, sizeof text, "%s %04llo ", kind, mode & 07777);
        return text + path + "\n";
    };
    switch (request.data.nr) {
#ifdef __NR_open
    case __NR_open: return line("file", a[2], Absolute(pid, AT_FDCWD, ReadString(pid, a[0])));
#endif
#ifdef __NR_creat
    case __NR_creat: return line("file", a[1], Absolute(pid, AT_FDCWD, ReadString(pid, a[0])));
#endif
#ifdef __NR_mkdir
    case __NR_mkdir: return line("folder", a[1], Absolute(pid, AT_FDCWD, ReadString(pid, a[0])));
#endif
    case __NR_mkdirat:
        return line("folder", a[2], Absolute(pid, (long long)a[0], ReadString(pid, a[1])));
    case __NR_openat:
        return line("file", a[3], Absolute(pid, (long long)a[0], ReadString(pid, a[1])));
#ifdef __NR_openat2
    case __NR_openat2: {
        open_how how{};
        iovec local{&how, sizeof how};
        iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(a[2])), sizeof how};
        if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != ssize_t(sizeof how))
            return line("file", 07777, "(openat2 not readable)");
        if (!(how.flags & kMaking))
            return std::string();
        return line("file", how.mode, Absolute(pid, (long long)a[0], ReadString(pid, a[1])));
    }
#endif
    default: return std::string();
    }
}

} // namespace ycreationwatch

// Installs the filter and starts the watcher, which appends its lines to record (a descriptor
// open for appending, kept by the watcher). False when the system refuses (errno says why).
inline bool YWatchCreations(int record)
{
    if (ysyscallkill::kAuditArch == 0) {
        errno = ENOSYS;
        return false;
    }
    // Forward jumps only: to the next instruction, past the two that read an open's flags, or to
    // one of the two ends (allow, then notify), whose offsets are known once all is in place.
    enum Target { kNext, kPastFlags, kAllow, kNotify };
    struct Jump { size_t at; Target yes, no; };
    std::vector<sock_filter> filter;
    std::vector<Jump> jumps;
    const auto load = [&filter](size_t offset) {
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(offset)));
    };
    const auto jump = [&](uint16_t test, uint32_t k, Target yes, Target no) {
        jumps.push_back({filter.size(), yes, no});
        filter.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, k, 0, 0));
    };
    // The low word of an argument (little-endian processors).
    const auto argument = [](int n) { return offsetof(seccomp_data, args) + 8 * size_t(n); };
    load(offsetof(seccomp_data, arch));
    jump(BPF_JEQ, ysyscallkill::kAuditArch, kNext, kAllow);
    load(offsetof(seccomp_data, nr));
    // An open makes something only with one of the flags; a call that is not this open goes on
    // with the call's number still loaded.
    const auto opening = [&](uint32_t nr, int flags) {
        jump(BPF_JEQ, nr, kNext, kPastFlags);
        load(argument(flags));
        jump(BPF_JSET, ycreationwatch::kMaking, kNotify, kAllow);
    };
    opening(__NR_openat, 2);
#ifdef __NR_open
    opening(__NR_open, 1);
#endif
    for (const uint32_t nr : {
#ifdef __NR_creat
             uint32_t(__NR_creat),
#endif
#ifdef __NR_mkdir
             uint32_t(__NR_mkdir),
#endif
#ifdef __NR_openat2
             uint32_t(__NR_openat2),
#endif
             uint32_t(__NR_mkdirat)})
        jump(BPF_JEQ, nr, kNotify, kNext);
    const size_t allow = filter.size();
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    for (const Jump& j : jumps) {
        const auto offset = [&](Target target) {
            switch (target) {
            case kNext: return uint8_t(0);
            case kPastFlags: return uint8_t(2);
            case kAllow: return uint8_t(allow - (j.at + 1));
            case kNotify: break;
            }
            return uint8_t(allow + 1 - (j.at + 1));
        };
        filter[j.at].jt = offset(j.yes);
        filter[j.at].jf = offset(j.no);
    }
    return ysyscallkill::Watch(filter.data(), filter.size(), [record](const seccomp_notif& request) {
        const std::string line = ycreationwatch::Describe(request);
        if (!line.empty() && write(record, line.data(), line.size()) < 0)
            _exit(kYKillPointRefused);
    });
}

// One recorded call.
struct YCreation {
    std::string kind;  // "file" or "folder"
    unsigned mode = 0;
    std::string path;
};

inline std::vector<YCreation> YReadCreations(const std::string& text)
{
    std::vector<YCreation> calls;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        YCreation call;
        const size_t first = line.find(' '), second = line.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        call.kind = line.substr(0, first);
        call.mode = unsigned(std::stoul(line.substr(first + 1, second - first - 1), nullptr, 8));
        call.path = line.substr(second + 1);
        calls.push_back(call);
    }
    return calls;
}
