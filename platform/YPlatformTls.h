#pragma once
// A TLS client over a connected TCP socket (OpenSSL). The handshake names the host (SNI) and
// verifies the certificate chain against the system's trust store (SSL_CERT_FILE and
// SSL_CERT_DIR honoured) and the certificate against the host's name or address; there is no
// way to skip either. Every wait for the peer ends after a time-out in milliseconds (negative:
// for ever), as with the plain socket calls. The socket stays the caller's to close.
#include <cstddef>
#include <memory>
#include <string>

struct ssl_st;
struct YPlatformTlsTransport;

struct YPlatformTlsError {
    enum Kind {
        kNone,
        kTimedOut,     // the time-out ran out
        kSocket,       // the socket failed: socketError holds the errno value
        kCertificate,  // the certificate did not verify: reason says why
        kProtocol,     // the handshake or a record failed: reason says why
        kRefused,      // the peer ended the session with an alert before any of its data came
                       // (a client certificate it requires): reason says which
    };
    Kind kind = kNone;
    int socketError = 0;
    std::string reason;
};

class YPlatformTlsClient {
public:
    // The handshake with host (a name, or a dotted or IPv6 address) over the connected socket:
    // the client, or null with error set.
    static std::unique_ptr<YPlatformTlsClient> Connect(int socket, const std::string& host,
                                                      int timeoutMs, YPlatformTlsError& error);
    // Sends the closing alert when the connection is still sound, without waiting for the peer.
    ~YPlatformTlsClient();
    YPlatformTlsClient(const YPlatformTlsClient&) = delete;
    YPlatformTlsClient& operator=(const YPlatformTlsClient&) = delete;

    // Like YPlatformReceiveSocket: the count of bytes decrypted (at least 1), 0 when the peer
    // ended the connection (with or without the closing alert), or -1 with error set.
    long Receive(void* buffer, size_t size, int timeoutMs, YPlatformTlsError& error);
    // Like YPlatformSendSocket: the count taken (at least 1 for a size above 0), or -1 with
    // error set. Never raises SIGPIPE.
    long Send(const void* data, size_t size, int timeoutMs, YPlatformTlsError& error);

private:
    YPlatformTlsClient(ssl_st* ssl, std::unique_ptr<YPlatformTlsTransport> transport);

    ssl_st* m_ssl;
    std::unique_ptr<YPlatformTlsTransport> m_transport;
    bool m_failed = false;    // after a fatal error the session must not send anything more
    bool m_ended = false;     // the peer ended the connection: every receive gives 0
    bool m_received = false;  // some of the peer's data came
};
