#pragma once
// YBufferedReader: pairs a codec with a source stream; the codec reads one line at a time out of
// the reader's buffer and leaves the bytes after it there, so another codec can read on.
#include "core/YByteBuffer.h"
#include "core/YString.h"

class YStream;
namespace YEncoding { class Codec; }

class YBufferedReader {
public:
    // What a codec reads from: the bytes pos to end of bytes are read from source and not yet used.
    struct Buffer {
        YStream* source = nullptr;
        YByteBuffer bytes;
        int end = 0;
        int pos = 0;

        // Makes at least count unread bytes available: the unread ones move to the front and the
        // source fills the rest of the buffer. False when the source ends first; the shorter rest
        // is then dropped. Failures of the source pass through.
        bool Ensure(int count);
    };

    // Finds the codec of encoding (YEncoding::FindCodec), checks its byte-order mark at the start
    // of source, and reads through a buffer of size bytes (a UTF-16 reader needs at least 2). The
    // reader neither owns nor closes source.
    YBufferedReader(YStream* source, const YString& encoding, int size);
    YBufferedReader(const YBufferedReader&) = delete;
    YBufferedReader& operator=(const YBufferedReader&) = delete;

    // Lines are read with the codec's ReadLine on this buffer. The codec may be replaced between
    // two lines; the bytes already buffered are then decoded by the new one.
    YStream* GetSource() const noexcept { return m_source; }
    YEncoding::Codec* GetCodec() const noexcept { return m_codec; }
    void SetCodec(YEncoding::Codec* codec) noexcept { m_codec = codec; }
    Buffer& GetBuffer() noexcept { return m_buffer; }

private:
    YStream* m_source;
    Buffer m_buffer;
    YEncoding::Codec* m_codec;
};
