#pragma once
// YHexaStream: bytes as hexadecimal text on an inner stream: writing puts two upper-case digits
// per byte there, reading decodes digit pairs. YReadHexText decodes a whole text into a stream.
#include "io/streams/YStream.h"

// The base of streams that pass their data on to another stream in another form.
class YDispatchStream : public YStream {};

class YHexaStream : public YDispatchStream {
public:
    // The inner stream holds the text; it is never destroyed here.
    explicit YHexaStream(YStream* inner) : m_inner(inner) {}

    void Write(const void* bytes, int count) override;
    // A character that is not a digit throws "Invalid character to be converted to a number.";
    // an odd last character is dropped.
    int Read(void* buffer, int count) override;
    // Positions and sizes count bytes: half the inner stream's characters.
    void Seek(int64_t offset, int origin) override { m_inner->Seek(offset * 2, origin); }
    int64_t GetPosition() override { return m_inner->GetPosition() / 2; }
    void Flush() override { m_inner->Flush(); }
    bool AtEnd() override { return m_inner->AtEnd(); }
    int64_t GetSize() override { return m_inner->GetSize() / 2; }
    bool IsOpen() override { return m_inner != nullptr; }

private:
    YStream* m_inner;
};

// Writes the bytes that text's digit pairs stand for into target, one byte at a time; an odd
// last character is ignored.
void YReadHexText(YStream& target, const YString& text);
