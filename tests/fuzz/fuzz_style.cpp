// Styles from outside: the first byte picks a whole style file (the library bytes) or a style
// definition that replaces the built-in style's own (its images, cursors and fonts stay). Loading
// and initialising either succeeds or fails with an exception, within the fuzzer's memory and
// time limits.
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "styles/YTexturedStyle.h"
#include "tests/fuzz/YFuzzSupport.h"

namespace {

// The built-in style library's bytes.
const std::string& BuiltInStyle()
{
    static const std::string bytes = [] {
        YResourceBlock block = YGetEmbeddedResources();
        YMemoryStream memory;
        memory.AttachBuffer(const_cast<void*>(block.data), block.size);
        YResourceLibrary builtIn;
        builtIn.LoadFromMemory(memory);
        YResourceLibrary::Resource* entry = builtIn.FindResource("ystyle");
        YResourceLibrary style;
        if (entry->compressed) {
            entry->zlibStream.Open(&entry->memoryStream, 0, 100);
            style.LoadFromStream(entry->zlibStream);
            entry->zlibStream.Close();
        } else {
            style.LoadFromStream(*entry->GetMemoryStream());
        }
        YMemoryStream out;
        style.Save(out);
        YSharedByteBuffer saved = out.GetSharedBuffer();
        return std::string(reinterpret_cast<const char*>(saved.GetData()), size_t(out.GetSize()));
    }();
    return bytes;
}

// The built-in library with its definition replaced by the document, its resources kept.
std::string WithDefinition(YXMLItem& definition)
{
    YMemoryStream in;
    YFuzzFill(in, BuiltInStyle());
    YResourceLibrary library;
    library.LoadFromStream(in);
    YXMLItem resources;
    if (YXMLItem* list = library.FindSubItem("resources"))
        resources.Assign(*list);
    library.Assign(definition);
    library.DeleteSubItems("resources");
    library.AddSubItem("resources")->Assign(resources);
    YMemoryStream out;
    library.Save(out);
    YSharedByteBuffer saved = out.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(saved.GetData()), size_t(out.GetSize()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t kind = input.Byte();
    std::string library;
    if (kind % 2 == 0) {
        library = input.Rest();
    } else {
        std::unique_ptr<YXMLItem> definition = YFuzzDocument(input.Rest());
        if (!definition)
            return 0;
        try {
            library = WithDefinition(*definition);
        } catch (const YException&) {
            return 0;
        }
    }
    YTexturedStyle style;
    try {
        YMemoryStream stream;
        YFuzzFill(stream, library);
        style.LoadLibrary(stream);
        style.Initialize(nullptr);
    } catch (const YException&) {
    }
    return 0;
}
