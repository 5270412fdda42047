/*
 * Decodes a FLAC stream through libFLAC, which pulls bytes from a YStream and hands back samples
 * by callbacks. They share one YFlacDecodeContext, passed as client data: the metadata callback
 * stores the format, and the write callback relies on it to append each channel's samples, scaled
 * to 32 bits, to that channel's buffer. LoadFLAC then checks the total and converts the buffers to
 * floats. Exceptions from the stream become status codes, because they must not unwind through the
 * C library.
 */
#include "editors/audio/YFlacDecoder.h"

#include "core/YException.h"
#include "editors/YVectorOps.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

YFlacDecodeContext& Context(void* clientData) { return *static_cast<YFlacDecodeContext*>(clientData); }

// libFLAC refuses to initialise without an error callback. Nothing is recorded here; LoadFLAC
// judges the outcome by the decoder's result and the sample count.
void YFlacErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// Lets the unique_ptr in LoadFLAC delete the decoder on its exception paths too.
struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

} // namespace

// The factor that brings a sample of the given depth to the full 32-bit range: 65536 for 16 bits,
// 256 for 24, so that 32767 becomes 2147418112. 32-bit samples need no scaling and get 1, as does
// a depth outside the range.
int32_t YFlacMultiplier(int bits)
{
    return bits >= 4 && bits <= 31 ? int32_t(1) << (32 - bits) : 1;
}

FLAC__StreamDecoderReadStatus YFlacReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                size_t* bytes, void* clientData)
{
    // A request for no bytes is an error of its own; passed on, its zero result would look like
    // the end of the stream.
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    int count = 0;
    try {
        // The request is a size_t but Read takes an int, so a larger one is cut down. libFLAC
        // accepts fewer bytes than it asked for.
        count = Context(clientData).source->Read(buffer, int(std::min<size_t>(*bytes, INT_MAX)));
    } catch (const YException&) {
        count = 0;  // a stream that fails to read has ended
    }
    *bytes = size_t(std::max(count, 0));
    return count <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                      : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus YFlacSeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                void* clientData)
{
    try {
        Context(clientData).source->Seek(int64_t(offset), Y_SEEK_BEGIN);
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus YFlacTellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                void* clientData)
{
    try {
        *offset = FLAC__uint64(Context(clientData).source->GetPosition());
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus YFlacLengthCallback(const FLAC__StreamDecoder*,
                                                    FLAC__uint64* length, void* clientData)
{
    try {
        *length = FLAC__uint64(Context(clientData).source->GetSize());
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool YFlacEofCallback(const FLAC__StreamDecoder*, void* clientData)
{
    try {
        return Context(clientData).source->AtEnd();
    } catch (const YException&) {
        // A stream that cannot answer counts as ended, in line with the read callback.
        return true;
    }
}

FLAC__StreamDecoderWriteStatus YFlacWriteCallback(const FLAC__StreamDecoder*,
                                                  const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[],
                                                  void* clientData)
{
    YFlacDecodeContext& context = Context(clientData);
    // The block size counts samples per channel, so a stereo block of 4096 adds 4096 * 2 * 4 =
    // 32768 bytes to the total checked below.
    const int n = int(frame->header.blocksize);
    // Every channel must grow alike, within the record's slots and its bound.
    if (int(frame->header.channels) != context.channels ||
        context.channels > YAudioSamples::kMaxChannels ||
        context.collectedBytes + int64_t(n) * context.channels * 4 > YAudioSamples::kMaxSampleBytes)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try {
        for (int c = 0; c < context.channels; ++c) {
            // The samples already have their final scale and go to the buffer without the detour
            // through scratch.
            if (context.multiplier == 1) {
                context.channelBuffers[c].Write(buffer[c], n * 4);
                continue;
            }
            context.scratch.resize(size_t(n));
            // Multiplied as unsigned so that overflow wraps instead of being undefined, while
            // negative samples still come out right: -1 times 65536 is 0xFFFF0000, which is
            // -65536.
            const uint32_t multiplier = uint32_t(context.multiplier);
            for (int i = 0; i < n; ++i)
                context.scratch[size_t(i)] = int32_t(uint32_t(buffer[c][i]) * multiplier);
            context.channelBuffers[c].Write(context.scratch.data(), n * 4);
        }
    } catch (...) {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Counted only once all the channels have been written, so a block that failed halfway is not
    // part of the total.
    context.collectedBytes += int64_t(n) * context.channels * 4;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void YFlacMetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                           void* clientData)
{
    // Other metadata blocks are ignored. STREAMINFO is the first block of a FLAC stream, so the
    // format is known before the first audio frame reaches the write callback.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    YFlacDecodeContext& context = Context(clientData);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    context.totalSamples = uint32_t(info.total_samples);
    context.sampleRate = int(info.sample_rate);
    context.channels = int(info.channels);
    context.bitsPerSample = int(info.bits_per_sample);
    context.multiplier = YFlacMultiplier(context.bitsPerSample);
}

// The record is not touched until the stream has been decoded and its length checked, so a failed
// decode keeps the previous samples. The WAVE, AIFF and YAF loaders free them first.
void YAudioSamples::LoadFLAC(YStream& stream)
{
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder)
        throw YException("Error allocating flac decoder.", Y_ERROR_GENERAL);
    FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
    YFlacDecodeContext context(&stream);
    if (FLAC__stream_decoder_init_stream(decoder.get(), YFlacReadCallback, YFlacSeekCallback,
                                         YFlacTellCallback, YFlacLengthCallback, YFlacEofCallback,
                                         YFlacWriteCallback, YFlacMetadataCallback,
                                         YFlacErrorCallback,
                                         &context) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw YException("Error initializing flac decoder.", Y_ERROR_GENERAL);
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    decoder.reset();
    // The write callback gives every channel the same number of 4-byte samples, so the first
    // buffer speaks for all: 4000 bytes are 1000 frames.
    const int newFrames = int(context.channelBuffers[0].GetSize() / 4);
    // A stream that ends before the sample count its header gives was cut short: not a success.
    if (!processed || context.channels < 1 ||
        (context.totalSamples != 0 && uint32_t(newFrames) != context.totalSamples))
        throw YException("Could not load flac file.", Y_ERROR_GENERAL);

    bits = context.bitsPerSample;
    // With the same channels, rate and length, the existing blocks are overwritten in place. The
    // pointer test covers a freed record, whose frame count of 0 would match an empty stream.
    if (context.channels != channels || context.sampleRate != sampleRate || newFrames != frames ||
        !channelData[0]) {
        Free();
        sampleRate = context.sampleRate;
        Allocate(context.channels, newFrames);
    }
    for (int c = 0; c < context.channels; ++c) {
        YSharedByteBuffer block = context.channelBuffers[c].GetSharedBuffer();
        // One scale of about 2^-31 serves the depths that the multiplier has brought to 32 bits: a
        // 16-bit 16384 was stored as 1073741824 and becomes about 0.5.
        YVectorInt32ToFloat(channelData[c], reinterpret_cast<const int32_t*>(block.GetData()),
                            newFrames, 4.6566134e-10f);
    }
}
