// The HTTP client against a server no one here wrote: Python's http.server on a loopback port.
#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "io/hash/YMD5Stream.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

// "python3 -m http.server" serving a directory on 127.0.0.1, on a port it picks and announces.
class PythonHTTPServer {
public:
    explicit PythonHTTPServer(const std::string& directory)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            m_error = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"python3", "-u", "-m", "http.server", "0",
                                         "--bind", "127.0.0.1", "--directory", directory};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int failed = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_output = out[0];
        if (failed != 0) {
            m_pid = -1;
            m_error = std::string("python3 could not be started: ") + std::strerror(failed);
            return;
        }
        ReadPort();
    }
    PythonHTTPServer(const PythonHTTPServer&) = delete;
    PythonHTTPServer& operator=(const PythonHTTPServer&) = delete;
    ~PythonHTTPServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    // Empty once the server listens, else why it does not.
    const std::string& Error() const { return m_error; }
    uint16_t Port() const { return m_port; }

private:
    // The first line is "Serving HTTP on 127.0.0.1 port N (...) ...". The limit only turns a
    // server that never starts into a failure instead of a hang.
    void ReadPort()
    {
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd entry{m_output, POLLIN, 0};
            char piece[256];
            ssize_t got = poll(&entry, 1, 60000) > 0 ? read(m_output, piece, sizeof piece) : -1;
            if (got <= 0) {
                m_error = "python3 -m http.server did not announce its port: " + line;
                return;
            }
            line.append(piece, size_t(got));
        }
        size_t at = line.find(" port ");
        m_port = at == std::string::npos ? 0 : uint16_t(std::stoi(line.substr(at + 6)));
        if (m_port == 0)
            m_error = "unexpected announcement: " + line;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    uint16_t m_port = 0;
    std::string m_error;
};

YString URL(uint16_t port, const std::string& path)
{
    return YString::FromBytes(("http://localhost:" + std::to_string(port) + path).c_str());
}

} // namespace

TEST(YHTTPDownloadTest, DownloadsFromPythonServer)
{
    YTestSandbox folder;
    constexpr int64_t kSize = 50 * 1024 * 1024;
    YMD5Stream written;
    {
        // Pseudo-random bytes (xorshift), so that no run of zeros hides a dropped piece.
        std::ofstream out(folder.Path("big.bin"), std::ios::binary);
        std::vector<char> piece(1 << 20);
        uint64_t x = 0x9E3779B97F4A7C15u;
        for (int64_t done = 0; done < kSize; done += int64_t(piece.size())) {
            for (char& byte : piece) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                byte = char(x >> 56);
            }
            out.write(piece.data(), std::streamsize(piece.size()));
            written.Write(piece.data(), int(piece.size()));
        }
        written.Finalize();
    }
    std::filesystem::create_directory(folder.Path("sub"));
    std::ofstream(folder.Path("sub/index.html"), std::ios::binary) << "hello";

    PythonHTTPServer server(folder.Path());
    ASSERT_EQ(server.Error(), "");  // fails, not skips, without python3

    YHTTPStream stream;
    stream.SetURL(URL(server.Port(), "/big.bin"));
    ASSERT_TRUE(stream.Execute(0));
    EXPECT_EQ(stream.GetStatus(), 200);
    ASSERT_EQ(stream.GetSize(), kSize);
    YMD5Stream received;
    std::vector<char> piece(64 * 1024);
    int64_t total = 0;
    for (int count; (count = stream.Read(piece.data(), int(piece.size()))) > 0; total += count)
        received.Write(piece.data(), count);
    received.Finalize();
    EXPECT_EQ(total, kSize);
    EXPECT_EQ(U16(received.GetDigestHex()), U16(written.GetDigestHex()));

    // A folder without its trailing '/' is redirected to the path with it.
    stream.SetURL(URL(server.Port(), "/sub"));
    ASSERT_TRUE(stream.Execute(1));
    std::string body(16, '\0');
    body.resize(size_t(std::max(stream.Read(body.data(), 16), 0)));
    EXPECT_EQ(body, "hello");

    stream.SetURL(URL(server.Port(), "/missing.bin"));
    EXPECT_FALSE(stream.Execute(0));
    EXPECT_EQ(stream.GetStatus(), 404);
}
