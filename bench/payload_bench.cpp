// The installer's main path: a payload entry is a bzip2 stream read through a size window in
// 1 MiB pieces. Compared with raw libbz2 decompressing the same bytes into the same 1 MiB buffer.
#include "io/streams/YBZIPStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <random>
#include <vector>

namespace {

// One size for the writes in Compressed and the output buffer of both decoders, so that neither is
// offered larger pieces.
constexpr int kPiece = 1 << 20;

// About 24 MiB: text-like runs mixed with random blocks, as a product folder would hold.
const std::vector<char>& Original()
{
    static const std::vector<char> data = [] {
        std::vector<char> bytes;
        std::mt19937 random(7);
        const char* words[] = {"setup ", "file ", "component ", "directory ", "preset ", "\n"};
        // The size is checked only between blocks, so the data passes 24 MiB by less than one
        // block: 65536 random bytes, or 16384 words of up to 10 characters, 160 KiB.
        while (bytes.size() < (24u << 20)) {
            // One block in four is random on average. The words average 6.5 characters, so a text
            // block holds about 106 KB and random bytes make up about a sixth of the data.
            if (random() % 4 == 0) {
                for (int i = 0; i < 65536; ++i)
                    bytes.push_back(char(random()));
            } else {
                for (int i = 0; i < 16384; ++i)
                    for (const char* c = words[random() % 6]; *c; ++c)
                        bytes.push_back(*c);
            }
        }
        return bytes;
    }();
    return data;
}

const std::vector<char>& Compressed()
{
    static const std::vector<char> data = [] {
        YMemoryStream out;
        {
            YBZIPStream writer(&out, 1, 100);
            const std::vector<char>& original = Original();
            for (size_t at = 0; at < original.size(); at += kPiece)
                writer.Write(original.data() + at, int(std::min<size_t>(kPiece, original.size() - at)));
            // Terminate follows the last piece, and the brace below destroys the writer while out
            // still exists; out is measured and read back only after both.
            writer.Terminate();
        }
        std::vector<char> bytes(size_t(out.GetSize()));
        out.Seek(0, Y_SEEK_BEGIN);
        out.Read(bytes.data(), int(bytes.size()));
        return bytes;
    }();
    return data;
}

void ThroughStreams(benchmark::State& state)
{
    // A writable copy, since Compressed returns a const vector. Taking it here also keeps
    // generating and compressing the data out of the timed loop.
    std::vector<char> compressed = Compressed();
    std::vector<char> piece(kPiece);
    int64_t total = 0;
    for (auto _ : state) {
        YMemoryStream source;
        source.AttachBuffer(compressed.data(), int(compressed.size()));
        YBZIPStream decoder(&source, 0, 100);
        YSizeStream window(&decoder, false, false, 0, int64_t(Original().size()));
        int count;
        while ((count = window.Read(piece.data(), kPiece)) > 0)
            total += count;
    }
    state.SetBytesProcessed(total);
}

void RawLibbz2(benchmark::State& state)
{
    std::vector<char> compressed = Compressed();
    std::vector<char> piece(kPiece);
    int64_t total = 0;
    for (auto _ : state) {
        // The zeroed structure leaves bzalloc and bzfree null, which makes libbz2 use malloc and
        // free.
        bz_stream stream{};
        BZ2_bzDecompressInit(&stream, 0, 0);
        stream.next_in = compressed.data();
        stream.avail_in = unsigned(compressed.size());
        int result = BZ_OK;
        while (result == BZ_OK) {
            stream.next_out = piece.data();
            stream.avail_out = kPiece;
            result = BZ2_bzDecompress(&stream);
            // Added before the result is tested, so the last, partly filled piece counts too: with
            // 1000 bytes of room left it adds 1047576.
            total += kPiece - int(stream.avail_out);
        }
        BZ2_bzDecompressEnd(&stream);
        if (result != BZ_STREAM_END)
            state.SkipWithError("libbz2 failed");
    }
    state.SetBytesProcessed(total);
}

} // namespace

BENCHMARK(ThroughStreams)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(RawLibbz2)->Unit(benchmark::kMillisecond)->MinTime(2);
