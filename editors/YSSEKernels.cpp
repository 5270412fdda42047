/*
 * Runs arithmetic over float arrays four values at a time: reductions, element-wise gains and
 * mixes, integer conversions, complex products and stereo matrices, with plain scalar loops for
 * table reading, recursive filters and polynomial runs. Most vector kernels hand Run a pair of
 * lambdas, one for a single element and one for four; Run goes through Drive, which steps singly
 * until the lead array is aligned, then through Blocks, and finishes singly. Which elements take
 * which path depends on the address of the lead array, so both lambdas of a pair must compute the
 * same thing in the same order. The complex kernels instead take the n % 4 odd values first and
 * then whole groups.
 */
#include "editors/YSSEKernels.h"

#include "editors/YFloat4.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if Y_HAVE_SSE
#include <pmmintrin.h>
#endif

namespace V = YFloat4;
using V::F4;

namespace {

// Single elements until lead + i is aligned, then the vector blocks (which return the index
// they reached), then the rest one at a time.
template <class Single, class Blocks>
void Drive(const float* lead, int n, Single&& single, Blocks&& blocks)
{
    // The index i is shared by all three phases, so each element is visited once and in order.
    // With 16-byte alignment, a lead array that starts 4 bytes past a boundary takes three singles
    // before the blocks begin.
    int i = 0;
    while (i < n && !V::IsAligned(lead + i))
        single(i++);
    // The block phase may rely on lead + i being aligned, unless i has already reached n, in which
    // case it finds nothing to do and returns i unchanged.
    i = blocks(i);
    while (i < n)
        single(i++);
}

// Blocks of Block floats from i, then (Quads) blocks of 4; returns the index reached.
template <int Block, bool Quads, class Vec> int Blocks(int i, int n, Vec&& vec)
{
    // The vectors of a block written out one after the other, so they overlap in the pipeline.
    auto block = [&]<int... K>(std::integer_sequence<int, K...>) { (vec(i + 4 * K), ...); };
    // With Block 16, i = 3 and n = 23, twenty elements remain: one block brings i to 19, and the
    // four left over are for the loop below or for the singles in Drive.
    for (; n - i >= Block; i += Block)
        block(std::make_integer_sequence<int, Block / 4>{});
    // Without Quads up to Block - 1 elements are left to the single path, so a Block 16 kernel may
    // finish with 15 singles; with Quads it is at most three.
    if constexpr (Quads)
        for (; n - i >= 4; i += 4)
            vec(i);
    // Drive continues from this index, so it must be exactly one past the last element handled.
    return i;
}

// The common scheme with no, one, two or three arrays besides the lead one; vec gets the
// index and an access policy per array, chosen once where the blocks start.
template <int Block, bool Quads, class Single, class Vec>
void Run(const float* lead, int n, Single&& single, Vec&& vec)
{
    // No access policy is needed here: vec touches the lead array, which is aligned by now, or
    // loads other arrays unaligned by itself.
    Drive(lead, n, single, [&](int i) { return Blocks<Block, Quads>(i, n, vec); });
}

// The overloads of Run are told apart by their number of arguments. The extra arrays are cast to
// float pointers, so index i means the same element in each of them; an array with another element
// size must not be passed this way.
template <int Block, bool Quads, class Single, class Vec>
void Run(const float* lead, const void* x, int n, Single&& single, Vec&& vec)
{
    Drive(lead, n, single, [&](int i) {
        // The block loop runs inside the callback, so the index it reaches comes out through this
        // captured variable.
        int end = i;
        // The policy is picked for x + i, not x, because i has moved by the singles needed to
        // align the lead array. Steps of four floats keep that alignment, so one choice holds for
        // the whole block phase.
        V::WithAccess(static_cast<const float*>(x) + i, [&](auto ax) {
            end = Blocks<Block, Quads>(i, n, [&](int j) { vec(j, ax); });
        });
        return end;
    });
}

// Two policies are chosen by nesting, which gives the block loop its own instantiation for each
// pair of policy types and keeps the alignment test out of the loop.
template <int Block, bool Quads, class Single, class Vec>
void Run(const float* lead, const void* x, const void* y, int n, Single&& single, Vec&& vec)
{
    Drive(lead, n, single, [&](int i) {
        int end = i;
        V::WithAccess(static_cast<const float*>(x) + i, [&](auto ax) {
            V::WithAccess(static_cast<const float*>(y) + i, [&](auto ay) {
                end = Blocks<Block, Quads>(i, n, [&](int j) { vec(j, ax, ay); });
            });
        });
        return end;
    });
}

// Three nested choices, in the order x, y, z; vec receives its policies in that same order, so a
// kernel's lambda parameters must match the order of its arrays.
template <int Block, bool Quads, class Single, class Vec>
void Run(const float* lead, const void* x, const void* y, const void* z, int n, Single&& single,
         Vec&& vec)
{
    Drive(lead, n, single, [&](int i) {
        int end = i;
        V::WithAccess(static_cast<const float*>(x) + i, [&](auto ax) {
            V::WithAccess(static_cast<const float*>(y) + i, [&](auto ay) {
                V::WithAccess(static_cast<const float*>(z) + i, [&](auto az) {
                    end = Blocks<Block, Quads>(i, n, [&](int j) { vec(j, ax, ay, az); });
                });
            });
        });
        return end;
    });
}

// The four partial results as (lane 0 . lane 2) . (lane 1 . lane 3).
template <class Op> float Combine(F4 acc, Op op)
{
    // Lanes 1, 2, 3, 4 under addition give (1 + 3) + (2 + 4) = 10. The pairing matters for float
    // sums, where another grouping can round differently.
    return op(op(V::Lane(acc, 0), V::Lane(acc, 2)), op(V::Lane(acc, 1), V::Lane(acc, 3)));
}

// The scalar forms of the vector operations, NaN handled as the vector ones do. Function
// objects rather than functions, so the reductions' inner loops inline them.
constexpr auto MinOf = [](float a, float b) { return a < b ? a : b; };
// A comparison with NaN is false, so b comes back: MaxOf(NaN, 1) is 1 but MaxOf(1, NaN) is NaN.
// Swapping arguments at a call therefore changes its NaN behaviour.
constexpr auto MaxOf = [](float a, float b) { return a > b ? a : b; };
constexpr auto Plus = [](float a, float b) { return a + b; };
constexpr auto VecMin = [](F4 a, F4 b) { return V::Min(a, b); };
constexpr auto VecMax = [](F4 a, F4 b) { return V::Max(a, b); };
constexpr auto VecAdd = [](F4 a, F4 b) { return V::Add(a, b); };

// A reduction over src: acc starts at init (a vector), each element x contributes term(x), and
// op folds. With fewer than four elements the terms are folded one by one from the first.
template <class Term, class VecTerm, class Op, class VecOp>
float Reduce(const float* src, int n, F4 init, Term term, VecTerm vecTerm, Op op, VecOp vecOp)
{
    // The start value must not disturb the result. Zero suits sums; Max and Min start from the
    // first four elements and meet them again in the loop, which is harmless for an extreme but
    // would count them twice in a sum.
    F4 acc = init;
    // Elements outside the blocks are folded into the same accumulator, so one Combine at the end
    // covers both paths.
    Run<16, true>(
        src, n, [&](int i) { acc = V::OnFirst(acc, term(src[i]), op); },
        [&](int j) { acc = vecOp(acc, vecTerm(V::Load(src + j))); });
    return Combine(acc, op);
}

// Largest or smallest term of fewer than four elements; 0 for none.
template <class Term, class Op> float SmallReduce(const float* src, int n, Term term, Op op)
{
    // Returning here also keeps src[0] from being read when the count is zero or negative.
    if (n <= 0)
        return 0.0f;
    // Starting from the first term instead of 0 keeps the result among the actual terms: the
    // largest of -3 and -2 is -2, not 0.
    float r = term(src[0]);
    for (int i = 1; i < n; ++i)
        r = op(r, term(src[i]));
    return r;
}

// Terms come in pairs, scalar and vector. A reduction needs both to agree, since the address of
// src decides which elements go through which.
constexpr auto Same = [](float x) { return x; };
constexpr auto SameV = [](F4 x) { return x; };
constexpr auto AbsOf = [](float x) { return std::fabs(x); };
constexpr auto AbsV = [](F4 x) { return V::Abs(x); };

// round(x) in the current rounding mode; NaN and values beyond the 32-bit range give INT32_MIN,
// as the processor's conversion does.
int32_t RoundToInt32(float x)
{
    // The test is written as a negation so that NaN, for which both comparisons fail, also ends up
    // here. The upper bound is exclusive because 2147483648 is a float but not an int32_t;
    // converting such a value directly would be undefined.
    if (!(x >= -2147483648.0f && x < 2147483648.0f))
        return INT32_MIN;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(x));
}

