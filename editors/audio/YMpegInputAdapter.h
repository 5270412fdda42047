#pragma once
// YMpegInputAdapter: how the MPEG loader and its decoder read a YStream (not owned): reads, peeks,
// absolute seeks and the length taken when the adapter is made. A stream that cannot tell its
// size and position, or cannot seek back, is read as it comes; what is peeked from it is held
// here until it is read.
#include "io/streams/YStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YMpegInputAdapter : public YStream {
public:
    // Seekable when the stream tells its size and position.
    explicit YMpegInputAdapter(YStream& stream);
    // Seekable only when told so; then the stream must tell its size and position.
    YMpegInputAdapter(YStream& stream, bool seekable);
    YMpegInputAdapter(const YMpegInputAdapter&) = delete;
    YMpegInputAdapter& operator=(const YMpegInputAdapter&) = delete;

    int Read(void* buffer, int count) override;
    // Reads up to count bytes without consuming them.
    int Peek(void* buffer, int count);
    // To an absolute position of the stream (seekable adapters only); the position afterwards.
    int64_t SeekTo(int64_t position);
    // Moves count bytes forward, stopping early at the end; returns how far it moved.
    int64_t Skip(int64_t count);
    void Seek(int64_t offset, int origin) override;
    int64_t GetPosition() override { return m_position; }
    // The length taken when the adapter was made; throws when it is not seekable.
    int64_t GetSize() override;
    bool AtEnd() override;

    bool CanSeek() const { return m_length >= 0; }
    // The stream's length, or -1 when it is read as it comes.
    int64_t Length() const { return m_length; }

private:
    YStream& m_stream;
    int64_t m_length = -1;
    int64_t m_position = 0;
    std::vector<uint8_t> m_held;  // peeked bytes of a stream that cannot seek back
    size_t m_heldRead = 0;        // of m_held, those already read again
};
