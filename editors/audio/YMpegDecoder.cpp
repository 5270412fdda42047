// The MPEG audio loader: recognises the container around the frames (system stream, RIFF,
// "INFO" block, ID3v2 tag, junk before the first frame, ID3v1 trailer) and decodes the frames
// with libmpg123.
#include "editors/audio/YMpegDecoder.h"

#include "core/YException.h"
#include "core/YMemory.h"
#include "editors/audio/YAudioInput.h"
#include "editors/audio/YAudioSamples.h"
#include "editors/audio/YMpegInputAdapter.h"
#include "editors/audio/YMpegLibrary.h"
#include "editors/audio/YMpegSystemStream.h"
#include "io/streams/YSizeStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct HandleDeleter {
    const YMpegLibrary* library;
    void operator()(mpg123_handle* handle) const { library->destroy(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

YMpegInputAdapter& Input(void* handle) { return *static_cast<YMpegInputAdapter*>(handle); }

// The decoder's reader: nothing may be thrown back into the library.
mpg123_ssize_t ReadCallback(void* handle, void* buffer, size_t count)
{
    try {
        return Input(handle).Read(buffer, int(std::min<size_t>(count, INT_MAX)));
    } catch (...) {
        return -1;
    }
}

off_t SeekCallback(void* handle, off_t offset, int whence)
{
    YMpegInputAdapter& input = Input(handle);
    if (!input.CanSeek())
        return -1;
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = input.GetPosition() + offset; break;
    case SEEK_END: target = input.Length() + offset; break;
    default: return -1;
    }
    if (target < 0)
        return -1;
    try {
        return off_t(input.SeekTo(target));
    } catch (...) {
        return -1;
    }
}

uint32_t MpegBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t MpegLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Two bytes that can begin a frame: the 12-bit sync of MPEG-1 and MPEG-2, or MPEG 2.5's
// 11-bit sync with its version bits 00. All ones is taken for padding.
bool IsFrameSync(unsigned twoBytes)
{
    return (twoBytes >= 0xFFF0 && twoBytes <= 0xFFFE) || (twoBytes & 0xFFF8) == 0xFFE0;
}

[[noreturn]] void ThrowBadRiff() { YThrowAudioContents("Invalid MPEG header in WAVe file."); }

// From the adapter's position to end, as a window over the seekable source.
std::unique_ptr<YStream> Window(YMpegInputAdapter& source, int64_t end)
{
    const int64_t start = source.GetPosition();
    return std::make_unique<YSizeStream>(&source, false, true, start, std::max<int64_t>(end - start, 0));
}

// After the junk search or an "INFO" block: the rest of a seekable source, less an ID3v1 tag
// that ends it. Null for a source read as it comes.
std::unique_ptr<YStream> RestWithoutTrailer(YMpegInputAdapter& source)
{
    if (!source.CanSeek())
        return nullptr;
    const int64_t start = source.GetPosition();
    int64_t end = source.Length();
    if (end - 128 >= start) {
        uint8_t marker[3];
        source.SeekTo(end - 128);
        if (source.Read(marker, 3) == 3 && std::memcmp(marker, "TAG", 3) == 0)
            end -= 128;
        source.SeekTo(start);
    }
    return Window(source, end);
}

// The "data" chunk of a RIFF file, the source standing after its 12-byte header.
std::unique_ptr<YStream> RiffData(YMpegInputAdapter& source)
{
    for (;;) {
        uint8_t chunk[8];
        if (source.Read(chunk, 8) < 8)
            ThrowBadRiff();
        const uint32_t length = MpegLittle32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A length past the end (a file cut short, or a writer that never filled it in)
            // stops at the end.
            if (!source.CanSeek())
                return std::make_unique<YSizeStream>(&source, false, false, 0, int64_t(length));
            return Window(source, std::min(source.GetPosition() + int64_t(length), source.Length()));
        }
        if (int32_t(length) < 0)
            ThrowBadRiff();
        source.Skip((int64_t(length) + 1) & ~int64_t(1));
    }
}

} // namespace

int64_t YMpegMaxPCMBytes() { return YAudioSamples::kMaxSampleBytes / 2; }