// Keeps the low 16 bits and so wraps instead of saturating: 70000 becomes 4464, 40000 becomes
// -25536, and INT32_MIN becomes 0.
int16_t Low16(int32_t v)
{
    return int16_t(uint16_t(uint32_t(v)));
}

// The lower bound is applied first, so hi wins if lo exceeds hi, and a NaN x turns into lo in
// MaxOf before the upper bound is looked at. The vector kernels clip in the same order.
float ClipTo(float x, float lo, float hi)
{
    return MinOf(MaxOf(x, lo), hi);
}

#if Y_HAVE_SSE
// This conversion follows the current rounding mode and yields INT32_MIN for NaN or out-of-range
// lanes, which is the behaviour RoundToInt32 reproduces for single elements.
__m128i ToInt4(F4 v)
{
    return _mm_cvtps_epi32(v);
}

void StoreLow16(int16_t* dst, __m128i v)
{
    // Sign-extending the low halves first makes the saturating pack a plain truncation.
    v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    // For 70000 the shifts leave 4464, which the pack passes unchanged; packing 70000 itself would
    // give 32767 and disagree with Low16. The store writes 8 bytes, exactly four results.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(v, v));
}

// Stored unaligned because the float-to-integer kernels align on their source, which says nothing
// about the address of dst.
void StoreInt4(int32_t* dst, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
}

// Unpacking x with itself puts each value in the upper half of a 32-bit lane, and the arithmetic
// shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE and then 0xFFFFFFFE, still -2.
// Exactly 8 bytes are read.
F4 FromInt16(const int16_t* src)
{
    __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
}

// Integers beyond 24 significant bits are rounded on conversion, so in the default mode 16777217
// becomes 16777216.
F4 FromInt32(const int32_t* src)
{
    return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
}
#else
// Plays the part of the integer vector where SSE is not available, so the conversion kernels can
// use the same helper names in both builds.
struct Int4 {
    int32_t v[4];
};
// Going lane by lane through RoundToInt32 gives blocks and singles identical results for NaN and
// out-of-range values.
Int4 ToInt4(F4 v)
{
    return {{RoundToInt32(v.v[0]), RoundToInt32(v.v[1]), RoundToInt32(v.v[2]),
             RoundToInt32(v.v[3])}};
}
void StoreLow16(int16_t* dst, Int4 v)
{
    for (int k = 0; k < 4; ++k)
        dst[k] = Low16(v.v[k]);
}
void StoreInt4(int32_t* dst, Int4 v)
{
    for (int k = 0; k < 4; ++k)
        dst[k] = v.v[k];
}
F4 FromInt16(const int16_t* src)
{
    return {{float(src[0]), float(src[1]), float(src[2]), float(src[3])}};
}
F4 FromInt32(const int32_t* src)
{
    return {{float(src[0]), float(src[1]), float(src[2]), float(src[3])}};
}
#endif

} // namespace

