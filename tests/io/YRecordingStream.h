#pragma once
// Test helper: a memory stream that records the counts its Read and Write are called with and
// can report its own destruction.
#include "io/streams/YMemoryStream.h"

#include <string>
#include <vector>

class YRecordingStream : public YMemoryStream {
public:
    explicit YRecordingStream(const std::string& bytes = "", bool* destroyed = nullptr)
        : m_destroyed(destroyed)
    {
        if (!bytes.empty()) {
            YMemoryStream::Write(bytes.data(), int(bytes.size()));
            Seek(0, Y_SEEK_BEGIN);
        }
    }
    ~YRecordingStream() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    int Read(void* buffer, int count) override
    {
        reads.push_back(count);
        return YMemoryStream::Read(buffer, count);
    }
    void Write(const void* bytes, int count) override
    {
        writes.push_back(count);
        YMemoryStream::Write(bytes, count);
    }

    // Everything the stream holds, whatever its position.
    std::string Contents()
    {
        YSharedByteBuffer block = GetSharedBuffer();
        if (GetSize() == 0)
            return "";
        return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(GetSize()));
    }

    std::vector<int> reads, writes;

private:
    bool* m_destroyed;
};
