#pragma once
// The one acquire/release interface of the kernel-style synchronizers (core/YLock.h) and the
// guard that holds one. Light on purpose: every event header includes it.

// Time-outs are in milliseconds; -1 waits for ever.
constexpr int Y_WAIT_FOREVER = -1;

// Suspends the calling thread for the given milliseconds.
void YSleep(int milliseconds);

class YSynchronizer {
public:
    YSynchronizer() = default;
    YSynchronizer(const YSynchronizer&) = delete;
    YSynchronizer& operator=(const YSynchronizer&) = delete;
    virtual ~YSynchronizer() = default;

    // 0 when acquired, non-zero when not.
    virtual int Acquire(int timeout) = 0;
    virtual void Release() = 0;
};

// Holds a synchronizer for a block. Acquisition failing throws "Could not acquire mutex.".
class YSynchronizerGuard {
public:
    YSynchronizerGuard(YSynchronizer& synchronizer, int timeout = Y_WAIT_FOREVER);
    // A null synchronizer is accepted: the guard then holds nothing.
    YSynchronizerGuard(YSynchronizer* synchronizer, int timeout = Y_WAIT_FOREVER);
    YSynchronizerGuard(const YSynchronizerGuard&) = delete;
    YSynchronizerGuard& operator=(const YSynchronizerGuard&) = delete;
    ~YSynchronizerGuard() { Release(); }

    // Releases early; the guard then holds nothing.
    void Release();

private:
    YSynchronizer* m_synchronizer;
};