namespace YSSEKernels {

// ---- reductions ----

void Max(const float* src, int n, float* result)
{
    *result = n < 4 ? SmallReduce(src, n, Same, MaxOf)
                    : Reduce(src, n, V::LoadU(src), Same, SameV, MaxOf, VecMax);
}

// The branch for short input is needed because the starting vector reads four floats from src. It
// is an unaligned load, as src has not been aligned at that point.
void Min(const float* src, int n, float* result)
{
    *result = n < 4 ? SmallReduce(src, n, Same, MinOf)
                    : Reduce(src, n, V::LoadU(src), Same, SameV, MinOf, VecMin);
}

// Finds both extremes in one pass over src. Both results are 0 when n is zero or less.
void MinMax(const float* src, int n, float* minimum, float* maximum)
{
    if (n < 4) {
        *minimum = SmallReduce(src, n, Same, MinOf);
        *maximum = SmallReduce(src, n, Same, MaxOf);
        return;
    }
    F4 lo = V::LoadU(src);
    // Both accumulators start from the same four elements. For 3, -1, 4, 1, 5 they begin as (3,
    // -1, 4, 1), and the pass then raises the maximum to 5 while the minimum stays -1.
    F4 hi = lo;
    Run<16, true>(
        src, n,
        [&](int i) {
            lo = V::OnFirst(lo, src[i], MinOf);
            hi = V::OnFirst(hi, src[i], MaxOf);
        },
        [&](int j) {
            F4 x = V::Load(src + j);
            lo = V::Min(lo, x);
            hi = V::Max(hi, x);
        });
    *minimum = Combine(lo, MinOf);
    *maximum = Combine(hi, MaxOf);
}

// The starting vector goes through Abs as well, so the accumulator holds magnitudes from the
// beginning.
void MaxAbs(const float* src, int n, float* result)
{
    *result = n < 4 ? SmallReduce(src, n, AbsOf, MaxOf)
                    : Reduce(src, n, V::Abs(V::LoadU(src)), AbsOf, AbsV, MaxOf, VecMax);
}

// Starting from zero reads nothing from src, so short and empty input needs no separate path; an
// empty array sums to 0. The grouping of the additions depends on the address of src, so the last
// bits may differ between two equal arrays.
void Sum(const float* src, int n, float* result)
{
    *result = Reduce(src, n, V::Zero(), Same, SameV, Plus, VecAdd);
}

void SumAbs(const float* src, int n, float* result)
{
    *result = Reduce(src, n, V::Zero(), AbsOf, AbsV, Plus, VecAdd);
}

// Gives the plain sum without a root or a mean: 3 and 4 give 25.
void SumSquares(const float* src, int n, float* result)
{
    *result = Reduce(
        src, n, V::Zero(), [](float x) { return x * x; }, [](F4 x) { return V::Mul(x, x); },
        Plus, VecAdd);
}

void Dot(const float* a, const float* b, int n, float* result)
{
    F4 acc = V::Zero();
    // Here b is the lead array and is loaded aligned, while a goes through the access policy.
    // Quads is off, so up to 15 trailing products are added singly.
    Run<16, false>(
        b, a, n, [&](int i) { acc = V::OnFirst(acc, a[i] * b[i], Plus); },
        [&](int j, auto aa) { acc = V::Add(acc, V::Mul(aa.Get(a + j), V::Load(b + j))); });
    *result = Combine(acc, Plus);
}

// ---- element-wise ----

void AddConstant(float* dst, int n, float c)
{
    // The constant is spread over four lanes once, outside the loop; the single path uses the
    // scalar directly.
    F4 vc = V::Splat(c);
    Run<16, true>(
        dst, n, [&](int i) { dst[i] = dst[i] + c; },
        [&](int j) { V::Store(dst + j, V::Add(V::Load(dst + j), vc)); });
}

// Works in place, so dst is both read and written through the aligned path.
void Scale(float* dst, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, true>(
        dst, n, [&](int i) { dst[i] = dst[i] * gain; },
        [&](int j) { V::Store(dst + j, V::Mul(V::Load(dst + j), g)); });
}

// Both paths take the maximum with lo before the minimum with hi; reversing one of them would
// change results when lo is greater than hi.
void Clip(float* dst, int n, float lo, float hi)
{
    F4 l = V::Splat(lo), h = V::Splat(hi);
    Run<16, true>(
        dst, n, [&](int i) { dst[i] = ClipTo(dst[i], lo, hi); },
        [&](int j) { V::Store(dst + j, V::Min(V::Max(V::Load(dst + j), l), h)); });
}

// The lead is dst because it is both loaded and stored in each step. Passing the same array as src
// doubles it, but an overlap shifted by a few elements would not behave like a scalar loop, since
// four values are read before four are written.
void Add(float* dst, const float* src, int n)
{
    Run<16, false>(
        dst, src, n, [&](int i) { dst[i] = dst[i] + src[i]; },
        [&](int j, auto s) { V::Store(dst + j, V::Add(V::Load(dst + j), s.Get(src + j))); });
}

void Subtract(float* dst, const float* src, int n)
{
    Run<16, false>(
        dst, src, n, [&](int i) { dst[i] = dst[i] - src[i]; },
        [&](int j, auto s) { V::Store(dst + j, V::Sub(V::Load(dst + j), s.Get(src + j))); });
}

// The old contents of dst are not read, so it may be uninitialised.
void ScaledCopy(float* dst, const float* src, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst, src, n, [&](int i) { dst[i] = src[i] * gain; },
        [&](int j, auto s) { V::Store(dst + j, V::Mul(s.Get(src + j), g)); });
}

