#pragma once
// YSocketStream: the byte stream over one network socket. Its endpoint part describes the local
// machine once a TCP socket was made. Every wait for the peer (connecting, sending, receiving)
// ends after the time-out, which throws code 512, so a stalled peer cannot freeze the caller.
// Once StartTLS succeeded, Read and Write go through the TLS session instead.
#include "io/net/YNetEntity.h"
#include "io/streams/YStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class YPlatformTlsClient;
struct YPlatformTlsError;

// Ends the waits of a transfer from another thread: Stop shuts the socket of the stream it is
// attached to down, so a wait for the peer returns at once and the stream throws "The transfer
// was stopped." (code 512). A stop holds until Reset.
class YNetStop {
public:
    void Stop();
    bool IsStopped() const noexcept { return m_stopped.load(); }
    void Reset() noexcept { m_stopped = false; }

private:
    friend class YSocketStream;
    void Attach(int socket);
    void Detach(int socket);

    std::mutex m_mutex;
    std::atomic<bool> m_stopped{false};
    int m_socket = -1;
};

// Why the last wait of a socket stream failed. kInsecure: the TLS handshake failed because the
// peer could not be verified or spoke no TLS, the peer refused the session before it carried any
// data (a client certificate it requires), or a redirect would have left TLS; the exception's
// message says which. A TLS session that fails later is kConnect.
enum class YNetFailure { kNone, kConnect, kTimeout, kStopped, kInsecure };

class YSocketStream : public YStream, public YNetEntity {
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    YSocketStream();
    YSocketStream(const YSocketStream&) = delete;
    YSocketStream& operator=(const YSocketStream&) = delete;
    // Closes a socket still open.
    ~YSocketStream() override;

    // Sends all bytes or throws; see the messages in the source.
    void Write(const void* bytes, int count) override;
    // Receives until count bytes arrived, the peer closed or a receive failed: the bytes
    // received, or -1 when the peer closed or failed before any arrived.
    int Read(void* buffer, int count) override;
    bool IsOpen() override { return true; }

    // Throws "The network socket stream has not been initialized." (code 512) without a socket.
    void CheckOpen() const;
    // One datagram to the target: the count sent, 0 when the socket would have to wait, -1 on
    // failure.
    int SendDatagram(const void* bytes, int count, uint32_t targetAddress, uint16_t targetPort,
                     int flags);
    // Closes the socket, if any (a TLS session sends its closing alert first).
    void Close();
    bool IsSecure() const { return m_tls != nullptr; }

    // The longest wait for the peer in milliseconds (negative: for ever).
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int GetTimeout() const { return m_timeoutMs; }
    // An overall bound besides the time-out of each wait: every wait from now on ends at most
    // milliseconds from now (negative: no bound), and one that would start later throws the
    // time-out. A peer trickling a byte at a time cannot hold the stream past it.
    void SetDeadline(int milliseconds);
    // The slowest transfer taken: at least bytes must arrive within every span of milliseconds,
    // else the wait throws the time-out (bytes 0: no bound).
    void SetMinimumRate(int bytes, int milliseconds);
    // The stop that can end this stream's waits from another thread; null for none. Not owned.
    void SetStop(YNetStop* stop);
    // What made the last failure of a wait, kNone after a success.
    YNetFailure GetFailure() const { return m_failure; }
    int GetSocket() const { return m_socket; }

protected:
    // Replaces the socket held (closing it) by a new one.
    void SetSocket(int socket);
    // The TLS handshake over the connected socket, verifying the certificate for host; throws
    // (code 512) when it fails, naming the host and the reason.
    void StartTLS(const YString& host);
    // Puts the socket into blocking or non-blocking mode; the time-out bounds the waits either way.
    void SetBlocking(bool blocking);
    // Throws "The network connection timed out." (code 512).
    [[noreturn]] void ThrowTimeout();
    // Throws "The transfer was stopped." (code 512) when the stop was requested.
    void CheckStop();
    // The longest the next wait may take under the time-out, the deadline and the rate;
    // throws the time-out when nothing is left.
    int WaitBudget();
    YNetFailure m_failure = YNetFailure::kNone;

    int m_socket = -1;
    int m_protocol = -1;  // the protocol number the socket was made with
    // In datagram mode Write sends one datagram to the target instead. Nothing turns it on yet.
    uint32_t m_datagramAddress = 0;  // network order
    uint16_t m_datagramPort = 0;
    int32_t m_datagramMode = 0;

private:
    // A failure of the TLS session thrown (code 512); a socket failure does not throw.
    void ThrowTLSFailure(int kind, const std::string& reason) const;
    // A TLS read's or write's failure as the socket's errno (ETIMEDOUT for a time-out); a failure
    // of the session itself is thrown (a stop first, as a shut-down socket looks like one).
    int TLSWaitError(const YPlatformTlsError& failure);
    void CountReceived(int bytes);

    int m_timeoutMs = kDefaultTimeoutMs;
    std::unique_ptr<YPlatformTlsClient> m_tls;
    YString m_tlsHost;
    YNetStop* m_stop = nullptr;
    int64_t m_deadline = -1;       // YPlatformMilliseconds, -1: none
    int m_rateBytes = 0;
    int m_rateSpanMs = 0;
    int64_t m_rateDeadline = -1;
    int m_rateCount = 0;
};
