/*
 * Keeps one process-wide list of timed spans that several threads append to under a mutex. A
 * thread first sets its row number, which is thread-local and needs no lock, then passes the begin
 * time it read back when it records the span's end.
 */
#include "app/YDecodeAheadTimeline.h"

#ifdef Y_DECODE_TIMELINE

#include <chrono>
#include <mutex>

namespace {

std::mutex decodeTimelineMutex;
std::vector<YTimelineSpan> decodeTimelineSpans;
std::chrono::steady_clock::time_point decodeTimelineOrigin = std::chrono::steady_clock::now();
thread_local int decodeTimelineThread = 0;

} // namespace

void YDecodeTimelineReset()
{
    std::lock_guard<std::mutex> guard(decodeTimelineMutex);
    decodeTimelineSpans.clear();
    decodeTimelineOrigin = std::chrono::steady_clock::now();
}

std::vector<YTimelineSpan> YDecodeTimelineTake()
{
    std::lock_guard<std::mutex> guard(decodeTimelineMutex);
    // Moving the list out leaves it empty, so a second take returns only spans recorded in
    // between.
    return std::move(decodeTimelineSpans);
}

void YDecodeTimelineSetThread(int thread) { decodeTimelineThread = thread; }

int64_t YDecodeTimelineNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now()
                                                                - decodeTimelineOrigin)
        .count();
}

void YDecodeTimelineRecord(YTimelineKind kind, int entry, int piece, int64_t begin)
{
    YTimelineSpan span;
    span.thread = decodeTimelineThread;
    span.kind = kind;
    span.entry = entry;
    span.piece = piece;
    span.begin = begin;
    // The end is read before locking, so waiting for the mutex does not lengthen the span.
    span.end = YDecodeTimelineNow();
    std::lock_guard<std::mutex> guard(decodeTimelineMutex);
    decodeTimelineSpans.push_back(span);
}

#endif
