// PNG decoding of a 1-megapixel RGBA image through YBitmap::LoadPNG against a plain libpng read
// loop over the same bytes in memory (the loop libpng's own test program runs), in Mpixel/s.
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"

#include <png.h>

#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;

// A photo-like image: smooth gradients with some noise, so that the filters and zlib both work.
const std::string& EncodedImage()
{
    static const std::string bytes = [] {
        YBitmap image(kSide, kSide, false);
        uint32_t noise = 12345;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                noise = noise * 1103515245 + 12345;
                int n = int(noise >> 28);
                image.GetPixels()[y * kSide + x] = {uint8_t(x / 4 + n), uint8_t(y / 4 + n),
                                                    uint8_t((x + y) / 8 + n), uint8_t(255 - n)};
            }
        YMemoryStream stream;
        image.SavePNG(stream);
        std::string out(size_t(stream.GetSize()), '\0');
        stream.Seek(0, Y_SEEK_BEGIN);
        stream.Read(out.data(), int(out.size()));
        return out;
    }();
    return bytes;
}

void SetRate(benchmark::State& state)
{
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kSide) * kSide * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoadPNG(benchmark::State& state)
{
    const std::string& bytes = EncodedImage();
    YMemoryStream stream;
    stream.AttachBuffer(const_cast<char*>(bytes.data()), int(bytes.size()));
    YBitmap bitmap;
    for (auto _ : state) {
        stream.Seek(0, Y_SEEK_BEGIN);
        bitmap.LoadPNG(stream);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    SetRate(state);
}
BENCHMARK(BM_LoadPNG)->Unit(benchmark::kMillisecond);

struct MemoryReader {
    const std::string* bytes;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->at + length > reader->bytes->size())
        png_error(png, "read error");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

// libpng alone: the same rows into one reused buffer in the same B, G, R, A layout.
bool DecodeWithLibpng(const std::string& bytes, std::vector<png_byte>& row)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
        png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_LibpngReadLoop(benchmark::State& state)
{
    const std::string& bytes = EncodedImage();
    std::vector<png_byte> row(size_t(kSide) * 4);
    for (auto _ : state) {
        if (!DecodeWithLibpng(bytes, row))
            state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(row.data());
    }
    SetRate(state);
}
BENCHMARK(BM_LibpngReadLoop)->Unit(benchmark::kMillisecond);

} // namespace
