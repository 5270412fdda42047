// TGA reading: header checks, every pixel form, run-length packets, row order, colour maps and
// data that ends too early.
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/resources/YResourceLibrary.h"
#include "core/YSystemText.h"
#include "io/streams/YZLibStream.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The 18-byte header; fields not named are 0.
struct TGAHeader {
    // Number of bytes between the header and the colour map or pixels.
    int idLength = 0;
    int mapType = 0;
    // As used here, 1 is colour-mapped, 2 true colour and 3 grey; 9, 10 and 11 are the same three
    // with run-length packets.
    int imageType = 2;
    int mapLength = 0;
    int entryBits = 0;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0x20;  // first row at the top

    std::string Bytes() const
    {
        // Low byte first. Negative values come out in two's complement, so -3 is stored as FD FF.
        auto le16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
        std::string h;
        h += char(idLength);
        h += char(mapType);
        h += char(imageType);
        // The zero is the index of the first map entry, so maps start at entry 0.
        h += le16(0) + le16(mapLength);
        h += char(entryBits);
        // The two zeros are the image origin. With them the fields add up to 18 bytes: 3 for the
        // first three, 5 for the map, 8 for origin and size, 2 for depth and descriptor.
        h += le16(0) + le16(0) + le16(width) + le16(height);
        h += char(depth);
        h += char(descriptor);
        return h;
    }
};

// Takes ints so that values above 127 can be listed without a narrowing error; each keeps its low
// 8 bits. Zero bytes are kept, unlike in a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// Loads the bytes as a TGA; the bitmap is left as the loader left it.
void Load(YBitmap& bitmap, const std::string& bytes, bool direct = false)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    bitmap.LoadTGA(stream, direct);
}

// "message/code" of the failure, or "loaded".
std::string Outcome(const std::string& bytes)
{
    // Other exception types are not caught and fail the test through GoogleTest.
    YBitmap bitmap;
    try {
        Load(bitmap, bytes);
    } catch (const YException& e) {
        return YToSystemText(e.message) + "/" + std::to_string(e.code);
    }
    return "loaded";
}

// Lists the colours row by row from the top of the bitmap, whatever the row order in the file was.
std::vector<YColor> Pixels(const YBitmap& b)
{
    std::vector<YColor> out;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            out.push_back(b.GetColor(x, y));
    return out;
}

// Written in the message/code form that Outcome returns, so a comparison checks both at once.
const std::string kInvalidHeader = "Invalid file contents. Invalid TGA header./256";
const std::string kReadError = "Could not read required data from stream./256";

// Gives the header alone, for 8-bit indices; the caller appends the map and then the indices.
TGAHeader ColourMapped(int mapLength, int entryBits)
{
    TGAHeader h;
    h.mapType = 1;
    h.imageType = 1;
    h.mapLength = mapLength;
    h.entryBits = entryBits;
    h.depth = 8;
    return h;
}

} // namespace

TEST(YTGA, HeaderProblems)
{
    TGAHeader depth15;
    depth15.depth = 15;
    // The colour-map cases end right after the header. Their expected outcome is the header error,
    // not a read error, so the check has to come before the map is read. The 15-bit case does have
    // two bytes of pixel data, so its depth is what is refused.
    struct Case {
        const char* what;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {"17 bytes", TGAHeader().Bytes().substr(0, 17),
         "Invalid file contents. No TGA header present./256"},
        {"nothing", "", "Invalid file contents. No TGA header present./256"},
        {"300-entry colour map", ColourMapped(300, 24).Bytes(), kInvalidHeader},
        {"16-bit colour map entries", ColourMapped(2, 16).Bytes(), kInvalidHeader},
        {"30-bit colour map entries", ColourMapped(2, 30).Bytes(), kInvalidHeader},
        {"negative colour map length", ColourMapped(-1, 24).Bytes(), kInvalidHeader},
        {"15-bit pixels", depth15.Bytes() + "xx", kInvalidHeader},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.bytes), c.outcome) << c.what;
}

