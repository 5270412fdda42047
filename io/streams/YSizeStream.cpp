/*
 * Restricts a base stream to a section of it, counting the position itself and never asking the
 * base where it stands. Reads and writes therefore rely on the base being at start plus position,
 * which holds as long as only this object moves it. Seek sets both anew.
 */
#include "io/streams/YSizeStream.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>

YSizeStream::YSizeStream(YStream* base, bool ownsBase, bool seekable, int64_t start, int64_t length)
    : m_base(base), m_ownedBase(ownsBase ? base : nullptr), m_seekable(seekable), m_start(start),
      m_length(length)
{
}

void YSizeStream::ReleaseBase()
{
    m_ownedBase.reset();
    m_base = nullptr;
}

void YSizeStream::SetWindow(YStream* base, bool ownsBase, bool seekable, int64_t start,
                            int64_t length)
{
    // Comes first because it destroys an owned base; passing that same base in again would leave a
    // dangling pointer.
    ReleaseBase();
    m_base = base;
    m_ownedBase.reset(ownsBase ? base : nullptr);
    m_seekable = seekable;
    m_start = start;
    m_position = 0;
    m_length = length;
}

int YSizeStream::Read(void* buffer, int count)
{
    // A negative count or length (a size read from a damaged file) reads nothing.
    int64_t n = std::min<int64_t>(count, m_length - m_position);
    if (n <= 0)
        return 0;
    int delivered = m_base->Read(buffer, int(n));
    m_position += std::max(delivered, 0);
    return delivered;
}

void YSizeStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return;
    // At length 10 and position 8, five bytes are cut to two; those are written and counted before
    // the exception is thrown.
    int64_t n = std::max<int64_t>(std::min<int64_t>(count, m_length - m_position), 0);
    if (n > 0) {
        m_base->Write(bytes, int(n));
        m_position += n;
    }
    if (n < count)
        throw YException(YTranslate("The stream cannot be written, because its size is out of range."),
                         Y_ERROR_STREAM);
}

void YSizeStream::Seek(int64_t offset, int origin)
{
    if (!m_seekable)
        throw YException(YTranslate("Seeking operation is forbidden for the size-stream."),
                         Y_ERROR_STREAM);
    int64_t position;
    switch (origin) {
    case Y_SEEK_BEGIN: position = offset; break;
    case Y_SEEK_CURRENT: position = m_position + offset; break;
    case Y_SEEK_END: position = m_length + offset; break;
    default: throw YException("Invalid seek origin.", Y_ERROR_SEEK_ORIGIN);
    }
    m_position = std::max<int64_t>(std::min(position, m_length), 0);
    // With start 100 and length 50, seeking -10 from the end gives position 40 and moves the base
    // to 140.
    m_base->Seek(m_start + m_position, Y_SEEK_BEGIN);
}
