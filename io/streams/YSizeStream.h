#pragma once
// YSizeStream: a window [start, start + length) onto a base stream, with positions counted from
// the window's start and reads and writes that stop at its end.
#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>

class YSizeStream : public YStream {
public:
    // The base stream must stand at start whenever the window is first read (build the window
    // right after seeking it there), and nothing else may move it while the window is read.
    YSizeStream(YStream* base, bool ownsBase, bool seekable, int64_t start, int64_t length);
    YSizeStream(const YSizeStream&) = delete;
    YSizeStream& operator=(const YSizeStream&) = delete;
    ~YSizeStream() override { ReleaseBase(); }

    YStream* GetSubstream() override { return m_base; }
    // At most the rest of the window.
    int Read(void* buffer, int count) override;
    // Writes what fits before the window's end, then throws when that was not everything.
    void Write(const void* bytes, int count) override;
    // Kept between 0 and the length; the base stream follows to start + position.
    void Seek(int64_t offset, int origin) override;
    int64_t GetPosition() override { return m_position; }
    void Flush() override
    {
        if (m_base)
            m_base->Flush();
    }
    bool AtEnd() override { return m_position >= m_length; }
    int64_t GetSize() override { return m_length; }
    bool IsOpen() override { return m_base != nullptr; }

    // Destroys the base stream when the window owns it, and forgets it.
    void ReleaseBase();

protected:
    // Releases the current base and opens the window onto another; for a subclass that finds its
    // window only after it is built. The same rule as for the constructor holds for base.
    void SetWindow(YStream* base, bool ownsBase, bool seekable, int64_t start, int64_t length);

private:
    YStream* m_base;
    std::unique_ptr<YStream> m_ownedBase;  // the base, when the window owns it
    bool m_seekable;
    int64_t m_start;
    int64_t m_position = 0;
    int64_t m_length;
};
