/*
 * Translates between text and bytes for ASCII, UTF-8, UTF-16 in both byte orders and the table
 * code pages. FindCodec picks a shared codec object by name, and FindCodecOfMark picks one by a
 * leading byte order mark. A codec then works on whole buffers through Decode and Encode, or
 * piecewise on a reader's or writer's buffer through ReadLine and Write. The ReadLine methods
 * differ in how they decode the next character; ReadLineFrame holds the line rules they share. The
 * registry of code page names fills itself at its first use.
 */
#include "io/text/YEncoding.h"

#include "core/YException.h"
#include "core/YStringAppender.h"
#include "core/YFormatter.h"
#include "core/YHashTable.h"
#include "core/YList.h"
#include "core/YUTF8.h"
#include "io/text/YCodePages.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace YEncoding {

namespace {

// Callers get plain pointers to these objects and must not delete them. constinit makes them ready
// before any dynamic initialization of static objects runs.
constinit ASCIICodec g_ascii;
constinit UTF8Codec g_utf8;
constinit UTF16Codec g_utf16;
constinit UTF16BECodec g_utf16be;

// Expands to one codec for each index: 0 takes the address of kYCodePages[0], and so on up to 27.
// Just the addresses are used, so the pages' contents need not be known for the constant
// initialization.
template <size_t... I>
constexpr std::array<TableCodec, sizeof...(I)> MakeTableCodecs(std::index_sequence<I...>)
{
    return {TableCodec(&kYCodePages[I])...};
}
// The n-th serves the n-th code page.
constinit std::array<TableCodec, kYCodePageCount> g_tables =
    MakeTableCodecs(std::make_index_sequence<kYCodePageCount>());

// ---------------------------------------------------------------- the registry

struct RegistryEntry {
    YString name;
    Codec* codec;
};
// Names compare without case here and in the overload below, to match the HashNoCase that chooses
// the bucket; the three must change together.
int YCompare(const RegistryEntry& a, const RegistryEntry& b)
{
    return YString::CompareNoCase(a.name, b.name);
}
int YCompare(const RegistryEntry& entry, const YString& name)
{
    return YString::CompareNoCase(entry.name, name);
}

// Every name and alias of the code pages in 32 buckets, filled at the first lookup that needs it.
// The fill runs under the lock, so a first lookup on two threads at once fills it once.
class Registry {
public:
    constexpr Registry() noexcept = default;

    // The acquire load pairs with the release store, so a thread that sees m_filled true also sees
    // the finished table and can search it without the lock. The second test, under the lock,
    // stops a thread that waited from filling again.
    Codec* Find(const YString& name)
    {
        if (!m_filled.load(std::memory_order_acquire)) {
            std::lock_guard guard(m_lock);
            if (!m_filled.load(std::memory_order_relaxed)) {
                Fill();
                m_filled.store(true, std::memory_order_release);
            }
        }
        auto at = m_table.Find(name.HashNoCase(), name);
        return at ? m_table.GetBucket(at.bucket).GetData()[at.index].codec : nullptr;
    }

    // Must not run while another thread is in Find, which searches the table without the lock. The
    // next Find fills it again.
    void Clear()
    {
        std::lock_guard guard(m_lock);
        m_table.Clear();
        m_filled.store(false, std::memory_order_release);
    }

private:
    void Fill()
    {
        for (int n = 0; n < kYCodePageCount; ++n) {
            for (const char* name : kYCodePages[n].names) {
                if (!name)
                    break;
                YString text(name);
                m_table.Insert(text.HashNoCase(), RegistryEntry{text, &g_tables[size_t(n)]});
            }
        }
    }

    YHashTable<YList<RegistryEntry>, 32> m_table;
    std::atomic<bool> m_filled{false};
    std::mutex m_lock;
};

constinit Registry g_registry;

// ---------------------------------------------------------------- helpers

// Calls f with the characters of text: the unsigned bytes of a literal, or the units of owned text.
template <class F> void WithEncodedUnits(const YString& text, F&& f)
{
    // The cast to unsigned keeps a byte such as 0xE9 at 233 instead of a negative value. f may get
    // either of two pointer types, so it has to be a generic callable.
    if (const char* bytes = text.GetLiteral())
        f(reinterpret_cast<const unsigned char*>(bytes), text.GetLength());
    else
        f(text.GetUnits(), text.GetLength());
}

YSharedByteBuffer NewOwned(int size)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Resize(size);
    return buffer;
}

