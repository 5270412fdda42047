#pragma once
// Test helper for the races of a planted link: a thread swaps a folder for a link to another
// folder and back, over and over, while the test runs an operation in a loop. Each state lasts a
// random while, mostly microseconds, so that the link is there a good share of the time and a
// change can fall between any check and the act after it. YListTree lists a folder's entries with
// their contents, to show that the link's target was left alone.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class YLinkSwapRace {
public:
    // folder (a real folder now or later) is moved to held and a link to target put in its place,
    // then the link removed and the folder moved back. held must lie outside whatever the
    // operation changes.
    YLinkSwapRace(std::string folder, std::string target, std::string held)
        : m_folder(std::move(folder)), m_target(std::move(target)), m_held(std::move(held))
    {
    }

    // Runs operation until the swapper made maxSwaps swaps or seconds passed (the operation at
    // least once); returns how often the operation ran. A swap counts when the link was in place.
    template <class Operation>
    int Run(Operation operation, double seconds = 2.0, int maxSwaps = 10000)
    {
        // Without the held folder's parent no rename could ever take the folder away.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(m_held).parent_path(), ignored);
        std::filesystem::remove_all(m_held, ignored);
        std::atomic<bool> stop{false};
        int dropped = 0;
        // The swapper makes system calls only (no allocation, no library lock): a test that forks
        // while it runs (a whole program started as a child) must not inherit a lock it held.
        std::thread swapper([&] {
            // Seeded: the same pattern of holds each run; the moments still vary with timing.
            std::mt19937 random(0x5eed);
            char aside[4096];
            while (!stop.load(std::memory_order_relaxed) && m_swaps < maxSwaps) {
                const bool moved = rename(m_folder.c_str(), m_held.c_str()) == 0;
                if (symlink(m_target.c_str(), m_folder.c_str()) == 0) {
                    Hold(random);
                    unlink(m_folder.c_str());
                    ++m_swaps;
                }
                // The operation made the folder anew meanwhile: the held one is put aside, and
                // removed once the swapper has stopped.
                if (moved && rename(m_held.c_str(), m_folder.c_str()) != 0) {
                    std::snprintf(aside, sizeof aside, "%s.dropped-%d", m_held.c_str(), dropped);
                    if (rename(m_held.c_str(), aside) == 0)
                        ++dropped;
                }
                Hold(random);
            }
        });
        auto finish = [&] {
            stop = true;
            swapper.join();
            std::error_code ignored;
            for (int i = 0; i < dropped; ++i)
                std::filesystem::remove_all(m_held + ".dropped-" + std::to_string(i), ignored);
        };
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::microseconds(int64_t(seconds * 1e6));
        int runs = 0;
        try {
            do {
                operation();
                ++runs;
            } while (std::chrono::steady_clock::now() < end && m_swaps < maxSwaps);
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return runs;
    }

    int Swaps() const { return m_swaps; }

private:
    // Keeps the folder or the link in place for a while: mostly a few microseconds, so that a
    // change lands at any moment of an operation's step between a check and an act; now and then
    // far longer, so that whole steps see the one state or the other.
    static void Hold(std::mt19937& random)
    {
        const uint32_t draw = random();
        const uint32_t spread = draw >> 4;
        int64_t nanoseconds;
        switch (draw & 15) {
        case 0: nanoseconds = 50000 + spread % 250000; break;
        case 1:
        case 2:
        case 3: nanoseconds = 5000 + spread % 45000; break;
        default: nanoseconds = spread % 5000; break;
        }
        // Short holds spin: a yield on a busy machine could give the processor away for a whole
        // time slice, and with it every change of that slice.
        const bool yielding = nanoseconds >= 50000;
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
        while (std::chrono::steady_clock::now() < until)
            if (yielding)
                std::this_thread::yield();
    }

    std::string m_folder, m_target, m_held;
    std::atomic<int> m_swaps{0};
};

// Writes a file below root without following a link on the way or at the name, making the
// folders; false when a link (or anything else) is in the way. For fixtures rebuilt while a link
// may be swapped in.
inline bool YWriteBelowNoFollow(const std::string& root, const std::string& relative,
                                const std::string& contents)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (fd >= 0) {
        const size_t slash = relative.find('/', start);
        const std::string name = relative.substr(start, slash == std::string::npos ? slash
                                                                                   : slash - start);
        int next;
        if (slash == std::string::npos) {
            next = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0644);
            const bool written =
                next >= 0 && write(next, contents.data(), contents.size()) == ssize_t(contents.size());
            if (next >= 0)
                close(next);
            close(fd);
            return written;
        }
        mkdirat(fd, name.c_str(), 0755);
        next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
        start = slash + 1;
    }
    return false;
}

// Every entry below folder, links not followed: "path link -> target", "path/" or "path: bytes".
inline std::string YListTree(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::ostringstream listing;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            listing << relative << " link -> " << fs::read_symlink(it->path()).string() << "\n";
        } else if (fs::is_directory(status)) {
            listing << relative << "/\n";
        } else {
            std::ifstream file(it->path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), {}};
            listing << relative << ": " << bytes << "\n";
        }
    }
    return listing.str();
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

// Every entry below folder, sorted, one line each: path, kind, permissions and, for a file, its
// size and an FNV-1a 64 digest of its bytes; a link is listed with its target and not followed.
// Equal listings before and after a run show that nothing below folder was written, replaced,
// removed or had its permissions changed.
inline std::string YChecksumListing(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        struct stat status {};
        if (lstat(it->path().c_str(), &status) != 0) {
            lines.push_back(relative + " unreadable");
            continue;
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        std::string line = relative + " " + mode + " ";
        if (S_ISLNK(status.st_mode)) {
            line += "link -> " + fs::read_symlink(it->path(), error).string();
        } else if (S_ISDIR(status.st_mode)) {
            line += "folder";
        } else {
            std::ifstream file(it->path(), std::ios::binary);
            uint64_t digest = 14695981039346656037ull;
            size_t size = 0;
            for (std::istreambuf_iterator<char> byte(file), last; byte != last; ++byte, ++size)
                digest = (digest ^ uint8_t(*byte)) * 1099511628211ull;
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
            line += "file " + std::to_string(size) + " " + hex;
        }
        lines.push_back(line);
    }
    if (error)
        lines.push_back("(listing stopped: " + error.message() + ")");
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + "\n";
    return listing;
}
