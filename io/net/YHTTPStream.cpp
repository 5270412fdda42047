#include "io/net/YHTTPStream.h"

#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/streams/YBufferedReader.h"
#include "io/streams/YBufferedWriter.h"
#include "io/text/YEncoding.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <string>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

[[noreturn]] void ThrowHTTP(const char* message)
{
    throw YException(YTranslate(message), Y_ERROR_HTTP);
}

// Bytes a request line may carry as they are: the printable ones, and DEL.
bool Printable(uint8_t byte)
{
    return byte >= 0x21 && byte <= 0x7F;
}

bool HasLineBreak(const YString& text)
{
    return text.Find(u'\r') >= 0 || text.Find(u'\n') >= 0;
}

// The length of the scheme text starts with (a letter, then letters, digits, '+', '-' or '.',
// then ':'), or -1 when it starts with none: only then is an address absolute.
int SchemeLength(const YString& text)
{
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.IsEmpty() || !letter(text[0]))
        return -1;
    for (int i = 1; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u':')
            return i;
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return -1;
    }
    return -1;
}

// Percent-encodes the UTF-8 bytes of text for which keep is false.
template <class Keep> YString PercentEncode(const YString& text, Keep keep)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    std::string encoded;
    encoded.reserve(size_t(bytes.GetSize()));
    for (int i = 0; i < bytes.GetSize(); ++i) {
        uint8_t byte = bytes.GetData()[i];
        if (keep(byte)) {
            encoded += char(byte);
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 15];
        }
    }
    return YString::FromBytes(encoded.data(), int(encoded.size()));
}

// The path a relative redirect leads to: the location replaces the last component of the
// current path, its leading "../" steps climbing from there, never above the root. A location
// that starts with '/' is a path on the same host and is taken as it stands.
YString JoinRedirectPath(const YString& path, const YString& location)
{
    if (location.GetLength() > 0 && location[0] == u'/')
        return location;
    int queryStart = path.Find(u'?');
    YString base = queryStart >= 0 ? path.Substring(0, queryStart) : path;
    base = base.Substring(0, base.FindLast(u'/') + 1);
    if (base.IsEmpty())
        base = "/";
    YString rest = location;
    for (;;) {
        bool up = rest.GetLength() >= 3 && rest[0] == u'.' && rest[1] == u'.' && rest[2] == u'/';
        bool upEnd = rest.GetLength() == 2 && rest[0] == u'.' && rest[1] == u'.';
        if (!up && !upEnd)
            break;
        rest.Delete(0, up ? 3 : 2);
        if (base.GetLength() > 1)
            base = base.Substring(0, base.FindLast(u'/', base.GetLength() - 2) + 1);
    }
    return base + rest;
}

struct FieldNameOrder {
    int operator()(const YHTTPField* a, const YHTTPField* b) const
    {
        return YString::CompareNoCase(a->name, b->name);
    }
    int operator()(const YHTTPField* a, const YString& name) const
    {
        return YString::CompareNoCase(a->name, name);
    }
};

} // namespace

YHTTPStream::YHTTPStream() = default;

YHTTPStream::~YHTTPStream()
{
    // A request that failed half-way may leave bytes in the writer: with the socket closed first,
    // its last flush cannot wait for a peer.
    Close();
}

void YHTTPStream::Prepare(int method, const YString& host, uint16_t port, bool secure)
{
    m_status = -1;
    m_method = method;
    StartRequestDeadline();
    Connect(port, host, secure);
    SetBlocking(true);
    m_body.Reset();
    m_host = host;
    m_port = port;
    m_secure = secure;
    m_query.Clear();
}

void YHTTPStream::Get(const YString& host, const YString& path, const YHTTPFieldList* parameters,
                      uint16_t port, bool secure)
{
    Prepare(kGet, host, port, secure);
    m_path = path;
    if (parameters) {
        for (int i = 0; i < parameters->GetCount(); ++i) {
            const YHTTPField* field = (*parameters)[i];
            if (i > 0)
                m_query.Append("&");
            m_query.Append(field->name).Append("=").Append(YURLEncode(field->value));
        }
    }
}

