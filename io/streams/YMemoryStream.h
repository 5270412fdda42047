#pragma once
// YMemoryStream: the stream over a block of memory: a scratch buffer, a window onto bytes lent by
// someone else, or a cheap copy of a shared block, copied only when this stream changes it.
#include "core/YByteBuffer.h"
#include "io/streams/YStream.h"

#include <cstdint>

class YMemoryStream : public YStream {
public:
    // An empty block of capacity 0.
    YMemoryStream() = default;
    YMemoryStream(const YMemoryStream&) = delete;
    YMemoryStream& operator=(const YMemoryStream&) = delete;

    // Copy-on-write: a shared block is copied first; grows by doubling.
    void Write(const void* bytes, int count) override;
    int Read(void* buffer, int count) override;
    // Ends at a line feed (NUL bytes are kept); carriage returns are skipped.
    int ReadLine(char* buffer, int size) override;
    // The result is kept between 0 and the size.
    void Seek(int64_t offset, int origin) override;
    int64_t GetPosition() override { return m_position; }
    void Flush() override {}
    bool AtEnd() override { return m_position >= m_size; }
    int64_t GetSize() override { return m_size; }
    bool IsOpen() override { return true; }

    // The byte at the position. Write through it only into a block this stream holds alone
    // (after Reserve, for example).
    virtual uint8_t* GetCurrentData();

    // Lends external bytes: never freed or reallocated here; they must outlive every use.
    void AttachBuffer(void* data, int count);
    // Shares block; the size is the block's capacity.
    void ShareBuffer(const YSharedByteBuffer& block);
    // Shares the other stream's block and takes over its size.
    void ShareStream(const YMemoryStream& other);
    // A new reference to the block; bytes are not copied until one side writes.
    YSharedByteBuffer GetSharedBuffer() const { return m_block; }
    // Drops the contents: a fresh empty block.
    void Reset();
    // Sets the capacity for a coming size: exactly n from empty, else doubled until it holds n.
    // The size and position are cut to n.
    void Reserve(int n);
    // Shrinks the capacity to the size.
    void Compact();

private:
    void SetCapacity(int capacity);
    int Capacity() const { return m_block.GetSize(); }

    YSharedByteBuffer m_block;
    int32_t m_size = 0;
    int32_t m_position = 0;
};
