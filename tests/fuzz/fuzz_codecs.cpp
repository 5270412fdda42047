// Text codecs over hostile bytes: whole decodes, line reading through a buffered reader, and the
// UTF-8 round trip (decoded text encodes and decodes to itself; nothing is ever dropped). The
// first byte picks the codec, the second the reader's buffer size.
#include "core/YUTF8.h"
#include "io/streams/YBufferedReader.h"
#include "io/text/YEncoding.h"
#include "tests/fuzz/YFuzzSupport.h"

#include <algorithm>
#include <iterator>

namespace {

const char* const kCodecs[] = {"utf-8", "utf-16", "", "windows-1252", "ISO-8859-2", "ISO-8859-7",
                               "windows-1251", "koi8-r"};

YSharedByteBuffer Buffer(const std::string& bytes)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Resize(int(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.GetBuffer().GetData());
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const char* name = kCodecs[input.Byte() % std::size(kCodecs)];
    const int bufferSize = 2 + input.Byte() % 64;
    const std::string bytes = input.Rest();

    YEncoding::Codec* codec = nullptr;
    try {
        codec = YEncoding::FindCodec(name);
    } catch (const YException&) {
        return 0;  // a code page this system does not have
    }
    const YString text = codec->Decode(Buffer(bytes));
    codec->Encode(text, true);

    YMemoryStream stream;
    YFuzzFill(stream, bytes);
    try {
        YBufferedReader reader(&stream, name, bufferSize);
        YString line;
        for (int lines = 0; lines < 100000 && reader.GetCodec()->ReadLine(reader.GetBuffer(), line);
             ++lines) {
        }
    } catch (const YException&) {
    }

    // UTF-8: decoded text survives encoding; any units encode without losing one.
    const YString decoded = YDecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
    YSharedByteBuffer encoded = decoded.ToUTF8Buffer(false);
    const YString again = YDecodeUTF8(encoded.GetData(), encoded.GetSize());
    // An overlong form may give U+0000, which then ends the text read back.
    const int end = decoded.Find(YChar(0));
    Y_FUZZ_CHECK(again == (end >= 0 ? decoded.Substring(0, end) : decoded),
                 "decoded UTF-8 encodes and decodes to itself");
    if (bytes.size() >= 2) {
        const YString units = YString::FromUnits(reinterpret_cast<const YChar*>(bytes.data()),
                                                 int(bytes.size() / 2));
        int expected = 0;  // one character per unit, a surrogate pair being one
        for (int i = 0; i < units.GetLength(); ++i) {
            const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.GetLength() &&
                              units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            i += pair ? 1 : 0;
            ++expected;
        }
        YSharedByteBuffer written = units.ToUTF8Buffer(false);
        int characters = 0;
        for (int i = 0; i < written.GetSize(); ++i)
            characters += (written.GetData()[i] & 0xC0) != 0x80 ? 1 : 0;
        Y_FUZZ_CHECK(characters == expected, "every unit is written, a lone surrogate as U+FFFD");
    }
    return 0;
}
