#pragma once
// YMpegSystemStream: one elementary stream of an MPEG-1 system stream (the audio stream 0xC0 by
// default), read packet by packet from another stream. Pack headers, the system header and the
// packets of other streams are passed over by their lengths; the walk ends at the end code, at
// the end of the data or at the first thing that is not a start code it knows. Reads forward only.
#include "io/streams/YStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YMpegSystemStream : public YStream {
public:
    static constexpr int kAudioStream = 0xC0;

    explicit YMpegSystemStream(YStream& source, int streamId = kAudioStream);

    // Reads the first pack header; false when the source does not begin with an MPEG-1 pack.
    bool Open();
    int Read(void* buffer, int count) override;
    bool AtEnd() override;

private:
    // Moves to the next packet of the stream; false when the walk has ended.
    bool NextPacket();

    YStream& m_source;
    int m_streamId;
    std::vector<uint8_t> m_packet;  // the current packet of the stream, header and payload
    size_t m_payload = 0;           // where the unread payload begins in m_packet
    bool m_ended = false;
};
