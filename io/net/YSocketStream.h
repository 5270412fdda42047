#pragma once
// YSocketStream: the byte stream over one network socket. Its endpoint part describes the local
// machine once a TCP socket was made. Every wait for the peer (connecting, sending, receiving)
// ends after the time-out, which throws code 512, so a stalled peer cannot freeze the caller.
// Once StartTLS succeeded, Read and Write go through the TLS session instead.
#include "io/net/YNetEntity.h"
#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>
#include <string>

class YPlatformTlsClient;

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
    [[noreturn]] static void ThrowTimeout();

    int m_socket = -1;
    int m_protocol = -1;  // the protocol number the socket was made with
    // In datagram mode Write sends one datagram to the target instead. Nothing turns it on yet.
    uint32_t m_datagramAddress = 0;  // network order
    uint16_t m_datagramPort = 0;
    int32_t m_datagramMode = 0;

private:
    // A failure of the TLS session thrown (code 512); a socket failure does not throw.
    void ThrowTLSFailure(int kind, const std::string& reason) const;

    int m_timeoutMs = kDefaultTimeoutMs;
    std::unique_ptr<YPlatformTlsClient> m_tls;
    YString m_tlsHost;
};
