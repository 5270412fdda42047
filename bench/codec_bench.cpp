// Reading lines through the codecs, encoding with a code page, and looking codecs up by name.
#include "io/streams/YBufferedReader.h"
#include "io/text/YEncoding.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// Reads a byte string from the start again after each rewind.
class TextSource : public YStream {
public:
    explicit TextSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    int Read(void* buffer, int count) override
    {
        // At the end of the text n becomes 0, so nothing is copied and the result 0 tells the
        // reader that the stream is exhausted.
        int n = std::min(count, int(m_bytes.size()) - m_position);
        std::copy_n(m_bytes.data() + m_position, n, static_cast<char*>(buffer));
        m_position += n;
        return n;
    }
    void Rewind() { m_position = 0; }

private:
    std::string m_bytes;
    int m_position = 0;
};

// 1000 lines of 80 characters, some of them outside ASCII.
std::string Lines(const std::string& special)
{
    std::string line;
    // Whole pieces are added until the length in bytes reaches 80. A UTF-8 piece has 13 bytes, so
    // 7 of them make 91; an ISO-8859-1 piece has 11, so 8 make 88.
    while (line.size() < 80)
        line += "setup " + special + " ";
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += line + "\r\n";
    return text;
}

void ReadLines(benchmark::State& state, const char* encoding, const std::string& bytes)
{
    TextSource source(bytes);
    int64_t count = 0;
    for (auto _ : state) {
        // The previous iteration left the source at its end. Rewinding must come before the new
        // reader, which then starts with no buffered bytes from the last pass.
        source.Rewind();
        YBufferedReader reader(&source, encoding, 1024);
        YString line;
        while (reader.GetCodec()->ReadLine(reader.GetBuffer(), line))
            ++count;
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    benchmark::DoNotOptimize(count);
}

void CodecReadLineUTF8(benchmark::State& state) { ReadLines(state, "utf-8", Lines("gr\xC3\xBC\xC3\x9F")); }
void CodecReadLineTable(benchmark::State& state) { ReadLines(state, "ISO-8859-1", Lines("gr\xFC\xDF")); }

void CodecEncodeTable(benchmark::State& state)
{
    YEncoding::Codec* codec = YEncoding::FindCodec("windows-1252");
    std::u16string units;
    // The test for 4 comes first, so index 28 gives U+00E9 although 7 divides it too. The 1000
    // units are 250 times U+00E9, 107 times U+20AC and 643 times "a".
    for (int i = 0; i < 1000; ++i)
        units += (i % 4 == 0) ? u'\u00E9' : (i % 7 == 0) ? u'\u20AC' : u'a';
    YString text = YString::FromUnits(units.data(), int(units.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(codec->Encode(text, false));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void CodecFindByName(benchmark::State& state)
{
    // The mask 3 in the loop cycles through indices 0 to 3, so it fits exactly four names; another
    // count needs a different wrap.
    const char* names[] = {"UTF-8", "iso-8859-1", "windows-1251", "latin2"};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(YEncoding::FindCodec(names[i++ & 3]));
}

} // namespace

BENCHMARK(CodecReadLineUTF8);
BENCHMARK(CodecReadLineTable);
BENCHMARK(CodecEncodeTable);
BENCHMARK(CodecFindByName);
