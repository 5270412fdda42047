/*
 * Turns recorded spans into a text report. PrintTimeline groups the spans by thread, spreads each
 * one over a fixed number of columns, and picks one letter per column from the state with the most
 * time there. The same pass sums the seconds per state for the line under each strip. The waits
 * and the CSV are then taken from the ungrouped spans. Times are in nanoseconds throughout, and
 * thread 0 is the walk.
 */
#pragma once
// Prints the timeline of one installation recorded by a build with -DY_DECODE_TIMELINE=ON: the
// seconds each thread spent in each state, a strip per thread (one letter per column of time: the
// state that filled most of it), the walk's longest waits, and optionally every span as CSV.
#include "app/YDecodeAheadTimeline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ybench {

constexpr int kTimelineKinds = 9;
// Letters and names are both indexed by int(span.kind), so their order must match the
// YTimelineKind values and kTimelineKinds must cover them all.
constexpr std::array<char, kTimelineKinds> kTimelineLetters = {'D', 'P', 'S', 'm', 'c',
                                                               'e', 'p', 'X', 'O'};
constexpr std::array<const char*, kTimelineKinds> kTimelineNames = {
    "whole", "piece", "scan", "wait-room", "wait-cuts", "wait-entry", "wait-piece",
    "walk-decode", "walk-own"};

inline void PrintTimeline(const std::vector<YTimelineSpan>& spans, int64_t total,
                          const char* csvPath, int columns = 120)
{
    // total is a divisor below, so an empty recording has to leave here.
    if (total <= 0)
        return;
    // The map holds pointers into spans, which stays unchanged for the whole call, and hands out
    // its rows in order of thread number.
    std::map<int, std::vector<const YTimelineSpan*>> rows;
    for (const YTimelineSpan& span : spans)
        rows[span.thread].push_back(&span);
    rows[0];  // the walk always has a row
    std::printf("timeline: %.3f s, %d columns of %.1f ms; workers: D whole, P piece, S scan, "
                "m wait for room, c wait for cuts, . idle; walk: e/p wait for entry/piece, X "
                "decodes itself, O reads an entry itself, - writes and the rest\n",
                double(total) / 1e9, columns, double(total) / 1e6 / columns);
    for (const auto& [thread, list] : rows) {
        std::array<double, kTimelineKinds> seconds{};
        std::vector<std::array<int64_t, kTimelineKinds>> cells(static_cast<size_t>(columns));
        for (const YTimelineSpan* span : list) {
            const int kind = int(span->kind);
            seconds[size_t(kind)] += double(span->end - span->begin) / 1e9;
            // With a total of 1200 ns and 120 columns, a span from 95 to 130 ns runs from column 9
            // to column 13. The clamp puts a span that ends exactly at total into the last column,
            // 119, instead of one past it.
            const int first = int(std::clamp<int64_t>(span->begin * columns / total, 0, columns - 1));
            const int last = int(std::clamp<int64_t>(span->end * columns / total, 0, columns - 1));
            for (int c = first; c <= last; ++c) {
                // Only the overlap with the column counts. In the example column 9 covers 90 to
                // 100 ns and gets 5 ns, while column 13 starts at 130 ns and gets nothing.
                const int64_t from = std::max(span->begin, int64_t(c) * total / columns);
                const int64_t to = std::min(span->end, int64_t(c + 1) * total / columns);
                if (to > from)
                    cells[size_t(c)][size_t(kind)] += to - from;
            }
        }
        std::string strip;
        for (int c = 0; c < columns; ++c) {
            const auto& cell = cells[size_t(c)];
            // On a tie the first maximum wins, so the state with the lower index gives the letter.
            const auto most = std::max_element(cell.begin(), cell.end());
            int64_t covered = 0;
            for (int64_t t : cell)
                covered += t;
            const int64_t width = total / columns;
            // A column less than half covered shows as idle. At a width of 10 ns, 5 ns covered
            // still gives a letter and 4 ns does not.
            if (covered * 2 < width)
                strip += thread == 0 ? '-' : '.';
            else
                strip += kTimelineLetters[size_t(most - cell.begin())];
        }
        std::printf("%s %2d |%s|\n", thread == 0 ? "walk  " : "worker", thread, strip.c_str());
        std::printf("          ");
        double busy = 0;
        for (int k = 0; k < kTimelineKinds; ++k) {
            if (seconds[size_t(k)] > 0) {
                std::printf(" %s %.3f s", kTimelineNames[size_t(k)], seconds[size_t(k)]);
                busy += seconds[size_t(k)];
            }
        }
        // What remains after all states are summed; this is right as long as the spans of one
        // thread do not overlap.
        std::printf("; %s %.3f s\n", thread == 0 ? "rest" : "idle", double(total) / 1e9 - busy);
    }
    std::vector<const YTimelineSpan*> waits;
    for (const YTimelineSpan& span : spans) {
        if (span.kind == YTimelineKind::WaitEntry || span.kind == YTimelineKind::WaitPiece)
            waits.push_back(&span);
    }
    // Longest first, so the loop below can simply take the first eight.
    std::sort(waits.begin(), waits.end(), [](const YTimelineSpan* a, const YTimelineSpan* b) {
        return a->end - a->begin > b->end - b->begin;
    });
    std::printf("the walk's longest waits:");
    for (size_t i = 0; i < std::min<size_t>(waits.size(), 8); ++i) {
        std::printf(" entry %d piece %d at %.3f s for %.1f ms;", waits[i]->entry, waits[i]->piece,
                    double(waits[i]->begin) / 1e9, double(waits[i]->end - waits[i]->begin) / 1e6);
    }
    std::printf("\n");
    if (csvPath) {
        // A path that cannot be opened skips the CSV without a message.
        if (std::FILE* csv = std::fopen(csvPath, "w")) {
            std::fprintf(csv, "thread,state,entry,piece,begin_ns,end_ns\n");
            for (const YTimelineSpan& span : spans) {
                std::fprintf(csv, "%d,%s,%d,%d,%lld,%lld\n", span.thread,
                             kTimelineNames[size_t(span.kind)], span.entry, span.piece,
                             static_cast<long long>(span.begin), static_cast<long long>(span.end));
            }
            std::fclose(csv);
            std::printf("every span: %s\n", csvPath);
        }
    }
}

} // namespace ybench
