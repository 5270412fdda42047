#pragma once
// YSSEKernels: hand-vectorised float routines for long sample arrays. Every routine accepts any
// alignment: it steps single elements until the lead array is 16-byte aligned, then runs 4-float
// vectors, then the rest one at a time. Counts are never negative. Without SSE the same routines
// run as plain loops with the same results.
#include <cstdint>

namespace YSSEKernels {

// Reductions. Four partial results are combined as (lane 0 . lane 2) . (lane 1 . lane 3), so
// the last bits of a sum depend on the alignment of src. Fewer than four elements are taken
// one by one; no elements give 0.
void Max(const float* src, int n, float* result);
void Min(const float* src, int n, float* result);
void MinMax(const float* src, int n, float* minimum, float* maximum);
void MaxAbs(const float* src, int n, float* result);
void Sum(const float* src, int n, float* result);
void SumAbs(const float* src, int n, float* result);
void SumSquares(const float* src, int n, float* result);
void Dot(const float* a, const float* b, int n, float* result);

// Element-wise routines; each multiplication and addition rounds to float.
void AddConstant(float* dst, int n, float c);
void Scale(float* dst, int n, float gain);
void Clip(float* dst, int n, float lo, float hi);
void Add(float* dst, const float* src, int n);
void Subtract(float* dst, const float* src, int n);
void ScaledCopy(float* dst, const float* src, int n, float gain);
void ScaledCopy2(float* dst1, float* dst2, const float* src, int n, float gain);
void AddScaled(float* dst, const float* src, int n, float gain);
void AddScaled2(float* dst1, float* dst2, const float* src, int n, float gain);
void Multiply(float* dst, const float* a, const float* b, int n);
void MultiplyScaled(float* dst, const float* a, const float* b, int n, float gain);
void MultiplyScaled2(float* dst1, float* dst2, const float* a, const float* b, int n, float gain);
void Mix2(float* dst, const float* a, float ga, const float* b, float gb, int n);
void MultiplyAdd(float* dst, const float* a, const float* b, int n);
void MultiplyScaledAdd(float* dst, const float* a, const float* b, int n, float gain);
void MultiplyScaledAdd2(float* dst1, float* dst2, const float* a, const float* b, int n,
                        float gain);
// dst = max(dst * gain + offset, src): a peak meter's fall.
void DecayMax(float* dst, const float* src, int n, float gain, float offset);

// Conversions, rounding in the current rounding mode; NaN and floats beyond the 32-bit range
// give -2147483648. The 16-bit results are the low 16 bits, not saturated.
void Int16ToFloat(float* dst, const int16_t* src, int n, float scale);
void Int32ToFloat(float* dst, const int32_t* src, int n, float scale);
void FloatToInt16(int16_t* dst, const float* src, int n, float scale);
void FloatToInt32(int32_t* dst, const float* src, int n, float scale);
void FloatToInt16Clipped(int16_t* dst, const float* src, int n, float scale, float lo, float hi);
void FloatToInt32Clipped(int32_t* dst, const float* src, int n, float scale, float lo, float hi);

// Complex arrays of n (real, imaginary) pairs.
void ComplexMultiply(float* dst, const float* a, const float* b, int n);
void ComplexMultiplyAdd(float* dst, const float* a, const float* b, int n);
// The same as ComplexMultiplyAdd; needs a processor with SSE3.
void ComplexMultiplyAddSSE3(float* dst, const float* a, const float* b, int n);
// Whole groups of four only: the last n mod 4 outputs are not written.
void ComplexMagnitude(float* dst, const float* src, int n);

// Table readers: n outputs at *pos, *pos + *step, ... (neither is written back); the index is
// trunc(pos) limited to maxIndex. The cubic readers need one table value before index 0 and two
// after maxIndex, the linear one one after it. The 16-bit readers scale by 1/32768.
void CubicReadFloat(const double* pos, const double* step, int n, const float* table, float* out,
                    int maxIndex);
void CubicReadInt16(const double* pos, const double* step, int n, const int16_t* table,
                    float* out, int maxIndex);
void LinearReadInt16(const double* pos, const double* step, int n, const int16_t* table,
                     float* out, int maxIndex);

// Stereo matrices; the gain variants weigh both inputs by g first.
void Matrix2x2(float* out1, float* out2, const float* in1, const float* in2, int n, float m11,
               float m12, float m21, float m22);
void Matrix2x2Gain(float* out1, float* out2, const float* in1, const float* in2, const float* g,
                   int n, float m11, float m12, float m21, float m22);
void Matrix2x2Add(float* out1, float* out2, const float* in1, const float* in2, int n, float m11,
                  float m12, float m21, float m22);
void Matrix2x2GainAdd(float* out1, float* out2, const float* in1, const float* in2,
                      const float* g, int n, float m11, float m12, float m21, float m22);

// Recursive filters: y = k0 x + k1 s0 + k2 s1 + k3 s2 + k4 s3 + 1e-15, then the state
// (s0, s1, s2, s3) becomes (s2, s3, x, y). The constant keeps the recursion out of denormals.
void Biquad(const float* coef, float* state, const float* in, float* out, int n);
void BiquadDouble(const double* coef, double* state, const float* in, float* out, int n);
void BiquadDoubleIO(const double* coef, double* state, const double* in, double* out, int n);

// Polynomial runs: n values at x = *x0, *x0 + *dx, ... (x advanced by addition).
// coef: {A, B, C, D} for A x^3 + B x^2 + C x + D.
void CubicFillDoubles(const double* coef, double* out, const double* x0, const double* dx, int n);
void CubicFillFloats(const double* coef, float* out, const double* x0, const double* dx, int n);
// coef: {a, b, c} for a x^2 + b x + c.
void QuadraticFillDoubles(const double* coef, double* out, const double* x0, const double* dx,
                          int n);
void QuadraticFillFloats(const double* coef, float* out, const double* x0, const double* dx,
                         int n);
// coef: {a4, a3, a2, a1, a0}.
void FourthOrderFillDoubles(const double* coef, double* out, const double* x0, const double* dx,
                            int n);
void FourthOrderFillFloats(const double* coef, float* out, const double* x0, const double* dx,
                           int n);
// coef: {A, B, C}; root: {t0, D, g, 1/g}; t = sqrt(max(g x + D, 0)) / g + t0, value A t^2 + B t + C.
void BezierFillDoubles(const double* coef, const double* root, double* out, const double* x0,
                       const double* dx, int n);
void BezierFillFloats(const double* coef, const double* root, float* out, const double* x0,
                      const double* dx, int n);

} // namespace YSSEKernels