TEST(YTGA, NoPositiveSideGivesAnEmptyBitmapWithoutReadingPixels)
{
    // Sizes have to be read as signed: -3 is stored as FFFD, which unsigned would be 65533 and be
    // refused as too large, while here no exception is expected.
    for (auto [width, height] : {std::pair{0, 5}, {5, 0}, {-3, 2}, {2, -1}}) {
        TGAHeader h;
        h.width = width;
        h.height = height;
        // Starts with pixels, so the test sees that the old image is dropped and not just left in
        // place.
        YBitmap bitmap(4, 4, false);
        // Nothing follows the header, so an attempt to read a pixel would throw.
        ASSERT_NO_THROW(Load(bitmap, h.Bytes()));
        EXPECT_TRUE(bitmap.IsEmpty()) << width << " x " << height;
        EXPECT_EQ(bitmap.GetPixels(), nullptr);
    }
}

TEST(YTGA, PixelForms)
{
    // The file bytes are in the order blue, green, red, alpha, like the fields of YColor. For 16
    // bits, 21 84 is the word 8421: each 5-bit channel is 1 and becomes 1 * 8 = 8, and the top bit
    // is set. The full value 31 becomes 248, not 255.
    struct Case {
        int depth;
        std::string pixel;
        YColor expected;
    } cases[] = {
        {24, Bytes({10, 20, 30}), {10, 20, 30, 255}},
        {32, Bytes({10, 20, 30, 40}), {10, 20, 30, 40}},
        // 16 bits: blue 5 bits low, then green, then red; bit 15 gives alpha 128.
        {16, Bytes({0x21, 0x84}), {8, 8, 8, 128}},
        {16, Bytes({0xFF, 0x7F}), {248, 248, 248, 0}},
        {16, Bytes({0x1F, 0x00}), {248, 0, 0, 0}},
        {8, Bytes({77}), {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        TGAHeader h;
        // The image type stays 2 for each case, so the depth alone selects the pixel form.
        h.depth = c.depth;
        YBitmap bitmap;
        Load(bitmap, h.Bytes() + c.pixel);
        ASSERT_EQ(bitmap.GetWidth(), 1) << c.depth;
        // Holds for 8-bit data too: without a colour map it becomes 32-bit grey.
        EXPECT_FALSE(bitmap.IsPaletted());
        EXPECT_EQ(bitmap.GetColor(0, 0), c.expected) << c.depth;
    }
}

TEST(YTGA, TheImageIDIsSkipped)
{
    TGAHeader h;
    h.idLength = 3;
    YBitmap bitmap;
    // If the three ID bytes were not skipped, they would be taken as the pixel.
    Load(bitmap, h.Bytes() + "ID!" + Bytes({1, 2, 3}));
    EXPECT_EQ(bitmap.GetColor(0, 0), YColor({1, 2, 3, 255}));
}

TEST(YTGA, RunLengthPackets)
{
    // A run of four, then a raw packet of two: six pixels.
    TGAHeader h;
    h.imageType = 10;
    h.width = 3;
    h.height = 2;
    h.depth = 32;
    // The top bit of a packet header marks a run and the low 7 bits hold the count less one: 0x83
    // repeats one pixel 4 times, 0x01 precedes 2 separate pixels. The run crosses the end of the
    // first 3-pixel row.
    std::string data = Bytes({0x83, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12});
    YBitmap bitmap;
    Load(bitmap, h.Bytes() + data);
    std::vector<YColor> expected{{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4},
                                 {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    EXPECT_EQ(Pixels(bitmap), expected);
}

TEST(YTGA, PacketsRunningPastTheLastPixelAreCut)
{
    TGAHeader h;
    h.imageType = 10;
    h.width = 2;
    // 0xFF announces a run of 128 for an image of two pixels. 0x05 announces six raw pixels but
    // just two follow, so the loader must stop at the image's end without reading the rest of the
    // packet.
    for (std::string data : {Bytes({0xFF, 9, 9, 9}), Bytes({0x05, 9, 9, 9, 9, 9, 9})}) {
        YBitmap bitmap;
        ASSERT_NO_THROW(Load(bitmap, h.Bytes() + data));
        EXPECT_EQ(Pixels(bitmap), std::vector<YColor>(2, YColor{9, 9, 9, 255}));
    }
}

TEST(YTGA, RowOrder)
{
    // Two rows of two grey pixels; r0 comes first in the file.
    std::string rows = Bytes({1, 2, 3, 4});
    TGAHeader h;
    h.width = 2;
    h.height = 2;
    h.depth = 8;
    for (bool rle : {false, true}) {
        h.imageType = rle ? 11 : 3;
        // 0x03 is a raw packet of four pixels, covering both rows, so the row order has to be
        // applied inside a packet too.
        std::string data = rle ? Bytes({0x03, 1, 2, 3, 4}) : rows;
        // With bit 0x20 clear the first row in the file is the bottom one, so the rows 1 2 and 3 4
        // appear as 3 4 above 1 2.
        h.descriptor = 0;
        YBitmap bottomUp;
        Load(bottomUp, h.Bytes() + data);
        EXPECT_EQ(Pixels(bottomUp), (std::vector<YColor>{Grey(3), Grey(4), Grey(1), Grey(2)}));
        h.descriptor = 0x20;
        YBitmap topDown;
        Load(topDown, h.Bytes() + data);
        EXPECT_EQ(Pixels(topDown), (std::vector<YColor>{Grey(1), Grey(2), Grey(3), Grey(4)}));
    }
}

TEST(YTGA, ColourMappedImagesBecomePaletted)
{
    for (int entryBits : {24, 32}) {
        for (bool rle : {false, true}) {
            TGAHeader h = ColourMapped(3, entryBits);
            h.imageType = rle ? 9 : 1;
            h.width = 4;
            h.descriptor = 0;
            std::string map;
            for (int i = 0; i < 3; ++i)
                map += entryBits == 24 ? Bytes({10 * i, 20 * i, 30 * i})
                                       : Bytes({10 * i, 20 * i, 30 * i, 40 * i});
            // Both forms give the indices 2, 2, 0, 1: 0x81 repeats index 2 twice and 0x01 precedes
            // the two separate indices 0 and 1.
            std::string indices = rle ? Bytes({0x81, 2, 0x01, 0, 1}) : Bytes({2, 2, 0, 1});
            YBitmap bitmap;
            Load(bitmap, h.Bytes() + map + indices, true);
            ASSERT_TRUE(bitmap.IsPaletted());
            EXPECT_EQ(std::vector<uint8_t>(bitmap.GetIndices(), bitmap.GetIndices() + 4),
                      (std::vector<uint8_t>{2, 2, 0, 1}));
            // Map entries are stored blue first. 32-bit entries bring their own alpha, here 0, 40
            // and 80; 24-bit entries become opaque.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(bitmap.GetPalette()[i],
                          YColor({uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i),
                                  uint8_t(entryBits == 24 ? 255 : 40 * i)}));
        }
    }
}

TEST(YTGA, DirectAccessIsAsAsked)
{
    for (bool direct : {false, true}) {
        YBitmap bitmap;
        Load(bitmap, TGAHeader().Bytes() + Bytes({1, 2, 3}), direct);
        EXPECT_EQ(bitmap.GetSysBitmap() != nullptr, direct);
        // The edges are inclusive, so one pixel gives {0, 0, 0, 0} and not an empty rectangle.
        EXPECT_EQ(bitmap.GetClipRect(), YRect({0, 0, 0, 0}));
    }
}

TEST(YTGA, DataEndingEarlyIsAReadError)
{
    TGAHeader raw;
    raw.width = 2;
    // Copied after the width is set, so both images have two pixels and need 6 bytes when stored
    // raw.
    TGAHeader rle = raw;
    rle.imageType = 10;
    TGAHeader mapped = ColourMapped(2, 24);
    mapped.width = 3;
    TGAHeader mappedRLE = mapped;
    mappedRLE.imageType = 9;
    // Each case stops inside a different part. 0x80 is a complete run of one pixel, so the second
    // pixel lacks its packet header. The map needs 2 * 3 = 6 bytes: one case has 5, the next has
    // all 6 but two of the three indices.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"raw pixels", raw.Bytes() + Bytes({1, 2, 3, 4, 5})},
        {"no packet header", rle.Bytes() + Bytes({0x80, 1, 2, 3})},
        {"run value", rle.Bytes() + Bytes({0x81, 1, 2})},
        {"raw packet", rle.Bytes() + Bytes({0x01, 1, 2, 3, 4})},
        {"colour map", mapped.Bytes() + Bytes({1, 2, 3, 4, 5})},
        {"raw indices", mapped.Bytes() + Bytes({1, 2, 3, 4, 5, 6, 0, 1})},
        {"index packets", mappedRLE.Bytes() + Bytes({1, 2, 3, 4, 5, 6, 0x81})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.bytes), kReadError) << c.what;
}

// The header is checked before the bitmap is made: 18 bytes must not allocate gigabytes.
TEST(YTGA, HugeSizesAreRefusedBeforeAnythingIsAllocated)
{
    auto header = [](int width, int height, int type, int depth) {
        TGAHeader h;
        h.width = width;
        h.height = height;
        h.imageType = type;
        h.depth = depth;
        return h.Bytes();
    };
    // The expected error shows which check stopped the file. 16384 x 4096 is exactly 2^26 pixels,
    // so its header passes and the missing 268435456 bytes are the problem. The last case is 128
    // packets of two bytes, each a run of 128 pixels of value 255, which fill 16384 pixels
    // exactly.
    struct Case {
        const char* what;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {"32767 x 32767 raw", header(32767, 32767, 2, 24), kInvalidHeader},
        {"32767 x 32767 run-length", header(32767, 32767, 10, 32), kInvalidHeader},
        {"a side above 16384", header(16385, 1, 10, 24) + Bytes({0xFF, 1, 2, 3}), kInvalidHeader},
        {"more than 2^26 pixels", header(8193, 8192, 10, 8) + Bytes({0xFF, 1}), kInvalidHeader},
        {"raw pixels the stream does not hold", header(16384, 4096, 2, 32) + "abcd", kReadError},
        {"raw indices the stream does not hold",
         [] {
             // 64 million pixels are within the limit of 2^26. The three bytes that follow are the
             // single map entry, leaving no byte for the indices.
             TGAHeader h = ColourMapped(1, 24);
             h.width = h.height = 8000;
             return h.Bytes() + "abc";
         }(),
         kReadError},
        {"at the cap", header(16384, 1, 10, 8) + std::string(256, char(0xFF)), "loaded"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.bytes), c.outcome) << c.what;
}

// Run-length data is checked against the least it can take (a run packet per 128 pixels) before
// the bitmap is made: 20 bytes must not allocate the pixels of 8192 x 8192.
TEST(YTGA, RunLengthDataTheStreamCannotHoldFailsBeforeTheBitmapIsMade)
{
    auto header = [](int width, int height, int type, int depth) {
        TGAHeader h;
        h.width = width;
        h.height = height;
        h.imageType = type;
        h.depth = depth;
        return h.Bytes();
    };
    TGAHeader mapped = ColourMapped(2, 24);
    mapped.imageType = 9;
    mapped.width = mapped.height = 8192;
    // 8192 x 8192 is 2^26 pixels, a permitted size, but takes at least 524288 run packets. The
    // last case needs two packets of 4 bytes, a header and a 24-bit value, and has 7 bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"8192 x 8192 true colour, one packet", header(8192, 8192, 10, 32) + Bytes({0xFF, 1})},
        {"8192 x 8192 grey, no packet", header(8192, 8192, 11, 8)},
        {"8192 x 8192 indices after the map", mapped.Bytes() + Bytes({1, 2, 3, 4, 5, 6, 0xFF, 0})},
        {"one byte short of one run per 128 pixels",
         header(256, 1, 10, 24) + Bytes({0xFF, 1, 2, 3, 0xFF, 1, 2})},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        // Written out instead of calling Outcome, because the bitmap has to be looked at after the
        // failure.
        try {
            Load(bitmap, c.bytes);
            ADD_FAILURE() << c.what << " loaded";
        } catch (const YException& e) {
            EXPECT_EQ(YToSystemText(e.message) + "/" + std::to_string(e.code), kReadError) << c.what;
        }
        // A bitmap still empty shows that the data was found too short before the image was
        // created.
        EXPECT_TRUE(bitmap.IsEmpty()) << c.what;
    }
    // Exactly one run per 128 pixels is enough.
    YBitmap bitmap;
    // Eight bytes: two runs of 128 pixels, which just meets the minimum.
    Load(bitmap, header(256, 1, 10, 24) + Bytes({0xFF, 1, 2, 3, 0xFF, 4, 5, 6}));
    EXPECT_EQ(bitmap.GetWidth(), 256);
}

