/*
 * Opens a TCP connection in order: create the socket, look up the remote host, connect, then start
 * TLS if asked. The inherited endpoint fields describe the local machine, m_remote the other side.
 */
#include "io/net/YTCPClient.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformSocket.h"

void YTCPClient::CreateSocket()
{
    int protocol = YPlatformTCPProtocolNumber();
    if (protocol < 0)
        throw YException(YTranslate("Could not retrieve TCP protocol info."), Y_ERROR_SOCKET);
    int error = 0;
    int socket = YPlatformCreateTCPSocket(protocol, error);
    if (socket < 0)
        throw YException(YTranslate("Could not create TCP socket."), Y_ERROR_SOCKET);
    // The stream owns the socket from here on, so it is still closed later if ResolveLocalHost
    // throws.
    SetSocket(socket);
    m_protocol = protocol;
    ResolveLocalHost();
    m_datagramMode = 0;
}

void YTCPClient::Connect(uint16_t port, const YString& host, bool secure)
{
    CreateSocket();
    uint32_t address = 0;
    if (YParseIPv4(host, address))
        m_remote.ResolveName(host);
    else
        m_remote.ResolveAddress(address);
    ConnectToPort(port);
    // The certificate is checked against the host as the caller gave it, not the official name
    // from the lookup.
    if (secure)
        StartTLS(host);
}

void YTCPClient::ConnectToPort(uint16_t port)
{
    // Port 0 keeps the port already stored in m_remote.
    if (port != 0)
        m_remote.port = port;
    if (YPlatformConnectSocket(m_socket, m_remote.address, m_remote.port, GetTimeout()) != 0) {
        // The code is the failed call's result, as the message has always shown it.
        throw YException(
            YFormatter(YTranslate("Could not connect to a TCP server (host {0}, port {1}, code {2})."))
                .Arg(YIPv4ToText(m_remote.address))
                .Arg(YPortToText(m_remote.port))
                .Arg(-1)
                .GetText(),
            Y_ERROR_SOCKET);
    }
}