using LineChunk = YStringAppender<64>;

// The frame every ReadLine shares. next(units) decodes the next character from the buffer into
// units and returns how many it gave (0 to 2), or -1 when the data has ended.
template <class Next> bool ReadLineFrame(YString& line, Next&& next)
{
    line.Clear();
    // Characters gather in chunk, so line is complete only after Flush; both ways out call it
    // first.
    LineChunk chunk(line);
    try {
        YChar units[2];
        for (int count; (count = next(units)) >= 0;) {
            for (int i = 0; i < count; ++i) {
                if (units[i] == 0 || units[i] == 0x0A) {
                    chunk.Flush();
                    return true;
                }
                // Carriage returns are dropped wherever they stand: "a\rb\n" gives the line ab.
                if (units[i] != 0x0D)
                    chunk.Put(units[i]);
            }
        }
    } catch (const YException&) {
        // A failing source counts as the end of the data; what was read so far is the line.
    }
    chunk.Flush();
    // A last line without a line feed still counts; false means that the data ended with nothing
    // stored. A blank line inside the data has already returned true above.
    return !line.IsEmpty();
}

// The next byte of the buffer, refilling it when it is used up.
bool NextByte(YBufferedReader::Buffer& buffer, uint8_t& byte)
{
    if (buffer.pos >= buffer.end && !buffer.Ensure(1))
        return false;
    byte = buffer.bytes.GetData()[buffer.pos++];
    return true;
}

// The decoding of ReadLine for codecs of one byte per character.
template <class Map> bool ReadByteLine(YBufferedReader::Buffer& buffer, YString& line, Map&& map)
{
    return ReadLineFrame(line, [&](YChar* units) {
        uint8_t byte;
        if (!NextByte(buffer, byte))
            return -1;
        units[0] = map(byte);
        return 1;
    });
}

void WriteUTF8(YBufferedWriter::Buffer& buffer, const YString& text)
{
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        YEncodeUTF8(chars, count, [&](uint8_t byte) { buffer.Put(byte); });
    });
}

[[noreturn]] void ThrowNoCodec(const YString& name)
{
    throw YException(YFormatter("No codec found for encoding {0}.").Arg(name).GetText());
}

} // namespace

// ---------------------------------------------------------------- shared

void Codec::WriteLine(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    // The line feed goes through the codec's own Write, so it takes that codec's form, such as
    // 0x0A 0x00 in UTF-16. The copy leaves the caller's text unchanged.
    YString copy = text;
    copy.AppendUnits(u"\n", 1);
    Write(buffer, copy);
}

int Codec::FindUnencodable(const YString&, int) const
{
    return -1;
}

// The fixed names are tested before the registry, so they win over an equal alias of a code page
// and do not cause the registry to fill. The result is never null: an unknown name throws.
Codec* FindCodec(const YString& name)
{
    if (name.IsEmpty())
        return &g_ascii;
    if (YString::CompareNoCase(name, "utf8") == 0 || YString::CompareNoCase(name, "utf-8") == 0)
        return &g_utf8;
    if (YString::CompareNoCase(name, "utf16") == 0 || YString::CompareNoCase(name, "utf-16") == 0)
        return &g_utf16;
    if (Codec* codec = g_registry.Find(name))
        return codec;
    ThrowNoCodec(name);
}

void ClearRegistry()
{
    g_registry.Clear();
}

// ---------------------------------------------------------------- ASCII

YString ASCIICodec::GetName() const { return "ascii"; }

YString ASCIICodec::Decode(const YSharedByteBuffer& bytes) const
{
    return YString::FromCharBuffer(bytes);
}

YSharedByteBuffer ASCIICodec::Encode(const YString& text, bool terminate) const
{
    return text.ToASCIIBuffer(terminate);
}

