// Cipher streams: RSA key generation and block transforms at two key lengths, and Blowfish with
// chaining over 1 MiB writes.
#include "io/crypto/YBlowfishStream.h"
#include "io/crypto/YRSAStream.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Swallows the cipher text.
class NullStream : public YStream {
public:
    // Counts the bytes instead of storing them, so that the sink adds next to nothing to the
    // measured time.
    void Write(const void*, int count) override { written += count; }
    int64_t written = 0;
};

void RSAGenerateKey(benchmark::State& state)
{
    NullStream inner;
    YRSAStream stream(&inner, int(state.range(0)));
    for (auto _ : state)
        stream.GenerateKey(false);
}

void RSAEncryptBlocks(benchmark::State& state)
{
    NullStream inner;
    YRSAStream stream(&inner, int(state.range(0)));
    // Made before the timed loop, so that only the block transforms are measured.
    stream.GenerateKey(false);
    // Half a block of plain text: a 512-bit key gives 32 bytes here, against the 64 bytes of
    // cipher text in RSADecryptBlocks.
    std::vector<uint8_t> plain(size_t(state.range(0) / 16), 0x5A);
    for (auto _ : state)
        stream.Write(plain.data(), int(plain.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}

void RSADecryptBlocks(benchmark::State& state)
{
    NullStream sink;
    YRSAStream stream(&sink, int(state.range(0)));
    stream.GenerateKey(false);
    // The cipher block is filler that was never encrypted, so the output means nothing and only
    // the time matters.
    std::vector<uint8_t> cipher(size_t(state.range(0) / 8), 0x5A), plain(cipher.size() / 2);
    for (auto _ : state) {
        stream.DecryptBlock(cipher.data(), plain.data());
        // Keeps the compiler from treating the decrypted bytes as unused.
        benchmark::DoNotOptimize(plain.data());
    }
}

void Blowfish1MiBWrites(benchmark::State& state)
{
    std::vector<uint8_t> payload(1 << 20);
    // Takes bits 24 to 31 of the product as a cheap, repeatable pattern: 0 gives 0x00, 1 gives
    // 0x9E, 2 gives 0x3C.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 2654435761u >> 24);
    NullStream inner;
    YBlowfishStream stream(&inner);
    stream.SetKeyText("benchmark key", false);
    for (auto _ : state)
        stream.Write(payload.data(), int(payload.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}

} // namespace

BENCHMARK(RSAGenerateKey)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(RSAEncryptBlocks)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(RSADecryptBlocks)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blowfish1MiBWrites)->Unit(benchmark::kMillisecond);