void ScaledCopy2(float* dst1, float* dst2, const float* src, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst1, dst2, src, n, [&](int i) { dst1[i] = dst2[i] = src[i] * gain; },
        [&](int j, auto d2, auto s) {
            // The product is formed once, so both destinations receive identical values.
            F4 v = V::Mul(s.Get(src + j), g);
            V::Store(dst1 + j, v);
            // Only dst1 is known to be aligned here; dst2 is written through its own policy.
            d2.Put(dst2 + j, v);
        });
}

// Adds the scaled source to what dst already holds, so dst must be initialised.
void AddScaled(float* dst, const float* src, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst, src, n, [&](int i) { dst[i] = src[i] * gain + dst[i]; },
        [&](int j, auto s) {
            V::Store(dst + j, V::Add(V::Mul(s.Get(src + j), g), V::Load(dst + j)));
        });
}

void AddScaled2(float* dst1, float* dst2, const float* src, int n, float gain)
{
    F4 g = V::Splat(gain);
    // Blocks are 8 floats here, so at most seven elements remain for the single path.
    Run<8, false>(
        dst1, dst2, src, n,
        [&](int i) {
            // The product is taken before either destination changes, so dst2 still gets the
            // original product when src is the same array as dst1.
            float p = src[i] * gain;
            dst1[i] = dst1[i] + p;
            dst2[i] = dst2[i] + p;
        },
        [&](int j, auto d2, auto s) {
            F4 p = V::Mul(s.Get(src + j), g);
            V::Store(dst1 + j, V::Add(V::Load(dst1 + j), p));
            // One policy serves both the read and the write of dst2, as both use the same address.
            d2.Put(dst2 + j, V::Add(d2.Get(dst2 + j), p));
        });
}

void Multiply(float* dst, const float* a, const float* b, int n)
{
    Run<16, false>(
        dst, a, b, n, [&](int i) { dst[i] = a[i] * b[i]; },
        [&](int j, auto pa, auto pb) { V::Store(dst + j, V::Mul(pa.Get(a + j), pb.Get(b + j))); });
}

// The product a * b is scaled afterwards in both paths. Float multiplication is not associative,
// so regrouping one path could make an element's value depend on its alignment.
void MultiplyScaled(float* dst, const float* a, const float* b, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst, a, b, n, [&](int i) { dst[i] = (a[i] * b[i]) * gain; },
        [&](int j, auto pa, auto pb) {
            V::Store(dst + j, V::Mul(V::Mul(pa.Get(a + j), pb.Get(b + j)), g));
        });
}

void MultiplyScaled2(float* dst1, float* dst2, const float* a, const float* b, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst1, a, b, n, [&](int i) { dst1[i] = dst2[i] = (a[i] * b[i]) * gain; },
        [&](int j, auto pa, auto pb) {
            F4 v = V::Mul(V::Mul(pa.Get(a + j), pb.Get(b + j)), g);
            V::Store(dst1 + j, v);
            // Run is not told about dst2 in this kernel, so its alignment is unknown and the store
            // has to be the unaligned one.
            V::StoreU(dst2 + j, v);
        });
}

// Each input has its own gain: a = 2 with ga = 0.5 and b = 4 with gb = 0.25 give 1 + 1 = 2.
void Mix2(float* dst, const float* a, float ga, const float* b, float gb, int n)
{
    F4 va = V::Splat(ga), vb = V::Splat(gb);
    Run<16, false>(
        dst, a, b, n, [&](int i) { dst[i] = a[i] * ga + b[i] * gb; },
        [&](int j, auto pa, auto pb) {
            V::Store(dst + j, V::Add(V::Mul(pa.Get(a + j), va), V::Mul(pb.Get(b + j), vb)));
        });
}

void MultiplyAdd(float* dst, const float* a, const float* b, int n)
{
    Run<16, false>(
        dst, a, b, n, [&](int i) { dst[i] = a[i] * b[i] + dst[i]; },
        [&](int j, auto pa, auto pb) {
            V::Store(dst + j, V::Add(V::Mul(pa.Get(a + j), pb.Get(b + j)), V::Load(dst + j)));
        });
}

void MultiplyScaledAdd(float* dst, const float* a, const float* b, int n, float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst, a, b, n, [&](int i) { dst[i] = (a[i] * b[i]) * gain + dst[i]; },
        [&](int j, auto pa, auto pb) {
            // Same grouping as the single path: product, then gain, then the old dst.
            F4 p = V::Mul(V::Mul(pa.Get(a + j), pb.Get(b + j)), g);
            V::Store(dst + j, V::Add(p, V::Load(dst + j)));
        });
}

void MultiplyScaledAdd2(float* dst1, float* dst2, const float* a, const float* b, int n,
                        float gain)
{
    F4 g = V::Splat(gain);
    Run<16, false>(
        dst1, a, b, n,
        [&](int i) {
            float p = (a[i] * b[i]) * gain;
            dst1[i] = dst1[i] + p;
            dst2[i] = dst2[i] + p;
        },
        [&](int j, auto pa, auto pb) {
            F4 p = V::Mul(V::Mul(pa.Get(a + j), pb.Get(b + j)), g);
            V::Store(dst1 + j, V::Add(V::Load(dst1 + j), p));
            // As dst2 is not given to Run, both its load and its store are unaligned.
            V::StoreU(dst2 + j, V::Add(V::LoadU(dst2 + j), p));
        });
}

