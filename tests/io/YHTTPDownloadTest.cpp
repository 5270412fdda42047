// The HTTP client against a server no one here wrote: Python's http.server on a loopback port.
#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "io/hash/YMD5Stream.h"
#include "tests/support/YPythonHTTPServer.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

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

    PythonHTTPServer server(PythonHTTPServer::ServeFolder(folder.Path()));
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
