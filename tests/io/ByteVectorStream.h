#pragma once
// A test stream over a byte string: reads deliver at most `piece` bytes per call, writes append,
// and every call is counted so tests can see what a wrapping stream asked of its base.
#include "io/streams/YStream.h"

#include <algorithm>
#include <string>

class ByteVectorStream : public YStream {
public:
    explicit ByteVectorStream(std::string bytes = "", int piece = 1 << 30)
        : data(std::move(bytes)), piece(piece) {}

    int Read(void* buffer, int count) override
    {
        ++reads;
        int n = std::clamp(std::min(count, piece), 0, int(data.size()) - position);
        std::copy_n(data.data() + position, n, static_cast<char*>(buffer));
        position += n;
        return n;
    }
    void Write(const void* bytes, int count) override
    {
        ++writes;
        data.append(static_cast<const char*>(bytes), size_t(count));
    }
    void Flush() override { ++flushes; }
    bool AtEnd() override
    {
        ++endTests;
        return position >= int(data.size());
    }

    std::string data;
    int piece;
    int position = 0;
    int reads = 0, writes = 0, flushes = 0, endTests = 0;
};
