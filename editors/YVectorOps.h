#pragma once
// Vector front ends: the scaling family picks the SSE kernel when the processor has SSE
// (YProcessorFeatures.sse) and a plain loop otherwise; the others are plain loops standing in
// for a signal-processing library. Counts of 0 or less do nothing.
#include <cstdint>

void YVectorCopy(float* dst, const float* src, int n);
// dst = float(src), then dst *= scale.
void YVectorInt16ToFloat(float* dst, const int16_t* src, int n, float scale);
void YVectorInt32ToFloat(float* dst, const int32_t* src, int n, float scale);

// The plain paths compute each element in double and round once; the SSE paths round after
// each operation, so the two may differ in the last bit.
void YVectorScale(float* dst, int n, float gain);
void YVectorScaledCopy(float* dst, const float* src, int n, float gain);
void YVectorAddScaled(float* dst, const float* src, int n, float gain);
void YVectorMix2(float* dst, const float* a, float ga, const float* b, float gb, int n);

void YSignalFill(float* dst, int n, float value);
void YSignalZero(float* dst, int n);
void YSignalCopy(float* dst, const float* src, int n);
// dst += offset.
void YSignalOffset(float* dst, int n, float offset);
// Smallest and largest element; both 0 when n <= 0.
void YSignalMinMax(const float* src, int n, float* minimum, float* maximum);
void YSignalSin(float* dst, const float* src, int n);
void YSignalCos(float* dst, const float* src, int n);
// dst = a * b over n complex (real, imaginary) pairs; dst may be a or b.
void YSignalComplexMultiply(float* dst, const float* a, const float* b, int n);
