// Images from files: PNG and TGA bitmaps and alpha masks. The first byte picks the reader.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "tests/fuzz/YFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t reader = input.Byte();
    YMemoryStream stream;
    YFuzzFill(stream, input.Rest());
    try {
        // Remainders 1 and 2 both read TGA and differ only in the flag passed to LoadTGA, which is
        // true for 2.
        switch (reader % 4) {
        case 0: {
            YBitmap bitmap;
            bitmap.LoadPNG(stream);
            // Reached only when loading returned normally; a rejected image throws and ends the
            // run quietly.
            Y_FUZZ_CHECK(YIsLoadableImageSize(bitmap.GetWidth(), bitmap.GetHeight()),
                         "a loaded image stays within the cap");
            break;
        }
        case 1:
        case 2: {
            YBitmap bitmap;
            bitmap.LoadTGA(stream, reader % 4 == 2);
            Y_FUZZ_CHECK(YIsLoadableImageSize(bitmap.GetWidth(), bitmap.GetHeight()),
                         "a loaded image stays within the cap");
            break;
        }
        default: {
            YAlphaMask mask;
            mask.Load(stream);
            // The product is taken in 64 bits: 70000 by 70000 is 4900000000, which does not fit a
            // 32-bit int and could otherwise pass as small.
            Y_FUZZ_CHECK(int64_t(mask.GetWidth()) * mask.GetHeight() <= kYMaxLoadedPixels,
                         "a loaded mask stays within the cap");
            break;
        }
        }
    } catch (const YException&) {
    }
    return 0;
}
