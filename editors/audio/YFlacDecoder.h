#pragma once
// The context and callbacks that connect libFLAC's stream decoder to a YStream for
// YAudioSamples::LoadFLAC. Only the FLAC loader and its tests include this header.
#include "editors/audio/YAudioSamples.h"
#include "io/streams/YMemoryStream.h"

#include <FLAC/stream_decoder.h>
#include <cstdint>
#include <vector>

struct YFlacDecodeContext {
    explicit YFlacDecodeContext(YStream* source) : source(source) {}

    YStream* source;  // not owned
    // Each channel's samples as 32-bit integers moved to the top of the range.
    YMemoryStream channelBuffers[YAudioSamples::kMaxChannels];
    uint32_t totalSamples = 0;  // low 32 bits of the stream information's count
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int32_t multiplier = 1;
    int64_t collectedBytes = 0;   // over all channels, bounded by YAudioSamples::kMaxSampleBytes
    std::vector<int32_t> scratch;  // one block of one channel, scaled
};

// 2^(32 - bits) for 4 to 31 bits, 1 otherwise: samples of every depth end at the top.
int32_t YFlacMultiplier(int bits);

FLAC__StreamDecoderReadStatus YFlacReadCallback(const FLAC__StreamDecoder* decoder,
                                                FLAC__byte buffer[], size_t* bytes,
                                                void* clientData);
FLAC__StreamDecoderSeekStatus YFlacSeekCallback(const FLAC__StreamDecoder* decoder,
                                                FLAC__uint64 offset, void* clientData);
FLAC__StreamDecoderTellStatus YFlacTellCallback(const FLAC__StreamDecoder* decoder,
                                                FLAC__uint64* offset, void* clientData);
FLAC__StreamDecoderLengthStatus YFlacLengthCallback(const FLAC__StreamDecoder* decoder,
                                                    FLAC__uint64* length, void* clientData);
FLAC__bool YFlacEofCallback(const FLAC__StreamDecoder* decoder, void* clientData);
FLAC__StreamDecoderWriteStatus YFlacWriteCallback(const FLAC__StreamDecoder* decoder,
                                                  const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[],
                                                  void* clientData);
void YFlacMetadataCallback(const FLAC__StreamDecoder* decoder,
                           const FLAC__StreamMetadata* metadata, void* clientData);
