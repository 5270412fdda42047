/*
 * Fills the table of shape names, finds a shape by its name, and splits a position into a shape
 * and a fraction.
 */
#include "io/values/YShapeNames.h"

#include "core/YEnumNameTable.h"

const char* YShapeNames[kYShapeCount] = {};

void YWriteShapeNames()
{
    static const char* const kNames[kYShapeCount] = {
        "Exponencial", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine",
        "Harmonics", "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",
        "Rectangle", "Saw", "Full saw", "Noise", "Mess"};
    for (int i = 0; i < kYShapeCount; ++i)
        YShapeNames[i] = kNames[i];
}

int YFindShapeName(const YString& text)
{
    static YEnumNameTable<kYShapeCount> table(YShapeNames);
    return table.IndexOf(text);
}

double YSplitShapePosition(double position, int& index)
{
    // Index 14 with fraction 1, not 15 with 0, so that the entry at index + 1 exists for every
    // result.
    if (position >= 15) {
        index = 14;
        return 1;
    }
    if (!(position >= 0)) {  // nan too: it must never index the names
        index = 0;
        return 0;
    }
    // 3.25 gives index 3 and fraction 0.25.
    index = int(position);
    return position - index;
}
