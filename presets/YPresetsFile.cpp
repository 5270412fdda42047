// Presets documents: collection order, packing, unpacking, loading and the replacing save.
#include "presets/YPresetsFile.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YHexaStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>

namespace {

[[noreturn]] void ThrowInvalidContents()
{
    // YLoadPackedDocument, YDecompressPreset and InflateBounded all report bad data through this
    // one message, so callers need not tell the causes apart.
    throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
}

bool IsPresetItemNamed(const YXMLItem* item, const char* name)
{
    return YString::CompareNoCase(item->name, name) == 0;
}

bool HasAttributeNamed(const YXMLItem& item, const char* name)
{
    for (const YAttribute* attribute : item.GetAttributes())
        if (YString::CompareNoCase(attribute->name, name) == 0)
            return true;
    return false;
}

// Inflates source into target, refusing more than the limit before it is stored. False when the
// bytes are not a complete zlib stream.
bool InflateBounded(YMemoryStream& source, YMemoryStream& target)
{
    bool tooLarge = false;
    // Size and format failures must stay apart. A zlib error ends in false, so that the caller may
    // try the bytes as plain XML, while too much output has to be an error of its own.
    try {
        YZLibStream zlib(&source, 0, 100);
        char block[16384];
        for (;;) {
            const int count = zlib.Read(block, int(sizeof(block)));
            if (count <= 0)
                break;
            // Checked before the write, so target never grows past the limit: a tiny input that
            // inflates enormously is given up at the first block, of at most 16384 bytes, that
            // would cross it.
            if (target.GetSize() + count > kYPresetPackedLimit) {
                // Only noted here, because an exception thrown inside the try would be caught
                // below and reported as "not zlib".
                tooLarge = true;
                break;
            }
            target.Write(block, count);
        }
        if (!tooLarge)
            zlib.Close();
    } catch (const YException&) {
        return false;
    }
    if (tooLarge)
        ThrowInvalidContents();
    return true;
}

} // namespace

void YCollectPresets(YXMLItem* element, YList<YXMLItem*>& presets)
{
    // Two passes put the element's own presets first wherever they stand: a Directory holding A,
    // followed by a preset B, gives B, A.
    for (YXMLItem* child : element->GetChildren())
        if (IsPresetItemNamed(child, "preset"))
            presets.Add(child);
    for (YXMLItem* child : element->GetChildren())
        if (IsPresetItemNamed(child, "Directory"))
            YCollectPresets(child, presets);
}

int YCompressPresets(YXMLItem* element)
{
    int packed = 0;
    YXMLTreeWalker walker;
    walker.Reset(element);
    while (YXMLItem* item = walker.Next()) {
        if (!IsPresetItemNamed(item, "preset"))
            continue;
        // A result of 0 does not mean an unchanged document: with two named presets ahead of a
        // nameless one, those two are already packed.
        if (!item->HasAttribute("name"))
            return 0;
        // Skipping packed presets lets a document be saved repeatedly without packing the packed
        // text again.
        if (item->HasAttribute("compressed"))
            continue;
        const YString name = item->GetAttribute("name", YString());
        YMemoryStream memory;
        // The snapshot must be taken while the item is still whole; everything after this strips
        // it down to the name, the mark and the packed text.
        item->SaveCompressed(memory, "utf-8");
        // The walker goes on below the item next: emptying it leaves nothing there to visit.
        while (!item->GetAttributes().IsEmpty()) {
            // Copied, because the attribute that owns the name goes away in the removal. Index 0
            // is right each time as the list shrinks.
            const YString attribute = item->GetAttributes()[0]->name;
            item->RemoveAttribute(attribute);
        }
        item->DeleteChildren();
        item->SetAttribute("name", name);
        item->SetAttribute("compressed", "1");
        item->WriteBinary(memory, false);
        ++packed;
    }
    return packed;
}

void YDecompressPreset(const YXMLItem& preset, YXMLItem& destination)
{
    // Only the presence of the attribute counts: compressed="0" is unpacked too.
    if (!HasAttributeNamed(preset, "compressed")) {
        destination.Assign(preset);
        return;
    }
    YString text = preset.GetText();
    text.Trim();
    // Measured on the trimmed hexadecimal digits. At two digits a byte, 16777216 characters carry
    // at most 8388608 packed bytes; the inflated size is limited separately in InflateBounded.
    if (text.GetLength() > kYPresetPackedLimit)
        ThrowInvalidContents();
    YMemoryStream packed;
    YReadHexText(packed, text);
    YLoadPackedDocument(packed, destination);
}

void YLoadPackedDocument(YMemoryStream& bytes, YXMLItem& destination)
{
    bytes.Seek(0, Y_SEEK_BEGIN);
    YMemoryStream document;
    // Whatever a failed inflation left in document is dropped, since the fallback loads from
    // bytes. Exceeding the limit throws from here and never reaches the fallback.
    if (InflateBounded(bytes, document)) {
        document.Seek(0, Y_SEEK_BEGIN);
        if (!destination.Load(document))
            ThrowInvalidContents();
        return;
    }
    // Not zlib data: the bytes may be the document itself.
    bytes.Seek(0, Y_SEEK_BEGIN);
    if (!destination.Load(bytes))
        ThrowInvalidContents();
}

void YReadPresetsFile(YXMLItem& document, const YString& path)
{
    YMemoryStream bytes;
    YReadUserFile(path, kYPresetsFileLimit, bytes);
    bytes.Seek(0, Y_SEEK_BEGIN);
    document.Load(bytes);
}

bool YLoadPresetsDocument(YXMLItem& document, const YString& path)
{
    try {
        YReadPresetsFile(document, path);
        return true;
    } catch (const YException&) {
        // A load that fails midway may already have added children; the caller must not see half a
        // file.
        document.DeleteChildren();
        return false;
    }
}

void YSavePresetsFile(YXMLItem& document, const YString& path)
{
    // Packing happens in the caller's document, so its presets are in packed form after the save
    // as well. The count is not needed: a document with a nameless preset is still written.
    YCompressPresets(&document);
    YWritePresetsFile(document, path);
}

void YWritePresetsFile(YXMLItem& document, const YString& path)
{
    // Empty for a bare file name, which needs no folder made.
    const YString folder = YGetDirectoryPart(path);
    if (!folder.IsEmpty() && !YDirectoryExists(folder))
        YCreateUserPath(folder);
    // The whole document is built in memory first, so a failure while producing it comes before
    // the file is touched.
    YMemoryStream bytes;
    document.WriteDocument(bytes, false, "utf-8");
    const YSharedByteBuffer data = bytes.GetSharedBuffer();
    YWriteUserFile(path, std::string(reinterpret_cast<const char*>(data.GetData()),
                                     size_t(bytes.GetSize())));
}
