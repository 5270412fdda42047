#pragma once
// YTCPClient: a socket stream connected to a TCP server given by host name or dotted address.
#include "io/net/YSocketStream.h"

#include <cstdint>

class YTCPClient : public YSocketStream {
public:
    YTCPClient() = default;

    // A new TCP socket in place of the one held (which is closed), and the local endpoint filled
    // with the machine's name and address.
    void CreateSocket();
    // CreateSocket, the host resolved into the remote endpoint (a dotted address without a
    // name lookup), then ConnectToPort; when secure, then the TLS handshake with the host.
    void Connect(uint16_t port, const YString& host, bool secure = false);
    // Connects the socket to the remote endpoint; a port of 0 keeps the one stored.
    void ConnectToPort(uint16_t port);

    const YNetEntity& GetRemote() const { return m_remote; }

protected:
    YNetEntity m_remote;
};
