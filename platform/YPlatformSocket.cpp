/*
 * Socket waits go through WaitFor, which polls one descriptor against a monotonic deadline; the
 * transfer calls around it are made non-blocking, so the time-out governs the waiting. Connecting
 * switches the descriptor's own mode for the duration, while sending and receiving pass
 * MSG_DONTWAIT and leave that mode alone. Addresses stay in network byte order throughout, and
 * only ports are converted. The lookups at the end use the system's resolver and take no time-out.
 */
#include "platform/YPlatformSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The real monotonic clock: a test that replaces the program's clock must not stretch or shrink
// the time a socket waits.
int64_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until the socket is ready for events: 0 when it is (or reports an error or hang-up, which
// the following call then reads), ETIMEDOUT when the time ran out, else the error of poll.
// Interruptions resume with the time that is left.
int WaitFor(int socket, short events, int timeoutMs)
{
    // Fixing the end once keeps repeated interruptions from adding up: with 500 ms and a signal
    // after 200, the next poll gets 300. A negative time-out never reads this value.
    const int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            int64_t left = deadline - NowMs();
            wait = left <= 0 ? 0 : int(left > INT_MAX ? INT_MAX : left);
        }
        pollfd entry{socket, events, 0};
        int ready = poll(&entry, 1, wait);
        if (ready > 0)
            return 0;
        if (ready == 0) {
            // poll can return just before the millisecond clock reaches the deadline, so the clock
            // decides and the loop polls again for the remainder.
            if (timeoutMs >= 0 && NowMs() >= deadline)
                return ETIMEDOUT;
            continue;
        }
        if (errno != EINTR)
            return errno;
    }
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    return target;
}

} // namespace

int YPlatformTCPProtocolNumber()
{
    protoent entry{};
    protoent* found = nullptr;
    char buffer[1024];
    // A missing entry also returns 0, with found left null, so both are tested.
    if (getprotobyname_r("tcp", &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return -1;
    return found->p_proto;
}

int YPlatformCreateTCPSocket(int protocol, int& error)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    error = descriptor < 0 ? errno : 0;
    return descriptor;
}

void YPlatformCloseSocket(int socket)
{
    if (socket >= 0)
        close(socket);
}

bool YPlatformSetSocketBlocking(int socket, bool blocking)
{
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return wanted == flags || fcntl(socket, F_SETFL, wanted) == 0;
}

int YPlatformWaitSocket(int socket, bool forWriting, int timeoutMs)
{
    return WaitFor(socket, forWriting ? POLLOUT : POLLIN, timeoutMs);
}

int YPlatformConnectSocket(int socket, uint32_t address, uint16_t port, int timeoutMs)
{
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0)
        return errno;
    // Connect without blocking, so that the wait is ours and bounded; the mode is restored after.
    if (!(flags & O_NONBLOCK) && fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    sockaddr_in target = MakeAddress(address, port);
    int result = 0;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        result = errno;
        // An interrupted connect goes on in the background, like one in progress.
        if (result == EINPROGRESS || result == EINTR) {
            // The socket turns writable once the attempt has ended, whether it succeeded or
            // failed; SO_ERROR then tells which: 0 when connected, ECONNREFUSED when the peer
            // declined.
            result = WaitFor(socket, POLLOUT, timeoutMs);
            if (result == 0) {
                int pending = 0;
                socklen_t length = sizeof pending;
                if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
                    result = errno;
                else
                    result = pending;
            }
        }
    }
    // Reached on a time-out too, and restores the mode only when this call changed it. A failure
    // to restore is reported only if the connect succeeded, so it never hides the first error.
    if (!(flags & O_NONBLOCK) && fcntl(socket, F_SETFL, flags) != 0 && result == 0)
        result = errno;
    return result;
}

long YPlatformSendSocket(int socket, const void* data, size_t size, int timeoutMs, int& error)
{
    error = 0;
    if (size == 0)
        return 0;
    for (;;) {
        if ((error = WaitFor(socket, POLLOUT, timeoutMs)) != 0)
            return -1;
        // Without waiting: a blocking send of a large piece could outlast the time-out.
        ssize_t sent = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The count may be short: of 10000 bytes the socket may take 4096, and the caller sends
        // the rest. error is still 0 from the wait.
        if (sent >= 0)
            return long(sent);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return -1;
        }
    }
}

long YPlatformReceiveSocket(int socket, void* buffer, size_t size, int timeoutMs, int& error)
{
    error = 0;
    if (size == 0)
        return 0;
    for (;;) {
        if ((error = WaitFor(socket, POLLIN, timeoutMs)) != 0)
            return -1;
        // A closed connection counts as readable, so the wait ends and recv returns 0, after any
        // data that arrived before the close.
        ssize_t received = recv(socket, buffer, size, MSG_DONTWAIT);
        if (received >= 0)
            return long(received);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return -1;
        }
    }
}

long YPlatformSendDatagram(int socket, const void* data, size_t size, uint32_t address,
                           uint16_t port, int flags, int& error)
{
    sockaddr_in target = MakeAddress(address, port);
    ssize_t sent;
    do {
        sent = sendto(socket, data, size, flags | MSG_NOSIGNAL | MSG_DONTWAIT,
                      reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } while (sent < 0 && errno == EINTR);
    // Only an interruption repeats the send; a full buffer surfaces here as EAGAIN.
    error = sent < 0 ? errno : 0;
    return long(sent);
}

bool YPlatformParseIPv4(const std::string& text, uint32_t& address)
{
    // Short forms fill the middle with zeros: "127.1" gives 127.0.0.1. address is overwritten even
    // when the result is false.
    in_addr_t parsed = inet_addr(text.c_str());
    address = uint32_t(parsed);
    return parsed != INADDR_NONE;
}

bool YPlatformGetHostName(std::string& name)
{
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0)
        return false;
    // gethostname may leave a truncated name without its terminator.
    buffer[sizeof buffer - 1] = 0;
    name = buffer;
    return true;
}

bool YPlatformResolveHost(const std::string& name, std::string& canonical, uint32_t& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // The AF_INET hint makes every result a sockaddr_in, so the cast holds. Both values are copied
    // out before freeaddrinfo releases the list.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    canonical = found->ai_canonname ? found->ai_canonname : name;
    freeaddrinfo(found);
    return true;
}

bool YPlatformReverseLookup(uint32_t address, std::string& name)
{
    sockaddr_in source = MakeAddress(address, 0);
    char host[NI_MAXHOST];
    // NI_NAMEREQD turns a missing name into a failure; without it the address in digits would come
    // back as the name.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&source), sizeof source, host, sizeof host,
                    nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}
