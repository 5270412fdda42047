// PNG reading and writing: images of every colour type and depth written by libpng itself load to
// the right pixels, saved images pass pngcheck and load back, and failures are reported.
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// One test image as libpng is to write it.
struct PNGCase {
    int colorType;
    // Bits per sample, not per pixel: 8-bit RGB takes 24 bits a pixel. For palette images it is
    // the width of an index.
    int depth;
    bool transparency = false;  // a tRNS chunk
    bool interlaced = false;
    // Nine pixels do not fill whole bytes at the low depths: at 1 bit a row takes two bytes, the
    // second holding a single pixel, so the padding at the row end is tested too.
    int width = 9;
    int height = 7;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PNGCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const PNGCase& c, std::ostream* out)
{
    *out << "type " << c.colorType << ", depth " << c.depth << (c.transparency ? ", tRNS" : "")
         << (c.interlaced ? ", interlaced" : "") << ", " << c.width << " x " << c.height;
}

// Samples stored per pixel. Grey and palette images share the default of 1, as an index counts as
// one sample.
int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// The stored sample of channel c at (x, y): varied values over the whole range of the depth.
unsigned Sample(const PNGCase& p, int x, int y, int c)
{
    // The arithmetic is unsigned, so large sums wrap harmlessly before the mask. At depth 8 pixel
    // (1, 0) has 37, 90 and 143 in channels 0 to 2, so swapped channels show up.
    unsigned value = p.depth == 16 ? x * 9973u + y * 7919u + c * 4099u
                                   : x * 37u + y * 101u + c * 53u + unsigned(x * y) * 7u;
    // Keeps the low depth bits: 37 stays 37 at depth 8 and becomes 1 at depth 2.
    return value & ((1u << p.depth) - 1);
}

// The 8-bit value of a sample: 16-bit samples rounded, fewer bits scaled up to 255.
int Scaled(const PNGCase& p, unsigned sample)
{
    // 65535 / 255 is 257. The sample 9973 gives 38.8 and so 39, where taking the high byte alone
    // would give 38; the test therefore tells rounding from truncation.
    if (p.depth == 16)
        return int(std::lround(sample / 257.0));
    // The division is exact, since 1, 3, 15 and 255 all divide 255: at depth 2 the samples 0 to 3
    // become 0, 85, 170 and 255.
    return int(sample * 255 / ((1u << p.depth) - 1));
}

png_color PaletteEntry(int i)
{
    // The casts wrap at 256: entry 20 is (4, 75, 235), from 260, 587 and 235. Blue falls by one
    // with each index, so no two of the 256 entries are equal.
    return {png_byte(i * 13), png_byte(i * 29 + 7), png_byte(255 - i)};
}

// Palette images give their first entries these alphas; grey and RGB images make the colour of
// pixel (1, 0) transparent.
const png_byte kPaletteAlpha[] = {0, 100, 200};

