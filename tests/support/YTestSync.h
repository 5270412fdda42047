#pragma once
// Test helpers for threads: one-shot signals, counters to wait on, a worker that runs steps on its
// own thread, and an event processor whose wake-ups can be waited for. Everything here waits on
// explicit events, never on elapsed time.
#include "core/YEvent.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A flag that one thread sets and others wait for.
class TestSignal {
public:
    void Set()
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
    }
    bool IsSet()
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

// A number that threads change and others wait to reach a value.
class TestCounter {
public:
    void Add(int delta)
    {
        std::lock_guard lock(m_mutex);
        m_value += delta;
        m_changed.notify_all();
    }
    void WaitFor(int value)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_value == value; });
    }
    int Get()
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_value = 0;
};

// A thread that runs the steps given to it in order, so that a test can say which thread holds what.
class TestWorker {
public:
    TestWorker() : m_thread([this] { Loop(); }) {}
    TestWorker(const TestWorker&) = delete;
    TestWorker& operator=(const TestWorker&) = delete;
    ~TestWorker()
    {
        Post({});
        m_thread.join();
    }

    // Queues a step and returns at once.
    void Post(std::function<void()> step)
    {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(std::move(step));
        ++m_posted;
        m_changed.notify_all();
    }
    // Waits until every step posted so far has run.
    void Drain()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done == m_posted; });
    }
    // Runs a step on the worker and waits for it.
    void Run(std::function<void()> step)
    {
        Post(std::move(step));
        Drain();
    }

private:
    void Loop()
    {
        for (;;) {
            std::function<void()> step;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_steps.empty(); });
                step = std::move(m_steps.front());
                m_steps.pop_front();
            }
            if (!step)
                return;
            step();
            std::lock_guard lock(m_mutex);
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_steps;
    int m_posted = 0;
    int m_done = 0;
    std::thread m_thread;
};

// A processor that counts its wake-ups and lets the test wait for the next one.
class TestProcessor : public YEventProcessor {
public:
    void WakeUp() override
    {
        std::lock_guard lock(m_mutex);
        ++m_wakeUps;
        m_changed.notify_all();
    }
    int GetWakeUps()
    {
        std::lock_guard lock(m_mutex);
        return m_wakeUps;
    }
    // Waits until the number of wake-ups is above seen, then returns it.
    int WaitForWakeUp(int seen)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_wakeUps > seen; });
        return m_wakeUps;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_wakeUps = 0;
};
