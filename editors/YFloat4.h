#pragma once
// Four floats in one register, for the vector kernels: SSE where the processor has it, else an
// array with the same lane semantics (min and max return the second operand when either is NaN).
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#define Y_HAVE_SSE 1
#include <emmintrin.h>
#else
#define Y_HAVE_SSE 0
#endif

namespace YFloat4 {

inline bool IsAligned(const void* p) noexcept
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

#if Y_HAVE_SSE
using F4 = __m128;
inline F4 Load(const float* p) { return _mm_load_ps(p); }
inline F4 LoadU(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, F4 v) { _mm_store_ps(p, v); }
inline void StoreU(float* p, F4 v) { _mm_storeu_ps(p, v); }
inline F4 Splat(float x) { return _mm_set1_ps(x); }
inline F4 Zero() { return _mm_setzero_ps(); }
inline F4 Add(F4 a, F4 b) { return _mm_add_ps(a, b); }
inline F4 Sub(F4 a, F4 b) { return _mm_sub_ps(a, b); }
inline F4 Mul(F4 a, F4 b) { return _mm_mul_ps(a, b); }
inline F4 Min(F4 a, F4 b) { return _mm_min_ps(a, b); }
inline F4 Max(F4 a, F4 b) { return _mm_max_ps(a, b); }
inline F4 Sqrt(F4 a) { return _mm_sqrt_ps(a); }
inline F4 Abs(F4 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
// Applies a scalar operation to lane 0 only, the others kept.
template <class Op> inline F4 OnFirst(F4 acc, float x, Op op)
{
    return _mm_move_ss(acc, _mm_set_ss(op(_mm_cvtss_f32(acc), x)));
}
inline float Lane(F4 v, int i)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return lanes[i];
}
#else
struct F4 {
    float v[4];
};
template <class Op> inline F4 Each(F4 a, F4 b, Op op)
{
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline F4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline F4 LoadU(const float* p) { return Load(p); }
inline void Store(float* p, F4 v) { for (int i = 0; i < 4; ++i) p[i] = v.v[i]; }
inline void StoreU(float* p, F4 v) { Store(p, v); }
inline F4 Splat(float x) { return {{x, x, x, x}}; }
inline F4 Zero() { return Splat(0.0f); }
inline F4 Add(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x + y; }); }
inline F4 Sub(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x - y; }); }
inline F4 Mul(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x * y; }); }
inline F4 Min(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline F4 Max(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x > y ? x : y; }); }
inline F4 Sqrt(F4 a) { return {{std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2]), std::sqrt(a.v[3])}}; }
inline F4 Abs(F4 a) { return {{std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3])}}; }
template <class Op> inline F4 OnFirst(F4 acc, float x, Op op)
{
    acc.v[0] = op(acc.v[0], x);
    return acc;
}
inline float Lane(F4 v, int i) { return v.v[i]; }
#endif

// Access to an array that is not the lead one, chosen once per call by its alignment.
struct Aligned {
    static F4 Get(const float* p) { return Load(p); }
    static void Put(float* p, F4 v) { Store(p, v); }
};
struct Unaligned {
    static F4 Get(const float* p) { return LoadU(p); }
    static void Put(float* p, F4 v) { StoreU(p, v); }
};

template <class F> inline void WithAccess(const void* p, F&& f)
{
    if (IsAligned(p))
        f(Aligned{});
    else
        f(Unaligned{});
}

} // namespace YFloat4
