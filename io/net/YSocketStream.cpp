#include "io/net/YSocketStream.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformSocket.h"
#include "platform/YPlatformTls.h"

#include <cerrno>

namespace {

[[noreturn]] void ThrowSocketError(const char* message)
{
    throw YException(YTranslate(message), Y_ERROR_SOCKET);
}

} // namespace

YSocketStream::YSocketStream() = default;

YSocketStream::~YSocketStream()
{
    Close();
}

void YSocketStream::ThrowTimeout()
{
    ThrowSocketError("The network connection timed out.");
}

void YSocketStream::CheckOpen() const
{
    if (m_socket < 0)
        ThrowSocketError("The network socket stream has not been initialized.");
}

void YSocketStream::Close()
{
    m_tls.reset();
    YPlatformCloseSocket(m_socket);
    m_socket = -1;
}

void YSocketStream::SetSocket(int socket)
{
    if (socket != m_socket)
        Close();
    m_socket = socket;
}

void YSocketStream::StartTLS(const YString& host)
{
    CheckOpen();
    m_tls.reset();
    m_tlsHost = host;
    YPlatformTlsError error;
    YSharedByteBuffer name = host.ToUTF8Buffer(false);
    m_tls = YPlatformTlsClient::Connect(
        m_socket, std::string(reinterpret_cast<const char*>(name.GetData()), size_t(name.GetSize())),
        m_timeoutMs, error);
    if (m_tls)
        return;
    if (error.kind == YPlatformTlsError::kTimedOut)
        ThrowTimeout();
    if (error.kind == YPlatformTlsError::kSocket)
        ThrowTLSFailure(YPlatformTlsError::kProtocol, YPlatformErrorText(error.socketError));
    ThrowTLSFailure(error.kind, error.reason);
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
    while (received < count) {
        int error = 0;
        long got;
        if (m_tls) {
            YPlatformTlsError failure;
            got = m_tls->Receive(bytes + received, size_t(count - received), m_timeoutMs, failure);
            if (failure.kind == YPlatformTlsError::kProtocol
                || failure.kind == YPlatformTlsError::kCertificate)
                ThrowTLSFailure(failure.kind, failure.reason);
            error = failure.kind == YPlatformTlsError::kTimedOut ? ETIMEDOUT : failure.socketError;
        } else {
            got = YPlatformReceiveSocket(m_socket, bytes + received, size_t(count - received),
                                         m_timeoutMs, error);
        }
        if (got > 0) {
            received += int(got);
            continue;
        }
        if (got < 0 && error == ETIMEDOUT)
            ThrowTimeout();
        if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            return received;  // no data for now
        return received > 0 ? received : -1;  // closed or failed
    }
    return received;
}

void YSocketStream::Write(const void* bytes, int count)
{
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
            took = m_tls->Send(data + sent, size_t(count - sent), m_timeoutMs, failure);
            if (failure.kind == YPlatformTlsError::kProtocol
                || failure.kind == YPlatformTlsError::kCertificate)
                ThrowTLSFailure(failure.kind, failure.reason);
            error = failure.kind == YPlatformTlsError::kTimedOut ? ETIMEDOUT : failure.socketError;
        } else {
            took = YPlatformSendSocket(m_socket, data + sent, size_t(count - sent), m_timeoutMs,
                                       error);
        }
        if (took > 0) {
            sent += int(took);
            continue;
        }
        if (took < 0 && error == ETIMEDOUT)
            ThrowTimeout();
        if (took < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            break;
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
    long sent = YPlatformSendDatagram(m_socket, bytes, size_t(count > 0 ? count : 0),
                                      targetAddress, targetPort, flags, error);
    if (sent < 0)
        return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
    return int(sent);
}
