#pragma once
// Test helper: a scripted server on 127.0.0.1 for the network tests. It listens on a port the
// system picks and serves one connection per scripted reply, in order, on its own thread: it
// records the raw request bytes (head, then as many body bytes as its Content-Length names),
// sends the reply's bytes, then closes, resets or holds the connection. Waits are on events:
// the only periodic wake-up is the thread checking whether the server is being destroyed. The
// text "{PORT}" in a reply stands for the server's own port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/YTestClosedPort.h"

struct TestReply {
    enum End { Close, Reset, Hold, Trickle };
    std::string bytes;  // sent as they stand
    // Hold keeps the connection open, silent, until the server is destroyed; Trickle keeps it open
    // and sends an 'x' every 50 ms until then.
    End end = Close;
};

class TestHTTPServer {
public:
    explicit TestHTTPServer(std::vector<TestReply> replies) : m_replies(std::move(replies))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("test server: cannot listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    TestHTTPServer(const TestHTTPServer&) = delete;
    TestHTTPServer& operator=(const TestHTTPServer&) = delete;
    ~TestHTTPServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        close(m_listener);
    }

    uint16_t Port() const { return m_port; }

    // How many requests have been recorded so far.
    size_t RequestCount()
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }

    // The raw bytes of request index (0 first), once that connection's request is complete or
    // its client has closed. The limit only turns a test that never connects into a failure
    // instead of a hang.
    std::string Request(size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_requests.size() > index; });
        return index < m_requests.size() ? m_requests[index] : std::string("<no request>");
    }

private:
    bool Stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // Waits until the descriptor is readable; false when the server is being destroyed.
    bool WaitReadable(int descriptor)
    {
        for (;;) {
            pollfd entry{descriptor, POLLIN, 0};
            if (poll(&entry, 1, 20) > 0)
                return true;
            if (Stopping())
                return false;
        }
    }

    static size_t ContentLength(const std::string& head)
    {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        size_t at = lower.find("content-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 15));
    }

    std::string ReadRequest(int connection)
    {
        std::string bytes;
        size_t wanted = std::string::npos;
        while (bytes.size() < wanted) {
            if (!WaitReadable(connection))
                break;
            char piece[4096];
            ssize_t got = recv(connection, piece, sizeof piece, 0);
            if (got <= 0)
                break;
            bytes.append(piece, size_t(got));
            if (wanted == std::string::npos) {
                size_t lf = bytes.find("\n\n"), crlf = bytes.find("\r\n\r\n");
                size_t end = std::min(lf == std::string::npos ? lf : lf + 2,
                                      crlf == std::string::npos ? crlf : crlf + 4);
                if (end != std::string::npos)
                    wanted = end + ContentLength(bytes.substr(0, end));
            }
        }
        return bytes;
    }

    void Serve()
    {
        for (const TestReply& reply : m_replies) {
            if (!WaitReadable(m_listener))
                return;
            int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request = ReadRequest(connection);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            m_changed.notify_all();
            std::string bytes = reply.bytes;
            for (size_t at; (at = bytes.find("{PORT}")) != std::string::npos;)
                bytes.replace(at, 6, std::to_string(m_port));
            size_t sent = 0;
            while (sent < bytes.size()) {
                ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent,
                                 MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            if (reply.end == TestReply::Hold) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopping; });
            } else if (reply.end == TestReply::Trickle) {
                std::unique_lock lock(m_mutex);
                while (!m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_stopping; }))
                    send(connection, "x", 1, MSG_NOSIGNAL);
            } else if (reply.end == TestReply::Reset) {
                linger hard{1, 0};  // close with a reset instead of an orderly end
                setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            close(connection);
        }
    }

    std::vector<TestReply> m_replies;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    bool m_stopping = false;
    std::thread m_thread;
};

