/*
 * Shared input checks and read helpers for the audio loaders. Bad values end in a translated
 * YException, so a loader runs the format check first, then the data check, and only then sizes
 * memory from numbers found in a file. Helpers that need the stream's size fall back to plain
 * forward reading when the stream cannot tell it.
 */
#include "editors/audio/YAudioInput.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "editors/audio/YAudioSamples.h"
#include "io/streams/YStream.h"

#include <algorithm>

void YThrowAudioContents(const char* detail)
{
    throw YException(YTranslate("Invalid file contents. ") + YTranslate(detail), Y_ERROR_STREAM);
}

void YCheckAudioFormat(int channels, int bits)
{
    if (channels < 1 || channels > YAudioSamples::kMaxChannels)
        YThrowAudioContents("Invalid channel count.");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        YThrowAudioContents("Invalid sample size.");
}

void YCheckAudioData(YStream& stream, int64_t frames, int channels, int64_t dataBytes)
{
    bool sized = true;
    int64_t left = 0;
    try {
        left = stream.GetSize() - stream.GetPosition();
    } catch (const YException&) {
        sized = false;  // a stream that cannot tell its size is read until it ends
    }
    if (sized && dataBytes > left)
        YThrowAudioContents("Sample data longer than the file.");
    // The product is 64-bit because frames is. Exactly the limit still passes: stereo may have
    // 134217728 frames.
    if (frames * channels * 4 > YAudioSamples::kMaxSampleBytes)
        YThrowAudioContents("Too many samples.");
}

void YSkipAudioBytes(YStream& stream, int64_t count)
{
    if (count <= 0)
        return;
    int64_t position = 0, size = 0;
    try {
        position = stream.GetPosition();
        size = stream.GetSize();
    } catch (const YException&) {
        stream.Seek(count, Y_SEEK_CURRENT);  // a pipe: read forward until it ends
        return;
    }
    // The inner max keeps a position already past the end from moving backwards. At 90 of 100
    // bytes, a skip of 50 lands on 100.
    stream.Seek(std::min(position + count, std::max(size, position)), Y_SEEK_BEGIN);
}

void YReadRequired(YStream& stream, void* buffer, int count)
{
    if (stream.Read(buffer, count) < count)
        YThrowReadError();
}
