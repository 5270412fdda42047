#pragma once
// Test helper: bytes as a zlib stream, the form the installer's compressed documents take.
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"

#include <string>

inline std::string YTestZlib(const std::string& bytes)
{
    YMemoryStream memory;
    YZLibStream zlib(&memory, 1, 100);
    zlib.Write(bytes.data(), int(bytes.size()));
    zlib.Terminate();
    zlib.Close();
    YSharedByteBuffer block = memory.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(memory.GetSize()));
}
