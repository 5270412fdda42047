// The HTTP client over TLS against Python's ssl module on a loopback port, with certificates of a
// test authority that the client trusts through SSL_CERT_FILE.
#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "tests/io/YTestHTTPServer.h"
#include "tests/support/YTestCertificates.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"
#include "tests/support/YUpdateFixtureServer.h"

#include <openssl/x509_vfy.h>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

YString HTTPSURL(const std::string& scheme, const std::string& host, uint16_t port,
                 const std::string& path)
{
    return YString::FromBytes((scheme + "://" + host + ":" + std::to_string(port) + path).c_str());
}

// The whole body of the request prepared on http, which must succeed.
std::string HTTPSFetchBody(YHTTPStream& http, int redirects)
{
    if (!http.Execute(redirects))
        return "status " + std::to_string(http.GetStatus());
    std::string body;
    char piece[16384];
    for (int count; (count = http.Read(piece, sizeof piece)) > 0;)
        body.append(piece, size_t(count));
    return body;
}

std::string HTTPSVerifyFailure(const char* host, int code)
{
    return std::string("The certificate of ") + host
           + " could not be verified: " + X509_verify_cert_error_string(code) + ".";
}

// The body of "/a.txt" fetched over TLS from server (as "localhost") under fault, or the message
// of the failure (which has code 512).
std::string HTTPSFetchUnderFault(YUpdateFixtureServer& server, const std::string& fault,
                                 YHTTPStream& http)
{
    server.SetFault("/a.txt", fault);
    http.SetTimeout(10000);
    http.SetURL(HTTPSURL("https", "localhost", server.Port(), "/a.txt"));
    try {
        return HTTPSFetchBody(http, 0);
    } catch (const YException& e) {
        EXPECT_EQ(e.code, Y_ERROR_SOCKET);
        return YTestUtf8(e.message);
    }
}

} // namespace

TEST(YHTTPSTest, CertificatesAreVerified)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YTestSandbox folder;
    // Pseudo-random bytes of several TLS records, so that a record lost or doubled shows.
    std::string content(300 * 1024 + 17, '\0');
    uint32_t x = 2463534242u;
    for (char& byte : content) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = char(x);
    }
    YWriteTestFile(folder.Path("files/data.bin"), content);

    struct Case {
        const char* name;
        const std::string& certificate;
        const std::string& trusted;  // the file SSL_CERT_FILE names
        const char* host;
        std::string failure;  // empty: the body arrives
    } cases[] = {
        {"good, by name", certificates.good, certificates.authority, "localhost", ""},
        {"good, by address", certificates.good, certificates.authority, "127.0.0.1", ""},
        {"expired", certificates.expired, certificates.authority, "localhost",
         HTTPSVerifyFailure("localhost", X509_V_ERR_CERT_HAS_EXPIRED)},
        {"wrong host name", certificates.wrongHost, certificates.authority, "localhost",
         HTTPSVerifyFailure("localhost", X509_V_ERR_HOSTNAME_MISMATCH)},
        {"wrong address", certificates.wrongHost, certificates.authority, "127.0.0.1",
         HTTPSVerifyFailure("127.0.0.1", X509_V_ERR_IP_ADDRESS_MISMATCH)},
        {"self-signed", certificates.selfSigned, certificates.authority, "localhost",
         HTTPSVerifyFailure("localhost", X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        // The authority is not in the store: the default paths are the only trust there is.
        {"unknown authority", certificates.good, certificates.good, "localhost",
         HTTPSVerifyFailure("localhost", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)},
    };
    // One server per certificate: starting Python is what takes the time here.
    std::map<std::string, std::unique_ptr<YUpdateFixtureServer>> servers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<YUpdateFixtureServer>& started = servers[c.certificate];
        if (!started) {
            started = std::make_unique<YUpdateFixtureServer>(
                folder.Path("server" + std::to_string(servers.size())), c.certificate,
                certificates.key);
            ASSERT_EQ(started->Error(), "");
            started->SetFolder(folder.Path("files"));
        }
        YUpdateFixtureServer& server = *started;
        server.ClearRequests();
        YTestTrustScope trust(c.trusted);
        YHTTPStream http;
        http.SetTimeout(10000);
        if (c.failure.empty()) {
            http.SetURL(HTTPSURL("https", c.host, server.Port(), "/data.bin"));
            EXPECT_TRUE(http.IsSecure());
            EXPECT_EQ(http.GetSize(), 0);
            const std::string body = HTTPSFetchBody(http, 0);
            EXPECT_EQ(http.GetSize(), int64_t(content.size()));
            EXPECT_TRUE(body == content) << body.size() << " bytes";
            EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /data.bin HTTP/1.0"});
        } else {
            // Nothing is sent before the certificate verified.
            EXPECT_YEXCEPTION(http.SetURL(HTTPSURL("https", c.host, server.Port(), "/data.bin")),
                              c.failure, Y_ERROR_SOCKET);
            // Told apart from a server that cannot be reached.
            EXPECT_EQ(http.GetFailure(), YNetFailure::kInsecure);
            EXPECT_EQ(server.Requests(), std::vector<std::string>{});
        }
    }
}

