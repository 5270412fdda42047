#pragma once
// YBZIPStream: compresses what is written to it into another stream, or decompresses what it
// reads from another stream, in the bzip2 format.
#include "io/streams/YStream.h"

#include <array>
#include <cstdint>
#include <memory>

class YBZIPStream : public YStream {
public:
    // mode 0 reads (decompresses), any other value writes (compresses). A null base leaves the
    // stream unopened until Open. The base stream is never owned.
    explicit YBZIPStream(YStream* base = nullptr, int8_t mode = 0, int quality = 100);
    // Releases the library state; an unterminated writing stream loses its end of data.
    ~YBZIPStream() override;
    YBZIPStream(const YBZIPStream&) = delete;
    YBZIPStream& operator=(const YBZIPStream&) = delete;

    YStream* GetSubstream() override { return m_base; }
    void Write(const void* bytes, int count) override;
    int Read(void* buffer, int count) override;
    // Uncompressed bytes delivered or accepted since opening.
    int64_t GetPosition() override { return m_total; }
    // Flushes the base stream only; pending compressed data stays in the compressor.
    void Flush() override;
    // True once the decoder has reported the end of the last bzip2 stream.
    bool AtEnd() override { return m_endReached; }

    // A reading stream decodes streams placed back to back (as parallel compressors write
    // them) until the base ends; with single set it stops at the end of the first, for containers
    // whose entries are single streams followed by other data. Kept across Open.
    void SetSingleStream(bool single) { m_singleStream = single; }

    // Closes, then opens over base (nothing more when base is null).
    virtual void Open(YStream* base, int8_t mode, int quality);
    // Ends reading, or forgets a terminated writing stream; throws for an unterminated one.
    virtual void Close();
    // Writes the end of the compressed data and releases the compressor.
    virtual void Terminate();

private:
    struct State;

    // After the end of one stream: whether another follows in the base (the decoder is then
    // restarted on it); other bytes after a stream are invalid content.
    bool StartNextStream();

    std::unique_ptr<State> m_state;
    YStream* m_base = nullptr;
    int8_t m_mode = 0;
    bool m_endReached = false;
    bool m_singleStream = false;
    int64_t m_total = 0;
    std::array<uint8_t, 4096> m_input;
    std::array<uint8_t, 16384> m_output;
};
