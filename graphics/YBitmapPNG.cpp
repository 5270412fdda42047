// PNG reading and writing for YBitmap, through libpng over the framework's streams.
#include "graphics/YBitmap.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YStdFileStream.h"
#include "io/streams/YStream.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <exception>

namespace {

// What the stream callbacks share with the reader or writer. A failure of the stream itself is
// kept here and rethrown once libpng has returned: no C++ exception may cross libpng's frames.
struct PNGJob {
    YStream* stream;
    std::exception_ptr streamFailure;
};

// The largest piece handed to the stream at once (its counts are int).
constexpr png_size_t kPiece = png_size_t(1) << 30;

void YPNGReadCallback(png_structp png, png_bytep buffer, png_size_t length)
{
    auto* job = static_cast<PNGJob*>(png_get_io_ptr(png));
    bool complete = true;
    try {
        while (complete && length > 0) {
            int count = int(std::min(length, kPiece));
            complete = job->stream->Read(buffer, count) == count;
            buffer += count;
            length -= png_size_t(count);
        }
    } catch (...) {
        job->streamFailure = std::current_exception();
        complete = false;
    }
    if (!complete)
        png_error(png, "read error");
}

void YPNGWriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* job = static_cast<PNGJob*>(png_get_io_ptr(png));
    bool written = true;
    try {
        while (length > 0) {
            int count = int(std::min(length, kPiece));
            job->stream->Write(data, count);
            data += count;
            length -= png_size_t(count);
        }
    } catch (...) {
        job->streamFailure = std::current_exception();
        written = false;
    }
    if (!written)
        png_error(png, "write error");
}

void YPNGFlushCallback(png_structp png)
{
    auto* job = static_cast<PNGJob*>(png_get_io_ptr(png));
    bool flushed = true;
    try {
        job->stream->Flush();
    } catch (...) {
        job->streamFailure = std::current_exception();
        flushed = false;
    }
    if (!flushed)
        png_error(png, "flush error");
}

// Every libpng error comes back to the recovery point of the reader or writer.
[[noreturn]] void PNGError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings concern images that load all the same; nothing is shown for them.
void PNGWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(const char* message)
{
    throw YException(YTranslate(message));
}

// The read structures, destroyed on every way out.
struct PNGReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PNGReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
        if (!png)
            Fail("Could not initialize libpng.");
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            Fail("Could not initialize libpng info structure.");
        }
    }
    ~PNGReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PNGReader(const PNGReader&) = delete;
    PNGReader& operator=(const PNGReader&) = delete;
};

struct PNGWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PNGWriter()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
        if (!png)
            Fail("Could not initialize libpng.");
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            Fail("Could not initialize libpng info structure.");
        }
    }
    ~PNGWriter() { png_destroy_write_struct(&png, &info); }
    PNGWriter(const PNGWriter&) = delete;
    PNGWriter& operator=(const PNGWriter&) = delete;
};

enum class ReadResult { Loaded, LibraryError, PaletteError, TooLarge };

// Sets libpng's transformations so that every row arrives in the bitmap's own layout: one index
// byte per pixel for a paletted result, else B, G, R, A bytes. Returns whether the result is
// paletted: palette images, and grey images without transparency (read through the grey ramp).
bool SetTransformations(png_structp png, png_infop info, int depth, int colorType)
{
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (depth < 8)
            png_set_packing(png);
        return true;
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && !transparency) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        return true;
    }
    // Sub-8-bit grey widened, tRNS turned into an alpha channel.
    png_set_expand(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    return false;
}

// The palette of a palette image: PLTE colours, alpha from tRNS; entries the file leaves out are
// opaque black. False when the PLTE is too long.
bool ReadPalette(png_structp png, png_infop info, YColor* palette)
{
    std::fill_n(palette, 256, YColor{0, 0, 0, 255});
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) && count > 256)
        return false;
    for (int i = 0; i < count; ++i)
        palette[i] = {entries[i].blue, entries[i].green, entries[i].red, 255};
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha)
        for (int i = 0; i < std::min(alphaCount, 256); ++i)
            palette[i].A = alpha[i];
    return true;
}

