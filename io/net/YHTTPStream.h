#pragma once
// YHTTPStream: a small HTTP/1.0 client, one request per connection ("Connection: Close"): a GET
// or a form POST, the reply's status line and headers, redirects through "Location", then the
// reply body read from the stream. YSplitURL and the percent-encodings belong to it.
#include "core/YException.h"
#include "core/YList.h"
#include "core/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/net/YTCPClient.h"

#include <cstdint>
#include <memory>
#include <optional>

class YBufferedReader;
class YBufferedWriter;

// A form parameter or a header.
struct YHTTPField {
    YString name;
    YString value;
};
using YHTTPFieldList = YList<YHTTPField, 2>;  // owns its fields

class YHTTPStream : public YTCPClient {
public:
    // The longest reply header read (status line and header lines); a longer one is refused.
    static constexpr int kMaxReplyHeaderBytes = 64 * 1024;
    // The slowest body taken: this many bytes within every time-out span.
    static constexpr int kMinimumBodyBytes = 1024;

    YHTTPStream();
    ~YHTTPStream() override;

    // Each connects to the host (over TLS when secure, see YSocketStream::StartTLS) and prepares
    // one request; parameters may be null. A GET sends the parameters as the query (values
    // percent-encoded), a POST as its form body.
    void Get(const YString& host, const YString& path, const YHTTPFieldList* parameters,
             uint16_t port, bool secure = false);
    // A GET of a URL (see YSplitURL); its own query is sent unchanged.
    void SetURL(const YString& url);
    void Post(const YString& host, const YString& path, const YHTTPFieldList* parameters,
              uint16_t port, bool secure = false);

    // Sends the prepared request and reads the reply header, following up to redirects 3xx
    // replies. A "Location" is absolute only when it starts with a scheme, which must be http or
    // https followed by "//"; any other is refused (code 513), as is a redirect from https to
    // plain http (code 513, GetFailure kInsecure). True for a 2xx status.
    // Connecting (with the TLS handshake), the request and the reply header of each hop must be
    // done within the time-out; the body must then keep up kMinimumBodyBytes a time-out. A path,
    // query, host or header holding a line break is refused (code 513) before anything is sent.
    bool Execute(int redirects);

    // The value of a header of the last reply (names compared without case or accents); none
    // throws "Requested HTTP header not found." (code 513).
    YString GetHeader(const YString& name);
    // The last reply's "Content-length", 0 when it had none.
    int64_t GetSize() override { return m_contentLength; }
    // Receives every reply header line; this one keeps a copy in the reply headers.
    virtual void OnHeader(const YString& name, const YString& value);

    // The reply body. With a length, the body ends there (-1 after it), and a connection that
    // ends before it throws (code 512); without one, the body ends with the connection.
    int Read(void* buffer, int count) override;

    // Headers sent after the fixed ones, in list order.
    YHTTPFieldList& GetRequestHeaders() { return m_requestHeaders; }
    // The last reply's headers, sorted by name.
    const YHTTPFieldList& GetReplyHeaders() const { return m_replyHeaders; }
    int GetStatus() const { return m_status; }
    const YString& GetReason() const { return m_reason; }
    const YString& GetHost() const { return m_host; }
    const YString& GetPath() const { return m_path; }
    const YString& GetQuery() const { return m_query; }
    uint16_t GetPort() const { return m_port; }

private:
    enum Method { kGet = 0, kPost = 1 };

    void Prepare(int method, const YString& host, uint16_t port, bool secure);
    void StartRequestDeadline();
    void SendRequest();
    void ReadReplyHeader();
    // The next reply header line; false when the reply ended. Failures of the connection that
    // the line reader met are thrown here.
    bool ReadHeaderLine(YString& line);

    std::unique_ptr<YBufferedWriter> m_writer;
    std::unique_ptr<YBufferedReader> m_reader;
    YHTTPFieldList m_requestHeaders;
    YHTTPFieldList m_replyHeaders;
    YString m_host;
    YString m_path;
    YString m_query;
    uint16_t m_port = 0;
    bool m_secure = false;
    YMemoryStream m_body;
    int64_t m_contentLength = 0;
    int32_t m_status = -1;
    YString m_reason;
    int32_t m_method = kGet;

    // Reading the reply: the header's bytes so far, and a failure the line reader swallowed.
    bool m_readingHeader = false;
    int m_headerBytes = 0;
    std::optional<YException> m_readFailure;
    // Reading the body: whether the reply gave a usable length, and the bytes delivered.
    bool m_hasLength = false;
    int64_t m_bodyRead = 0;
};

// Splits a URL into host, path (always starting with '/', query included, fragment dropped) and
// port (when none or 0: 443 for "https://", else 80); secure tells whether the scheme is "https"
// (any case). A scheme counts only at the start ("name://"); every other scheme, and none, means
// plain TCP. The host ends at the first '/', '?' or '#'. A port that is not all digits or above
// 65535 throws "Invalid port number in the URL.", a user part ("name@host") "A URL with a user
// name is refused." (code 513).
void YSplitURL(const YString& url, YString& host, YString& path, uint16_t& port, bool& secure);
// Every character other than 'A'-'Z', 'a'-'z' and '0'-'9' as its UTF-8 bytes in "%XX" form.
YString YURLEncode(const YString& text);
// The UTF-8 bytes 0x00-0x20 and 0x80-0xFF, '?' and '#' in "%XX" form; '/', '&' and '%' stay.
YString YURLEncodePath(const YString& text);
// A value of a query as little changed as it can be: in "%XX" form only the UTF-8 bytes 0x00-0x20
// and 0x7F-0xFF, what ends or splits a value or changes its reading ('%', '&', '#', '+', ';') and
// what no URL may hold ('"', '<', '>', '\', '^', '`', '{', '|', '}').
YString YURLEncodeQueryValue(const YString& text);
