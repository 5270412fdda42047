#pragma once
// YDecodeAhead: decodes the payload entries an installation is going to write, in the order it
// writes them, on worker threads ahead of it. The walk takes each entry when it reaches it and
// reads it as it would read the library: the same bytes, the same failures at the same places.
// Decoded bytes not yet taken stay within a bound; a large bzip2 entry is cut at its blocks and
// decoded by all workers at once. Destroying the object stops and joins every worker.
#include "io/xml/YXMLFwd.h"

#include <cstdint>
#include <memory>
#include <vector>

class YLargeResourceLibrary;

// One entry's unpacked bytes as the walk reads them.
class YEntrySource {
public:
    virtual ~YEntrySource() = default;
    virtual int64_t GetSize() = 0;
    // At most count bytes, and exactly that many while the entry has them; 0 at its end.
    virtual int Read(uint8_t* buffer, int count) = 0;
    // After the last byte: checks the end of the stored stream.
    virtual void Finish() = 0;
};

class YDecodeAhead {
public:
    struct Options {
        int threads = 1;
        // Decoded bytes held for the walk; a larger entry is left to the walk (or split).
        int64_t memoryBound = int64_t(64) << 20;
        // bzip2 entries above this, stored or unpacked, are cut at their blocks.
        int64_t splitThreshold = int64_t(4) << 20;
        // The pieces the walk reads in: failures surface at the same piece as when it decodes.
        int chunkSize = 1 << 20;
    };

    // Starts decoding the entries of plan (elements with "filestart" and "filesize", in the
    // walk's order, repeats allowed) from library, which must allow duplicate handles.
    YDecodeAhead(YLargeResourceLibrary& library, const std::vector<YXMLItem*>& plan,
                 const Options& options);
    ~YDecodeAhead();
    YDecodeAhead(const YDecodeAhead&) = delete;
    YDecodeAhead& operator=(const YDecodeAhead&) = delete;

    // The next planned entry of element (entries planned before it and not taken are dropped),
    // rethrowing what opening it threw; null when the walk is to open and read it itself.
    std::unique_ptr<YEntrySource> Take(YXMLItem* element);

    // Peak of the decoded bytes held, for measurements.
    int64_t GetPeakHeld() const;

private:
    struct State;
    class WholeSource;
    class SplitSource;

    std::unique_ptr<State> m_state;
};
