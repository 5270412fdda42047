/*
 * Puts positions, peeks and skips on top of another stream, whether or not that stream can seek. A
 * non-negative m_length marks seekable mode; a failed size query or a failed step back after a
 * peek leaves the adapter reading forward only. In that mode Read first drains the bytes a peek
 * put back and only then touches the stream, and Skip reads and discards. The position is tracked
 * here, so moving the underlying stream directly while the adapter is in use makes the two
 * disagree.
 */
#include "editors/audio/YMpegInputAdapter.h"

#include "core/YException.h"

#include <algorithm>
#include <cstring>

YMpegInputAdapter::YMpegInputAdapter(YStream& stream) : m_stream(stream)
{
    try {
        const int64_t position = stream.GetPosition();
        const int64_t length = stream.GetSize();
        m_position = position;
        // A stream standing past its reported size gets its position as the length, so the length
        // never lies before the starting point.
        m_length = std::max(length, position);
    } catch (const YException&) {
        m_position = 0;  // a pipe: positions count from here
        m_length = -1;
    }
}

YMpegInputAdapter::YMpegInputAdapter(YStream& stream, bool seekable) : m_stream(stream)
{
    if (seekable) {
        m_position = stream.GetPosition();
        m_length = std::max(stream.GetSize(), m_position);
    }
}

int YMpegInputAdapter::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    uint8_t* target = static_cast<uint8_t*>(buffer);
    int done = 0;
    if (m_heldRead < m_held.size()) {
        done = int(std::min<size_t>(size_t(count), m_held.size() - m_heldRead));
        std::memcpy(target, m_held.data() + m_heldRead, size_t(done));
        m_heldRead += size_t(done);
        if (m_heldRead == m_held.size()) {
            m_held.clear();
            m_heldRead = 0;
        }
    }
    // A negative result counts as zero, so held bytes already copied are still reported and
    // m_position never moves back.
    if (done < count)
        done += std::max(m_stream.Read(target + done, count - done), 0);
    m_position += done;
    return done;
}

int YMpegInputAdapter::Peek(void* buffer, int count)
{
    const int got = Read(buffer, count);
    if (got <= 0)
        return got;
    if (CanSeek()) {
        try {
            m_stream.Seek(-got, Y_SEEK_CURRENT);
            m_position -= got;
            return got;
        } catch (const YException&) {
            m_length = -1;  // it cannot seek back after all: read it as it comes
        }
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> held(bytes, bytes + got);
    // Held bytes this peek did not reach stay behind those it read: with 4 held, a peek of 2 takes
    // the first two and puts them back ahead of the other two.
    held.insert(held.end(), m_held.begin() + std::ptrdiff_t(m_heldRead), m_held.end());
    m_held = std::move(held);
    m_heldRead = 0;
    m_position -= got;
    return got;
}

int64_t YMpegInputAdapter::SeekTo(int64_t position)
{
    if (!CanSeek())
        throw YNotImplemented("seek in a stream read as it comes");
    // Never past the end: streams differ in what they make of that.
    m_stream.Seek(std::clamp<int64_t>(position, 0, m_length), Y_SEEK_BEGIN);
    m_position = m_stream.GetPosition();
    return m_position;
}

int64_t YMpegInputAdapter::Skip(int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t start = m_position;
    // At position 100 of 150, a count of 80 aims at min(180, 150) and returns 50.
    if (CanSeek())
        return SeekTo(std::min(start + count, std::max(m_length, start))) - start;
    uint8_t discard[4096];
    while (count > 0) {
        const int piece = int(std::min<int64_t>(count, sizeof discard));
        const int got = Read(discard, piece);
        count -= got;
        if (got < piece)
            break;  // the end
    }
    return m_position - start;
}

void YMpegInputAdapter::Seek(int64_t offset, int origin)
{
    switch (origin) {
    case Y_SEEK_BEGIN: SeekTo(offset); break;
    case Y_SEEK_CURRENT:
        if (offset >= 0 && !CanSeek())
            Skip(offset);
        else
            SeekTo(m_position + offset);
        break;
    case Y_SEEK_END: SeekTo(GetSize() + offset); break;
    default: throw YException("Invalid seek origin.", Y_ERROR_SEEK_ORIGIN);
    }
}

int64_t YMpegInputAdapter::GetSize()
{
    if (!CanSeek())
        return YStream::GetSize();  // throws: not known
    return m_length;
}

bool YMpegInputAdapter::AtEnd()
{
    // A peek may have drained the stream already, so bytes still waiting here are checked before
    // the stream's own end.
    if (m_heldRead < m_held.size())
        return false;
    return CanSeek() ? m_position >= m_length : m_stream.AtEnd();
}
