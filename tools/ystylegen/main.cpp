// ystylegen: writes the default style library, the built-in block holding it and the source that
// carries the block in a program, from the committed inputs of assets/ystyle.
#include "core/YException.h"
#include "tools/ystylegen/YStyleGenerator.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush belongs to the check: the stream may still hold bytes in its buffer, so a full
    // disk can show only when they are pushed out.
    if (!file.write(bytes.data(), std::streamsize(bytes.size())) || !file.flush())
        throw ystylegen::GeneratorError("cannot write '" + path + "'");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("Usage: ystylegen ASSETS LIBRARY.yrf BLOCK.yrf SOURCE.cpp\n", stderr);
        return 2;
    }
    // Named before the try block so that the clean-up after either handler can reach them.
    const std::string outputs[3] = {argv[2], argv[3], argv[4]};
    try {
        ystylegen::Output output = ystylegen::Generate(ystylegen::ReadAssets(argv[1]));
        WriteFile(outputs[0], output.library);
        WriteFile(outputs[1], output.block);
        WriteFile(outputs[2], ystylegen::EmbedSource(output.block));
        return 0;
    } catch (const ystylegen::GeneratorError& error) {
        std::fprintf(stderr, "ystylegen: %s\n", error.what());
    } catch (const YException& error) {
        // Printed by length, so the buffer needs no terminating zero.
        YSharedByteBuffer message = error.message.ToUTF8Buffer(false);
        std::fprintf(stderr, "ystylegen: %.*s\n", int(message.GetSize()),
                     reinterpret_cast<const char*>(message.GetData()));
    }
    // Reached only through a handler: all three outputs go, even one already written or left by an
    // earlier run, so no build picks up a mixed set.
    for (const std::string& path : outputs)
        std::remove(path.c_str());
    return 1;
}
