// ybuiltin: writes the resource library that the program carries in its own data, with the
// library's own writer, from "ID=FILE" arguments. The build runs it; the result is embedded as a
// generated source (cmake/YEmbedFile.cmake).
#include "core/YException.h"
#include "core/YUTF8.h"
#include "io/streams/YMemoryStream.h"
#include "io/resources/YResourceLibrary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds a ready message for the user. It shares no base with YException, so main needs a handler
// for each.
struct Failure {
    std::string message;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Failure{"cannot read '" + path + "'"};
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every resource stored as it is, one after another in the data block, under a "solution" root.
std::string BuildLibrary(const std::vector<std::string>& entries)
{
    YResourceLibrary library;
    library.name = "solution";
    YXMLItem* resources = library.AddSubItem("resources");
    std::string data;
    for (const std::string& entry : entries) {
        size_t equals = entry.find('=');
        // The first '=' splits the entry, so "a=b=c" gives the id "a" and the file "b=c". An empty
        // id is refused here; an empty file name passes and fails in ReadBytes.
        if (equals == 0 || equals == std::string::npos)
            throw Failure{"'" + entry + "' is not ID=FILE"};
        std::string bytes = ReadBytes(entry.substr(equals + 1));
        YXMLItem* item = resources->AddSubItem("resource");
        item->SetAttribute("id", YDecodeUTF8(reinterpret_cast<const uint8_t*>(entry.data()),
                                             int(equals)));
        // Taken before the bytes are appended, so it is where this resource starts: files of 10
        // and 5 bytes get offsets 0 and 10.
        item->SetInt64Attribute("offset", int64_t(data.size()));
        item->SetInt64Attribute("size", int64_t(bytes.size()));
        data += bytes;
    }
    YByteBuffer& block = library.GetData();
    block.Resize(int(data.size()));
    std::copy(data.begin(), data.end(), block.GetData());

    YMemoryStream out;
    library.Save(out);
    YSharedByteBuffer bytes = out.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(out.GetSize()));
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a failed run. OUTPUT alone is accepted and gives a library
    // without resources.
    if (argc < 2) {
        std::fputs("Usage: ybuiltin OUTPUT [ID=FILE]...\n", stderr);
        return 2;
    }
    std::string output = argv[1];
    try {
        std::string library = BuildLibrary(std::vector<std::string>(argv + 2, argv + argc));
        std::ofstream file(output, std::ios::binary | std::ios::trunc);
        // The flush is tested too, because a write error can stay hidden in the stream's buffer
        // until then and would be lost in the destructor.
        if (!file.write(library.data(), std::streamsize(library.size())) || !file.flush())
            throw Failure{"cannot write '" + output + "'"};
    } catch (const Failure& failure) {
        // Unwinding has already closed the stream. An output from an earlier run goes as well,
        // even if the failure came before the file was opened.
        std::remove(output.c_str());
        std::fprintf(stderr, "ybuiltin: %s\n", failure.message.c_str());
        return 1;
    } catch (const YException& error) {
        std::remove(output.c_str());
        YSharedByteBuffer message = error.message.ToUTF8Buffer(false);
        // Printed by length, so the buffer needs no terminating zero.
        std::fprintf(stderr, "ybuiltin: %.*s\n", int(message.GetSize()),
                     reinterpret_cast<const char*>(message.GetData()));
        return 1;
    }
    return 0;
}
