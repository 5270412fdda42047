// TGA reading for YBitmap: the textures and pictures of styles and payloads.
#include "graphics/YBitmap.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

[[noreturn]] void ThrowInvalidTGA(const char* detail)
{
    // The prefix and the detail are translated separately, so every detail shares one translated
    // prefix.
    throw YException(YTranslate("Invalid file contents. ") + YTranslate(detail), Y_ERROR_STREAM);
}

void ReadRequiredTGA(YStream& stream, void* buffer, int count)
{
    // A count of 0, as from an empty colour map, reads nothing; a short read ends in
    // YThrowReadError.
    if (count > 0 && stream.Read(buffer, count) != count)
        YThrowReadError();
}

int Int16At(const uint8_t* bytes)
{
    // Low byte first, and signed: the bytes 0x40 0x9C give -25536, not 40000, so callers must test
    // for negative values.
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

// Reads count values of size bytes, raw or run-length encoded, and hands each to put(index,
// bytes) in file order. A run that would pass the last value is cut there.
template <class Put>
void ReadValues(YStream& stream, int64_t count, int size, bool rle, Put put)
{
    if (!rle) {
        // A piece holds whole values only: at 3 bytes each, 21845 values fill 65535 bytes, and no
        // value is split between two reads.
        const int64_t piece = 65536 / size;
        std::vector<uint8_t> buffer(size_t(piece * size));
        for (int64_t at = 0; at < count; at += piece) {
            int64_t n = std::min(piece, count - at);
            ReadRequiredTGA(stream, buffer.data(), int(n * size));
            for (int64_t i = 0; i < n; ++i)
                put(at + i, buffer.data() + i * size);
        }
        return;
    }
    // The largest packet holds 128 values, so this buffer takes any packet whole.
    std::vector<uint8_t> buffer(size_t(128 * size));
    for (int64_t at = 0; at < count;) {
        uint8_t header;
        ReadRequiredTGA(stream, &header, 1);
        // The low seven bits hold the length less one: 0x83 is a run of 4 values, 0x03 is 4
        // separate values. The cut to count - at keeps put from being given an index past the end.
        int64_t n = std::min<int64_t>((header & 0x7F) + 1, count - at);
        if (header & 0x80) {
            ReadRequiredTGA(stream, buffer.data(), size);
            for (int64_t i = 0; i < n; ++i)
                put(at + i, buffer.data());
        } else {
            ReadRequiredTGA(stream, buffer.data(), int(n * size));
            for (int64_t i = 0; i < n; ++i)
                put(at + i, buffer.data() + i * size);
        }
        at += n;
    }
}

// The pixels of a true-colour or grey image of the given depth into pixels, in file order.
void ReadTrueColour(YStream& stream, YColor* pixels, int64_t count, int depth, bool rle)
{
    switch (depth) {
    case 32:
        ReadValues(stream, count, 4, rle, [pixels](int64_t i, const uint8_t* b) {
            pixels[i] = {b[0], b[1], b[2], b[3]};
        });
        break;
    case 24:
        ReadValues(stream, count, 3, rle, [pixels](int64_t i, const uint8_t* b) {
            pixels[i] = {b[0], b[1], b[2], 255};
        });
        break;
    case 16:
        ReadValues(stream, count, 2, rle, [pixels](int64_t i, const uint8_t* b) {
            // Five bits per channel, blue lowest, widened by a shift: 31 becomes 248, not 255. The
            // top bit selects alpha 128 or 0.
            unsigned v = b[0] | b[1] << 8;
            pixels[i] = {uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 31) << 3),
                         uint8_t(((v >> 10) & 31) << 3), uint8_t(v & 0x8000 ? 128 : 0)};
        });
        break;
    default:  // 8: grey
        ReadValues(stream, count, 1, rle, [pixels](int64_t i, const uint8_t* b) {
            pixels[i] = {b[0], b[0], b[0], 255};
        });
        break;
    }
}

} // namespace

int64_t YRemainingStreamBytes(YStream& stream)
{
    try {
        return stream.GetSize() - stream.GetPosition();
    } catch (const YException&) {
        // A negative result means that the size is unknown; LoadTGA then skips its length check,
        // and a short stream shows only while reading.
        return -1;
    }
}

