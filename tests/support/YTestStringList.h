#pragma once
// Test helper: the pieces of a string list as std::u16string values, for one comparison.
#include "core/YList.h"
#include "core/YString.h"
#include "tests/support/YTestText.h"

#include <string>
#include <vector>

inline std::vector<std::u16string> U16Pieces(const YStringList& list)
{
    std::vector<std::u16string> pieces;
    for (const YString& piece : list)
        pieces.push_back(U16(piece));
    return pieces;
}