int ASCIICodec::FindUnencodable(const YString& text, int from) const
{
    // The limit is 255 and not 127 because Write keeps the low byte of a character: U+00E9 goes
    // out whole as 0xE9, while U+20AC is reported. A negative from starts at 0.
    for (int i = std::max(from, 0); i < text.GetLength(); ++i)
        if (text[i] > 255)
            return i;
    return -1;
}

void ASCIICodec::ReadBOM(YStream*) const {}
void ASCIICodec::WriteBOM(YStream*) const {}

bool ASCIICodec::ReadLine(YBufferedReader::Buffer& buffer, YString& line) const
{
    return ReadByteLine(buffer, line, [](uint8_t byte) { return YChar(byte); });
}

void ASCIICodec::Write(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        for (int i = 0; i < count; ++i)
            buffer.Put(uint8_t(chars[i] & 0xFF));
    });
}

// ---------------------------------------------------------------- UTF-8

YString UTF8Codec::GetName() const { return "utf8"; }

YString UTF8Codec::Decode(const YSharedByteBuffer& bytes) const
{
    return YDecodeUTF8(bytes.GetData(), bytes.GetSize());
}

YSharedByteBuffer UTF8Codec::Encode(const YString& text, bool terminate) const
{
    return text.ToUTF8Buffer(terminate);
}

void UTF8Codec::ReadBOM(YStream*) const {}
void UTF8Codec::WriteBOM(YStream*) const {}

bool UTF8Codec::ReadLine(YBufferedReader::Buffer& buffer, YString& line) const
{
    // The decoder of YDecodeUTF8, one character at a time, so that each decoded value meets the
    // line-end tests and the bytes after the line stay unread.
    int pending = 0;
    uint32_t value = 0;
    return ReadLineFrame(line, [&](YChar* units) {
        for (;;) {
            uint8_t b;
            if (!NextByte(buffer, b))
                return -1;  // an unfinished sequence is dropped
            if (pending == 0) {
                if (b < 0x80) {
                    units[0] = b;  // 0 ends the line like a line feed
                    return 1;
                }
                if ((b & 0xE0) == 0xC0) {
                    pending = 1;
                    value = b & 0x1F;
                } else if ((b & 0xF0) == 0xE0) {
                    pending = 2;
                    value = b & 0x0F;
                } else if ((b & 0xF8) == 0xF0) {
                    pending = 3;
                    value = b & 0x07;
                }
                continue;  // a lead byte, or a stray one that vanishes
            }
            if ((b & 0xC0) != 0x80) {
                pending = 0;  // the breaking byte is consumed with the sequence
                // U+0001 stands for the broken sequence: 0xC3 0x41 yields one U+0001 and no A.
                units[0] = 1;
                return 1;
            }
            // Each continuation byte adds six bits. For 0xE2 0x82 0xAC value runs 2, 130, 8364,
            // which is U+20AC.
            value = value * 64 + (b & 0x3F);
            if (--pending > 0)
                continue;
            if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
                units[0] = 0xFFFD;
                return 1;
            }
            if (value > 0xFFFF) {
                // A surrogate pair: U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give
                // 0xD83D and its low ten bits 0x200 give 0xDE00.
                units[0] = YChar((0xD800 + ((value - 0x10000) >> 10)) & 0xFFFF);
                units[1] = YChar((0xDC00 + ((value - 0x10000) & 0x3FF)) & 0xFFFF);
                return 2;
            }
            // Drops a byte order mark wherever it occurs, so one at the start stays out of the
            // first line although ReadBOM reads nothing.
            if (value == 0xFEFF)
                continue;
            units[0] = YChar(value);
            return 1;
        }
    });
}

void UTF8Codec::Write(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    WriteUTF8(buffer, text);
}

// ---------------------------------------------------------------- UTF-16

YString UTF16Codec::GetName() const { return "utf16"; }

YString UTF16Codec::Decode(const YSharedByteBuffer& bytes) const
{
    return YString::FromWideBuffer(bytes);
}

YSharedByteBuffer UTF16Codec::Encode(const YString& text, bool terminate) const
{
    return text.ToUTF16Buffer(terminate);
}

