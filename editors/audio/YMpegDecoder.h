#pragma once
// The MPEG audio decoder behind YAudioSamples::LoadMPEG: libmpg123 reading through a
// YMpegInputAdapter, decoding the whole stream into 16-bit PCM. Only the loader and its tests
// include this header.
#include <cstdint>
#include <vector>

class YMpegInputAdapter;

struct YMpegPCM {
    int sampleRate = 0;
    int channels = 0;            // 1 or 2
    std::vector<uint8_t> bytes;  // interleaved 16-bit samples in native order
};

// The most 16-bit PCM the loader decodes: what YAudioSamples takes once it is floats.
int64_t YMpegMaxPCMBytes();

// Decodes the input until the decoder reports its end. sourceLength (the whole source's bytes,
// or -1) sizes the first reservation only. A damaged frame after the first ends the audio there.
// Throws "Error initializing MPEG decoder." when no first frame is found, "Error decompressing
// MPEG stream." when none decodes, and "The audio file is too long." beyond maxBytes of PCM.
YMpegPCM YDecodeMpeg(YMpegInputAdapter& input, int64_t sourceLength, int64_t maxBytes);
