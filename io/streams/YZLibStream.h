#pragma once
// YZLibStream: compresses what is written to it into another stream, or inflates what it reads
// from another stream, in the zlib format (header and checksum around deflate data).
#include "io/streams/YStream.h"

#include <array>
#include <cstdint>
#include <memory>

class YZLibStream : public YStream {
public:
    // mode 0 reads (inflates), any other value writes (deflates). A null base leaves the stream
    // unopened until Open. The base stream is never owned.
    explicit YZLibStream(YStream* base = nullptr, int8_t mode = 0, int quality = 100);
    // Releases the library state; an unterminated writing stream loses its end of data.
    ~YZLibStream() override;
    YZLibStream(const YZLibStream&) = delete;
    YZLibStream& operator=(const YZLibStream&) = delete;

    YStream* GetSubstream() override { return m_base; }
    void Write(const void* bytes, int count) override;
    int Read(void* buffer, int count) override;
    // Uncompressed bytes delivered or accepted since opening.
    int64_t GetPosition() override { return m_total; }
    // Flushes the base stream only; pending compressed data stays in the compressor.
    void Flush() override;
    // True once the end of the compressed data has been read.
    bool AtEnd() override { return m_endReached; }

    // Closes, then opens over base (nothing more when base is null).
    virtual void Open(YStream* base, int8_t mode, int quality);
    // Ends reading, or forgets a terminated writing stream; throws for an unterminated one.
    virtual void Close();
    // Writes the end of the compressed data and releases the compressor.
    virtual void Terminate();

private:
    struct State;
    static constexpr int kHalf = 4096;

    std::unique_ptr<State> m_state;
    YStream* m_base = nullptr;
    int8_t m_mode = 0;
    bool m_endReached = false;
    int64_t m_total = 0;
    // Compressed input when reading, compressed output when writing.
    std::array<uint8_t, 2 * kHalf> m_buffer;
};

// Compression level of a quality, for both compressors: (quality - 1) / 10, kept within 0 to 9.
int YCompressionLevel(int quality);
