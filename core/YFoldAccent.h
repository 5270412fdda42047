#pragma once
// Folding of accented characters to their base letters, the ground of every name comparison.
#include "core/YString.h"

struct YFoldPair {
    YChar character;
    YChar base;
};

// Every character from U+00C0 with a canonical decomposition of two or more characters and the
// first character of its full decomposition, sorted by character.
constexpr int kYFoldingTableSize = 988;
extern const YFoldPair kYFoldingTable[kYFoldingTableSize];

// The base letter of a character: units below U+00C0 and characters without a decomposition are
// returned unchanged. One step only: a base is not folded again.
YChar YFoldAccent(YChar unit) noexcept;