// Write callback for libpng. The io pointer is the string handed to png_set_write_fn, and libpng
// calls this repeatedly with successive pieces of the file.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Builds the rows in the layout PNG stores and png_write_image expects: samples packed without
// gaps inside a row, each row starting on a new byte.
std::vector<std::vector<png_byte>> PackedRows(const PNGCase& p)
{
    int channels = Channels(p.colorType);
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < p.height; ++y) {
        // Rounds up to whole bytes: 9 one-bit pixels make (9 + 7) / 8 = 2. The bytes start as
        // zero, which the OR below relies on.
        std::vector<png_byte> row((size_t(p.width) * channels * p.depth + 7) / 8);
        int bit = 0;
        for (int x = 0; x < p.width; ++x) {
            // The bit position advances with each sample and runs on across pixels, so a byte can
            // hold samples of several pixels.
            for (int c = 0; c < channels; ++c, bit += p.depth) {
                unsigned v = Sample(p, x, y, c);
                if (p.depth == 16) {
                    // PNG stores 16-bit samples with the high byte first.
                    row[bit / 8] = png_byte(v >> 8);
                    row[bit / 8 + 1] = png_byte(v);
                } else {
                    // The leftmost sample goes in the highest bits: at depth 2 the second pixel
                    // starts at bit 2 and is shifted left by 8 - 2 - 2 = 4. At depth 8 the shift
                    // is 0.
                    row[bit / 8] |= png_byte(v << (8 - p.depth - bit % 8));
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The PNG file libpng writes for the case.
std::string EncodePNG(const PNGCase& p)
{
    std::string out;
    auto rows = PackedRows(p);
    // These point into the buffers of rows, which must stay alive and unchanged until
    // png_write_image has returned.
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    std::vector<png_color> palette;
    // Two entries at depth 1, 256 at depth 8; the second condition stops the loop at depth 16. The
    // table is built for other colour types as well but goes into the file just for palette
    // images.
    for (int i = 0; i < (1 << p.depth) && i < 256; ++i)
        palette.push_back(PaletteEntry(i));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to here. The strings and vectors of this function
    // are constructed above this point, so the jump skips none of their destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test image";
        return {};
    }
    png_set_write_fn(png, &out, AppendToString, nullptr);
    // The header has to be set before the palette and transparency, which libpng interprets by its
    // colour type and depth.
    png_set_IHDR(png, info, p.width, p.height, p.depth, p.colorType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 transparent{};
    if (p.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // At depth 1 there are two palette entries, so two of the three alphas are written.
        // Entries without an alpha in the chunk count as opaque.
        if (p.transparency)
            png_set_tRNS(png, info, kPaletteAlpha, std::min(3, int(palette.size())), nullptr);
    } else if (p.transparency) {
        // Grey images use the gray field, RGB images the other three. The values are unscaled
        // samples at the depth of the file; for 8-bit RGB the transparent colour is (37, 90, 143).
        transparent.gray = png_uint_16(Sample(p, 1, 0, 0));
        transparent.red = png_uint_16(Sample(p, 1, 0, 0));
        transparent.green = png_uint_16(Sample(p, 1, 0, 1));
        transparent.blue = png_uint_16(Sample(p, 1, 0, 2));
        // A null alpha list with count 0 selects the single-colour form of the chunk.
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    // Takes the full rows for interlaced images too: png_write_image makes the Adam7 passes
    // itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Rewinds after writing, as the loader reads from the current position. Returning the same stream
// lets the call stand directly as the argument of LoadPNG; the stream is expected to be empty
// beforehand.
YMemoryStream& Fill(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), int(bytes.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    return stream;
}

// Reads the whole stream from its start, wherever the last write left the position.
std::string Contents(YMemoryStream& stream)
{
    stream.Seek(0, Y_SEEK_BEGIN);
    std::string bytes(size_t(stream.GetSize()), '\0');
    stream.Read(bytes.data(), int(bytes.size()));
    return bytes;
}

// Whether the pixel's colour in the file is the one the tRNS chunk makes transparent.
bool IsTransparentColour(const PNGCase& p, int x, int y)
{
    // Compares the stored samples, not the scaled ones: two different 16-bit samples can round to
    // the same 8-bit value, yet just the exact match is transparent.
    for (int c = 0; c < Channels(p.colorType); ++c)
        if (Sample(p, x, y, c) != Sample(p, 1, 0, c))
            return false;
    return true;
}

// Works out the expected bitmap from the case alone, by the same Sample and Scaled rules the file
// was made with. A failed ASSERT leaves this function but not the calling test.
void ExpectDecoded(const PNGCase& p, const YBitmap& b)
{
    ASSERT_EQ(b.GetWidth(), p.width);
    ASSERT_EQ(b.GetHeight(), p.height);
    // Palette images and grey images without tRNS are to load as 8-bit indices; the other forms
    // are to load as 32-bit pixels.
    bool paletted = p.colorType == PNG_COLOR_TYPE_PALETTE ||
                    (p.colorType == PNG_COLOR_TYPE_GRAY && !p.transparency);
    ASSERT_EQ(b.IsPaletted(), paletted);
    EXPECT_NE(b.GetSysBitmap(), nullptr);  // both kinds are direct-access
    if (p.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Checks the entries the file defines: 2 at depth 1, 256 at depth 8.
        for (int i = 0; i < (1 << p.depth); ++i) {
            png_color e = PaletteEntry(i);
            int alpha = p.transparency && i < 3 ? kPaletteAlpha[i] : 255;
            EXPECT_EQ(b.GetPalette()[i], RGB(e.red, e.green, e.blue, alpha)) << "entry " << i;
        }
    } else if (paletted) {
        // All 256 greys are expected at every depth, because the indices are scaled: sample 1 at
        // depth 2 becomes index 85, which has to mean Grey(85).
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(b.GetPalette()[i], Grey(i)) << "entry " << i;
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            auto s = [&](int c) { return Scaled(p, Sample(p, x, y, c)); };
            // Transparency here is all or nothing. The value matters for the grey and RGB types;
            // types with their own alpha channel take it from the last sample.
            int alpha = p.transparency && IsTransparentColour(p, x, y) ? 0 : 255;
            YColor expected;
            switch (p.colorType) {
            case PNG_COLOR_TYPE_PALETTE:
                // Palette indices are compared unscaled, since scaling would make them name other
                // entries. The continue goes on to the next pixel, past the colour comparison
                // below.
                ASSERT_EQ(b.GetIndices()[y * p.width + x], Sample(p, x, y, 0)) << x << ", " << y;
                continue;
            case PNG_COLOR_TYPE_GRAY:
                if (paletted) {
                    ASSERT_EQ(b.GetIndices()[y * p.width + x], s(0)) << x << ", " << y;
                    continue;
                }
                expected = Grey(s(0), alpha);
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: expected = Grey(s(0), s(1)); break;
            case PNG_COLOR_TYPE_RGB: expected = RGB(s(0), s(1), s(2), alpha); break;
            default: expected = RGB(s(0), s(1), s(2), s(3)); break;
            }
            ASSERT_EQ(b.GetColor(x, y), expected) << x << ", " << y;
        }
    }
}

// The chunk types of a PNG file in order.
std::vector<std::string> ChunkTypes(const std::string& png)
{
    std::vector<std::string> types;
    // Starts behind the 8-byte signature and goes on while a length and a type can still be read.
    for (size_t at = 8; at + 8 <= png.size();) {
        // The cast through uint8_t keeps bytes above 127 from being sign-extended and spoiling the
        // length.
        auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
        uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        types.push_back(png.substr(at + 4, 4));
        // The length counts the data alone; length field, type and CRC add 4 bytes each. The
        // 13-byte IHDR thus takes 25 bytes and the next chunk starts at offset 33.
        at += 12 + length;
    }
    return types;
}

struct ToolRun {
    // Is -1 if the pipe could not be opened or the command did not exit normally.
    int exitCode;
    std::string output;
};

// pngcheck's verdict on a file; a missing tool shows as exit code 127 and fails the test.
ToolRun PngCheck(const std::string& path)
{
    // The quotes are needed because the saved files have names with spaces. Error output is merged
    // in so that it appears in the failure message.
    FILE* pipe = popen(("pngcheck -v '" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string output;
    char buffer[4096];
    size_t n;
    // Drains the pipe to its end before pclose, so the tool can finish writing and its exit status
    // is its own verdict.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A stream whose every operation fails, for failures that must pass through libpng.
class FailingStream : public YStream {
public:
    // Code 256 differs from the 0 of the general PNG loading error, so a test can tell whether the
    // stream's own exception arrived.
    void Write(const void*, int) override { throw YException("write refused", 256); }
    int Read(void*, int) override { throw YException("read refused", 256); }
    // Flushing succeeds, so a failure seen by a test comes from Write or Read.
    void Flush() override {}
};

} // namespace

class YPNGLoad : public testing::TestWithParam<PNGCase> {};

TEST_P(YPNGLoad, GivesThePixelsLibpngWrote)
{
    std::string file = EncodePNG(GetParam());
    YMemoryStream stream;
    // Starts as a 3 x 3 32-bit bitmap, so loading has to replace the size, the pixels and, for
    // palette results, the kind of an existing image.
    YBitmap bitmap(3, 3, false);
    bitmap.LoadPNG(Fill(stream, file));
    ExpectDecoded(GetParam(), bitmap);
    // The right and bottom edges are inclusive: 9 x 7 pixels give {0, 0, 8, 6}.
    EXPECT_EQ(bitmap.GetClipRect(), YRect({0, 0, GetParam().width - 1, GetParam().height - 1}));
}

// The values follow the field order of PNGCase: colour type, depth, transparency, interlaced,
// width, height. Trailing fields left out keep their defaults, so most cases are 9 x 7.
INSTANTIATE_TEST_SUITE_P(
    EveryColourTypeAndDepth, YPNGLoad,
    testing::Values(
        // grey: the grey ramp as palette
        PNGCase{PNG_COLOR_TYPE_GRAY, 1}, PNGCase{PNG_COLOR_TYPE_GRAY, 2},
        PNGCase{PNG_COLOR_TYPE_GRAY, 4}, PNGCase{PNG_COLOR_TYPE_GRAY, 8},
        PNGCase{PNG_COLOR_TYPE_GRAY, 16},
        // grey with a transparent value: 32-bit with alpha
        PNGCase{PNG_COLOR_TYPE_GRAY, 2, true}, PNGCase{PNG_COLOR_TYPE_GRAY, 8, true},
        PNGCase{PNG_COLOR_TYPE_GRAY, 16, true},
        PNGCase{PNG_COLOR_TYPE_PALETTE, 1}, PNGCase{PNG_COLOR_TYPE_PALETTE, 2},
        PNGCase{PNG_COLOR_TYPE_PALETTE, 4}, PNGCase{PNG_COLOR_TYPE_PALETTE, 8},
        PNGCase{PNG_COLOR_TYPE_PALETTE, 1, true}, PNGCase{PNG_COLOR_TYPE_PALETTE, 8, true},
        PNGCase{PNG_COLOR_TYPE_RGB, 8}, PNGCase{PNG_COLOR_TYPE_RGB, 16},
        PNGCase{PNG_COLOR_TYPE_RGB, 8, true}, PNGCase{PNG_COLOR_TYPE_RGB, 16, true},
        PNGCase{PNG_COLOR_TYPE_GRAY_ALPHA, 8}, PNGCase{PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        PNGCase{PNG_COLOR_TYPE_RGB_ALPHA, 8}, PNGCase{PNG_COLOR_TYPE_RGB_ALPHA, 16},
        // interlaced images come in seven passes
        PNGCase{PNG_COLOR_TYPE_GRAY, 1, false, true}, PNGCase{PNG_COLOR_TYPE_GRAY, 8, false, true},
        PNGCase{PNG_COLOR_TYPE_PALETTE, 4, true, true}, PNGCase{PNG_COLOR_TYPE_RGB, 8, false, true},
        PNGCase{PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, true},
        PNGCase{PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        // narrow grey rows: one byte per pixel, never four (run under the address sanitizer)
        PNGCase{PNG_COLOR_TYPE_GRAY, 8, false, false, 4, 3},
        PNGCase{PNG_COLOR_TYPE_GRAY, 1, false, false, 4, 3},
        PNGCase{PNG_COLOR_TYPE_GRAY, 8, false, false, 1, 1}));

TEST(YPNG, DamagedFilesFailToLoad)
{
    std::string good = EncodePNG({PNG_COLOR_TYPE_RGB, 8});
    std::string badCRC = good;
    // IHDR's data ends at offset 28 and its CRC fills 29 to 32, so this flips a bit of the stored
    // CRC and leaves the size and format fields intact.
    badCRC[30] ^= 1;  // inside the IHDR chunk
    // Cutting 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of the image chunk, its
    // CRC among them. The first 33 bytes are the signature and the complete IHDR chunk.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and then some more bytes than a signature"},
        {"cut in the image data", good.substr(0, good.size() - 20)},
        {"only the signature and the header", good.substr(0, 33)},
        {"damaged header", badCRC},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        YBitmap bitmap;
        EXPECT_YEXCEPTION(bitmap.LoadPNG(Fill(stream, c.bytes)), "Error loading a PNG file.", 0)
            << c.what;
    }
}

namespace {

// A chunk with its length and CRC.
std::string Chunk(const char* type, const std::string& data)
{
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string typed = type + data;
    // The length covers the data alone, the CRC the type and the data. Both are stored high byte
    // first.
    return be32(uint32_t(data.size())) + typed +
           be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A file of a few dozen bytes whose header claims width x height RGB pixels.
std::string ClaimingPNG(uint32_t width, uint32_t height)
{
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit lengths keep the zero bytes, at which a plain C string would end. Two sizes of
    // 4 bytes and these 5 make the 13 bytes of IHDR.
    const std::string header = be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
    const std::string idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", idat) +
           Chunk("IEND", "");
}

} // namespace

// The header is checked before the bitmap is made: a tiny file must not allocate gigabytes.
TEST(YPNG, HugeSizesClaimedByATinyFileAreInvalidContents)
{
    // 16385 exceeds the side limit by one in each direction. 8193 x 8192 has acceptable sides but
    // 67117056 pixels, 8192 more than 2^26. 999999 lies just below libpng's own default limit of
    // 1000000 a side.
    const std::pair<uint32_t, uint32_t> sizes[] = {
        {30000, 30000}, {16385, 1}, {1, 16385}, {8193, 8192}, {999999, 999999}};
    for (const auto& size : sizes) {
        YMemoryStream stream;
        YBitmap bitmap;
        // The message and code are those of the size check; a failure inside libpng would give the
        // general loading error with code 0.
        EXPECT_YEXCEPTION(bitmap.LoadPNG(Fill(stream, ClaimingPNG(size.first, size.second))),
                          "Invalid file contents.", 256)
            << size.first << " x " << size.second;
        EXPECT_TRUE(bitmap.IsEmpty());
    }
    // At the cap the header is accepted; the missing rows are what fails then.
    YMemoryStream stream;
    YBitmap bitmap;
    EXPECT_YEXCEPTION(bitmap.LoadPNG(Fill(stream, ClaimingPNG(16384, 16))),
                      "Error loading a PNG file.", 0);
}

namespace {

// A memory stream that remembers the largest read asked of it: libpng asks for a chunk's data in
// one read into a buffer it made for the whole chunk.
class LargestReadStream : public YMemoryStream {
public:
    int Read(void* buffer, int count) override
    {
        // Records the size asked for, not the size delivered, so an oversized request counts even
        // when the stream holds just a few bytes.
        m_largest = std::max(m_largest, count);
        return YMemoryStream::Read(buffer, count);
    }
    int Largest() const { return m_largest; }

private:
    int m_largest = 0;
};

} // namespace

// An ancillary chunk whose length field claims far more than the file holds must not make a
// buffer of that size: the file fails as cut short, after small reads only.
TEST(YPNG, AnOverlongAncillaryChunkFailsWithoutItsClaimedBuffer)
{
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::string good = EncodePNG({PNG_COLOR_TYPE_RGB, 8});
    // 8 bytes of signature and 25 of IHDR; an inserted chunk goes at this boundary.
    const std::string signatureAndHeader = good.substr(0, 33);
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "prVt"}) {
        // Both lengths are below the 2^31 - 1 that PNG allows, so the length field is valid in
        // itself and the file fails for lack of data.
        for (uint32_t claimed : {0x7FFFFFFEu, 0x30000038u}) {
            LargestReadStream stream;
            const std::string bytes = signatureAndHeader + be32(claimed) + type + "Comment\0ab";
            stream.Write(bytes.data(), int(bytes.size()));
            stream.Seek(0, Y_SEEK_BEGIN);
            YBitmap bitmap;
            EXPECT_YEXCEPTION(bitmap.LoadPNG(stream), "Error loading a PNG file.", 0)
                << type << " " << claimed;
            // 65536 bytes leaves room for reading in blocks but is far below either claimed
            // length.
            EXPECT_LE(stream.Largest(), 1 << 16) << type << " " << claimed;
        }
    }
    // A well-formed text chunk is skipped and the image loads.
    YMemoryStream stream;
    // The explicit length 10 keeps the zero byte between the keyword and the text. With a correct
    // length and CRC the chunk is sound, and the rest of the good file follows unchanged.
    const std::string withText = signatureAndHeader + Chunk("tEXt", std::string("Comment\0ok", 10)) +
                                 good.substr(33);
    YBitmap bitmap;
    bitmap.LoadPNG(Fill(stream, withText));
    EXPECT_EQ(bitmap.GetWidth(), 9);
}

TEST(YPNG, StreamFailuresPassThrough)
{
    FailingStream failing;
    YBitmap bitmap;
    EXPECT_YEXCEPTION(bitmap.LoadPNG(failing), "read refused", 256);
    // Must not be empty: saving an empty bitmap fails with another message before the stream is
    // used.
    YBitmap image(2, 2, false);
    EXPECT_YEXCEPTION(image.SavePNG(failing), "write refused", 256);
}

TEST(YPNG, AnEmptyBitmapIsNotSaved)
{
    YBitmap empty;
    YMemoryStream stream;
    EXPECT_YEXCEPTION(empty.SavePNG(stream), "Empty image cannot be saved to PNG.", 0);
    // The refusal has to come before the signature or anything else is written.
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(YPNG, SavedImagesPassPngcheckAndLoadBack)
{
    YTestSandbox dir;
    // The products stay within 0 to 255. Column 0 has alpha 0 while its green still varies, so the
    // round trip also shows that fully transparent pixels keep their colour.
    auto direct = MakeBitmap(13, 5, [](int x, int y) { return RGB(x * 19, y * 50, x * y, x * 20); });
    YBitmap opaque;
    YBitmap translucent;
    YColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB(i, 255 - i, i / 3);
    opaque.CreatePaletted({6, 4}, palette);
    // Changed between the two calls, so just the second bitmap is given an entry that is not
    // opaque. The pixels use multiples of 11 up to 253 and none uses entry 7, so the tRNS chunk
    // has to follow from the palette itself.
    palette[7].A = 99;
    translucent.CreatePaletted({6, 4}, palette);
    for (YBitmap* b : {&opaque, &translucent})
        for (int i = 0; i < 24; ++i)
            b->GetIndices()[i] = uint8_t(i * 11);

    struct Case {
        const char* name;
        YBitmap& bitmap;
        // False for the direct bitmap although its alphas vary: its transparency is stored per
        // pixel, not in a tRNS chunk.
        bool transparencyChunk;
    } cases[] = {{"direct", direct, false},
                 {"opaque palette", opaque, false},
                 {"translucent palette", translucent, true}};
    for (const Case& c : cases) {
        std::string path = dir.Path(std::string(c.name) + ".png");
        c.bitmap.SavePNGFile(YFromSystemText(path));
        ToolRun check = PngCheck(path);
        EXPECT_EQ(check.exitCode, 0) << c.name << ":\n" << check.output;

        std::string bytes = YReadFile(path);
        auto chunks = ChunkTypes(bytes);
        EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "tRNS"), c.transparencyChunk ? 1 : 0)
            << c.name;

        YBitmap loaded;
        loaded.LoadPNGFile(YFromSystemText(path));
        ASSERT_EQ(loaded.IsPaletted(), c.bitmap.IsPaletted()) << c.name;
        ASSERT_EQ(loaded.GetWidth(), c.bitmap.GetWidth());
        ASSERT_EQ(loaded.GetHeight(), c.bitmap.GetHeight());
        for (int y = 0; y < loaded.GetHeight(); ++y)
            for (int x = 0; x < loaded.GetWidth(); ++x)
                ASSERT_EQ(loaded.GetColor(x, y), c.bitmap.GetColor(x, y)) << c.name;
        // The loop does not run for the direct bitmap. For the others all 256 entries are
        // compared, those no pixel uses included.
        for (int i = 0; c.bitmap.IsPaletted() && i < 256; ++i)
            ASSERT_EQ(loaded.GetPalette()[i], c.bitmap.GetPalette()[i]) << c.name << " " << i;
    }
}

// Reads the file with libpng instead of LoadPNG: if saving and loading both swapped red and blue,
// a round trip would hide it.
TEST(YPNG, SavedRGBAKeepsTheColourChannelsApart)
{
    // A pixel with four different channels, checked in the file's own RGBA order.
    YBitmap b(1, 1, false);
    b.GetPixels()[0] = RGB(10, 20, 30, 40);
    YMemoryStream stream;
    b.SavePNG(stream);
    std::string bytes = Contents(stream);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // Set between the two calls, because beginning the read fills in the file's own format and
    // finishing it converts to the one asked for here.
    image.format = PNG_FORMAT_RGBA;
    png_byte rgba[4];
    // A row stride of 0 means tightly packed rows, so one RGBA pixel fits the 4-byte buffer.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba, 0, nullptr));
    EXPECT_EQ(std::vector<int>(rgba, rgba + 4), (std::vector<int>{10, 20, 30, 40}));
}

TEST(YPNG, FileWrappersReportFilesThatCannotBeOpened)
{
    YTestSandbox dir;
    YBitmap b;
    const YString missing = YFromSystemText(dir.Path("missing.png"));
    EXPECT_EQ(Thrown([&] { b.LoadPNGFile(missing); }).code, 257);
    // A real pixel is needed, or the empty-image error with code 0 would come instead of the 257
    // for a file that cannot be opened.
    YBitmap image(1, 1, false);
    const YString unreachable = YFromSystemText(dir.Path("no/such/folder.png"));
    EXPECT_EQ(Thrown([&] { image.SavePNGFile(unreachable); }).code, 257);
}