void YBitmap::LoadTGA(YStream& stream, bool direct)
{
    Free();
    uint8_t header[18];
    if (stream.Read(header, sizeof header) != int(sizeof header))
        ThrowInvalidTGA("No TGA header present.");
    if (header[0] > 0)
        stream.Seek(header[0], Y_SEEK_CURRENT);  // the image ID

    bool colourMapped = header[1] != 0;
    // This bit separates the run-length types 9, 10 and 11 from the raw types 1, 2 and 3.
    bool rle = (header[2] & 0x08) != 0;
    int mapLength = Int16At(header + 5);
    int entryBits = header[7];
    int width = Int16At(header + 12);
    int height = Int16At(header + 14);
    int depth = header[16];
    bool topDown = (header[17] & 0x20) != 0;

    // These limits keep the colour map inside the 256 * 4 bytes of map and the 256 entries of
    // palette below.
    if (colourMapped && (mapLength < 0 || mapLength > 256 || (entryBits != 24 && entryBits != 32)))
        ThrowInvalidTGA("Invalid TGA header.");
    // Sides above 32767 arrive here as negative numbers. The load ends without an exception and
    // without creating pixels.
    if (width <= 0 || height <= 0)
        return;
    // Past this test depth / 8 is 1 to 4, and the default case of ReadTrueColour can only mean 8.
    if (!colourMapped && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        ThrowInvalidTGA("Invalid TGA header.");

    int64_t count = int64_t(width) * height;
    if (!YIsLoadableImageSize(width, height))
        ThrowInvalidTGA("Invalid TGA header.");
    // The pixels must be able to be there before room is made for them: raw values all, run-length
    // data at least one run packet (a count byte and a value) per 128 pixels.
    const int64_t remaining = YRemainingStreamBytes(stream);
    const int valueSize = colourMapped ? 1 : depth / 8;
    // For 100 x 100 pixels of 24 bits, raw data needs 30000 bytes, while run-length data needs at
    // least 79 packets of 4 bytes, 316 in all.
    const int64_t leastPixelBytes = rle ? (count + 127) / 128 * (1 + valueSize) : count * valueSize;
    if (remaining >= 0 &&
        leastPixelBytes + (colourMapped ? mapLength * (entryBits / 8) : 0) > remaining)
        YThrowReadError();
    if (colourMapped) {
        YColor palette[256];
        // A pixel may hold an index beyond mapLength; it then finds opaque black instead of an
        // unset entry.
        std::fill_n(palette, 256, YColor{0, 0, 0, 255});
        int entrySize = entryBits / 8;
        uint8_t map[256 * 4];
        ReadRequiredTGA(stream, map, mapLength * entrySize);
        for (int i = 0; i < mapLength; ++i) {
            const uint8_t* e = map + i * entrySize;
            palette[i] = {e[0], e[1], e[2], entrySize == 4 ? e[3] : uint8_t(255)};
        }
        CreatePaletted({width, height}, palette);
        uint8_t* indices = GetIndices();
        ReadValues(stream, count, 1, rle, [indices](int64_t i, const uint8_t* b) {
            indices[i] = b[0];
        });
    } else {
        Create({width, height}, direct);
        ReadTrueColour(stream, GetPixels(), count, depth, rle);
    }
    // Without the top-down bit the file starts with the bottom row, so the rows are turned over
    // once all are read.
    if (!topDown)
        FlipVertical();
    ResetClipRect();
}

void YBitmap::LoadTGAFromResource(YResourceLibrary::Resource& resource, bool direct)
{
    if (!resource.compressed) {
        LoadTGA(*resource.GetMemoryStream(), direct);
        return;
    }
    // Reading moves the position of memoryStream, so it goes back to the start before zlibStream
    // is opened on it; otherwise a second load would begin where the first one stopped.
    resource.memoryStream.Seek(0, Y_SEEK_BEGIN);
    resource.zlibStream.Open(&resource.memoryStream, 0, 100);
    LoadTGA(resource.zlibStream, direct);
}
