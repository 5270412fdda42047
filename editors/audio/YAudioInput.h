#pragma once
// What the audio loaders share about untrusted input: the failure text and the bounds checked
// before anything is allocated.
#include "core/YMemory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class YStream;

// "Invalid file contents. " and the detail, both translated; code 256.
[[noreturn]] void YThrowAudioContents(const char* detail);

// Refuses a channel count outside 1..8 and a depth other than 8, 16, 24 or 32 bits.
void YCheckAudioFormat(int channels, int bits);

// Refuses sample data that the record could not take (frames x channels x 4 above
// YAudioSamples::kMaxSampleBytes) or that is longer than what is left in the stream, when the
// stream knows its size.
void YCheckAudioData(YStream& stream, int64_t frames, int channels, int64_t dataBytes);

// Moves count bytes forward, stopping at the end of a stream that knows its size: a length read
// from a file never becomes a seek past the end (a memory stream would wrap it at 2^32).
void YSkipAudioBytes(YStream& stream, int64_t count);

// Reads exactly count bytes or throws "Could not read required data from stream.".
void YReadRequired(YStream& stream, void* buffer, int count);

// An uninitialised array of count elements; "Out of memory." when there is none.
template <class T> std::unique_ptr<T[]> YAllocateAudioArray(size_t count)
{
    try {
        return std::unique_ptr<T[]>(new T[count]);
    } catch (const std::bad_alloc&) {
        YThrowOutOfMemory();
    }
}
