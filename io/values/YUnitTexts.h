#pragma once
// The texts of numbers with a unit: percentages, decibels, frequencies, stereo positions,
// angles, milliseconds and the blend of two signal-generator shapes. Unit values show their
// numbers through them; editors call them directly.
#include "core/YString.h"

// A fraction as a percentage: "50.0%", below 1% with two decimals ("0.50%").
YString YFormatPercent(double fraction);
// An amplitude factor in decibels: "0.00 dB", "-40.0 dB"; "silence" for 0. Meant for 0 and up.
YString YFormatDecibels(double amplitude);
// "0.5000 Hz", "440 Hz", "10.0 kHz".
YString YFormatFrequency(double hertz);
// -1 to +1 as "100% left", "center", "28% right" (truncated percentages).
YString YFormatPan(double position);
// A fraction of a turn: "90° (25.0%)".
YString YFormatDegrees(double fraction);
// Seconds as milliseconds: "0.050 ms", "9.9 ms", "500 ms".
YString YFormatMilliseconds(double seconds);
// A shape position 0 to 15 as the blend of two shapes: "75% Sine square, 25% Sine"; a position
// on a shape (to the nearest percent) gives its name alone.
YString YFormatShapeMix(double position);

// The graph editor's number-to-text function.
YString YFormatPercentCallback(double fraction);