// Demands the mark: its two bytes are consumed, too few raise the read error and other values the
// exception below. Call it only where a mark must stand; FindCodecOfMark tests without consuming.
void UTF16Codec::ReadBOM(YStream* source) const
{
    uint8_t mark[2];
    for (uint8_t& byte : mark)
        if (source->Read(&byte, 1) < 1)
            YThrowReadError();
    if (mark[0] != 0xFF || mark[1] != 0xFE)
        throw YException("Invalid UTF8 header.");
}

void UTF16Codec::WriteBOM(YStream* target) const
{
    const uint8_t mark[2] = {0xFF, 0xFE};
    target->Write(&mark[0], 1);
    target->Write(&mark[1], 1);
}

bool UTF16Codec::ReadLine(YBufferedReader::Buffer& buffer, YString& line) const
{
    return ReadLineFrame(line, [&](YChar* units) {
        // Ensure(2) also covers a unit whose first byte is the last in the buffer. A single byte
        // left at the end of the data gives -1 and is dropped.
        if (buffer.end - buffer.pos < 2 && !buffer.Ensure(2))
            return -1;
        const uint8_t* bytes = buffer.bytes.GetData() + buffer.pos;
        // Low byte first: 0x41 0x00 is U+0041. The halves of a surrogate pair pass as two separate
        // units.
        units[0] = YChar(bytes[0] | (bytes[1] << 8));
        buffer.pos += 2;
        return 1;
    });
}

void UTF16Codec::Write(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        for (int i = 0; i < count; ++i) {
            // Both bytes of a unit go into the same buffer.
            if (buffer.fill >= buffer.bytes.GetSize() - 1 && buffer.fill > 0)
                buffer.Flush();
            // Computed after the possible flush, which may change fill. In a buffer of 8 bytes a
            // fill of 7 flushes first, while 6 still has room for a unit.
            uint8_t* out = buffer.bytes.GetData() + buffer.fill;
            out[0] = uint8_t(chars[i] & 0xFF);
            out[1] = uint8_t(chars[i] >> 8);
            buffer.fill += 2;
        }
    });
}

// ---------------------------------------------------------------- UTF-16, big-endian

YString UTF16BECodec::GetName() const { return "utf-16be"; }

YString UTF16BECodec::Decode(const YSharedByteBuffer& bytes) const
{
    // The input is const, so the swap goes to a new buffer: 0x00 0x41 becomes 0x41 0x00, the order
    // UTF16Codec hands to FromWideBuffer. An odd last byte is copied as it stands.
    YSharedByteBuffer swapped = NewOwned(bytes.GetSize());
    uint8_t* out = swapped.GetBuffer().GetData();
    const uint8_t* in = bytes.GetData();
    for (int i = 0; i + 1 < bytes.GetSize(); i += 2) {
        out[i] = in[i + 1];
        out[i + 1] = in[i];
    }
    if (bytes.GetSize() % 2)
        out[bytes.GetSize() - 1] = in[bytes.GetSize() - 1];
    return YString::FromWideBuffer(swapped);
}

YSharedByteBuffer UTF16BECodec::Encode(const YString& text, bool terminate) const
{
    YSharedByteBuffer result = text.ToUTF16Buffer(terminate);
    uint8_t* bytes = result.GetBuffer().GetData();
    for (int i = 0; i + 1 < result.GetSize(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return result;
}

void UTF16BECodec::ReadBOM(YStream* source) const
{
    uint8_t mark[2];
    for (uint8_t& byte : mark)
        if (source->Read(&byte, 1) < 1)
            YThrowReadError();
    if (mark[0] != 0xFE || mark[1] != 0xFF)
        throw YException("Invalid UTF8 header.");
}

void UTF16BECodec::WriteBOM(YStream* target) const
{
    const uint8_t mark[2] = {0xFE, 0xFF};
    target->Write(mark, 2);
}

bool UTF16BECodec::ReadLine(YBufferedReader::Buffer& buffer, YString& line) const
{
    return ReadLineFrame(line, [&](YChar* units) {
        if (buffer.end - buffer.pos < 2 && !buffer.Ensure(2))
            return -1;
        const uint8_t* bytes = buffer.bytes.GetData() + buffer.pos;
        // High byte first, so a line feed is 0x00 0x0A here.
        units[0] = YChar((bytes[0] << 8) | bytes[1]);
        buffer.pos += 2;
        return 1;
    });
}

void UTF16BECodec::Write(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        for (int i = 0; i < count; ++i) {
            // The same room test as in UTF16Codec::Write keeps both bytes of a unit in one buffer.
            if (buffer.fill >= buffer.bytes.GetSize() - 1 && buffer.fill > 0)
                buffer.Flush();
            uint8_t* out = buffer.bytes.GetData() + buffer.fill;
            out[0] = uint8_t(chars[i] >> 8);
            out[1] = uint8_t(chars[i] & 0xFF);
            buffer.fill += 2;
        }
    });
}

