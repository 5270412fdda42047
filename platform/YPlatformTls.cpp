#include "platform/YPlatformTls.h"

#include "platform/YPlatformSocket.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <sys/socket.h>

// What the transport of one session saw last: the socket's error and whether the peer ended.
struct YPlatformTlsTransport {
    int socket = -1;
    int lastError = 0;
    bool ended = false;
};

namespace {

// The library's own socket transport writes with write(), which raises SIGPIPE on a closed
// connection, and blocks when the socket does; this one never waits, so the waits stay ours and
// bounded by the time-out.
int TlsTransportWrite(BIO* bio, const char* data, size_t size, size_t* written)
{
    auto* transport = static_cast<YPlatformTlsTransport*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    for (;;) {
        ssize_t sent = send(transport->socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            *written = size_t(sent);
            return 1;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_write(bio);
        else
            transport->lastError = errno;
        return 0;
    }
}

int TlsTransportRead(BIO* bio, char* buffer, size_t size, size_t* read)
{
    auto* transport = static_cast<YPlatformTlsTransport*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    for (;;) {
        ssize_t got = recv(transport->socket, buffer, size, MSG_DONTWAIT);
        if (got > 0) {
            *read = size_t(got);
            return 1;
        }
        if (got == 0) {
            transport->ended = true;
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_read(bio);
        else
            transport->lastError = errno;
        return 0;
    }
}

long TlsTransportControl(BIO* bio, int command, long, void*)
{
    auto* transport = static_cast<YPlatformTlsTransport*>(BIO_get_data(bio));
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return transport && transport->ended ? 1 : 0;
    default:
        return 0;
    }
}

// Made once for the process; the library keeps no state in it.
const BIO_METHOD* TlsTransportMethod()
{
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "y-socket");
        if (made) {
            BIO_meth_set_write_ex(made, TlsTransportWrite);
            BIO_meth_set_read_ex(made, TlsTransportRead);
            BIO_meth_set_ctrl(made, TlsTransportControl);
        }
        return made;
    }();
    return method;
}

// The library's text for the first error queued on this thread, or fallback.
std::string TlsQueuedReason(const char* fallback)
{
    unsigned long code = ERR_peek_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason ? reason : fallback;
}

class TlsDeadline {
public:
    explicit TlsDeadline(int timeoutMs)
        : m_timeoutMs(timeoutMs),
          m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }
    // What is left of the time-out (negative: for ever), never below 0.
    int Left() const
    {
        if (m_timeoutMs < 0)
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        m_end - std::chrono::steady_clock::now())
                        .count();
        return left <= 0 ? 0 : int(left > INT_MAX ? INT_MAX : left);
    }

private:
    int m_timeoutMs;
    std::chrono::steady_clock::time_point m_end;
};

// Waits as the library asked after result; false with error set when the call failed for
// good or the time ran out.
bool TlsWaitOrFail(ssl_st* ssl, int result, const YPlatformTlsTransport& transport,
                   const TlsDeadline& deadline, YPlatformTlsError& error)
{
    const int reason = SSL_get_error(ssl, result);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
        int waited = YPlatformWaitSocket(transport.socket, reason == SSL_ERROR_WANT_WRITE,
                                         deadline.Left());
        if (waited == 0)
            return true;
        error.kind = waited == ETIMEDOUT ? YPlatformTlsError::kTimedOut : YPlatformTlsError::kSocket;
        error.socketError = waited;
        return false;
    }
    if (reason == SSL_ERROR_SYSCALL && transport.lastError != 0) {
        error.kind = YPlatformTlsError::kSocket;
        error.socketError = transport.lastError;
        return false;
    }
    error.kind = YPlatformTlsError::kProtocol;
    if (reason == SSL_ERROR_ZERO_RETURN || (reason == SSL_ERROR_SYSCALL && transport.ended))
        error.reason = "the connection was closed";
    else
        error.reason = TlsQueuedReason("protocol failure");
    return false;
}

// Whether the failure just queued is an alert the peer sent: before the session carried any of
// its data, that is the peer refusing it. A server tells its verdict on the client's certificate
// so in TLS 1.3, once the client's side of the handshake is done.
bool TlsPeerAlerted()
{
    const unsigned long code = ERR_peek_error();
    const int reason = ERR_GET_REASON(code);
    return code != 0 && ERR_GET_LIB(code) == ERR_LIB_SSL && reason >= SSL_AD_REASON_OFFSET
           && reason < SSL_AD_REASON_OFFSET + 256;
}