void YHTTPStream::SetURL(const YString& url)
{
    YString host, path;
    uint16_t port = 80;
    bool secure = false;
    YSplitURL(url, host, path, port, secure);
    Prepare(kGet, host, port, secure);
    int queryStart = path.Find(u'?');
    if (queryStart >= 0) {
        m_query = path.Substring(queryStart + 1, INT_MAX);
        path = path.Substring(0, queryStart);
    }
    m_path = path;
}

void YHTTPStream::Post(const YString& host, const YString& path, const YHTTPFieldList* parameters,
                       uint16_t port, bool secure)
{
    Prepare(kPost, host, port, secure);
    m_path = path;
    if (parameters && parameters->GetCount() > 0) {
        YBufferedWriter writer(&m_body, "utf-8");
        YEncoding::Codec* codec = writer.GetCodec();
        for (int i = 0; i < parameters->GetCount(); ++i) {
            const YHTTPField* field = (*parameters)[i];
            YString pair = i > 0 ? YString("&") : YString();
            pair.Append(field->name).Append("=").Append(YURLEncode(field->value));
            codec->Write(writer.GetBuffer(), pair);
        }
        writer.Detach();
    }
}

void YHTTPStream::SendRequest()
{
    // Refuse line breaks before anything goes out: they would let a text end the request line
    // or a header and add headers of its own.
    bool unsafe = HasLineBreak(m_path) || HasLineBreak(m_query) || HasLineBreak(m_host);
    for (const YHTTPField* field : m_requestHeaders)
        unsafe = unsafe || HasLineBreak(field->name) || HasLineBreak(field->value);
    if (unsafe)
        ThrowHTTP("Line breaks are not allowed in an HTTP request.");

    // Lines end in CR LF on the wire, as HTTP has them; strict servers and proxies refuse LF alone.
    // A path may carry its query after its first '?' (the update requests are built so, and
    // redirects keep the location's): only the part in front of it is encoded as a path.
    YString target;
    const int queryStart = m_path.Find(u'?');
    if (queryStart < 0) {
        target = YURLEncodePath(m_path);
    } else {
        target = YURLEncodePath(m_path.Substring(0, queryStart)) + "?"
                 + PercentEncode(m_path.Substring(queryStart + 1, INT_MAX), Printable);
    }
    if (!m_query.IsEmpty())
        target.Append("?").Append(m_query);
    YString head;
    if (m_method == kPost) {
        head = YFormatter("POST {0} HTTP/1.0\r\n").Arg(target).GetText();
        head.Append("Content-Type: application/x-www-form-urlencoded\r\n");
        head.Append(YFormatter("Content-Length: {0}\r\n").Arg(m_body.GetSize()).GetText());
    } else {
        head = YFormatter("GET {0} HTTP/1.0\r\n").Arg(target).GetText();
    }
    head.Append(YFormatter("Host: {0}:{1}\r\n").Arg(m_host).Arg(unsigned(m_port)).GetText());
    head.Append("Connection: Close\r\n");
    for (const YHTTPField* field : m_requestHeaders)
        head.Append(YFormatter("{0}: {1}\r\n").Arg(field->name).Arg(field->value).GetText());
    head.Append("\r\n");

    try {
        m_writer = std::make_unique<YBufferedWriter>(this, "utf-8");
        m_reader = std::make_unique<YBufferedReader>(this, "utf-8", 1);
        m_writer->GetCodec()->Write(m_writer->GetBuffer(), head);
        m_writer->Detach();
        if (m_body.GetSize() > 0) {
            m_body.Seek(0, Y_SEEK_BEGIN);
            m_body.CopyTo(*this);
        }
    } catch (const YException&) {
        // Half a request is of no use to the peer; bytes still in the writer must not reach a
        // later connection either.
        Close();
        m_writer.reset();
        throw;
    }
}

bool YHTTPStream::ReadHeaderLine(YString& line)
{
    bool read = m_reader->GetCodec()->ReadLine(m_reader->GetBuffer(), line);
    if (m_readFailure) {
        YException failure = std::move(*m_readFailure);
        m_readFailure.reset();
        throw failure;
    }
    return read;
}