// Each dst value falls by gain and offset unless src is higher. With dst = 1, gain = 0.5 and
// offset = 0.1 the decayed value is 0.6: a src of 0.3 leaves 0.6, a src of 0.8 replaces it. The
// results stay in dst as the input of the next call.
void DecayMax(float* dst, const float* src, int n, float gain, float offset)
{
    F4 g = V::Splat(gain), o = V::Splat(offset);
    Run<4, false>(
        dst, n, [&](int i) { dst[i] = MaxOf(dst[i] * gain + offset, src[i]); },
        [&](int j) {
            // Run aligns dst alone, so src is loaded unaligned in every block.
            V::Store(dst + j, V::Max(V::Add(V::Mul(V::Load(dst + j), g), o), V::LoadU(src + j)));
        });
}

// ---- conversions ----

void Int16ToFloat(float* dst, const int16_t* src, int n, float scale)
{
    // The float side leads, as Run needs a float array to align; src is read through FromInt16 at
    // whatever address it has. A scale of 1/32768 turns 16384 into 0.5.
    F4 s = V::Splat(scale);
    Run<4, false>(
        dst, n, [&](int i) { dst[i] = float(src[i]) * scale; },
        [&](int j) { V::Store(dst + j, V::Mul(FromInt16(src + j), s)); });
}

void Int32ToFloat(float* dst, const int32_t* src, int n, float scale)
{
    // The integer becomes a float before it is scaled, so low bits of large values are rounded
    // away whatever the scale.
    F4 s = V::Splat(scale);
    Run<4, false>(
        dst, n, [&](int i) { dst[i] = float(src[i]) * scale; },
        [&](int j) { V::Store(dst + j, V::Mul(FromInt32(src + j), s)); });
}

void FloatToInt16(int16_t* dst, const float* src, int n, float scale)
{
    F4 s = V::Splat(scale);
    // Here src leads, as it is the float array. Results beyond 16 bits wrap: 1.5 with a scale of
    // 32768 gives 49152, which is stored as -16384. Callers that need limits use the clipped form.
    Run<4, false>(
        src, n, [&](int i) { dst[i] = Low16(RoundToInt32(src[i] * scale)); },
        [&](int j) { StoreLow16(dst + j, ToInt4(V::Mul(V::Load(src + j), s))); });
}

void FloatToInt32(int32_t* dst, const float* src, int n, float scale)
{
    F4 s = V::Splat(scale);
    // Scaled values outside the 32-bit range, on either side, are stored as INT32_MIN.
    Run<4, false>(
        src, n, [&](int i) { dst[i] = RoundToInt32(src[i] * scale); },
        [&](int j) { StoreInt4(dst + j, ToInt4(V::Mul(V::Load(src + j), s))); });
}

void FloatToInt16Clipped(int16_t* dst, const float* src, int n, float scale, float lo, float hi)
{
    // The limits apply before scaling and so are in the units of src. hi * scale must still fit
    // the target: limits of -1 and 1 with a scale of 32767 turn 1.5 into 32767, while a scale of
    // 32768 would wrap the top value to -32768.
    F4 s = V::Splat(scale), l = V::Splat(lo), h = V::Splat(hi);
    Run<4, false>(
        src, n, [&](int i) { dst[i] = Low16(RoundToInt32(ClipTo(src[i], lo, hi) * scale)); },
        [&](int j) {
            StoreLow16(dst + j, ToInt4(V::Mul(V::Min(V::Max(V::Load(src + j), l), h), s)));
        });
}

void FloatToInt32Clipped(int32_t* dst, const float* src, int n, float scale, float lo, float hi)
{
    // Clipping to 1 with a scale of 2147483648 still lands just outside the range and gives
    // INT32_MIN, so the limit has to be chosen together with the scale.
    F4 s = V::Splat(scale), l = V::Splat(lo), h = V::Splat(hi);
    Run<4, false>(
        src, n, [&](int i) { dst[i] = RoundToInt32(ClipTo(src[i], lo, hi) * scale); },
        [&](int j) {
            StoreInt4(dst + j, ToInt4(V::Mul(V::Min(V::Max(V::Load(src + j), l), h), s)));
        });
}

// ---- complex ----

namespace {

// One complex product, in the order the vector blocks use.
void ComplexProduct(const float* a, const float* b, float& re, float& im)
{
    // Values lie as real, imaginary pairs: (1, 2) times (3, 4) gives 3 - 8 = -5 and 4 + 6 = 10.
    // The results go to separate variables, so callers can write dst after both parts are known
    // even if it is a or b.
    re = a[0] * b[0] - a[1] * b[1];
    im = a[0] * b[1] + a[1] * b[0];
}

// Blocks of four values: a and b split into real and imaginary vectors, then recombined.
template <bool Accumulate> void ComplexBlocks(float* dst, const float* a, const float* b, int n,
                                              int k)
{
#if Y_HAVE_SSE
    // Tested once, since each step advances dst by eight floats and keeps its alignment. The
    // inputs are loaded unaligned throughout.
    bool aligned = V::IsAligned(dst + 2 * k);
    for (; k + 4 <= n; k += 4) {
        const float* pa = a + 2 * k;
        const float* pb = b + 2 * k;
        F4 a0 = V::LoadU(pa), a1 = V::LoadU(pa + 4);
        F4 b0 = V::LoadU(pb), b1 = V::LoadU(pb + 4);
        // From r0 i0 r1 i1 and r2 i2 r3 i3 this picks lanes 0 and 2 of each, giving r0 r1 r2 r3;
        // the next line takes the odd lanes for the imaginary parts.
        F4 ar = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
        F4 ai = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
        F4 br = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0));
        F4 bi = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1));
        F4 re = V::Sub(V::Mul(ar, br), V::Mul(ai, bi));
        F4 im = V::Add(V::Mul(ar, bi), V::Mul(ai, br));
        // Interleaves back into pairs: lo holds values 0 and 1, hi holds values 2 and 3.
        F4 lo = _mm_unpacklo_ps(re, im), hi = _mm_unpackhi_ps(re, im);
        float* pd = dst + 2 * k;
        if (Accumulate) {
            lo = V::Add(V::LoadU(pd), lo);
            hi = V::Add(V::LoadU(pd + 4), hi);
        }
        if (aligned) {
            V::Store(pd, lo);
            V::Store(pd + 4, hi);
        } else {
            V::StoreU(pd, lo);
            V::StoreU(pd + 4, hi);
        }
    }