// Looks at the given bytes without consuming them; markLength tells the caller how many to skip.
// For 0xEF 0xBB 0xBF 0x41 it is 3, and the text starts at 0x41. No mark gives 0 and null, so the
// caller must have a codec of its own to fall back on.
Codec* FindCodecOfMark(const uint8_t* bytes, int count, int& markLength)
{
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        markLength = 3;
        return &g_utf8;
    }
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        markLength = 2;
        return &g_utf16;
    }
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        markLength = 2;
        return &g_utf16be;
    }
    markLength = 0;
    return nullptr;
}

// ---------------------------------------------------------------- code pages

YString TableCodec::GetName() const { return m_page->GetName(); }

YString TableCodec::Decode(const YSharedByteBuffer& bytes) const
{
    const uint8_t* data = bytes.GetData();
    int size = bytes.GetSize();
    // Text ends at the first NUL: 0x41 0x42 0x00 0x43 decodes to two characters. The size test
    // spares memchr the data pointer of an empty buffer, which might be null.
    const void* zero = size > 0 ? std::memchr(data, 0, size_t(size)) : nullptr;
    int count = zero ? int(static_cast<const uint8_t*>(zero) - data) : size;
    std::vector<YChar> units(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        units[size_t(i)] = m_page->Decode(data[i]);
    return YString::FromUnits(units.data(), count);
}

YSharedByteBuffer TableCodec::Encode(const YString& text, bool terminate) const
{
    // Enough for the worst case: one byte for each unit and one for a terminator. Dropped
    // characters leave it too long, so the Resize below cuts it to what was written.
    YSharedByteBuffer result = NewOwned(text.GetLength() + 1);
    uint8_t* out = result.GetBuffer().GetData();
    int written = 0;
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        for (int i = 0; i < count; ++i) {
            // ASCII bypasses the page because the reverse table holds just the characters of the
            // upper 128 bytes. A character without a byte is left out, not replaced.
            int byte = chars[i] < 0x80 ? int(chars[i]) : m_page->Encode(YChar(chars[i]));
            if (byte >= 0)
                out[written++] = uint8_t(byte);
        }
    });
    if (terminate)
        out[written++] = 0;
    result.GetBuffer().Resize(written);
    return result;
}

// Finds the first character that Encode and Write would leave out, so a caller can check a text
// beforehand; passing the result plus 1 as from finds the next.
int TableCodec::FindUnencodable(const YString& text, int from) const
{
    for (int i = std::max(from, 0); i < text.GetLength(); ++i)
        if (text[i] >= 0x80 && m_page->Encode(text[i]) < 0)
            return i;
    return -1;
}

void TableCodec::ReadBOM(YStream*) const {}
void TableCodec::WriteBOM(YStream*) const {}

bool TableCodec::ReadLine(YBufferedReader::Buffer& buffer, YString& line) const
{
    return ReadByteLine(buffer, line, [this](uint8_t byte) { return m_page->Decode(byte); });
}

void TableCodec::Write(YBufferedWriter::Buffer& buffer, const YString& text) const
{
    WithEncodedUnits(text, [&](const auto* chars, int count) {
        for (int i = 0; i < count; ++i) {
            // The mapping must stay the same as in Encode and FindUnencodable, or the check would
            // no longer match what is written.
            int byte = chars[i] < 0x80 ? int(chars[i]) : m_page->Encode(YChar(chars[i]));
            if (byte >= 0)
                buffer.Put(uint8_t(byte));
        }
    });
}

} // namespace YEncoding
