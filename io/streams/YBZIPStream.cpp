#include "io/streams/YBZIPStream.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YZLibStream.h"

#include <algorithm>
#include <bzlib.h>
#include <cstring>

struct YBZIPStream::State {
    bz_stream bz{};  // zero-filled: the library's default allocator
};

namespace {

[[noreturn]] void ThrowInvalidBZIPContent(int code)
{
    throw YException(YTranslate("Source compressed stream has invalid content."), code);
}

} // namespace

YBZIPStream::YBZIPStream(YStream* base, int8_t mode, int quality)
{
    Open(base, mode, quality);
}

YBZIPStream::~YBZIPStream()
{
    // A destructor cannot report an unterminated writing stream: its state is released and the
    // base keeps the incomplete data, which a reader rejects.
    if (m_state) {
        if (m_mode == 0)
            BZ2_bzDecompressEnd(&m_state->bz);
        else
            BZ2_bzCompressEnd(&m_state->bz);
    }
}

void YBZIPStream::Open(YStream* base, int8_t mode, int quality)
{
    Close();
    m_mode = mode;
    m_base = base;
    m_total = 0;
    m_endReached = false;
    if (!base)
        return;
    auto state = std::make_unique<State>();
    if (mode != 0) {
        // The level is the block size in units of 100,000 bytes; the library refuses 0.
        // The level is bzip2's block size, which starts at 1: low qualities take the smallest.
        const int blockSize = std::max(YCompressionLevel(quality), 1);
        if (BZ2_bzCompressInit(&state->bz, blockSize, 0, 30) != BZ_OK)
            throw YException(YTranslate("Could not initialize deflating."), Y_ERROR_OPEN);
    } else {
        if (BZ2_bzDecompressInit(&state->bz, 0, 0) != BZ_OK)
            throw YException(YTranslate("Could not initialize inflating."), Y_ERROR_OPEN);
    }
    m_state = std::move(state);
}

void YBZIPStream::Close()
{
    if (!m_base)
        return;
    if (m_mode == 0) {
        if (m_state)
            BZ2_bzDecompressEnd(&m_state->bz);
    } else if (m_state) {
        throw YException("BZIP2 stream has not been terminated.", Y_ERROR_STREAM);
    }
    m_state.reset();
    m_base = nullptr;
}

int YBZIPStream::Read(void* buffer, int count)
{
    // A count from outside data may be negative: it asks for nothing.
    if (count <= 0 || m_endReached)
        return 0;
    if (!m_state || m_mode != 0)
        throw YNotImplemented("read from stream");
    bz_stream& bz = m_state->bz;
    bz.next_out = static_cast<char*>(buffer);
    bz.avail_out = unsigned(count);
    for (;;) {
        bool starved = false;
        if (bz.avail_in == 0) {
            int got = m_base->Read(m_input.data(), int(m_input.size()));
            starved = got <= 0;
            bz.next_in = reinterpret_cast<char*>(m_input.data());
            bz.avail_in = starved ? 0 : unsigned(got);
        }
        unsigned roomBefore = bz.avail_out;
        int result = BZ2_bzDecompress(&bz);
        if (result == BZ_STREAM_END) {
            if (!m_singleStream && StartNextStream()) {
                if (bz.avail_out > 0)
                    continue;
                m_total += count;
                return count;
            }
            m_endReached = true;
            int produced = count - int(bz.avail_out);
            m_total += produced;
            return produced;
        }
        if (result < 0)
            ThrowInvalidBZIPContent(Y_ERROR_STREAM);
        if (bz.avail_out == 0) {
            m_total += count;
            return count;
        }
        // A decoded block still drains without input; only a decoder that can go no further
        // without it shows that the data ended too early.
        if (starved && bz.avail_out == roomBefore)
            ThrowInvalidBZIPContent(Y_ERROR_GENERAL);
    }
}

bool YBZIPStream::StartNextStream()
{
    bz_stream& bz = m_state->bz;
    // The signature "BZh" and the block size digit: gather them, keeping what is left.
    constexpr unsigned kSignature = 4;
    if (bz.avail_in < kSignature) {
        if (bz.avail_in > 0)  // what is left may already lie in the buffer: moved, not copied
            std::memmove(m_input.data(), bz.next_in, bz.avail_in);
        unsigned have = bz.avail_in;
        while (have < kSignature) {
            int got = m_base->Read(m_input.data() + have, int(m_input.size() - have));
            if (got <= 0)
                break;
            have += unsigned(got);
        }
        bz.next_in = reinterpret_cast<char*>(m_input.data());
        bz.avail_in = have;
        if (have == 0)
            return false;  // the base ended with the stream
        if (have < kSignature)
            ThrowInvalidBZIPContent(Y_ERROR_GENERAL);  // cut short, as inside a stream
    }
    const char* next = bz.next_in;
    if (next[0] != 'B' || next[1] != 'Z' || next[2] != 'h' || next[3] < '1' || next[3] > '9')
        ThrowInvalidBZIPContent(Y_ERROR_STREAM);
    char* input = bz.next_in;
    unsigned available = bz.avail_in;
    char* output = bz.next_out;
    unsigned room = bz.avail_out;
    BZ2_bzDecompressEnd(&bz);
    bz = bz_stream{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) {
        m_state.reset();
        throw YException(YTranslate("Could not initialize inflating."), Y_ERROR_OPEN);
    }
    bz.next_in = input;
    bz.avail_in = available;
    bz.next_out = output;
    bz.avail_out = room;
    return true;
}

void YBZIPStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return;
    if (!m_state || m_mode == 0)
        throw YNotImplemented("write to stream");
    bz_stream& bz = m_state->bz;
    bz.next_in = static_cast<char*>(const_cast<void*>(bytes));
    bz.avail_in = unsigned(count);
    do {
        bz.next_out = reinterpret_cast<char*>(m_output.data());
        bz.avail_out = unsigned(m_output.size());
        if (BZ2_bzCompress(&bz, BZ_RUN) < 0)
            throw YException("Data could not be compressed.", Y_ERROR_STREAM);
        int produced = int(m_output.size() - bz.avail_out);
        if (produced > 0)
            m_base->Write(m_output.data(), produced);
    } while (bz.avail_in > 0);
    m_total += count;
}

void YBZIPStream::Terminate()
{
    // Nothing to finish on a reading, unopened or already terminated stream.
    if (!m_state || m_mode == 0)
        return;
    bz_stream& bz = m_state->bz;
    bz.next_in = nullptr;
    bz.avail_in = 0;
    int result;
    do {
        bz.next_out = reinterpret_cast<char*>(m_output.data());
        bz.avail_out = unsigned(m_output.size());
        result = BZ2_bzCompress(&bz, BZ_FINISH);
        if (result < 0)
            throw YException("Data could not be compressed.", Y_ERROR_GENERAL);
        int produced = int(m_output.size() - bz.avail_out);
        if (produced > 0)
            m_base->Write(m_output.data(), produced);
        // Until the library reports the end: stopping at a short piece could lose the end mark.
    } while (result != BZ_STREAM_END);
    BZ2_bzCompressEnd(&bz);
    m_state.reset();
}

void YBZIPStream::Flush()
{
    if (m_base)
        m_base->Flush();
}