bool TlsIsAddress(const std::string& host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1
           || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

YPlatformTlsClient::YPlatformTlsClient(ssl_st* ssl, std::unique_ptr<YPlatformTlsTransport> transport)
    : m_ssl(ssl), m_transport(std::move(transport))
{
}

YPlatformTlsClient::~YPlatformTlsClient()
{
    // One try at the closing alert: the peer's answer is not waited for.
    if (!m_failed) {
        ERR_clear_error();
        SSL_shutdown(m_ssl);
    }
    SSL_free(m_ssl);
    ERR_clear_error();
}

std::unique_ptr<YPlatformTlsClient> YPlatformTlsClient::Connect(int socket, const std::string& host,
                                                              int timeoutMs,
                                                              YPlatformTlsError& error)
{
    error = YPlatformTlsError();
    ERR_clear_error();
    auto fail = [&](const char* fallback) {
        error.kind = YPlatformTlsError::kProtocol;
        error.reason = TlsQueuedReason(fallback);
        ERR_clear_error();
        return nullptr;
    };
    if (host.empty() || host.find('\0') != std::string::npos)
        return fail("no host name to verify");
    const BIO_METHOD* method = TlsTransportMethod();
    if (!method)
        return fail("no socket transport");

    // A context per connection: the trust store is read as it is now, SSL_CERT_FILE included.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return fail("no TLS context");
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Without a store every chain fails to verify, which says why well enough.
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    ssl_st* ssl = SSL_new(context);
    SSL_CTX_free(context);  // the session holds its own reference
    if (!ssl)
        return fail("no TLS session");

    auto transport = std::make_unique<YPlatformTlsTransport>();
    transport->socket = socket;
    std::unique_ptr<YPlatformTlsClient> client(new YPlatformTlsClient(ssl, std::move(transport)));
    client->m_failed = true;  // until the handshake completed
    BIO* bio = BIO_new(method);
    if (!bio)
        return fail("no socket transport");
    BIO_set_data(bio, client->m_transport.get());
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);

    X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
    bool named;
    if (TlsIsAddress(host)) {
        // An address is matched against the certificate's addresses and never sent as a name.
        named = X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1;
    } else {
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set1_host(ssl, host.c_str()) == 1
                && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
    }
    if (!named)
        return fail("the host name cannot be verified");

    const TlsDeadline deadline(timeoutMs);
    for (;;) {
        ERR_clear_error();
        int result = SSL_connect(ssl);
        if (result == 1)
            break;
        if (TlsWaitOrFail(ssl, result, *client->m_transport, deadline, error))
            continue;
        const long verified = SSL_get_verify_result(ssl);
        if (error.kind == YPlatformTlsError::kProtocol && verified != X509_V_OK) {
            error.kind = YPlatformTlsError::kCertificate;
            error.reason = X509_verify_cert_error_string(verified);
        }
        ERR_clear_error();
        return nullptr;
    }
    client->m_failed = false;
    return client;
}

long YPlatformTlsClient::Receive(void* buffer, size_t size, int timeoutMs, YPlatformTlsError& error)
{
    error = YPlatformTlsError();
    if (size == 0 || m_ended)
        return 0;
    if (m_failed) {
        error.kind = YPlatformTlsError::kProtocol;
        error.reason = "the connection failed before";
        return -1;
    }
    const TlsDeadline deadline(timeoutMs);
    for (;;) {
        ERR_clear_error();
        size_t got = 0;
        int result = SSL_read_ex(m_ssl, buffer, size, &got);
        if (result == 1) {
            m_received = true;
            return long(got);
        }
        const int reason = SSL_get_error(m_ssl, result);
        if (reason == SSL_ERROR_ZERO_RETURN) {
            m_ended = true;
            return 0;
        }
        // Many servers just close: the end without the closing alert ends the data as it does
        // on a plain connection (a reply's length, where it has one, still catches a cut).
        const bool cut = (reason == SSL_ERROR_SYSCALL && m_transport->lastError == 0)
                         || (reason == SSL_ERROR_SSL
                             && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
        if (cut) {
            m_failed = m_ended = true;
            ERR_clear_error();
            return 0;
        }
        if (TlsWaitOrFail(m_ssl, result, *m_transport, deadline, error))
            continue;
        if (!m_received && error.kind == YPlatformTlsError::kProtocol && TlsPeerAlerted())
            error.kind = YPlatformTlsError::kRefused;
        m_failed = error.kind != YPlatformTlsError::kTimedOut;
        ERR_clear_error();
        return -1;
    }
}

long YPlatformTlsClient::Send(const void* data, size_t size, int timeoutMs, YPlatformTlsError& error)
{
    error = YPlatformTlsError();
    if (size == 0)
        return 0;
    if (m_failed) {
        error.kind = YPlatformTlsError::kProtocol;
        error.reason = "the connection failed before";
        return -1;
    }
    const TlsDeadline deadline(timeoutMs);
    for (;;) {
        ERR_clear_error();
        size_t written = 0;
        int result = SSL_write_ex(m_ssl, data, size, &written);
        if (result == 1)
            return long(written);
        if (TlsWaitOrFail(m_ssl, result, *m_transport, deadline, error))
            continue;
        if (!m_received && error.kind == YPlatformTlsError::kProtocol && TlsPeerAlerted())
            error.kind = YPlatformTlsError::kRefused;
        m_failed = error.kind != YPlatformTlsError::kTimedOut;
        ERR_clear_error();
        return -1;
    }
}