// The libpng part of LoadPNG. libpng's error return jumps back here, so nothing in this frame
// has a destructor, and nothing set after setjmp is read after the jump.
ReadResult ReadImage(png_structp png, png_infop info, PNGJob* job, YBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(png)))
        return ReadResult::LibraryError;
    png_set_read_fn(png, job, YPNGReadCallback);
    // Sides are checked below, after the header, to fail as invalid contents; libpng's own
    // limit on the memory of ancillary chunks bounds the rest. Text, suggested-palette and
    // calibration chunks escape that limit (libpng makes a buffer of the claimed length before
    // reading any of it), and a bitmap has no use for them: they are skipped through a small
    // buffer instead, so a length field the file cannot back only fails the read.
    png_set_chunk_malloc_max(png, 8 << 20);
    static const png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                              'i', 'T', 'X', 't', 0, 's', 'P', 'L', 'T', 0,
                                              'p', 'C', 'A', 'L', 0, 's', 'C', 'A', 'L', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 6);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!YIsLoadableImageSize(width, height))
        return ReadResult::TooLarge;

    bool paletted = SetTransformations(png, info, depth, colorType);
    YColor palette[256];
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (!ReadPalette(png, info, palette))
            return ReadResult::PaletteError;
    } else if (paletted) {
        for (int i = 0; i < 256; ++i)
            palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Rows are read straight into the bitmap: they must be exactly its rows.
    size_t rowBytes = size_t(width) * (paletted ? 1 : sizeof(YColor));
    if (png_get_rowbytes(png, info) != rowBytes)
        return ReadResult::LibraryError;
    YSize size{int32_t(width), int32_t(height)};
    if (paletted)
        bitmap.CreatePaletted(size, palette);
    else
        bitmap.Create(size, true);
    auto* rows = paletted ? bitmap.GetIndices() : reinterpret_cast<uint8_t*>(bitmap.GetPixels());
    // An interlaced image comes in passes, each adding its pixels to the rows.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, rows + y * rowBytes, nullptr);
    return ReadResult::Loaded;
}

// The libpng part of SavePNG; see ReadImage for what the frame may hold.
bool WriteImage(png_structp png, png_infop info, PNGJob* job, const YBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, job, YPNGWriteCallback, YPNGFlushCallback);
    png_set_compression_level(png, 9);
    bool paletted = bitmap.IsPaletted();
    png_uint_32 width = png_uint_32(bitmap.GetWidth());
    png_set_IHDR(png, info, width, png_uint_32(bitmap.GetHeight()), 8,
                 paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletted) {
        png_color entries[256];
        png_byte alpha[256];
        bool opaque = true;
        for (int i = 0; i < 256; ++i) {
            YColor c = bitmap.GetPalette()[i];
            entries[i] = {c.R, c.G, c.B};
            alpha[i] = c.A;
            opaque = opaque && c.A == 255;
        }
        png_set_PLTE(png, info, entries, 256);
        if (!opaque)
            png_set_tRNS(png, info, alpha, 256, nullptr);
    }
    png_write_info(png, info);
    if (!paletted)
        png_set_bgr(png);  // the pixels lie in memory as B, G, R, A
    size_t rowBytes = size_t(width) * (paletted ? 1 : sizeof(YColor));
    auto* rows = paletted ? bitmap.GetIndices() : reinterpret_cast<uint8_t*>(bitmap.GetPixels());
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        png_write_row(png, rows + size_t(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

} // namespace

void YBitmap::LoadPNG(YStream& stream)
{
    Free();
    PNGReader reader;
    PNGJob job{&stream, nullptr};
    ReadResult result = ReadImage(reader.png, reader.info, &job, *this);
    if (job.streamFailure)
        std::rethrow_exception(job.streamFailure);
    if (result == ReadResult::TooLarge)
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    if (result == ReadResult::PaletteError)
        Fail("Error loading PNG palette.");
    if (result == ReadResult::LibraryError)
        Fail("Error loading a PNG file.");
}

void YBitmap::LoadPNGFile(const YString& path)
{
    YStdFileStream file(path, Y_FILE_READ);
    LoadPNG(file);
}

void YBitmap::SavePNG(YStream& stream)
{
    if (IsEmpty())
        Fail("Empty image cannot be saved to PNG.");
    PNGWriter writer;
    PNGJob job{&stream, nullptr};
    bool written = WriteImage(writer.png, writer.info, &job, *this);
    if (job.streamFailure)
        std::rethrow_exception(job.streamFailure);
    if (!written)
        Fail("Error saving a PNG file.");
}

void YBitmap::SavePNGFile(const YString& path)
{
    YStdFileStream file(path, Y_FILE_WRITE | Y_FILE_CREATE);
    SavePNG(file);
    file.Close();
}
