#pragma once
// What each decoding thread and the walk did when during one installation, for finding where it
// waits. Recorded only in a build configured with -DY_DECODE_TIMELINE=ON (bench_parallel_install_
// bench prints it); in every other build the marks compile to nothing.
#include <cstdint>
#include <vector>

enum class YTimelineKind : uint8_t {
    // Workers.
    DecodeWhole,  // an entry decoded whole
    DecodePiece,  // one piece of a split entry
    Scan,         // finding a split entry's cuts
    WaitRoom,     // the memory bound is reached
    WaitCuts,     // nothing to decode until a scan publishes more cuts
    // The walk.
    WaitEntry,    // an entry a worker has not finished
    WaitPiece,    // a piece a worker has not finished
    WalkDecode,   // decoding a piece or the rest of an entry itself
    WalkOwn,      // an entry handed to the walk whole: it reads and writes it itself
};

struct YTimelineSpan {
    int thread = 0;  // 0 the walk, 1.. the workers
    YTimelineKind kind = YTimelineKind::DecodeWhole;
    int entry = -1;  // in the walk's order
    int piece = -1;
    int64_t begin = 0;  // nanoseconds since YDecodeTimelineReset
    int64_t end = 0;
};

#ifdef Y_DECODE_TIMELINE
// Starts a new record; times count from here.
void YDecodeTimelineReset();
// The spans recorded since, in the order they ended.
std::vector<YTimelineSpan> YDecodeTimelineTake();
// The calling thread's row (the walk's is 0).
void YDecodeTimelineSetThread(int thread);
int64_t YDecodeTimelineNow();
void YDecodeTimelineRecord(YTimelineKind kind, int entry, int piece, int64_t begin);

class YDecodeTimelineScope {
public:
    YDecodeTimelineScope(YTimelineKind kind, int entry, int piece)
        : m_kind(kind), m_entry(entry), m_piece(piece), m_begin(YDecodeTimelineNow()) {}
    ~YDecodeTimelineScope() { YDecodeTimelineRecord(m_kind, m_entry, m_piece, m_begin); }
    YDecodeTimelineScope(const YDecodeTimelineScope&) = delete;
    YDecodeTimelineScope& operator=(const YDecodeTimelineScope&) = delete;

private:
    YTimelineKind m_kind;
    int m_entry, m_piece;
    int64_t m_begin;
};

#define Y_TIMELINE_JOIN2(a, b) a##b
#define Y_TIMELINE_JOIN(a, b) Y_TIMELINE_JOIN2(a, b)
#define Y_TIMELINE_SCOPE(kind, entry, piece) \
    YDecodeTimelineScope Y_TIMELINE_JOIN(yTimelineScope, __LINE__)(YTimelineKind::kind, int(entry), int(piece))
#define Y_TIMELINE_THREAD(thread) YDecodeTimelineSetThread(thread)
#else
#define Y_TIMELINE_SCOPE(kind, entry, piece) ((void)0)
#define Y_TIMELINE_THREAD(thread) ((void)0)
#endif
