// Payloads: the first byte picks a raw library (the bytes as they stand) or one built here from a
// hostile definition (first piece) and entry contents (the next pieces), so that its index digest
// passes. A built one is installed into a scratch folder and uninstalled again: nothing may appear
// beside the destination.
#include "app/YFileProcessor.h"
#include "app/YProgressDisplay.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "tests/fuzz/YFuzzSupport.h"
#include "tools/ypack/YPackWriter.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Silent : YStatusDisplay, YProgressDisplay {
    void SetText(const YString&) override {}
    void SetRange(double, double, double) override {}
    void AddValue(double) override {}
};

// The scratch folder of this process, removed at exit: the destination lies inside it, alone.
struct ScratchFolder {
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "ysetup-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Scratch()
{
    static const ScratchFolder folder;
    return folder.path;
}

bool IsNamed(const YXMLItem& item, const char* name) { return YString::CompareNoCase(item.name, name) == 0; }

// Points every component and copy at the destination and stores an entry for every file to write.
void Prepare(YXMLItem& element, YPayloadWriter& writer, YFuzzInput& input, const YString& destination)
{
    for (YXMLItem* child : element.GetChildren()) {
        if (IsNamed(*child, "files") || IsNamed(*child, "copy"))
            child->SetAttribute("currentpath", destination);
        if (IsNamed(*child, "file")) {
            const YString op = child->GetAttribute("op", "");
            if (YString::CompareNoCase(op, "create") == 0 || YString::CompareNoCase(op, "update") == 0) {
                YMemoryStream contents;
                YFuzzFill(contents, input.Piece());
                writer.AddEntry(*child, contents);
            }
        }
        Prepare(*child, writer, input, destination);
    }
}

void ReadEveryEntry(YLargeResourceLibrary& library, YXMLItem& element)
{
    for (YXMLItem* child : element.GetChildren()) {
        if (child->HasAttribute("filestart")) {
            try {
                std::unique_ptr<YLargeResourceLibraryStream> entry = library.OpenEntry(child, false);
                uint8_t buffer[4096];
                for (int total = 0; total < (8 << 20);) {
                    const int count = entry->Read(buffer, sizeof buffer);
                    if (count <= 0)
                        break;
                    total += count;
                }
            } catch (const YException&) {
            }
        }
        ReadEveryEntry(library, *child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const bool raw = input.Byte() % 2 == 0;
    YMemoryStream payload;
    const fs::path destination = fs::path(Scratch()) / "dest" / "app";
    if (raw) {
        YFuzzFill(payload, input.Rest());
    } else {
        std::unique_ptr<YXMLItem> definition = YFuzzDocument(input.Piece());
        if (!definition)
            return 0;
        try {
            YPayloadWriter writer(payload);
            Prepare(*definition, writer, input, YFromSystemText(destination.string()));
            writer.Finish(*definition);
        } catch (const YException&) {
            return 0;
        }
        payload.Seek(0, Y_SEEK_BEGIN);
    }

    YLargeResourceLibrary library;
    try {
        library.Open(&payload);
    } catch (const YException&) {
        return 0;
    }
    ReadEveryEntry(library, library);
    if (raw)
        return 0;

    Silent silent;
    try {
        YFileProcessor installer;
        installer.CheckAndCopyFiles(&library, &library, &silent, &silent, &silent, &silent, 0);
    } catch (const YException&) {
    }
    try {
        YFileProcessor uninstaller;
        uninstaller.CheckAndCopyFiles(&library, nullptr, nullptr, nullptr, nullptr, &silent, 1);
    } catch (const YException&) {
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(Scratch()))
        Y_FUZZ_CHECK(entry.path().filename() == "dest", "nothing appears beside the destination");
    if (fs::exists(fs::path(Scratch()) / "dest"))
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(Scratch()) / "dest"))
            Y_FUZZ_CHECK(entry.path().filename() == "app", "nothing appears beside the destination");
    std::error_code ignored;
    fs::remove_all(fs::path(Scratch()) / "dest", ignored);
    return 0;
}