void YHTTPStream::ReadReplyHeader()
{
    m_readingHeader = true;
    m_headerBytes = 0;
    m_readFailure.reset();
    m_hasLength = false;
    m_bodyRead = 0;
    struct HeaderPhase {
        bool& flag;
        ~HeaderPhase() { flag = false; }
    } phase{m_readingHeader};

    YString line;
    if (!ReadHeaderLine(line))
        ThrowHTTP("Invalid HTTP reply header.");
    int space = line.Find(u' ');
    if (space < 0)
        ThrowHTTP("Invalid HTTP reply header line.");
    m_status = int32_t(line.Substring(space + 1, 3).ToInt64());
    m_reason = line.Substring(space + 4, INT_MAX);
    m_reason.Trim();
    m_contentLength = 0;
    // Only this reply's headers count: a redirect's "Location" must not answer for the next one.
    m_replyHeaders.DeleteAll();

    for (;;) {
        if (!ReadHeaderLine(line))
            ThrowHTTP("YHTTPStream reading HTTP reply header.");
        if (line.IsEmpty())
            break;
        int colon = line.Find(u':');
        if (colon < 0)
            ThrowHTTP("YHTTPStream invalid HTTP reply header line.");
        YString name = line.Substring(0, colon);
        YString value = line.Substring(colon + 1, INT_MAX);
        name.Trim();
        value.Trim();
        OnHeader(name, value);
        // The body is read as it arrives: a chunked or otherwise coded one would hand its
        // framing over as data.
        if (YString::CompareNoCase(name, "Transfer-Encoding") == 0
            && YString::CompareNoCase(value, "identity") != 0)
            ThrowHTTP("Unsupported HTTP transfer coding.");
        if (YString::CompareNoCase(name, "Content-length") == 0) {
            int used = 0;
            m_contentLength = value.ToInt64(10, &used);
            bool digits = used > (value.GetLength() > 0 && value[0] == u'-' ? 1 : 0);
            m_hasLength = digits && m_contentLength >= 0;
        }
    }
    if (m_replyHeaders.GetCount() > 1)
        m_replyHeaders.Sort(0, m_replyHeaders.GetCount() - 1, FieldNameOrder());
    // The body may be long: no overall bound, but one that trickles in is given up.
    SetDeadline(-1);
    SetMinimumRate(kMinimumBodyBytes, GetTimeout());
}

void YHTTPStream::StartRequestDeadline()
{
    // Connecting, sending and the whole reply header within one time-out: a server that
    // trickles its header a byte at a time counts as not answering.
    SetMinimumRate(0, 0);
    SetDeadline(GetTimeout());
}

bool YHTTPStream::Execute(int redirects)
{
    for (;;) {
        SendRequest();
        ReadReplyHeader();
        if (redirects <= 0 || m_status / 100 != 3)
            return m_status / 100 == 2;
        YString location = GetHeader("Location");
        // A fragment stays with the client.
        const int fragment = location.Find(u'#');
        if (fragment >= 0)
            location = location.Substring(0, fragment);
        const int scheme = SchemeLength(location);
        if (scheme >= 0) {
            // This client speaks HTTP and nothing else: another scheme is not fetched over it.
            const YString name = location.Substring(0, scheme);
            const bool web = YString::CompareNoCase(name, "http") == 0
                             || YString::CompareNoCase(name, "https") == 0;
            if (!web || location.Substring(scheme + 1, 2) != YString("//"))
                ThrowHTTP("A redirect to an address that is not http or https was refused.");
            bool secure = false;
            YString host, path;
            uint16_t port = 80;
            YSplitURL(location, host, path, port, secure);
            // What was asked for over TLS must not arrive in clear.
            if (m_secure && !secure) {
                m_failure = YNetFailure::kInsecure;
                ThrowHTTP("A redirect from https to plain http was refused.");
            }
            m_host = host;
            m_path = path;
            m_port = port;
            m_secure = secure;
        } else {
            m_path = JoinRedirectPath(m_path, location);
        }
        m_query.Clear();
        StartRequestDeadline();
        Connect(m_port, m_host, m_secure);
        SetBlocking(true);
        --redirects;  // the same method again; a POST sends its body again
    }
}

