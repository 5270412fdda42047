/*
 * Moves bytes over one socket, plain or through a TLS session, and bounds the waits for the peer.
 * Read, Write and StartTLS ask WaitBudget before each wait; it combines the time-out, the overall
 * deadline and the minimum rate, and first checks for a stop. Errors of a TLS session are mapped
 * to socket errors by TLSWaitError, so both kinds of transfer share the handling after the call.
 * SetSocket and Close keep the attached YNetStop in step with the socket, which another thread may
 * shut down through it.
 */
#include "io/net/YSocketStream.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformSocket.h"
#include "platform/YPlatformTls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace {

[[noreturn]] void ThrowSocketError(const char* message)
{
    throw YException(YTranslate(message), Y_ERROR_SOCKET);
}

// The real time: the UI's clock may be a test's virtual one, and a peer's silence is not.
int64_t SocketStreamNowMs()
{
    // A steady clock does not jump when the system time is set, so the deadlines computed from it
    // stay valid.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void YNetStop::Stop()
{
    // The lock makes setting the flag and shutting the socket down one step against Attach and
    // Detach. A stop racing with a new socket is therefore not lost: either Stop finds the socket
    // here, or Attach finds the flag.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    YPlatformShutdownSocket(m_socket);
}

void YNetStop::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket = socket;
    // A stop requested before the socket existed takes effect now, so a stream cannot outrun it by
    // opening a new connection.
    if (m_stopped)
        YPlatformShutdownSocket(socket);
}

void YNetStop::Detach(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The comparison leaves the stop alone when it has since been attached to a different socket.
    if (m_socket == socket)
        m_socket = -1;
}

YSocketStream::YSocketStream() = default;

YSocketStream::~YSocketStream()
{
    Close();
}

void YSocketStream::ThrowTimeout()
{
    m_failure = YNetFailure::kTimeout;
    ThrowSocketError("The network connection timed out.");
}

void YSocketStream::CheckStop()
{
    if (m_stop && m_stop->IsStopped()) {
        m_failure = YNetFailure::kStopped;
        ThrowSocketError("The transfer was stopped.");
    }
}

void YSocketStream::SetDeadline(int milliseconds)
{
    // Zero milliseconds puts the deadline at the present moment, so the next wait throws the
    // time-out.
    m_deadline = milliseconds < 0 ? -1 : SocketStreamNowMs() + milliseconds;
}

void YSocketStream::SetMinimumRate(int bytes, int milliseconds)
{
    m_rateBytes = std::max(bytes, 0);
    m_rateSpanMs = std::max(milliseconds, 0);
    m_rateCount = 0;
    // The first span starts now, not with the first byte, so this belongs right before the
    // transfer it is to measure.
    m_rateDeadline = m_rateBytes > 0 ? SocketStreamNowMs() + m_rateSpanMs : -1;
}

void YSocketStream::SetStop(YNetStop* stop)
{
    // The old stop lets go of the socket first; otherwise it could still shut down a socket that
    // it no longer governs.
    if (m_stop)
        m_stop->Detach(m_socket);
    m_stop = stop;
    if (m_stop && m_socket >= 0)
        m_stop->Attach(m_socket);
}

int YSocketStream::WaitBudget()
{
    CheckStop();
    // INT_MAX stands for "no limit" so that the minimum below works for an endless time-out too.
    int64_t budget = m_timeoutMs < 0 ? INT_MAX : m_timeoutMs;
    const int64_t now = SocketStreamNowMs();
    // The nearest end wins: with a time-out of 30000, 12000 ms left to the deadline and 8000 ms in
    // the rate span, the wait gets 8000. An end of -1 is not set and is skipped.
    for (int64_t end : {m_deadline, m_rateDeadline})
        if (end >= 0)
            budget = std::min(budget, end - now);
    if (budget <= 0)
        ThrowTimeout();
    // Waiting for ever (-1) is allowed only when neither the deadline nor the rate shortened the
    // budget.
    if (m_timeoutMs < 0 && budget == INT_MAX)
        return -1;
    return int(budget);
}

