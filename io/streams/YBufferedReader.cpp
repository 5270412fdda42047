/*
 * Gathers bytes from a source so that a codec can ask for a run of them in one piece, after the
 * codec has checked the source's byte-order mark.
 */
#include "io/streams/YBufferedReader.h"

#include "io/text/YEncoding.h"
#include "io/streams/YStream.h"

#include <cstring>

bool YBufferedReader::Buffer::Ensure(int count)
{
    int unread = end - pos;
    if (unread >= count)
        return true;
    if (unread > 0 && pos > 0)
        std::memmove(bytes.GetData(), bytes.GetData() + pos, size_t(unread));
    pos = 0;
    end = unread;
    // A count above the buffer size fails here too: room reaches 0, so got is 0.
    while (end < count) {
        int room = bytes.GetSize() - end;
        int got = room > 0 ? source->Read(bytes.GetData() + end, room) : 0;
        if (got < 1) {
            end = 0;  // the data has ended: a shorter rest is dropped
            return false;
        }
        end += got;
    }
    return true;
}

YBufferedReader::YBufferedReader(YStream* source, const YString& encoding, int size)
    : m_source(source), m_codec(YEncoding::FindCodec(encoding))
{
    m_codec->ReadBOM(source);
    m_buffer.source = source;
    m_buffer.bytes.Resize(size);
}
