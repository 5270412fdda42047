#pragma once
// YEncoding: the text codecs, which convert between UTF-16 texts and the bytes of one encoding
// (whole texts, or lines through a buffered reader or writer), and the registry that finds a
// codec by encoding name.
#include "core/YByteBuffer.h"
#include "core/YString.h"
#include "io/streams/YBufferedReader.h"
#include "io/streams/YBufferedWriter.h"

class YStream;
struct YCodePage;

namespace YEncoding {

// A codec holds no state: any thread may use one with its own buffers. Codecs live as long as
// the program and are never deleted, so there is no virtual destructor.
class Codec {
public:
    virtual YString GetName() const = 0;
    // The text of bytes up to the encoding's terminator; never fails.
    virtual YString Decode(const YSharedByteBuffer& bytes) const = 0;
    // Exactly the bytes of text, then a zero terminator (two zero bytes for UTF-16) when asked.
    // Characters the encoding cannot hold are left out.
    virtual YSharedByteBuffer Encode(const YString& text, bool terminate) const = 0;
    // Consumes and checks the byte-order mark at the start of source.
    virtual void ReadBOM(YStream* source) const = 0;
    // Writes the byte-order mark at the start of target.
    virtual void WriteBOM(YStream* target) const = 0;
    // The next line, ended by a line feed or a 0 character, carriage returns dropped; false when
    // no character could be read. The end of the data, or any YException while reading, ends the
    // line. The bytes after the line stay in the buffer.
    virtual bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const = 0;
    // Encodes text into the buffer; stream failures of a flush pass through.
    virtual void Write(YBufferedWriter::Buffer& buffer, const YString& text) const = 0;
    // Write of text followed by one line feed.
    virtual void WriteLine(YBufferedWriter::Buffer& buffer, const YString& text) const;
    // The index of the first unit at or after from that the encoding cannot hold (Encode and
    // Write would leave it out or change it), -1 when there is none.
    virtual int FindUnencodable(const YString& text, int from) const;

protected:
    constexpr Codec() noexcept = default;
    ~Codec() = default;
};

// "ascii": one byte per character. Encode folds accents to base letters first, Write does not.
class ASCIICodec final : public Codec {
public:
    constexpr ASCIICodec() noexcept = default;
    YString GetName() const override;
    YString Decode(const YSharedByteBuffer& bytes) const override;
    YSharedByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadBOM(YStream* source) const override;
    void WriteBOM(YStream* target) const override;
    bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const override;
    void Write(YBufferedWriter::Buffer& buffer, const YString& text) const override;
    // Codes above 255.
    int FindUnencodable(const YString& text, int from) const override;
};

// "utf8": no byte-order mark written or read; a U+FEFF met in decoding is dropped, and a byte
// that breaks a sequence gives U+0001.
class UTF8Codec final : public Codec {
public:
    constexpr UTF8Codec() noexcept = default;
    YString GetName() const override;
    YString Decode(const YSharedByteBuffer& bytes) const override;
    YSharedByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadBOM(YStream* source) const override;
    void WriteBOM(YStream* target) const override;
    bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const override;
    void Write(YBufferedWriter::Buffer& buffer, const YString& text) const override;
};

// "utf16": little-endian units; the mark FF FE is written and required.
class UTF16Codec final : public Codec {
public:
    constexpr UTF16Codec() noexcept = default;
    YString GetName() const override;
    YString Decode(const YSharedByteBuffer& bytes) const override;
    YSharedByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadBOM(YStream* source) const override;
    void WriteBOM(YStream* target) const override;
    bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const override;
    void Write(YBufferedWriter::Buffer& buffer, const YString& text) const override;
};

// Big-endian UTF-16 units after the mark FE FF. Not found by name: readers choose it from a mark
// they met at the start of their data (which they then consumed themselves).
class UTF16BECodec final : public Codec {
public:
    constexpr UTF16BECodec() noexcept = default;
    YString GetName() const override;
    YString Decode(const YSharedByteBuffer& bytes) const override;
    YSharedByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadBOM(YStream* source) const override;
    void WriteBOM(YStream* target) const override;
    bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const override;
    void Write(YBufferedWriter::Buffer& buffer, const YString& text) const override;
};

// The codec that reads after a byte-order mark at the start of bytes (EF BB BF, FF FE or FE FF),
// with the mark's length; null when bytes do not start with one.
Codec* FindCodecOfMark(const uint8_t* bytes, int count, int& markLength);

// A single-byte code page: bytes below 0x80 are ASCII, the others come from the page's record.
class TableCodec final : public Codec {
public:
    explicit constexpr TableCodec(const YCodePage* page) noexcept : m_page(page) {}
    const YCodePage* GetCodePage() const noexcept { return m_page; }
    // The code page's first name.
    YString GetName() const override;
    YString Decode(const YSharedByteBuffer& bytes) const override;
    YSharedByteBuffer Encode(const YString& text, bool terminate) const override;
    void ReadBOM(YStream* source) const override;
    void WriteBOM(YStream* target) const override;
    bool ReadLine(YBufferedReader::Buffer& buffer, YString& line) const override;
    void Write(YBufferedWriter::Buffer& buffer, const YString& text) const override;
    // Characters outside ASCII that the page has no byte for.
    int FindUnencodable(const YString& text, int from) const override;

private:
    const YCodePage* m_page;
};

// The codec of an encoding name, compared without case or accents: the empty name gives the ASCII
// codec, "utf8"/"utf-8" and "utf16"/"utf-16" the UTF codecs, and the names and aliases of the code
// pages their table codecs ("ascii" itself is no such name). Any other name throws
// "No codec found for encoding {0}." (code 0). The code-page names are registered at the first
// lookup that needs them, once, also when two threads look up at the same time.
Codec* FindCodec(const YString& name);

// Empties the registry (module teardown); a later lookup of a code-page name fills it again. Not
// while another thread looks a name up.
void ClearRegistry();

} // namespace YEncoding
