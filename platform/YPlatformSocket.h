#pragma once
// IPv4 TCP sockets and host-name lookups for the network streams: descriptors as ints (-1 for
// none), addresses in network byte order, ports in host order, failures as errno values. Every
// call that waits for the peer waits at most a time-out in milliseconds (negative: for ever).
#include <cstddef>
#include <cstdint>
#include <string>

// The protocol number the protocol database gives "tcp", or -1 when it has none.
int YPlatformTCPProtocolNumber();

// A new IPv4 stream socket of that protocol, or -1 with error set.
int YPlatformCreateTCPSocket(int protocol, int& error);
void YPlatformCloseSocket(int socket);
// False when the system refuses the change.
bool YPlatformSetSocketBlocking(int socket, bool blocking);

// Waits until the socket can be read (or written): 0 when it can (or reports an error or a
// hang-up, which the next call then reads), ETIMEDOUT when the time ran out, else the error.
int YPlatformWaitSocket(int socket, bool forWriting, int timeoutMs);

// Connects to address:port. 0 on success, else the error (ETIMEDOUT when the time ran out).
int YPlatformConnectSocket(int socket, uint32_t address, uint16_t port, int timeoutMs);

// One send of at most size bytes, waiting until the socket takes some: the count taken (at least
// 1 for a size above 0), or -1 with error set (ETIMEDOUT when the time ran out). Never raises
// SIGPIPE; interrupted calls are repeated.
long YPlatformSendSocket(int socket, const void* data, size_t size, int timeoutMs, int& error);

// One receive of at most size bytes, waiting until some arrive: the count, 0 when the peer closed
// the connection, or -1 with error set (ETIMEDOUT when the time ran out).
long YPlatformReceiveSocket(int socket, void* buffer, size_t size, int timeoutMs, int& error);

// One datagram to address:port without waiting: the count sent, or -1 with error set (EAGAIN
// when it would have to wait).
long YPlatformSendDatagram(int socket, const void* data, size_t size, uint32_t address,
                           uint16_t port, int flags, int& error);

// The dotted-address reading of text (also the short and hexadecimal forms); false when the text
// is no such address, and for "255.255.255.255", which the reading cannot tell from a failure.
bool YPlatformParseIPv4(const std::string& text, uint32_t& address);

// The machine's own host name; false when the system gives none.
bool YPlatformGetHostName(std::string& name);
// The canonical name (the name itself when the lookup gives none) and first IPv4 address of a
// host name; false when it does not resolve.
bool YPlatformResolveHost(const std::string& name, std::string& canonical, uint32_t& address);
// The name registered for an IPv4 address; false when there is none.
bool YPlatformReverseLookup(uint32_t address, std::string& name);
