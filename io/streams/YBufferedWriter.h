#pragma once
// YBufferedWriter: pairs a codec with a target stream; the codec encodes texts into a 1024-byte
// buffer that goes to the stream whenever it is full and at Detach.
#include "core/YByteBuffer.h"
#include "core/YString.h"

#include <cstdint>

class YStream;
namespace YEncoding { class Codec; }

class YBufferedWriter {
public:
    // What a codec writes into: fill bytes pending at the front of bytes.
    struct Buffer {
        YStream* target = nullptr;
        YByteBuffer bytes;
        int fill = 0;

        // Stores one byte, first passing a full buffer to the target.
        void Put(uint8_t byte)
        {
            if (fill >= bytes.GetSize() && fill > 0)
                Flush();
            bytes.GetData()[fill++] = byte;
        }
        // Writes the pending bytes to the target; its failures pass through.
        void Flush();
    };

    // Finds the codec of encoding (YEncoding::FindCodec) and writes its byte-order mark to target.
    // The writer neither owns nor closes target.
    YBufferedWriter(YStream* target, const YString& encoding);
    YBufferedWriter(const YBufferedWriter&) = delete;
    YBufferedWriter& operator=(const YBufferedWriter&) = delete;
    // Detaches; a failure of that last write is dropped here, so callers who must know call
    // Detach themselves.
    ~YBufferedWriter();

    // Writes the pending bytes, then forgets the target and the codec.
    void Detach();

    // Texts are written with the codec's Write and WriteLine on this buffer.
    YStream* GetTarget() const noexcept { return m_target; }
    YEncoding::Codec* GetCodec() const noexcept { return m_codec; }
    Buffer& GetBuffer() noexcept { return m_buffer; }

private:
    YStream* m_target;
    Buffer m_buffer;
    YEncoding::Codec* m_codec;
};