void YSocketStream::CountReceived(int bytes)
{
    if (m_rateBytes <= 0)
        return;
    m_rateCount += bytes;
    // Reaching the count opens a new span from now, and the surplus is not carried over: with a
    // rate of 1024, a receipt of 1500 bytes restarts the count at 0, not at 476.
    if (m_rateCount >= m_rateBytes) {
        m_rateCount = 0;
        m_rateDeadline = SocketStreamNowMs() + m_rateSpanMs;
    }
}

void YSocketStream::CheckOpen() const
{
    if (m_socket < 0)
        ThrowSocketError("The network socket stream has not been initialized.");
}

void YSocketStream::Close()
{
    // The order matters: the TLS session sends its closing alert over the socket, so it must end
    // first. The stop is detached before the close, because the system may give the same number to
    // a new socket, which a late Stop would then shut down.
    m_tls.reset();
    if (m_stop)
        m_stop->Detach(m_socket);
    YPlatformCloseSocket(m_socket);
    m_socket = -1;
}

void YSocketStream::SetSocket(int socket)
{
    // Setting the socket already held neither closes it nor ends its TLS session.
    if (socket != m_socket)
        Close();
    m_socket = socket;
    m_failure = YNetFailure::kNone;
    if (m_stop && socket >= 0)
        m_stop->Attach(socket);
}

void YSocketStream::StartTLS(const YString& host)
{
    CheckOpen();
    m_tls.reset();
    // Kept before the handshake, because the failure messages name this host, also those of later
    // reads and writes.
    m_tlsHost = host;
    YPlatformTlsError error;
    YSharedByteBuffer name = host.ToUTF8Buffer(false);
    m_tls = YPlatformTlsClient::Connect(
        m_socket, std::string(reinterpret_cast<const char*>(name.GetData()), size_t(name.GetSize())),
        WaitBudget(), error);
    if (m_tls)
        return;
    // A stop shuts the socket down under the handshake: that is no fault of the peer's.
    CheckStop();
    if (error.kind == YPlatformTlsError::kTimedOut)
        ThrowTimeout();
    // No secure connection is no connection at all. A socket that failed under the handshake
    // is a lost connection; a peer that could not be verified, or that spoke no TLS, is told as
    // what it is: it may stand between the user and the server.
    if (error.kind == YPlatformTlsError::kSocket) {
        m_failure = YNetFailure::kConnect;
        // The kind passed here only picks the wording "The secure connection to {0} failed";
        // m_failure carries the real class of the failure.
        ThrowTLSFailure(YPlatformTlsError::kProtocol, YPlatformErrorText(error.socketError));
    }
    m_failure = YNetFailure::kInsecure;
    ThrowTLSFailure(error.kind, error.reason);
}

// Called after each TLS receive and send, also a successful one; the callers look at the returned
// number only when no bytes were moved.
int YSocketStream::TLSWaitError(const YPlatformTlsError& failure)
{
    // The peer refused the session before it carried anything (in TLS 1.3 a server's verdict on
    // the client's certificate comes only then): the handshake's failure, said as it is.
    if (failure.kind == YPlatformTlsError::kRefused) {
        CheckStop();
        m_failure = YNetFailure::kInsecure;
        ThrowTLSFailure(YPlatformTlsError::kProtocol, failure.reason);
    }
    if (failure.kind == YPlatformTlsError::kProtocol
        || failure.kind == YPlatformTlsError::kCertificate) {
        CheckStop();
        // The peer was verified by the handshake: a session that breaks later is a connection
        // lost under the transfer, not a peer that could be someone else.
        m_failure = YNetFailure::kConnect;
        ThrowTLSFailure(failure.kind, failure.reason);
    }
    return failure.kind == YPlatformTlsError::kTimedOut ? ETIMEDOUT : failure.socketError;
}