#endif
    // ComplexRun leaves a multiple of four values, so after the SSE loop nothing remains here;
    // without SSE this loop does all of them.
    for (; k < n; ++k) {
        float re, im;
        ComplexProduct(a + 2 * k, b + 2 * k, re, im);
        if (Accumulate) {
            dst[2 * k] = dst[2 * k] + re;
            dst[2 * k + 1] = dst[2 * k + 1] + im;
        } else {
            dst[2 * k] = re;
            dst[2 * k + 1] = im;
        }
    }
}

template <bool Accumulate> void ComplexRun(float* dst, const float* a, const float* b, int n)
{
    // The odd values are taken at the front: n = 10 handles two singly and leaves eight, two whole
    // groups, to ComplexBlocks.
    int k = 0;
    for (; k < n % 4; ++k) {
        float re, im;
        ComplexProduct(a + 2 * k, b + 2 * k, re, im);
        dst[2 * k] = Accumulate ? dst[2 * k] + re : re;
        dst[2 * k + 1] = Accumulate ? dst[2 * k + 1] + im : im;
    }
    ComplexBlocks<Accumulate>(dst, a, b, n, k);
}

#if Y_HAVE_SSE
// The attribute enables SSE3 instructions for this function alone. It must run only on a processor
// that has them, and no test is made here. It adds to dst and handles two values per step.
__attribute__((target("sse3"))) void ComplexPairsSSE3(float* dst, const float* a, const float* b,
                                                      int n, int k)
{
    for (; k + 2 <= n; k += 2) {
        __m128 va = _mm_loadu_ps(a + 2 * k);
        __m128 vb = _mm_loadu_ps(b + 2 * k);
        // Multiplies both parts of a by the real part of b, giving ar*br, ai*br for each value.
        __m128 re = _mm_mul_ps(va, _mm_moveldup_ps(vb));
        __m128 swapped = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 3, 0, 1));
        __m128 im = _mm_mul_ps(swapped, _mm_movehdup_ps(vb));
        // The swapped product holds ai*bi, ar*bi. Subtracting in even lanes and adding in odd ones
        // yields ar*br - ai*bi and ai*br + ar*bi, the complex product already in pair order.
        __m128 p = _mm_addsub_ps(re, im);
        _mm_storeu_ps(dst + 2 * k, _mm_add_ps(_mm_loadu_ps(dst + 2 * k), p));
    }
}
#endif

} // namespace

void ComplexMultiply(float* dst, const float* a, const float* b, int n)
{
    ComplexRun<false>(dst, a, b, n);
}

void ComplexMultiplyAdd(float* dst, const float* a, const float* b, int n)
{
    ComplexRun<true>(dst, a, b, n);
}

void ComplexMultiplyAddSSE3(float* dst, const float* a, const float* b, int n)
{
#if Y_HAVE_SSE
    // Taking n % 4 values first leaves an even count, so the pair loop ends exactly at n.
    int k = 0;
    for (; k < n % 4; ++k) {
        float re, im;
        ComplexProduct(a + 2 * k, b + 2 * k, re, im);
        dst[2 * k] = dst[2 * k] + re;
        dst[2 * k + 1] = dst[2 * k + 1] + im;
    }
    ComplexPairsSSE3(dst, a, b, n, k);
#else
    ComplexMultiplyAdd(dst, a, b, n);
#endif
}

void ComplexMagnitude(float* dst, const float* src, int n)
{
    for (int k = 0; k + 4 <= n; k += 4) {
#if Y_HAVE_SSE
        F4 v0 = V::LoadU(src + 2 * k), v1 = V::LoadU(src + 2 * k + 4);
        // Separates four values into real and imaginary vectors, so each lane holds one value's
        // parts: a pair (3, 4) ends as 5 in its lane.
        F4 re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        F4 im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
        V::StoreU(dst + k, V::Sqrt(V::Add(V::Mul(re, re), V::Mul(im, im))));
#else
        for (int m = k; m < k + 4; ++m) {
            float re = src[2 * m], im = src[2 * m + 1];
            dst[m] = std::sqrt(re * re + im * im);
        }
#endif
    }
}

// ---- table readers ----

namespace {

int TableIndex(double pos, int maxIndex)
{
    // The limit is compared in double, before the conversion, so a position too large for an int
    // yields maxIndex instead of an undefined conversion.
    double t = std::trunc(pos);
    return t >= double(maxIndex) ? maxIndex : int(t);
}

// Cubic through y0 at f = 0 and y1 at f = 1, with slopes (y1 - ym) / 2 and (y2 - y0) / 2 at those
// ends. It reads table[i - 1] to table[i + 2], so those entries must exist around each index used.
// Samples 0, 1, 2, 3 give a = b = 0 and c1 = 1, so f = 0.5 yields 1.5.
template <class T> double Hermite(const T* table, int i, double f)
{
    double ym = table[i - 1], y0 = table[i], y1 = table[i + 1], y2 = table[i + 2];
    double c1 = (y1 - ym) * 0.5;
    double d = y0 - y1;
    double w = c1 + d;
    double a = (y2 - y0) * 0.5 + w + d;
    double b = a + w;
    return ((a * f - b) * f + c1) * f + y0;
}

} // namespace