TEST(YHTTPSTest, RedirectsKeepTLS)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YTestSandbox folder;
    YWriteTestFile(folder.Path("files/a.txt"), "over tls");
    YTestTrustScope trust(certificates.authority);
    YUpdateFixtureServer secure(folder.Path("secure"), certificates.good, certificates.key);
    YUpdateFixtureServer plain(folder.Path("plain"));
    ASSERT_EQ(secure.Error(), "");
    ASSERT_EQ(plain.Error(), "");
    secure.SetFolder(folder.Path("files"));
    plain.SetFolder(folder.Path("files"));
    const std::string toSecure = "https://localhost:" + std::to_string(secure.Port()) + "/a.txt";
    const std::string toPlain = "http://127.0.0.1:" + std::to_string(plain.Port()) + "/a.txt";
    secure.SetFault("/to-secure", "{\"location\": " + YJsonText(toSecure) + "}");
    secure.SetFault("/to-plain", "{\"location\": " + YJsonText(toPlain) + "}");
    plain.SetFault("/to-secure", "{\"location\": " + YJsonText(toSecure) + "}");

    struct Case {
        const char* url;  // {S}: the secure server's port, {P}: the plain one's
        std::string result;
    } cases[] = {
        {"https://localhost:{S}/to-secure", "over tls"},
        {"http://127.0.0.1:{P}/to-secure", "over tls"},  // an upgrade is followed
        {"https://localhost:{S}/to-plain", "A redirect from https to plain http was refused."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string url = c.url;
        url.replace(url.find("{"), 3,
                    std::to_string(url.find("{S}") != std::string::npos ? secure.Port()
                                                                         : plain.Port()));
        YHTTPStream http;
        http.SetTimeout(10000);
        http.SetURL(YString::FromBytes(url.c_str()));
        std::string result;
        try {
            result = HTTPSFetchBody(http, 1);
            EXPECT_TRUE(http.IsSecure());
        } catch (const YException& e) {
            result = YTestUtf8(e.message);
            EXPECT_EQ(e.code, Y_ERROR_HTTP);
            EXPECT_EQ(http.GetFailure(), YNetFailure::kInsecure);
        }
        EXPECT_EQ(result, c.result);
    }
    // The refused redirect never reached the plain server.
    EXPECT_EQ(plain.Requests(), std::vector<std::string>{"GET /to-secure HTTP/1.0"});
}

// The server closes without TLS's closing alert (as many do): a body without a length ends there,
// one with a length still reports the cut. A verified session that breaks afterwards (the reply
// sent in clear, outside TLS) is a connection lost under the transfer, not a peer that could not
// be verified.
TEST(YHTTPSTest, RepliesEndOrBreakAfterTheHandshake)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YTestSandbox folder;
    YWriteTestFile(folder.Path("files/a.txt"), "whole body");
    YTestTrustScope trust(certificates.authority);
    YUpdateFixtureServer server(folder.Path("server"), certificates.good, certificates.key);
    ASSERT_EQ(server.Error(), "");
    server.SetFolder(folder.Path("files"));
    struct Case {
        const char* fault;
        std::string result;
    } cases[] = {
        {R"({"no_length": true})", "whole body"},
        {R"({"extra_length": 5})", "The connection ended before the whole HTTP reply body arrived."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        YHTTPStream http;
        EXPECT_EQ(HTTPSFetchUnderFault(server, c.fault, http), c.result);
    }

    server.ClearRequests();
    YHTTPStream http;
    const std::string broken =
        HTTPSFetchUnderFault(server, R"({"in_clear": "HTTP/1.0 200 OK\r\n\r\nin clear"})", http);
    EXPECT_EQ(broken.rfind("The secure connection to localhost failed: ", 0), 0u) << broken;
    EXPECT_EQ(http.GetFailure(), YNetFailure::kConnect);
    // The request went over the verified session.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /a.txt HTTP/1.0"});
}

// A server that requires a client certificate (this client has none) refuses the session: in
// TLS 1.2 within the handshake, in TLS 1.3 with an alert only once the client's side is done,
// after the request went out. Either way it is the handshake's failure, said in the server's
// words, and never a server that cannot be reached.
TEST(YHTTPSTest, ARefusedClientCertificateIsTheHandshakesFailure)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YTestSandbox folder;
    YWriteTestFile(folder.Path("files/a.txt"), "for clients with a certificate");
    YTestTrustScope trust(certificates.authority);
    struct Case {
        const char* version;  // the server's highest
        const char* failure;
    } cases[] = {
        {"", "The secure connection to localhost failed: tlsv13 alert certificate required."},
        {"1.2", "The secure connection to localhost failed: sslv3 alert handshake failure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        YUpdateFixtureServer server(folder.Path(std::string("server") + c.version),
                                    certificates.good, certificates.key, certificates.authority,
                                    c.version);
        ASSERT_EQ(server.Error(), "");
        server.SetFolder(folder.Path("files"));
        YHTTPStream http;
        http.SetTimeout(10000);
        std::string result;
        try {
            http.SetURL(HTTPSURL("https", "localhost", server.Port(), "/a.txt"));
            result = HTTPSFetchBody(http, 0);
        } catch (const YException& e) {
            result = YTestUtf8(e.message);
            EXPECT_EQ(e.code, Y_ERROR_SOCKET);
        }
        EXPECT_EQ(result, c.failure);
        EXPECT_EQ(http.GetFailure(), YNetFailure::kInsecure);
        EXPECT_EQ(server.Requests(), std::vector<std::string>{});
    }
}

// A server that accepts and never answers the handshake: the time-out ends it as it ends a
// stalled plain connection.
TEST(YHTTPSTest, StalledHandshakeTimesOut)
{
    TestHTTPServer server({{"", TestReply::Hold}});
    {
        YHTTPStream http;
        http.SetTimeout(200);
        EXPECT_YEXCEPTION(http.Get("127.0.0.1", "/", nullptr, server.Port(), true),
                          "The network connection timed out.", Y_ERROR_SOCKET);
    }  // closed: the server's read of the "request" ends
    // What arrived was a TLS hello, not a request in clear.
    const std::string hello = server.Request(0);
    ASSERT_FALSE(hello.empty());
    EXPECT_EQ(hello[0], '\x16');  // a handshake record
    EXPECT_EQ(hello.find("GET"), std::string::npos);
}
