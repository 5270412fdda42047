#pragma once
// Stands for another user of a folder who, the moment a file whose name starts with a prefix
// appears there, puts a link to a target in its place (one atomic rename): the race of a
// temporary that is made by one open and written by opening its name again.
#include <atomic>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

class YTemporaryLinkSwapper {
public:
    YTemporaryLinkSwapper(const std::string& folder, const std::string& prefix,
                          const std::string& target)
        : m_watch(inotify_init1(IN_CLOEXEC))
    {
        if (m_watch < 0 || inotify_add_watch(m_watch, folder.c_str(), IN_CREATE) < 0)
            return;
        m_thread = std::thread([this, folder, prefix, target] { Watch(folder, prefix, target); });
    }
    ~YTemporaryLinkSwapper()
    {
        Stop();
        if (m_watch >= 0)
            close(m_watch);
    }
    YTemporaryLinkSwapper(const YTemporaryLinkSwapper&) = delete;
    YTemporaryLinkSwapper& operator=(const YTemporaryLinkSwapper&) = delete;

    bool IsWatching() const { return m_thread.joinable(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // How many temporaries were swapped for the link.
    int Swaps() const { return m_swaps.load(); }

private:
    void Watch(const std::string& folder, const std::string& prefix, const std::string& target)
    {
        alignas(inotify_event) char events[4096];
        const std::string bait = folder + "/.swap-bait";
        while (!m_stop.load()) {
            pollfd ready{m_watch, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0)
                continue;
            const ssize_t size = read(m_watch, events, sizeof events);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || std::string(event->name).rfind(prefix, 0) != 0)
                    continue;
                if (symlink(target.c_str(), bait.c_str()) == 0
                    && rename(bait.c_str(), (folder + "/" + event->name).c_str()) == 0)
                    ++m_swaps;
            }
        }
        unlink(bait.c_str());
    }

    int m_watch = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};