void CubicReadFloat(const double* pos, const double* step, int n, const float* table, float* out,
                    int maxIndex)
{
    // The position advances in a local copy and is not written back, so the caller moves its own
    // position on. From 1.5 with a step of 0.5 the reads are at 1.5, 2.0 and 2.5.
    double p = *pos;
    for (int k = 0; k < n; ++k, p += *step) {
        int i = TableIndex(p, maxIndex);
        out[k] = float(Hermite(table, i, p - i));
    }
}

void CubicReadInt16(const double* pos, const double* step, int n, const int16_t* table,
                    float* out, int maxIndex)
{
    double p = *pos;
    for (int k = 0; k < n; ++k, p += *step) {
        int i = TableIndex(p, maxIndex);
        // Interpolates in integer units and scales last, so 16384 becomes 0.5. The cubic can
        // overshoot its samples, so results may pass slightly beyond the range -1 to 1.
        out[k] = float(Hermite(table, i, p - i) * (1.0 / 32768.0));
    }
}

void LinearReadInt16(const double* pos, const double* step, int n, const int16_t* table,
                     float* out, int maxIndex)
{
    double p = *pos;
    for (int k = 0; k < n; ++k, p += *step) {
        int i = TableIndex(p, maxIndex);
        double f = p - i;
        // Needs just table[i] and table[i + 1], so the table must reach maxIndex + 1. Samples 0
        // and 16384 with f = 0.25 give 4096, which scales to 0.125.
        out[k] = float(((1.0 - f) * table[i] + f * table[i + 1]) * (1.0 / 32768.0));
    }
}

// ---- stereo matrices ----

namespace {

// Computes out1 = m11*in1 + m12*in2 and out2 = m21*in1 + m22*in2, with both inputs first
// multiplied by g if WithGain is set. Inputs 1 and 0.2 with the rows (0.5, 0.5) and (0.5, -0.5)
// give 0.6 and 0.4.
template <bool WithGain, bool Accumulate>
void Matrix(float* out1, float* out2, const float* in1, const float* in2, const float* g, int n,
            float m11, float m12, float m21, float m22)
{
    F4 v11 = V::Splat(m11), v12 = V::Splat(m12), v21 = V::Splat(m21), v22 = V::Splat(m22);
    Run<4, false>(
        out1, out2, in1, in2, n,
        [&](int i) {
            // Both inputs are read before either output is written, so the transform can run in
            // place with out1 as in1 and out2 as in2.
            float x1 = in1[i], x2 = in2[i];
            if (WithGain) {
                x1 = x1 * g[i];
                x2 = x2 * g[i];
            }
            float a = x1 * m11, b = x2 * m12, c = x1 * m21, d = x2 * m22;
            // The terms are added to the old output one after the other, as in the vector path;
            // adding a + b first could round differently.
            out1[i] = Accumulate ? (out1[i] + a) + b : a + b;
            out2[i] = Accumulate ? (out2[i] + c) + d : c + d;
        },
        [&](int j, auto o2, auto p1, auto p2) {
            F4 x1 = p1.Get(in1 + j), x2 = p2.Get(in2 + j);
            if (WithGain) {
                // Run takes three arrays besides the lead one, and those places are used up, so
                // the gain curve is loaded unaligned.
                F4 vg = V::LoadU(g + j);
                x1 = V::Mul(x1, vg);
                x2 = V::Mul(x2, vg);
            }
            F4 a = V::Mul(x1, v11), b = V::Mul(x2, v12), c = V::Mul(x1, v21), d = V::Mul(x2, v22);
            if (Accumulate) {
                V::Store(out1 + j, V::Add(V::Add(V::Load(out1 + j), a), b));
                o2.Put(out2 + j, V::Add(V::Add(o2.Get(out2 + j), c), d));
            } else {
                V::Store(out1 + j, V::Add(a, b));
                o2.Put(out2 + j, V::Add(c, d));
            }
        });
}

} // namespace

void Matrix2x2(float* out1, float* out2, const float* in1, const float* in2, int n, float m11,
               float m12, float m21, float m22)
{
    // The null gain pointer is never read, because WithGain is false in this instantiation.
    Matrix<false, false>(out1, out2, in1, in2, nullptr, n, m11, m12, m21, m22);
}

void Matrix2x2Gain(float* out1, float* out2, const float* in1, const float* in2, const float* g,
                   int n, float m11, float m12, float m21, float m22)
{
    Matrix<true, false>(out1, out2, in1, in2, g, n, m11, m12, m21, m22);
}

void Matrix2x2Add(float* out1, float* out2, const float* in1, const float* in2, int n, float m11,
                  float m12, float m21, float m22)
{
    Matrix<false, true>(out1, out2, in1, in2, nullptr, n, m11, m12, m21, m22);
}

void Matrix2x2GainAdd(float* out1, float* out2, const float* in1, const float* in2,
                      const float* g, int n, float m11, float m12, float m21, float m22)
{
    Matrix<true, true>(out1, out2, in1, in2, g, n, m11, m12, m21, m22);
}

// ---- recursive filters ----

