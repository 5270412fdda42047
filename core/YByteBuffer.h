#pragma once
// YByteBuffer: a block of bytes that owns them or borrows them; YSharedByteBuffer: its
// reference-counted handle, the type every text conversion returns.
#include <cstdint>

class YByteBuffer {
public:
    YByteBuffer() noexcept = default;
    // An owned copy of the bytes, also when the source borrows them.
    YByteBuffer(const YByteBuffer& other);
    YByteBuffer& operator=(const YByteBuffer&) = delete;
    ~YByteBuffer() { FreeOwned(); }

    // Writable bytes. A buffer lent read-only bytes takes an owned copy first, so the lender's
    // constant bytes are never written.
    uint8_t* GetData()
    {
        if (m_flags & kReadOnly)
            MakeOwned();
        return m_data;
    }
    const uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    bool IsBorrowed() const noexcept { return (m_flags & kBorrowed) != 0; }
    bool IsReadOnly() const noexcept { return (m_flags & kReadOnly) != 0; }

    // Points at bytes that belong to somebody else; they are never freed here and must outlive
    // every use of this buffer. Writable bytes are written through GetData where the lender
    // allows it; constant bytes are only read (a write goes to an owned copy).
    void Borrow(void* data, int size) noexcept;
    void Borrow(const void* data, int size) noexcept;
    // Reallocates to n bytes, keeping the contents up to the smaller size. A borrowed buffer gets
    // an owned copy first: the lender's bytes are never reallocated.
    void Resize(int n);
    // Replaces borrowed bytes by an owned copy of them; nothing for owned bytes.
    void MakeOwned()
    {
        if (IsBorrowed())
            Resize(m_size);
    }
    // The difference of the sizes when they differ, else the first unequal byte (unsigned)
    // decides: 1 or -1; 0 when equal.
    int Compare(const YByteBuffer& other) const noexcept;

private:
    static constexpr uint8_t kBorrowed = 1;
    static constexpr uint8_t kReadOnly = 2;

    void FreeOwned() noexcept;

    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    uint8_t m_flags = 0;
};

class YSharedByteBuffer {
public:
    // A new holder: count 1, an empty owned buffer.
    YSharedByteBuffer();
    YSharedByteBuffer(const YSharedByteBuffer& other) noexcept;
    YSharedByteBuffer& operator=(const YSharedByteBuffer& other) noexcept
    {
        Assign(other);
        return *this;
    }
    ~YSharedByteBuffer() { Release(); }

    // Releases the held block and shares the other's.
    void Assign(const YSharedByteBuffer& other) noexcept;
    // Called before writing into the block: a block shared with other handles is left to them
    // and this handle takes a private owned copy, so they never see the change; a block of
    // read-only borrowed bytes becomes an owned copy.
    void MakeWritable();

    YByteBuffer& GetBuffer() noexcept { return *m_buffer; }
    const YByteBuffer& GetBuffer() const noexcept { return *m_buffer; }
    const uint8_t* GetData() const noexcept { return GetBuffer().GetData(); }
    int GetSize() const noexcept { return GetBuffer().GetSize(); }
    bool IsBorrowed() const noexcept { return GetBuffer().IsBorrowed(); }
    int GetShareCount() const noexcept;

private:
    struct Holder;  // the buffer with its reference count

    static Holder* HolderOf(YByteBuffer* buffer) noexcept;
    void Release() noexcept;

    YByteBuffer* m_buffer;  // the buffer of a Holder
};