YString YHTTPStream::GetHeader(const YString& name)
{
    int index = m_replyHeaders.BinarySearch(0, m_replyHeaders.GetCount() - 1, name,
                                            FieldNameOrder());
    if (index < 0)
        ThrowHTTP("Requested HTTP header not found.");
    return m_replyHeaders[index]->value;
}

void YHTTPStream::OnHeader(const YString& name, const YString& value)
{
    m_replyHeaders.Add(new YHTTPField{name, value});
}

int YHTTPStream::Read(void* buffer, int count)
{
    if (m_readingHeader) {
        // The line reader takes any failure for the end of the data: keep it to throw after.
        try {
            if (count > 0 && m_headerBytes + count > kMaxReplyHeaderBytes)
                ThrowHTTP("The HTTP reply header is too long.");
            int got = YSocketStream::Read(buffer, count);
            if (got > 0)
                m_headerBytes += got;
            return got;
        } catch (const YException& e) {
            m_readFailure = e;
            throw;
        }
    }
    if (m_hasLength) {
        int64_t left = m_contentLength - m_bodyRead;
        if (left <= 0)
            return count > 0 ? -1 : YSocketStream::Read(buffer, 0);
        count = int(std::min<int64_t>(count, left));
    }
    int got = YSocketStream::Read(buffer, count);
    if (got > 0)
        m_bodyRead += got;
    if (m_hasLength && got < count) {
        throw YException(
            YTranslate("The connection ended before the whole HTTP reply body arrived."),
            Y_ERROR_SOCKET);
    }
    return got;
}

void YSplitURL(const YString& url, YString& host, YString& path, uint16_t& port, bool& secure)
{
    YString rest = url;
    // A scheme only at the start: "://" further on belongs to a path or a query.
    const int scheme = SchemeLength(rest);
    const bool hasScheme = scheme >= 0 && rest.Substring(scheme + 1, 2) == YString("//");
    secure = hasScheme && YString::CompareNoCase(rest.Substring(0, scheme), "https") == 0;
    if (hasScheme)
        rest = rest.Substring(scheme + 3, INT_MAX);
    // The authority ends where the path, the query or a fragment starts.
    int end = 0;
    while (end < rest.GetLength() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    host = rest.Substring(0, end);
    path = rest.Substring(end, INT_MAX);
    // A fragment stays with the client.
    const int fragment = path.Find(u'#');
    if (fragment >= 0)
        path = path.Substring(0, fragment);
    if (path.IsEmpty() || path[0] != u'/')
        path = YString("/") + path;
    // A user part would be taken for the host or the port by anyone reading it quickly; nothing
    // here sends one.
    if (host.Find(u'@') >= 0)
        ThrowHTTP("A URL with a user name is refused.");
    port = secure ? 443 : 80;
    const int colon = host.Find(u':');
    if (colon >= 0) {
        // Digits only, up to 16 bits: anything else is no port, never cut to another one.
        const YString text = host.Substring(colon + 1, INT_MAX);
        int64_t number = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                ThrowHTTP("Invalid port number in the URL.");
            number = number * 10 + (text[i] - u'0');
            if (number > UINT16_MAX)
                ThrowHTTP("Invalid port number in the URL.");
        }
        host = host.Substring(0, colon);
        if (number != 0)
            port = uint16_t(number);
    }
}

YString YURLEncode(const YString& text)
{
    return PercentEncode(text, [](uint8_t byte) {
        return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
               (byte >= '0' && byte <= '9');
    });
}

YString YURLEncodeQueryValue(const YString& text)
{
    // A server reading the query as a form takes '+' for a blank, and some split fields at ';'
    // as at '&'; '=', '?' and '/' are read as they are in a value.
    return PercentEncode(text, [](uint8_t byte) {
        return byte > 0x20 && byte < 0x7F && !std::strchr("%&#+;\"<>\\^`{|}", byte);
    });
}

YString YURLEncodePath(const YString& text)
{
    // In a name, '?' and '#' would end the path and start a query or a fragment.
    return PercentEncode(text,
                         [](uint8_t byte) { return Printable(byte) && byte != '?' && byte != '#'; });
}