YMpegPCM YDecodeMpeg(YMpegInputAdapter& input, int64_t sourceLength, int64_t maxBytes)
{
    const YMpegLibrary& mpg = YMpegGetLibrary();
    auto cannotStart = [] { YThrowAudioContents("Error initializing MPEG decoder."); };

    int error = MPG123_OK;
    Handle handle(mpg.create(nullptr, &error), HandleDeleter{&mpg});
    if (!handle)
        cannotStart();
    mpg123_handle* mh = handle.get();
    // A source read as it comes has no end to look at before decoding, and the decoder keeps
    // what it looks ahead at to find the frames.
    mpg.param(mh, MPG123_ADD_FLAGS,
                 MPG123_QUIET | (input.CanSeek() ? 0 : MPG123_NO_PEEK_END | MPG123_SEEKBUFFER), 0);
    // 16-bit output at the stream's own rate and channel count.
    mpg.formatNone(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg.rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg.format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg.replaceReaderHandle(mh, ReadCallback, SeekCallback, nullptr) != MPG123_OK)
        cannotStart();
    if (input.CanSeek())
        mpg.setFilesize(mh, off_t(input.Length()));
    if (mpg.openHandle(mh, &input) != MPG123_OK)
        cannotStart();

    YMpegPCM pcm;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg.getFormat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16)
        cannotStart();
    // Later frames of another layout are converted to this one.
    mpg.formatNone(mh);
    mpg.format(mh, rate, channels, MPG123_ENC_SIGNED_16);
    pcm.sampleRate = int(rate);
    pcm.channels = channels;
    const int64_t frameBytes = 2 * channels;

    try {
        // First reservation: the source's play time at the first frame's bit rate, and a second.
        // A free-format stream has no bit rate in its header and starts small.
        mpg123_frameinfo2 info{};
        if (sourceLength > 0 && mpg.info2(mh, &info) == MPG123_OK && info.bitrate > 0) {
            const double seconds =
                std::floor(double(sourceLength) * 1000 / (double(info.bitrate) * 1000 * 128)) + 1;
            pcm.bytes.reserve(size_t(std::min(seconds * double(rate * frameBytes), double(maxBytes))));
        }
        const size_t kPiece = 64 * 1024;
        int idle = 0;
        for (;;) {
            const size_t size = pcm.bytes.size();
            if (int64_t(size) >= maxBytes) {
                // Full: one more sample means the audio is longer than allowed.
                uint8_t probe[4];
                size_t more = 0;
                const int result = mpg.read(mh, probe, sizeof probe, &more);
                if (more > 0)
                    YThrowAudioContents("The audio file is too long.");
                if (result != MPG123_DONE && result != MPG123_OK && result != MPG123_NEW_FORMAT)
                    break;  // damaged after the allowed length: what is there is kept
                if (result == MPG123_DONE || ++idle > 16)
                    break;
                continue;
            }
            const size_t piece = size_t(std::min<int64_t>(int64_t(kPiece), maxBytes - int64_t(size)));
            // Grown by half at a time, never beyond the limit.
            if (size + piece > pcm.bytes.capacity())
                pcm.bytes.reserve(size_t(std::min<int64_t>(
                    std::max<int64_t>(int64_t(pcm.bytes.capacity() / 2 * 3), int64_t(size + piece)),
                    maxBytes)));
            pcm.bytes.resize(size + piece);
            size_t done = 0;
            const int result = mpg.read(mh, pcm.bytes.data() + size, piece, &done);
            pcm.bytes.resize(size + done);
            if (result == MPG123_DONE)
                break;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                // A damaged frame ends the audio; without any audio it is a failure.
                if (pcm.bytes.empty())
                    YThrowAudioContents("Error decompressing MPEG stream.");
                break;
            }
            idle = done > 0 ? 0 : idle + 1;
            if (idle > 16)
                break;  // a decoder that neither ends nor delivers
        }
    } catch (const std::bad_alloc&) {
        YThrowOutOfMemory();
    }
    if (pcm.bytes.size() < size_t(frameBytes))
        YThrowAudioContents("Error decompressing MPEG stream.");
    pcm.bytes.resize(pcm.bytes.size() / size_t(frameBytes) * size_t(frameBytes));
    return pcm;
}

void YAudioSamples::LoadMPEG(YStream& stream)
{
    YMpegInputAdapter source(stream);
    const int64_t sourceLength = source.Length();
    uint8_t head[4] = {};
    const int headBytes = source.Peek(head, 4);
    std::unique_ptr<YStream> data;  // the splitter or a window; none: the source as it comes
    bool split = false;

    if (headBytes == 4 && MpegBig32(head) == 0x000001BA) {
        auto splitter = std::make_unique<YMpegSystemStream>(source);
        if (!splitter->Open())
            YThrowAudioContents("MPEG stream header error.");
        data = std::move(splitter);
        split = true;
    } else if (headBytes == 4 && std::memcmp(head, "RIFF", 4) == 0) {
        source.Skip(12);
        data = RiffData(source);
    } else if (headBytes == 4 && std::memcmp(head, "INFO", 4) == 0) {
        uint8_t block[8];
        const int got = source.Read(block, 8);
        if (got == 8) {
            if (int32_t(MpegBig32(block + 4)) < 0)
                ThrowBadRiff();
            source.Skip(MpegBig32(block + 4));
        }
        data = RestWithoutTrailer(source);
    } else if (headBytes >= 3 && std::memcmp(head, "ID3", 3) == 0) {
        uint8_t tag[10];
        if (source.Read(tag, 10) == 10) {
            // Four bytes of seven bits each; never negative.
            const int64_t size = int64_t(tag[6] & 0x7F) << 21 | (tag[7] & 0x7F) << 14 |
                                 (tag[8] & 0x7F) << 7 | (tag[9] & 0x7F);
            source.Skip(size);
        }
        if (source.CanSeek())
            data = Window(source, source.Length());
    } else if (headBytes >= 2 && IsFrameSync(unsigned(head[0]) << 8 | head[1])) {
        if (source.CanSeek())
            data = Window(source, source.Length());
    } else {
        // Junk before the first frame: at most 1024 bytes are passed over.
        uint8_t ahead[1026];
        const int got = source.Peek(ahead, sizeof ahead);
        int skip = 1;
        while (skip < 1024 && skip + 1 < got && !IsFrameSync(unsigned(ahead[skip]) << 8 | ahead[skip + 1]))
            ++skip;
        source.Skip(std::min(skip, got));
        data = RestWithoutTrailer(source);
    }
    std::unique_ptr<YMpegInputAdapter> dataInput;
    if (data)
        dataInput = std::make_unique<YMpegInputAdapter>(*data, !split && source.CanSeek());
    YMpegPCM pcm = YDecodeMpeg(dataInput ? *dataInput : source, sourceLength, YMpegMaxPCMBytes());

    bits = 16;
    if (pcm.sampleRate != sampleRate)
        Free();
    sampleRate = pcm.sampleRate;
    ConvertFromPCM(pcm.bytes.data(), int64_t(pcm.bytes.size()), 16, pcm.channels, true);
}
