/*
 * Runs zlib between a caller and a base stream, in one direction per opening. Open prepares an
 * inflater or a deflater; Read pulls compressed pieces from the base into the first half of
 * m_buffer, while Write and Terminate push compressed pieces out through the second half. A writer
 * must call Terminate before Close or a new Open, which otherwise throw. A null m_state marks a
 * stream that is unopened or terminated.
 */
#include "io/streams/YZLibStream.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>
#include <zlib.h>

struct YZLibStream::State {
    z_stream z{};  // zero-filled: the library's default allocator
};

namespace {

// The code tells the cases apart: Y_ERROR_GENERAL for data that stops early, Y_ERROR_STREAM for
// data that zlib rejects.
[[noreturn]] void ThrowInvalidZLibContent(int code)
{
    throw YException(YTranslate("Source compressed stream has invalid content."), code);
}

} // namespace

int YCompressionLevel(int quality)
{
    // Quality 100 gives 99 / 10 = 9, 75 gives 7, and 10 or less gives 0; the clamp holds qualities
    // above 100 at 9.
    return std::clamp((quality - 1) / 10, 0, 9);
}

YZLibStream::YZLibStream(YStream* base, int8_t mode, int quality)
{
    Open(base, mode, quality);
}

YZLibStream::~YZLibStream()
{
    // A destructor cannot report an unterminated writing stream: its state is released and the
    // base keeps the incomplete data, which a reader rejects.
    if (m_state) {
        if (m_mode == 0)
            inflateEnd(&m_state->z);
        else
            deflateEnd(&m_state->z);
    }
}

void YZLibStream::Open(YStream* base, int8_t mode, int quality)
{
    // Comes first, so that its exception for an unterminated writer leaves all members as they
    // were.
    Close();
    m_mode = mode;
    m_base = base;
    m_total = 0;
    m_endReached = false;
    if (!base)
        return;
    // Held locally until the init succeeds: if that throws, m_state stays null and the destructor
    // does not end a state that was never begun.
    auto state = std::make_unique<State>();
    if (mode != 0) {
        if (deflateInit(&state->z, YCompressionLevel(quality)) != Z_OK)
            throw YException(YTranslate("Could not initialize deflating."), Y_ERROR_OPEN);
    } else {
        if (inflateInit(&state->z) != Z_OK)
            throw YException(YTranslate("Could not initialize inflating."), Y_ERROR_OPEN);
    }
    m_state = std::move(state);
}

void YZLibStream::Close()
{
    if (!m_base)
        return;
    if (m_mode == 0) {
        if (m_state)
            inflateEnd(&m_state->z);
    } else if (m_state) {
        throw YException("ZLIB stream has not been terminated.", Y_ERROR_STREAM);
    }
    m_state.reset();
    m_base = nullptr;
}

int YZLibStream::Read(void* buffer, int count)
{
    // A count from outside data may be negative: it asks for nothing.
    if (count <= 0 || m_endReached)
        return 0;
    if (!m_state || m_mode != 0)
        throw YNotImplemented("read from stream");
    z_stream& z = m_state->z;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = uInt(count);
    for (;;) {
        if (z.avail_in == 0) {
            int got = m_base->Read(m_buffer.data(), kHalf);
            if (got <= 0)
                ThrowInvalidZLibContent(Y_ERROR_GENERAL);  // the data ended before its end mark
            z.next_in = m_buffer.data();
            z.avail_in = uInt(got);
        }
        // Other results, such as Z_BUF_ERROR, let the loop go on for more input. A count short of
        // the request is therefore returned only at the end mark.
        int result = inflate(&z, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            m_endReached = true;
            int produced = count - int(z.avail_out);
            m_total += produced;
            return produced;
        }
        if (result == Z_NEED_DICT || result == Z_MEM_ERROR || result == Z_DATA_ERROR)
            ThrowInvalidZLibContent(Y_ERROR_STREAM);
        if (z.avail_out == 0) {
            m_total += count;
            return count;
        }
    }
}

void YZLibStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return;
    if (!m_state || m_mode == 0)
        throw YNotImplemented("write to stream");
    z_stream& z = m_state->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    z.avail_in = uInt(count);
    uint8_t* output = m_buffer.data() + kHalf;
    // Spare output room shows that deflate has taken all the input, so the caller's bytes are not
    // needed after the call. A small write may produce no output yet.
    do {
        z.next_out = output;
        z.avail_out = kHalf;
        deflate(&z, Z_NO_FLUSH);
        int produced = kHalf - int(z.avail_out);
        if (produced > 0)
            m_base->Write(output, produced);
    } while (z.avail_out == 0);
    m_total += count;
}

void YZLibStream::Terminate()
{
    // Nothing to finish on a reading, unopened or already terminated stream.
    if (!m_state || m_mode == 0)
        return;
    z_stream& z = m_state->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    uint8_t* output = m_buffer.data() + kHalf;
    do {
        z.next_out = output;
        z.avail_out = kHalf;
        deflate(&z, Z_FINISH);
        int produced = kHalf - int(z.avail_out);
        if (produced > 0)
            m_base->Write(output, produced);
    } while (z.avail_out == 0);
    deflateEnd(&z);
    // Makes a second Terminate do nothing and lets Close pass; m_base stays set until then.
    m_state.reset();
}

void YZLibStream::Flush()
{
    if (m_base)
        m_base->Flush();
}
