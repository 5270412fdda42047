// Hashing a payload as the installer does: 1 MiB writes into a hash stream, against a plain loop
// over the same MD5 transform (the floor the stream's bookkeeping adds to).
#include "io/hash/YMD5Stream.h"
#include "io/hash/YRIPEMDStream.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Feeds the same 1 MiB buffer over and over to MD5 and RIPEMD streams and to the bare MD5 block
// function, and reports bytes per second. Comparing the MD5 variants shows what write size and
// block alignment cost. Finalize, where it is called, stays outside the timed loop, so padding is
// not measured.
constexpr size_t kPiece = 1 << 20;

std::vector<uint8_t> Payload()
{
    std::vector<uint8_t> bytes(kPiece);
    // The product is shifted before the cast, so bits 24 to 31 are kept: i = 1 gives 0x9E, i = 2
    // gives 0x3C.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 2654435761u >> 24);
    return bytes;
}

void MD5Stream1MiBWrites(benchmark::State& state)
{
    std::vector<uint8_t> payload = Payload();
    YMD5Stream md5;
    for (auto _ : state) {
        md5.Write(payload.data(), int(payload.size()));
        benchmark::ClobberMemory();
    }
    md5.Finalize();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPiece));
}

// The same writes, starting one byte into a block, so every write gathers a partial block first.
void MD5StreamUnaligned1MiBWrites(benchmark::State& state)
{
    std::vector<uint8_t> payload = Payload();
    YMD5Stream md5;
    // 1 MiB is a whole number of 64-byte blocks, so this one-byte offset never goes away: each
    // write completes a block with 63 bytes, covers 16,383 whole blocks and leaves one byte over.
    md5.Write(payload.data(), 1);
    for (auto _ : state) {
        md5.Write(payload.data(), int(payload.size()));
        benchmark::ClobberMemory();
    }
    md5.Finalize();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPiece));
}

void MD5PlainTransformLoop(benchmark::State& state)
{
    std::vector<uint8_t> payload = Payload();
    // MD5's standard starting state. It is not reset between passes, so each pass continues from
    // the previous one.
    uint32_t words[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    for (auto _ : state) {
        YMD5ProcessBlocks(words, payload.data(), payload.size() / 64);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPiece));
}

void MD5Stream4KiBWrites(benchmark::State& state)
{
    std::vector<uint8_t> payload = Payload();
    YMD5Stream md5;
    for (auto _ : state) {
        // 256 writes per pass; the last ends exactly at the buffer's end because kPiece is a
        // multiple of 4096.
        for (size_t at = 0; at < payload.size(); at += 4096)
            md5.Write(payload.data() + at, 4096);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPiece));
}

void RIPEMDStream1MiBWrites(benchmark::State& state)
{
    std::vector<uint8_t> payload = Payload();
    YRIPEMDStream ripemd;
    for (auto _ : state) {
        ripemd.Write(payload.data(), int(payload.size()));
        benchmark::ClobberMemory();
    }
    ripemd.Finalize();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPiece));
}

} // namespace

BENCHMARK(MD5Stream1MiBWrites);
BENCHMARK(MD5StreamUnaligned1MiBWrites);
BENCHMARK(MD5PlainTransformLoop);
BENCHMARK(MD5Stream4KiBWrites);
BENCHMARK(RIPEMDStream1MiBWrites);