void YSocketStream::ThrowTLSFailure(int kind, const std::string& reason) const
{
    const char* text = kind == YPlatformTlsError::kCertificate
                           ? "The certificate of {0} could not be verified: {1}."
                           : "The secure connection to {0} failed: {1}.";
    throw YException(YFormatter(YTranslate(text))
                         .Arg(m_tlsHost)
                         .Arg(YString::FromBytes(reason.c_str()))
                         .GetText(),
                     Y_ERROR_SOCKET);
}

void YSocketStream::SetBlocking(bool blocking)
{
    if (m_socket >= 0)
        YPlatformSetSocketBlocking(m_socket, blocking);
}

int YSocketStream::Read(void* buffer, int count)
{
    CheckOpen();
    if (count <= 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    int received = 0;
    // The budget is taken anew for each receive, so the time-out restarts whenever data arrive,
    // while the deadline keeps running. A time-out or stop throws even after some bytes came, and
    // their count is then not reported.
    while (received < count) {
        int error = 0;
        long got;
        if (m_tls) {
            YPlatformTlsError failure;
            got = m_tls->Receive(bytes + received, size_t(count - received), WaitBudget(), failure);
            error = TLSWaitError(failure);
        } else {
            got = YPlatformReceiveSocket(m_socket, bytes + received, size_t(count - received),
                                         WaitBudget(), error);
        }
        if (got > 0) {
            received += int(got);
            CountReceived(int(got));
            continue;
        }
        // A stop shuts the socket down: its end looks like the peer's.
        CheckStop();
        if (got < 0 && error == ETIMEDOUT)
            ThrowTimeout();
        // Returns 0 when nothing had arrived yet, which callers must tell apart from the -1 of a
        // closed connection.
        if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            return received;  // no data for now
        // Bytes before the end are delivered first: if 300 of 1000 arrived, this returns 300, and
        // a later call that gets none returns -1.
        return received > 0 ? received : -1;  // closed or failed
    }
    return received;
}

void YSocketStream::Write(const void* bytes, int count)
{
    // Checked before the socket itself, so in this mode a missing socket is reported by
    // SendDatagram's CheckOpen. A result of 0 or -1 counts as too few bytes and throws for a
    // positive count.
    if (m_datagramMode) {
        if (SendDatagram(bytes, count, m_datagramAddress, m_datagramPort, 0) < count)
            ThrowSocketError("Not all data have been sent.");
        return;
    }
    if (m_socket < 0)
        ThrowSocketError("Could not write to socket stream.");
    if (count <= 0)
        return;
    const auto* data = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < count) {
        int error = 0;
        long took;
        if (m_tls) {
            YPlatformTlsError failure;
            took = m_tls->Send(data + sent, size_t(count - sent), WaitBudget(), failure);
            error = TLSWaitError(failure);
        } else {
            took = YPlatformSendSocket(m_socket, data + sent, size_t(count - sent), WaitBudget(),
                                       error);
        }
        if (took > 0) {
            sent += int(took);
            continue;
        }
        CheckStop();
        if (took < 0 && error == ETIMEDOUT)
            ThrowTimeout();
        if (took < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            break;
        // The message tells whether anything left: a connection lost before the first byte throws
        // here, one lost after 400 of 1000 bytes falls through to "Not all data have been sent."
        if (sent == 0)
            ThrowSocketError("All data were not sent before target disconnected.");
        break;
    }
    if (sent < count)
        ThrowSocketError("Not all data have been sent.");
}

int YSocketStream::SendDatagram(const void* bytes, int count, uint32_t targetAddress,
                                uint16_t targetPort, int flags)
{
    CheckOpen();
    int error = 0;
    // A negative count is sent as an empty datagram, as the cast to size_t would otherwise make it
    // huge. No WaitBudget is asked here, so neither the deadline nor a stop is checked.
    long sent = YPlatformSendDatagram(m_socket, bytes, size_t(count > 0 ? count : 0),
                                      targetAddress, targetPort, flags, error);
    if (sent < 0)
        return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
    return int(sent);
}
