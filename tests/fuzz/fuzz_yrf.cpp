// .yrf resource libraries loaded from memory: every resource found by its id and read, stored or
// compressed.
#include "io/resources/YResourceLibrary.h"
#include "tests/fuzz/YFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream memory;  // lent to the library: it outlives it
    YFuzzFill(memory, std::string(reinterpret_cast<const char*>(data), size));
    YResourceLibrary library;
    try {
        library.LoadFromMemory(memory);
    } catch (const YException&) {
        return 0;
    }
    for (const YResourceLibrary::Resource* listed : library.GetResources()) {
        YResourceLibrary::Resource* resource = library.FindResource(listed->id);
        // This asks for some resource under the id, not for the listed one itself.
        Y_FUZZ_CHECK(resource != nullptr, "a listed resource is found by its id");
        // Caught per resource, so one that fails to unpack does not keep the others from being
        // read.
        try {
            YStream* stream = resource->compressed ? static_cast<YStream*>(&resource->zlibStream)
                                                   : resource->GetMemoryStream();
            if (resource->compressed) {
                // The packed bytes are rewound before the zlib stream opens on them, so unpacking
                // starts at their beginning.
                resource->memoryStream.Seek(0, Y_SEEK_BEGIN);
                resource->zlibStream.Open(&resource->memoryStream, 0, 100);
            }
            uint8_t buffer[4096];
            // Reading stops once 16 MiB came out, so a small file that unpacks to a huge size
            // cannot use up the time. The limit is tested before each read, so the total can pass
            // it by less than one buffer.
            for (int total = 0; total < (16 << 20);) {
                const int count = stream->Read(buffer, sizeof buffer);
                if (count <= 0)
                    break;
                total += count;
            }
        } catch (const YException&) {
        }
    }
    return 0;
}