void Biquad(const float* coef, float* state, const float* in, float* out, int n)
{
    // The state holds, in order, the input and output of two samples ago, then the input and
    // output of the previous sample. coef[1] to coef[4] weight them in that order and coef[0]
    // weights the new input. The feedback terms are added, so their coefficients must already
    // carry their sign.
    float s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    for (int i = 0; i < n; ++i) {
        float x = in[i];
        float y = (coef[1] * s0 + coef[3] * s2) + (coef[2] * s1 + coef[4] * s3);
        y = coef[0] * x + y;
        // The tiny offset keeps a decaying output from fading into denormal numbers, which many
        // processors handle slowly.
        y = y + 1e-15f;
        out[i] = y;
        // The older pair must be overwritten before the newer one takes the current sample; the
        // other order would lose the previous values.
        s0 = s2;
        s1 = s3;
        s2 = x;
        s3 = y;
    }
    // Written back once at the end, so the next call continues the same signal without a break.
    state[0] = s0;
    state[1] = s1;
    state[2] = s2;
    state[3] = s3;
}

namespace {

// Same state layout and coefficient order as Biquad, computed in double for either sample type.
template <class In, class Out>
void BiquadInDouble(const double* coef, double* state, const In* in, Out* out, int n)
{
    double s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    for (int i = 0; i < n; ++i) {
        double x = in[i];
        double y = coef[0] * x + coef[1] * s0 + coef[2] * s1 + coef[3] * s2 + coef[4] * s3 + 1e-15;
        // Only the stored sample is narrowed to Out; the feedback keeps the full double y, so
        // rounding of a float output does not re-enter the filter.
        out[i] = Out(y);
        s0 = s2;
        s1 = s3;
        s2 = x;
        s3 = y;
    }
    state[0] = s0;
    state[1] = s1;
    state[2] = s2;
    state[3] = s3;
}

} // namespace

void BiquadDouble(const double* coef, double* state, const float* in, float* out, int n)
{
    BiquadInDouble(coef, state, in, out, n);
}

void BiquadDoubleIO(const double* coef, double* state, const double* in, double* out, int n)
{
    BiquadInDouble(coef, state, in, out, n);
}

// ---- polynomial runs ----

namespace {

// Start and step are read once before anything is written. x grows by repeated addition, so over
// long runs it can differ by rounding from x0 + i * dx.
template <class Out, class F> void Fill(Out* out, const double* x0, const double* dx, int n, F f)
{
    double x = *x0;
    double step = *dx;
    for (int i = 0; i < n; ++i, x += step)
        out[i] = Out(f(x));
}

// Coefficients run from the highest power down: 1, 2, 3, 4 at x = 2 give 8 + 8 + 6 + 4 = 26.
double CubicAt(const double* c, double x)
{
    double x2 = x * x;
    return ((c[2] * x + c[3]) + c[0] * (x2 * x)) + c[1] * x2;
}

double QuadraticAt(const double* c, double x)
{
    return (c[1] * x + c[2]) + c[0] * (x * x);
}

// c[0] belongs to the fourth power and c[4] is the constant. The sum starts with the linear part
// and adds the square, fourth and third powers in that order, which fixes the rounding.
double FourthOrderAt(const double* c, double x)
{
    double x2 = x * x;
    return (((c[3] * x + c[4]) + c[2] * x2) + c[0] * (x2 * x2)) + c[1] * (x2 * x);
}

double BezierAt(const double* c, const double* root, double x)
{
    // Turns x into the curve parameter t by a square root, with root[1] and root[2] forming the
    // radicand and root[3] and root[0] scaling and shifting the result. Clamping at 0 keeps a
    // radicand that rounds slightly below zero from producing NaN.
    double t = std::sqrt(std::max(root[2] * x + root[1], 0.0)) * root[3] + root[0];
    // A quadratic in t, not in x: with root 0, 0, 1, 1 an x of 4 gives t = 2, and c = 1, 0, 0 then
    // yields 4.
    return (c[1] * t + c[2]) + c[0] * (t * t);
}

} // namespace

void CubicFillDoubles(const double* coef, double* out, const double* x0, const double* dx, int n)
{
    Fill(out, x0, dx, n, [&](double x) { return CubicAt(coef, x); });
}

void CubicFillFloats(const double* coef, float* out, const double* x0, const double* dx, int n)
{
    // Evaluated in double and narrowed to float when stored.
    Fill(out, x0, dx, n, [&](double x) { return CubicAt(coef, x); });
}

void QuadraticFillDoubles(const double* coef, double* out, const double* x0, const double* dx,
                          int n)
{
    Fill(out, x0, dx, n, [&](double x) { return QuadraticAt(coef, x); });
}

void QuadraticFillFloats(const double* coef, float* out, const double* x0, const double* dx,
                         int n)
{
    Fill(out, x0, dx, n, [&](double x) { return QuadraticAt(coef, x); });
}

void FourthOrderFillDoubles(const double* coef, double* out, const double* x0, const double* dx,
                            int n)
{
    Fill(out, x0, dx, n, [&](double x) { return FourthOrderAt(coef, x); });
}

void FourthOrderFillFloats(const double* coef, float* out, const double* x0, const double* dx,
                           int n)
{
    Fill(out, x0, dx, n, [&](double x) { return FourthOrderAt(coef, x); });
}

// The outputs are evenly spaced in x, while the parameter t moves unevenly because it is solved
// anew for each x.
void BezierFillDoubles(const double* coef, const double* root, double* out, const double* x0,
                       const double* dx, int n)
{
    Fill(out, x0, dx, n, [&](double x) { return BezierAt(coef, root, x); });
}

void BezierFillFloats(const double* coef, const double* root, float* out, const double* x0,
                      const double* dx, int n)
{
    Fill(out, x0, dx, n, [&](double x) { return BezierAt(coef, root, x); });
}

} // namespace YSSEKernels
