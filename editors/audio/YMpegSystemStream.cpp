#include "editors/audio/YMpegSystemStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPackStart = 0xBA;
constexpr int kSystemHeader = 0xBB;
constexpr int kEndCode = 0xB9;
constexpr int kPaddingStream = 0xBE;
constexpr int kPrivateStream2 = 0xBF;
constexpr int kFirstStream = 0xBC;  // packets begin at this start code

// Reads exactly count bytes; false when the source ended first.
bool ReadAll(YStream& source, void* buffer, int count)
{
    return source.Read(buffer, count) == count;
}

// Passes over count bytes; false when the source ended first.
bool SkipAll(YStream& source, int count)
{
    uint8_t discard[1024];
    while (count > 0) {
        const int piece = std::min<int>(count, sizeof discard);
        if (!ReadAll(source, discard, piece))
            return false;
        count -= piece;
    }
    return true;
}

// The length of the MPEG-1 packet header at the start of a packet of size bytes: stuffing, the
// buffer size, the time stamps. -1 when it does not fit the packet.
int HeaderLength(const uint8_t* packet, int size)
{
    int i = 0;
    while (i < size && packet[i] == 0xFF && i < 16)
        ++i;
    if (i < size && (packet[i] & 0xC0) == 0x40)
        i += 2;  // buffer scale and size
    if (i >= size)
        return -1;
    if ((packet[i] & 0xF0) == 0x20)
        i += 5;  // presentation time
    else if ((packet[i] & 0xF0) == 0x30)
        i += 10;  // presentation and decoding time
    else if (packet[i] == 0x0F)
        i += 1;
    else
        return -1;
    return i <= size ? i : -1;
}

} // namespace

YMpegSystemStream::YMpegSystemStream(YStream& source, int streamId)
    : m_source(source), m_streamId(streamId)
{
}

bool YMpegSystemStream::Open()
{
    uint8_t pack[12];
    if (!ReadAll(m_source, pack, sizeof pack))
        return false;
    const uint8_t start[4] = {0, 0, 1, kPackStart};
    // MPEG-1 packs have '0010' before the clock reference.
    return std::memcmp(pack, start, 4) == 0 && (pack[4] & 0xF0) == 0x20;
}

bool YMpegSystemStream::NextPacket()
{
    m_packet.clear();
    m_payload = 0;
    while (!m_ended) {
        uint8_t code[4];
        if (!ReadAll(m_source, code, 4) || code[0] != 0 || code[1] != 0 || code[2] != 1) {
            m_ended = true;
            break;
        }
        const int id = code[3];
        if (id == kPackStart) {
            uint8_t pack[8];
            if (!ReadAll(m_source, pack, 8) || (pack[0] & 0xF0) != 0x20)
                m_ended = true;
            continue;
        }
        if (id == kEndCode || (id < kFirstStream && id != kSystemHeader)) {
            m_ended = true;
            break;
        }
        // The system header and every packet: a 16-bit length, then that many bytes.
        uint8_t length[2];
        if (!ReadAll(m_source, length, 2)) {
            m_ended = true;
            break;
        }
        const int size = length[0] << 8 | length[1];
        if (id != m_streamId || id == kSystemHeader) {
            if (!SkipAll(m_source, size))
                m_ended = true;
            continue;
        }
        // A packet that runs past the end of the data ends the walk with it; what it holds is
        // still delivered.
        m_packet.resize(size_t(size));
        const int got = std::max(m_source.Read(m_packet.data(), size), 0);
        m_packet.resize(size_t(got));
        if (got < size)
            m_ended = true;
        const int header = id == kPaddingStream || id == kPrivateStream2
                               ? 0
                               : HeaderLength(m_packet.data(), got);
        if (header < 0) {
            m_packet.clear();
            m_ended = true;
            break;
        }
        m_payload = size_t(header);
        if (m_payload < m_packet.size())
            return true;
    }
    m_packet.clear();
    m_payload = 0;
    return false;
}

int YMpegSystemStream::Read(void* buffer, int count)
{
    uint8_t* target = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < count) {
        if (m_payload >= m_packet.size() && !NextPacket())
            break;
        const int piece = int(std::min<size_t>(size_t(count - done), m_packet.size() - m_payload));
        std::memcpy(target + done, m_packet.data() + m_payload, size_t(piece));
        m_payload += size_t(piece);
        done += piece;
    }
    return done;
}

bool YMpegSystemStream::AtEnd()
{
    return m_payload >= m_packet.size() && m_ended;
}
