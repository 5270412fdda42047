#pragma once
// Test helper: a byte string written to a stream in one call.
#include "io/streams/YStream.h"

#include <string>

inline void WriteBytes(YStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), int(bytes.size()));
}
