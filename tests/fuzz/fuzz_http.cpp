// HTTP replies from a server on the loopback interface: the header and the body are read as the
// client reads them. Redirects are not followed (an absolute one would leave the machine); their
// address is split as a redirect would split it.
#include "io/net/YHTTPStream.h"
#include "tests/fuzz/YFuzzSupport.h"
#include "tests/io/YTestHTTPServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestHTTPServer server({{std::string(reinterpret_cast<const char*>(data), size)}});
    YHTTPStream stream;
    try {
        stream.Get("127.0.0.1", "/", nullptr, server.Port());
        stream.Execute(0);
        const std::string transfer = [&] {
            try {
                return YToSystemText(stream.GetHeader("Transfer-Encoding"));
            } catch (const YException&) {
                return std::string("identity");
            }
        }();
        Y_FUZZ_CHECK(YString::CompareNoCase(YFuzzText(transfer), "identity") == 0,
                     "a coded body is never handed over as data");
        char buffer[4096];
        for (int64_t total = 0; total < (4 << 20);) {
            const int count = stream.Read(buffer, sizeof buffer);
            if (count <= 0)
                break;
            total += count;
        }
        if (stream.GetStatus() / 100 == 3) {
            YString host, path;
            uint16_t port = 0;
            bool secure = false;
            YSplitURL(stream.GetHeader("Location"), host, path, port, secure);
        }
    } catch (const YException&) {
    }
    return 0;
}
