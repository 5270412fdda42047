#pragma once
// Test helper: the lines of a text as a window shows them, read back from pixels. The ink is
// what differs between a frame with the text and one without it; rows of ink separated by empty
// rows are lines, and each line is matched, from where the last one ended, to the run of the
// text whose ink the drawer alone makes as wide.
#include "core/YString.h"
#include "core/YSystemText.h"
#include "graphics/YFont.h"
#include "tests/controls/YInkTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

// Ink as a grid of width x height flags.
struct YInkGrid {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    bool At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// The pixels of rect (window coordinates, inclusive) that differ between the two frames.
inline YInkGrid YInkBetween(const YHeadlessWindowBackend::Frame& with,
                           const YHeadlessWindowBackend::Frame& without, const YRect& rect)
{
    YInkGrid grid;
    grid.width = rect.right - rect.left + 1;
    grid.height = rect.bottom - rect.top + 1;
    grid.ink.assign(size_t(grid.width) * size_t(grid.height), 0);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const int fx = rect.left + x, fy = rect.top + y;
            if (fx < 0 || fy < 0 || fx >= with.width || fy >= with.height)
                continue;
            const size_t at = size_t(fy) * size_t(with.width) + size_t(fx);
            grid.ink[size_t(y) * size_t(grid.width) + size_t(x)] = with.pixels[at] != without.pixels[at];
        }
    return grid;
}

// The ink in slices of lineHeight rows, the first slice starting at row first (which may be
// negative), each non-empty slice with the extent of its ink.
inline std::vector<YInkBox> YInkSlices(const YInkGrid& grid, int lineHeight, int first)
{
    std::vector<YInkBox> slices;
    for (int top = first; top < grid.height; top += lineHeight) {
        YInkBox box{1 << 30, 1 << 30, -1, -1};
        for (int y = std::max(top, 0); y < std::min(top + lineHeight, grid.height); ++y)
            for (int x = 0; x < grid.width; ++x)
                if (grid.At(x, y)) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        if (!box.Empty())
            slices.push_back(box);
    }
    return slices;
}

// What the reader found: the lines, or where it could not go on.
struct YReadLines {
    std::vector<std::string> lines;
    std::vector<int> ends;    // where each line ends in the text
    int firstUnmatched = -1;  // the band no run of the text matched; -1 when all did
    bool allRead = false;     // the lines took the whole text
};

// The text's lines as the bands show them, one band a line. Blanks between lines belong to no
// line.
inline YReadLines YReadInkBands(const std::vector<YInkBox>& bands, YFont* font, const YString& text)
{
    YReadLines read;
    auto isBlank = [&](int i) { return text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'; };
    auto advance = [&](int from, int to) { return font->GetTextSize(text.Substring(from, to - from)).width; };
    const int n = text.GetLength();
    const int slack = font->GetLineHeight();
    int at = 0;
    for (size_t b = 0; b < bands.size(); ++b) {
        while (at < n && isBlank(at))
            ++at;
        const int wanted = bands[b].right - bands[b].left;
        // The shortest run whose advance comes near the ink's width, found by halving (advances
        // only grow), then every longer one until the advance is clearly wider.
        int low = at + 1, high = n;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (advance(at, mid) >= wanted - 2)
                high = mid;
            else
                low = mid + 1;
        }
        // A pixel of faint coverage at either end may show on one background and not on the
        // other: the nearest width within a pixel wins.
        int end = -1, best = 2;
        for (int e = low; e <= n && advance(at, e) <= wanted + 2 * slack; ++e) {
            if (isBlank(e - 1))
                continue;
            const YInkBox alone = YInkAlone(font, text.Substring(at, e - at));
            const int off = alone.Empty() ? best : std::abs(alone.right - alone.left - wanted);
            if (off < best) {
                best = off;
                end = e;
            }
        }
        if (end < 0) {
            read.firstUnmatched = int(b);
            return read;
        }
        read.lines.push_back(YToSystemText(text.Substring(at, end - at)));
        read.ends.push_back(end);
        at = end;
    }
    while (at < n && isBlank(at))
        ++at;
    read.allRead = at == n;
    return read;
}

// The text's lines as the ink shows them. Lines follow each other every line height; they are
// told apart where rows of the same place in every line hold the least ink (between the
// descenders of one line and the tops of the next), trying the next such place when the text's
// runs do not match.
inline YReadLines YReadInkLines(const YInkGrid& grid, YFont* font, const YString& text)
{
    const int lineHeight = std::max(font->GetLineHeight(), 1);
    std::vector<std::pair<int64_t, int>> places;  // ink in the rows of a place, the place
    for (int place = 0; place < lineHeight; ++place) {
        int64_t ink = 0;
        for (int y = place; y < grid.height; y += lineHeight)
            for (int x = 0; x < grid.width; ++x)
                ink += grid.At(x, y);
        places.push_back({ink, place});
    }
    std::sort(places.begin(), places.end());
    YReadLines first;
    for (size_t i = 0; i < places.size(); ++i) {
        // A slice starts at the emptiest row.
        const int start = places[i].second - lineHeight;
        YReadLines read = YReadInkBands(YInkSlices(grid, lineHeight, start), font, text);
        if (read.firstUnmatched < 0 && read.allRead)
            return read;
        if (i == 0)
            first = read;
    }
    return first;
}
