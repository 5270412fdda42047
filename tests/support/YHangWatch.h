#pragma once
// Test helper: ends the test program with a report when what it watches does not come back in
// time. A call that never ends would otherwise hang the run instead of failing it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class YHangWatch {
public:
    explicit YHangWatch(const char* what)
        : m_thread([this, what] {
              std::unique_lock lock(m_lock);
              if (!m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; })) {
                  std::fprintf(stderr, "hung: %s\n", what);
                  std::_Exit(1);
              }
          })
    {
    }
    ~YHangWatch()
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    YHangWatch(const YHangWatch&) = delete;
    YHangWatch& operator=(const YHangWatch&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
