#pragma once
// What value texts and name lookups need of the signal generator's 16 shapes: their names, which
// the generator writes when it builds its shape tables, and the split of a shape position into
// a shape and the fraction of the way to the next one.
#include "core/YString.h"

constexpr int kYShapeCount = 16;

// Null until YWriteShapeNames has run; a null entry reads as the empty text.
extern const char* YShapeNames[kYShapeCount];

// Writes the 16 names in shape order. The generator calls it before the first name lookup:
// the lookup table is built once, from the entries it then finds.
void YWriteShapeNames();

// The shape whose name equals text (case and accents ignored), or -1.
int YFindShapeName(const YString& text);

// A position at or above 15 gives index 14 and fraction 1, one below 0 (or nan) index 0 and
// fraction 0; otherwise index = the position truncated and the fraction the rest.
double YSplitShapePosition(double position, int& index);
