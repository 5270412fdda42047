/*
 * Reads one entry of the resource library to its end into a memory stream, turning any YException
 * on the way into the corrupt-installer status.
 */
#include "app/YPayloadEntry.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/resources/YLargeResourceLibrary.h"

#include <vector>

YStatusException YDamagedPayload(const YException& cause)
{
    return YStatusException(YTranslate("The installer is corrupt, please download it again.") + "\n" +
                                cause.message,
                            Y_ERROR_STREAM, YExitStatus::kCorrupt);
}

std::unique_ptr<YMemoryStream> YReadPayloadEntry(YLargeResourceLibrary& library, YXMLItem* element)
{
    auto bytes = std::make_unique<YMemoryStream>();
    try {
        std::unique_ptr<YLargeResourceLibraryStream> entry = library.OpenEntry(element, false);
        const int64_t size = entry->GetSize();
        // Tested before Reserve, so the narrowing to int below cannot overflow; the throw lands in
        // this function's own catch.
        if (size > kYMaxPayloadEntryInMemory)
            throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
        bytes->Reserve(int(size));
        std::vector<char> piece(64 << 10);
        for (;;) {
            const int count = entry->Read(piece.data(), int(piece.size()));
            if (count <= 0)
                break;
            bytes->Write(piece.data(), count);
        }
        // Inside the try, so that a failure found only at the entry's end is told as damage too.
        entry->Finish();
    } catch (const YException& e) {
        throw YDamagedPayload(e);
    }
    bytes->Seek(0, Y_SEEK_BEGIN);
    return bytes;
}