TEST(YTGA, LoadsFromStoredAndCompressedResources)
{
    TGAHeader h;
    h.width = 2;
    std::string tga = h.Bytes() + Bytes({1, 2, 3, 4, 5, 6});
    YMemoryStream packed;
    {
        // The compressor is finished and gone before the packed bytes are read, since deflate
        // holds back output until it is ended.
        YZLibStream zlib(&packed, 1, 100);
        zlib.Write(tga.data(), int(tga.size()));
        zlib.Terminate();
    }
    std::string packedBytes(size_t(packed.GetSize()), '\0');
    packed.Seek(0, Y_SEEK_BEGIN);
    packed.Read(packedBytes.data(), int(packedBytes.size()));
    // Offsets count from the start of the data part, not of the file. The stored image is 18 + 6 =
    // 24 bytes at offset 0, so the packed one starts at 24; its size is the compressed one.
    std::string index = "<ystyle><resources>"
                        "<resource id=\"stored\" offset=\"0\" size=\"" +
                        std::to_string(tga.size()) +
                        "\"/>"
                        "<resource id=\"packed\" compressed=\"1\" offset=\"" +
                        std::to_string(tga.size()) + "\" size=\"" +
                        std::to_string(packedBytes.size()) + "\"/></resources></ystyle>";
    std::string data = tga + packedBytes;
    // Four bytes, low byte first.
    auto word = [](size_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The index and the data follow the three words without a gap, so both sizes have to be the
    // exact byte counts.
    std::string file = word(0) + word(index.size()) + word(data.size()) + index + data;
    YMemoryStream memory;
    memory.Write(file.data(), int(file.size()));
    memory.Seek(0, Y_SEEK_BEGIN);
    YResourceLibrary library;
    library.LoadFromMemory(memory);

    for (const char* id : {"stored", "packed"}) {
        YResourceLibrary::Resource* resource = library.FindResource(id);
        resource->memoryStream.Seek(5, Y_SEEK_BEGIN);  // entries are read from their start
        YBitmap bitmap;
        bitmap.LoadTGAFromResource(*resource, true);
        // The same pixels are expected from both entries, so the loader has to unpack the
        // compressed one itself.
        EXPECT_EQ(Pixels(bitmap), (std::vector<YColor>{{1, 2, 3, 255}, {4, 5, 6, 255}})) << id;
        EXPECT_NE(bitmap.GetSysBitmap(), nullptr);
    }
}
