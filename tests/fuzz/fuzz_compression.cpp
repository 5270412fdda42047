// The zlib and bzip2 readers over hostile data; the first byte picks the reader. Data that
// decodes is compressed again and must come back unchanged.
#include "io/streams/YBZIPStream.h"
#include "io/streams/YZLibStream.h"
#include "tests/fuzz/YFuzzSupport.h"

namespace {

// Returns true only when the stream ends without an exception and within the size limit; otherwise
// out may hold a partial result.
template <class S> bool Decode(const std::string& bytes, std::string& out)
{
    YMemoryStream source;
    YFuzzFill(source, bytes);
    try {
        S stream(&source, 0, 100);
        char buffer[4096];
        for (;;) {
            const int count = stream.Read(buffer, sizeof buffer);
            if (count <= 0)
                break;
            out.append(buffer, size_t(count));
            // Tested after the append, so out can pass 8 MiB by at most one buffer before reading
            // stops.
            if (out.size() > (8u << 20))
                return false;  // a bomb: enough has been read
        }
    } catch (const YException&) {
        return false;
    }
    return true;
}

template <class S> std::string Encode(const std::string& data, int quality)
{
    YMemoryStream target;
    S stream(&target, 1, quality);
    stream.Write(data.data(), int(data.size()));
    // Comes before the block and its size are taken, so that what ending the stream writes is
    // included.
    stream.Terminate();
    YSharedByteBuffer block = target.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(target.GetSize()));
}

template <class S> void RoundTrip(const std::string& bytes, int quality)
{
    std::string decoded;
    // Input that does not decode is an ordinary outcome; from here on a failed decode is a broken
    // property.
    if (!Decode<S>(bytes, decoded))
        return;
    std::string again;
    Y_FUZZ_CHECK(Decode<S>(Encode<S>(decoded, quality), again) && again == decoded,
                 "decoded data compressed again decodes to itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const std::string bytes = input.Rest();
    // The low bit picks the reader, so it is divided away first. A choice of 201 gives 100, then
    // 0, so quality 1 with bzip2; 255 gives 127, then 27, so quality 28.
    const int quality = 1 + choice / 2 % 100;
    if (choice % 2 == 0)
        RoundTrip<YZLibStream>(bytes, quality);
    else
        RoundTrip<YBZIPStream>(bytes, quality);
    return 0;
}
