/*
 * Compares the routines in YSSEKernels with plain scalar arithmetic in double. Two tables, one for
 * element-wise routines and one for reductions, pair a kernel call with a reference, and two tests
 * run every row over all lengths in kFramedArrayLengths and a set of array offsets. Framed
 * supplies the arrays, a copy of their contents from before the call, and a check that nothing
 * around them was written. The reference works from that copy, because many kernels overwrite an
 * array they also read. Conversions, complex numbers, table readers, filters and polynomial fills
 * have their own tests with tolerances suited to their rounding.
 */
#include "editors/YCPUFeatures.h"
#include "editors/YSSEKernels.h"
#include "tests/editors/YFramedArray.h"

#include <array>
#include <cfenv>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace K = YSSEKernels;

namespace {

using Arrays = std::vector<std::vector<float>>;

// A reference value and the sum of the magnitudes that pass through float rounding on the way.
struct Expect {
    // Computed in double, so its own rounding is negligible beside that of the float kernel.
    double value;
    // Close turns this into the tolerance. A scale of 0 asks for a practically exact result, as
    // for Clip, which only selects values.
    double scale;
};

// Every combination of offsets 0-3 for the first three arrays; later ones follow the first.
std::vector<std::vector<int>> OffsetCombinations(int arrays)
{
    // Each code is read as a number in base 4, one digit per free array. For two arrays there are
    // 16 codes, and code 6 gives the offsets 2 and 1.
    std::vector<std::vector<int>> all;
    // Capping the free arrays at three keeps the count at 64; five independent arrays would need
    // 1024 combinations for every length.
    int free = std::min(arrays, 3);
    int count = 1 << (2 * free);
    for (int code = 0; code < count; ++code) {
        std::vector<int> offsets(size_t(arrays), 0);
        for (int k = 0; k < arrays; ++k)
            offsets[size_t(k)] = k < free ? (code >> (2 * k)) & 3 : (offsets[0] + k) & 3;
        all.push_back(offsets);
    }
    return all;
}

// Owns the arrays for one kernel call. The unique_ptrs keep each array in place while the vector
// grows, so the raw pointers handed to the kernel stay valid as long as this object lives.
struct Framed {
    std::vector<std::unique_ptr<YFramedArray<float>>> arrays;
    std::vector<float*> pointers;
    Arrays before;

    // Random values in [-2, 2), or multiples of 1/16 (sums exact in float) when exact is set.
    Framed(const std::vector<int>& offsets, int n, std::mt19937& random, bool exact)
    {
        std::uniform_real_distribution<float> real(-2.0f, 2.0f);
        // Divided by 16 this gives -4 to 4. Multiples of 1/16 add up without rounding in float
        // while the sum stays below 2^20, so the order in which a kernel adds its lanes has no
        // effect on them.
        std::uniform_int_distribution<int> sixteenths(-64, 64);
        for (int offset : offsets) {
            arrays.push_back(std::make_unique<YFramedArray<float>>(n, offset));
            for (int i = 0; i < n; ++i)
                (*arrays.back())[i] = exact ? sixteenths(random) / 16.0f : real(random);
            pointers.push_back(arrays.back()->data());
            before.push_back(arrays.back()->Values());
        }
    }

    bool FramesIntact() const
    {
        for (const auto& a : arrays)
            if (!a->FrameIntact())
                return false;
        return true;
    }
};

// 4 roundings of at most half an ulp each, relative to the magnitudes that went through them.
bool Close(double got, Expect e)
{
    // ldexp(scale, -24) is half an ulp relative to scale, so a scale of 1 allows about 2.4e-7. The
    // 1e-30 keeps the bound above zero when the scale is 0. A NaN result fails, since its
    // comparison is false.
    return std::fabs(got - e.value) <= 4.0 * std::ldexp(e.scale, -24) + 1e-30;
}

// The references widen these same float constants to double, so the error of storing -1.3 as a
// float is not charged to the kernel. lo and hi lie inside the random range of -2 to 2, so Clip
// meets values below, between and above them.
constexpr float g = -1.3f, g2 = 0.6f, c = 0.25f, lo = -0.5f, hi = 0.7f, decay = 0.9f,
                offset = -0.1f;
// Four different coefficients, so a kernel that swapped two of them would give a wrong result.
constexpr float m11 = 0.8f, m12 = -0.3f, m21 = 0.45f, m22 = 1.1f;

// One element-wise kernel with its reference. The arrays are numbered in the order of the kernel's
// pointer arguments, and the outputs come first.
struct ElementCase {
    const char* name;
    int arrays;
    // Indices of the arrays the kernel may write; the test requires all others to come back
    // unchanged.
    std::vector<int> outputs;
    std::function<void(float* const* p, int n)> call;
    // Receives the contents from before the call. out is the index of the output being checked,
    // which matters where two outputs have different coefficients or accumulate onto their own old
    // values.
    std::function<Expect(int out, const Arrays& in, int i)> ref;
};

double A(double x)
{
    return std::fabs(x);
}

// Reference for a * b * gain + add. The scale counts a * b by itself too, because a kernel may
// round that product before applying the gain. For a = 2, b = 1, gain = -1.3 and add = 0.5 the
// value is -2.1 and the scale 2 + 5.2 + 0.5 = 7.7. Kernels with a single factor pass b = 1.
Expect Product(double a, double b, double gain, double add)
{
    double p = a * b * gain;
    return {p + add, A(a * b) + 2 * A(p) + A(add)};
}

// Built once, on the first call, and shared by reference afterwards. The lambdas need no captures,
// as the coefficients are constants of this file.
const std::vector<ElementCase>& ElementCases()
{
    static const std::vector<ElementCase> cases = {
        {"AddConstant", 1, {0}, [](float* const* p, int n) { K::AddConstant(p[0], n, c); },
         [](int, const Arrays& in, int i) { return Expect{in[0][i] + c, A(in[0][i]) + A(c)}; }},
        {"Scale", 1, {0}, [](float* const* p, int n) { K::Scale(p[0], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[0][i], 1, g, 0); }},
        {"Clip", 1, {0}, [](float* const* p, int n) { K::Clip(p[0], n, lo, hi); },
         [](int, const Arrays& in, int i) {
             // Clipping picks one of three existing floats and does no arithmetic, hence the scale
             // of 0.
             return Expect{std::min(std::max(double(in[0][i]), double(lo)), double(hi)), 0};
         }},
        {"Add", 2, {0}, [](float* const* p, int n) { K::Add(p[0], p[1], n); },
         [](int, const Arrays& in, int i) {
             return Expect{double(in[0][i]) + in[1][i], A(in[0][i]) + A(in[1][i])};
         }},
        {"Subtract", 2, {0}, [](float* const* p, int n) { K::Subtract(p[0], p[1], n); },
         [](int, const Arrays& in, int i) {
             return Expect{double(in[0][i]) - in[1][i], A(in[0][i]) + A(in[1][i])};
         }},
        {"ScaledCopy", 2, {0}, [](float* const* p, int n) { K::ScaledCopy(p[0], p[1], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], 1, g, 0); }},
        {"ScaledCopy2", 3, {0, 1},
         [](float* const* p, int n) { K::ScaledCopy2(p[0], p[1], p[2], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[2][i], 1, g, 0); }},
        {"AddScaled", 2, {0}, [](float* const* p, int n) { K::AddScaled(p[0], p[1], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], 1, g, in[0][i]); }},
        {"AddScaled2", 3, {0, 1},
         [](float* const* p, int n) { K::AddScaled2(p[0], p[1], p[2], n, g); },
         [](int out, const Arrays& in, int i) { return Product(in[2][i], 1, g, in[out][i]); }},
        {"Multiply", 3, {0}, [](float* const* p, int n) { K::Multiply(p[0], p[1], p[2], n); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], in[2][i], 1, 0); }},
        {"MultiplyScaled", 3, {0},
         [](float* const* p, int n) { K::MultiplyScaled(p[0], p[1], p[2], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], in[2][i], g, 0); }},
        {"MultiplyScaled2", 4, {0, 1},
         [](float* const* p, int n) { K::MultiplyScaled2(p[0], p[1], p[2], p[3], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[2][i], in[3][i], g, 0); }},
        {"Mix2", 3, {0}, [](float* const* p, int n) { K::Mix2(p[0], p[1], g, p[2], g2, n); },
         [](int, const Arrays& in, int i) {
             // Widening the gain first makes the product a double one; float times float would
             // round the reference just like the kernel.
             double a = in[1][i] * double(g), b = in[2][i] * double(g2);
             // Each term counts twice, once for rounding its product and once for the sum.
             return Expect{a + b, 2 * (A(a) + A(b))};
         }},
        {"MultiplyAdd", 3, {0},
         [](float* const* p, int n) { K::MultiplyAdd(p[0], p[1], p[2], n); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], in[2][i], 1, in[0][i]); }},
        {"MultiplyScaledAdd", 3, {0},
         [](float* const* p, int n) { K::MultiplyScaledAdd(p[0], p[1], p[2], n, g); },
         [](int, const Arrays& in, int i) { return Product(in[1][i], in[2][i], g, in[0][i]); }},
        {"MultiplyScaledAdd2", 4, {0, 1},
         [](float* const* p, int n) { K::MultiplyScaledAdd2(p[0], p[1], p[2], p[3], n, g); },
         [](int out, const Arrays& in, int i) {
             // Both outputs add the same product, but each to its own previous contents, which
             // in[out] selects.
             return Product(in[2][i], in[3][i], g, in[out][i]);
         }},
        {"DecayMax", 2, {0},
         [](float* const* p, int n) { K::DecayMax(p[0], p[1], n, decay, offset); },
         [](int, const Arrays& in, int i) {
             // The old value decays and shifts, and the new input is the floor. With about 0.9 and
             // -0.1, an old value of 1 falls to 0.8 and beats an input of 0.5, while an old value
             // of 0.5 falls to 0.35 and the input wins.
             double fall = in[0][i] * double(decay) + offset;
             return Expect{std::max(fall, double(in[1][i])), 2 * A(fall) + A(offset)};
         }},
        {"Matrix2x2", 4, {0, 1},
         [](float* const* p, int n) { K::Matrix2x2(p[0], p[1], p[2], p[3], n, m11, m12, m21, m22); },
         [](int out, const Arrays& in, int i) {
             // out selects the matrix row. For inputs 1 and 2, output 0 is 0.8 - 0.6 = 0.2 and
             // output 1 is 0.45 + 2.2 = 2.65.
             double a = in[2][i] * double(out ? m21 : m11), b = in[3][i] * double(out ? m22 : m12);
             return Expect{a + b, 2 * (A(a) + A(b))};
         }},
        {"Matrix2x2Add", 4, {0, 1},
         [](float* const* p, int n) {
             K::Matrix2x2Add(p[0], p[1], p[2], p[3], n, m11, m12, m21, m22);
         },
         [](int out, const Arrays& in, int i) {
             double a = in[2][i] * double(out ? m21 : m11), b = in[3][i] * double(out ? m22 : m12);
             // A weight of 3, as there is one more addition than in Matrix2x2, and the old output
             // takes part in the rounding too.
             return Expect{in[out][i] + a + b, 3 * (A(in[out][i]) + A(a) + A(b))};
         }},
        {"Matrix2x2Gain", 5, {0, 1},
         [](float* const* p, int n) {
             K::Matrix2x2Gain(p[0], p[1], p[2], p[3], p[4], n, m11, m12, m21, m22);
         },
         [](int out, const Arrays& in, int i) {
             // The fifth array is a gain per element, applied to both inputs. The cast on the
             // first factor carries the whole product in double.
             double a = double(in[2][i]) * in[4][i] * (out ? m21 : m11);
             double b = double(in[3][i]) * in[4][i] * (out ? m22 : m12);
             return Expect{a + b, 3 * (A(a) + A(b))};
         }},
        {"Matrix2x2GainAdd", 5, {0, 1},
         [](float* const* p, int n) {
             K::Matrix2x2GainAdd(p[0], p[1], p[2], p[3], p[4], n, m11, m12, m21, m22);
         },
         [](int out, const Arrays& in, int i) {
             double a = double(in[2][i]) * in[4][i] * (out ? m21 : m11);
             double b = double(in[3][i]) * in[4][i] * (out ? m22 : m12);
             return Expect{in[out][i] + a + b, 3 * (A(in[out][i]) + A(a) + A(b))};
         }},
    };
    return cases;
}

// One reduction with its reference. Both return two values so that MinMax fits the same table;
// kernels with a single result put 0 in the second place on both sides.
struct ReductionCase {
    const char* name;
    int arrays;
    std::function<std::array<float, 2>(float* const* p, int n)> call;
    std::function<std::array<double, 2>(const Arrays& in, int n)> ref;
};

// Largest or smallest of term(x); 0 for no elements.
template <class Term, class Better>
double Extreme(const std::vector<float>& x, int n, Term term, Better better)
{
    // This 0 is returned only for n = 0. The first element replaces it without a comparison;
    // otherwise the maximum of a single -3 would come out as 0.
    double r = 0;
    for (int i = 0; i < n; ++i)
        if (i == 0 || better(term(x[i]), r))
            r = term(x[i]);
    return r;
}

// Terms and comparisons for Extreme and Total; the terms return double, so everything after them
// is in double.
double Id(float x) { return x; }
double Abs(float x) { return std::fabs(x); }
bool Greater(double a, double b) { return a > b; }
bool Less(double a, double b) { return a < b; }

template <class Term> double Total(const std::vector<float>& x, int n, Term term)
{
    // Adds from left to right, unlike a kernel working in lanes. The inputs are multiples of 1/16,
    // so the order makes no difference to the result.
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += term(x[i]);
    return s;
}

// Every call starts its result variables at -1. With n = 0 the reference is 0, so a kernel that
// returned early without storing a result would be noticed.
const std::vector<ReductionCase>& ReductionCases()
{
    static const std::vector<ReductionCase> cases = {
        {"Max", 1, [](float* const* p, int n) { float r = -1; K::Max(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) { return std::array<double, 2>{Extreme(in[0], n, Id, Greater), 0}; }},
        {"Min", 1, [](float* const* p, int n) { float r = -1; K::Min(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) { return std::array<double, 2>{Extreme(in[0], n, Id, Less), 0}; }},
        {"MinMax", 1,
         [](float* const* p, int n) {
             float a = -1, b = -1;
             K::MinMax(p[0], n, &a, &b);
             return std::array<float, 2>{a, b};
         },
         [](const Arrays& in, int n) {
             return std::array<double, 2>{Extreme(in[0], n, Id, Less), Extreme(in[0], n, Id, Greater)};
         }},
        {"MaxAbs", 1, [](float* const* p, int n) { float r = -1; K::MaxAbs(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) { return std::array<double, 2>{Extreme(in[0], n, Abs, Greater), 0}; }},
        {"Sum", 1, [](float* const* p, int n) { float r = -1; K::Sum(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) { return std::array<double, 2>{Total(in[0], n, Id), 0}; }},
        {"SumAbs", 1, [](float* const* p, int n) { float r = -1; K::SumAbs(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) { return std::array<double, 2>{Total(in[0], n, Abs), 0}; }},
        {"SumSquares", 1, [](float* const* p, int n) { float r = -1; K::SumSquares(p[0], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) {
             // One factor is widened before multiplying, so the square is not rounded to float.
             return std::array<double, 2>{Total(in[0], n, [](float x) { return double(x) * x; }), 0};
         }},
        {"Dot", 2, [](float* const* p, int n) { float r = -1; K::Dot(p[0], p[1], n, &r); return std::array<float, 2>{r, 0}; },
         [](const Arrays& in, int n) {
             double s = 0;
             for (int i = 0; i < n; ++i)
                 s += double(in[0][i]) * in[1][i];
             return std::array<double, 2>{s, 0};
         }},
    };
    return cases;
}

} // namespace

// The fixed seed gives the same data on every run, so a failure can be repeated. Each kernel is
// called once per length and offset combination on fresh arrays.
TEST(YSSEKernels, ElementWiseRoutinesAtEveryLengthAndAlignment)
{
    std::mt19937 random(103);
    for (const ElementCase& k : ElementCases()) {
        for (int n : kFramedArrayLengths) {
            for (const std::vector<int>& offsets : OffsetCombinations(k.arrays)) {
                // Arbitrary reals rather than exact multiples, so that the tolerance from the
                // reference's scale is really put to use.
                Framed f(offsets, n, random, false);
                k.call(f.pointers.data(), n);
                std::string where = std::string(k.name) + " n=" + std::to_string(n) +
                                    " offset0=" + std::to_string(offsets[0]);
                // Checked ahead of the values, so a write outside an array is reported as such.
                ASSERT_TRUE(f.FramesIntact()) << where;
                for (int a = 0; a < k.arrays; ++a) {
                    bool written = std::find(k.outputs.begin(), k.outputs.end(), a) != k.outputs.end();
                    for (int i = 0; i < n; ++i) {
                        float got = f.pointers[size_t(a)][i];
                        if (!written) {
                            // Exact equality: an input has to come back bit for bit equal in
                            // value, with no tolerance.
                            ASSERT_EQ(got, f.before[size_t(a)][size_t(i)]) << where << " input " << a;
                            continue;
                        }
                        // Taken from the saved copy, because an in-place kernel such as Add has
                        // already overwritten its first operand in f.pointers.
                        Expect e = k.ref(a, f.before, i);
                        ASSERT_TRUE(Close(got, e))
                            << where << " array " << a << " [" << i << "] " << got << " vs " << e.value;
                    }
                }
            }
        }
    }
}

// Same loops as for the element-wise kernels, but the kernels return values and all their arrays
// are inputs.
TEST(YSSEKernels, ReductionsAtEveryLengthAndAlignment)
{
    std::mt19937 random(1103);
    for (const ReductionCase& k : ReductionCases()) {
        for (int n : kFramedArrayLengths) {
            for (const std::vector<int>& offsets : OffsetCombinations(k.arrays)) {
                Framed f(offsets, n, random, true);
                std::array<float, 2> got = k.call(f.pointers.data(), n);
                std::array<double, 2> want = k.ref(f.before, n);
                // Starting at 1 keeps the tolerance above zero for empty arrays. For Dot the
                // magnitudes count double: no element exceeds 4, so |a * b| is at most 2 * (|a| +
                // |b|), with equality at 4 and 4, where both are 16.
                double scale = 1;
                for (const auto& a : f.before)
                    for (int i = 0; i < n; ++i)
                        scale += std::fabs(a[size_t(i)]) * (k.arrays == 2 ? 2 : 1);
                std::string where = std::string(k.name) + " n=" + std::to_string(n) +
                                    " offset=" + std::to_string(offsets[0]);
                ASSERT_NEAR(got[0], want[0], 1e-6 * scale) << where;
                ASSERT_NEAR(got[1], want[1], 1e-6 * scale) << where;
                ASSERT_TRUE(f.FramesIntact()) << where;
                // A reduction may write nothing but its result, so each array is compared as a
                // whole with its copy.
                for (size_t a = 0; a < f.arrays.size(); ++a)
                    ASSERT_EQ(f.arrays[a]->Values(), f.before[a]) << where;
            }
        }
    }
}

TEST(YSSEKernels, ShortReductionsReadOnlyTheirElements)
{
    // NaN just past the elements: a routine that reads four floats regardless picks it up.
    const float nan = std::nanf("");
    // n counts the valid elements at the front of data; the remaining places hold NaN.
    struct Case {
        int n;
        std::array<float, 4> data;
        float max, min, maxAbs;
    };
    // The first row fixes the result for no elements as 0. In the last row the largest magnitude,
    // 9, belongs to the smallest element, -9, so maxAbs cannot be mistaken for max.
    const Case cases[] = {
        {0, {nan, nan, nan, nan}, 0, 0, 0},
        {1, {-3, nan, nan, nan}, -3, -3, 3},
        {2, {1, -5, nan, nan}, 1, -5, 5},
        {3, {2, 7, -9, nan}, 7, -9, 9},
    };
    for (const Case& t : cases) {
        // -1 is not an expected result for n = 0, so the kernels have to store their 0. The local
        // lo and hi hide the file's constants of the same names.
        float max = -1, min = -1, lo = -1, hi = -1, maxAbs = -1;
        K::Max(t.data.data(), t.n, &max);
        K::Min(t.data.data(), t.n, &min);
        K::MinMax(t.data.data(), t.n, &lo, &hi);
        K::MaxAbs(t.data.data(), t.n, &maxAbs);
        // A NaN in the result fails here, as it compares unequal to every number.
        EXPECT_EQ(max, t.max) << t.n;
        EXPECT_EQ(min, t.min) << t.n;
        EXPECT_EQ(lo, t.min) << t.n;
        EXPECT_EQ(hi, t.max) << t.n;
        EXPECT_EQ(maxAbs, t.maxAbs) << t.n;
    }
}

TEST(YSSEKernels, ReductionLanesCombineAsPairs)
{
    // Lanes hold 1e8, 1, -1e8, 1 after one block of four: (l0 + l2) + (l1 + l3) keeps both
    // ones, a running sum over the lanes in order would lose the first.
    alignas(16) float data[4] = {1e8f, 1.0f, -1e8f, 1.0f};
    // Floats near 1e8 are 8 apart, so 1e8 + 1 is 1e8 again. Added in order, the lanes would give
    // 1; paired, they give 0 + 2 = 2.
    float sum = 0;
    K::Sum(data, 4, &sum);
    EXPECT_EQ(sum, 2.0f);
}

TEST(YSSEKernels, ConversionsRoundWrapAndClip)
{
    // The rows with halves, 2.5 to 2 and -3.5 to -4, hold only in the round-to-nearest mode, so
    // the mode is verified first.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        // lo and hi apply to src before the multiplication by scale: 0.75 is clipped to 0.5 and
        // then becomes 50, while the unclipped routines give 75.
        float src, scale, lo, hi;
        int32_t int32, int32Clipped;
        // The unclipped 16-bit result keeps the low half of the 32-bit one: 40000 - 65536 =
        // -25536.
        int16_t int16, int16Clipped;
    };
    // Values that do not fit 32 bits, and NaN, convert to INT32_MIN, whose low 16 bits are 0. The
    // limits of 4e9 are themselves beyond 32 bits, so clipping does not change those rows. A
    // clipped NaN comes out as lo, here -1.
    const Case cases[] = {
        {"low 16 bits, clipped to hi", 40000.0f, 1, -32768, 32767, 40000, 32767, -25536, 32767},
        {"halves round to even", 2.5f, 1, -10, 10, 2, 2, 2, 2},
        {"negative halves", -3.5f, 1, -10, 10, -4, -4, -4, -4},
        {"scale after clipping", 0.75f, 100, -0.5f, 0.5f, 75, 50, 75, 50},
        {"beyond 32 bits", 3e9f, 1, -4e9f, 4e9f, INT32_MIN, INT32_MIN, 0, 0},
        {"NaN", nan, 1, -1, 1, INT32_MIN, -1, 0, -1},
        {"below 32 bits", -3e9f, 1, -4e9f, 4e9f, INT32_MIN, INT32_MIN, 0, 0},
    };
    for (const Case& t : cases) {
        for (int n : {1, 7}) {  // a single element, and four in a block besides
            // The arrays get offsets derived from off in different ways. For off = 1 the source is
            // at 1, d32 at 2, c32 at 1, d16 at 3 and c16 at 2, so source and destination are tried
            // both alike and apart.
            for (int off = 0; off < 4; ++off) {
                YFramedArray<float> src(n, off);
                YFramedArray<int32_t> d32(n, (off + 1) % 4), c32(n, off);
                YFramedArray<int16_t> d16(n, (off + 2) % 4), c16(n, 3 - off);
                for (int i = 0; i < n; ++i)
                    src[i] = t.src;
                K::FloatToInt32(d32.data(), src.data(), n, t.scale);
                K::FloatToInt32Clipped(c32.data(), src.data(), n, t.scale, t.lo, t.hi);
                K::FloatToInt16(d16.data(), src.data(), n, t.scale);
                K::FloatToInt16Clipped(c16.data(), src.data(), n, t.scale, t.lo, t.hi);
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(d32[i], t.int32) << t.what << " [" << i << "]";
                    EXPECT_EQ(c32[i], t.int32Clipped) << t.what << " [" << i << "]";
                    EXPECT_EQ(d16[i], t.int16) << t.what << " [" << i << "]";
                    EXPECT_EQ(c16[i], t.int16Clipped) << t.what << " [" << i << "]";
                }
                EXPECT_TRUE(d32.FrameIntact() && c32.FrameIntact() && d16.FrameIntact() &&
                            c16.FrameIntact() && src.FrameIntact())
                    << t.what;
            }
        }
    }
}

TEST(YSSEKernels, IntegerToFloatAtEveryLengthAndAlignment)
{
    std::mt19937 random(7);
    // The full range includes integers beyond 2^24, which a float cannot all hold, so the
    // conversion itself has to round.
    std::uniform_int_distribution<int32_t> any32(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> any16(-32768, 32767);
    const float scale = 1.0f / 32768;
    for (int n : kFramedArrayLengths) {
        // off packs two offsets, the source's in the low two bits and the destination's in the
        // high two: 6 means source 2 and destination 1.
        for (int off = 0; off < 16; ++off) {
            YFramedArray<int16_t> s16(n, off & 3);
            YFramedArray<int32_t> s32(n, off & 3);
            YFramedArray<float> d16(n, off >> 2), d32(n, off >> 2);
            for (int i = 0; i < n; ++i) {
                s16[i] = int16_t(any16(random));
                s32[i] = any32(random);
            }
            K::Int16ToFloat(d16.data(), s16.data(), n, scale);
            K::Int32ToFloat(d32.data(), s32.data(), n, 3.0f);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(d16[i], float(s16[i]) * scale) << n << " " << i;
                // Equality demands the same two roundings as the scalar expression. 16777217 first
                // becomes 16777216 and then 50331648; multiplying before rounding would give
                // 50331652.
                ASSERT_EQ(d32[i], float(s32[i]) * 3.0f) << n << " " << i;
            }
            ASSERT_TRUE(d16.FrameIntact() && d32.FrameIntact() && s16.FrameIntact() &&
                        s32.FrameIntact());
        }
    }
}

TEST(YSSEKernels, ComplexRoutines)
{
    // Has to run before the flag is read. Without SSE3 the SSE3 routine must not be called, as the
    // processor could not execute its instructions.
    YDetectCPUFeatures();
    bool sse3 = YProcessorFeatures.sse3;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> real(-2.0f, 2.0f);
    for (int n : kFramedArrayLengths) {
        for (int off = 0; off < 8; ++off) {
            // n complex numbers take 2 * n floats, real and imaginary parts alternating; mag holds
            // one float per number.
            YFramedArray<float> a(2 * n, off & 3), b(2 * n, (off + 1) & 3), mul(2 * n, off >> 1),
                add(2 * n, (off + 2) & 3), add3(2 * n, off & 3), mag(n, (off + 3) & 3);
            for (int i = 0; i < 2 * n; ++i) {
                a[i] = real(random);
                b[i] = real(random);
                mul[i] = real(random);
                // add and add3 start out equal, so the two multiply-add routines can be compared
                // directly.
                add[i] = add3[i] = real(random);
            }
            // A marker no result can reach: with parts between -2 and 2 a magnitude is at most
            // about 2.83.
            for (int i = 0; i < n; ++i)
                mag[i] = 99.0f;
            std::vector<float> before = add.Values();
            K::ComplexMultiply(mul.data(), a.data(), b.data(), n);
            K::ComplexMultiplyAdd(add.data(), a.data(), b.data(), n);
            if (sse3)
                K::ComplexMultiplyAddSSE3(add3.data(), a.data(), b.data(), n);
            K::ComplexMagnitude(mag.data(), a.data(), n);
            for (int k = 0; k < n; ++k) {
                double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
                // (ar + i ai)(br + i bi): for 1 + 2i and 3 + 4i this gives -5 + 10i.
                double re = ar * br - ai * bi, im = ar * bi + ai * br;
                // Sums the magnitudes of all four products, so one bound serves both the real and
                // the imaginary part.
                double s = 2 * (std::fabs(ar * br) + std::fabs(ai * bi) + std::fabs(ar * bi) + std::fabs(ai * br));
                ASSERT_TRUE(Close(mul[2 * k], {re, s})) << n << " " << k;
                ASSERT_TRUE(Close(mul[2 * k + 1], {im, s})) << n << " " << k;
                double s2 = s + 2 * (std::fabs(before[size_t(2 * k)]) + std::fabs(before[size_t(2 * k + 1)]));
                ASSERT_TRUE(Close(add[2 * k], {before[size_t(2 * k)] + re, s2})) << n << " " << k;
                ASSERT_TRUE(Close(add[2 * k + 1], {before[size_t(2 * k + 1)] + im, s2})) << n << " " << k;
                if (sse3) {
                    // No tolerance here: the SSE3 routine must return exactly what the plain one
                    // does.
                    ASSERT_EQ(add3[2 * k], add[2 * k]) << n << " " << k;
                    ASSERT_EQ(add3[2 * k + 1], add[2 * k + 1]) << n << " " << k;
                }
                // For n = 7 the first four magnitudes are computed and the last three keep the
                // marker. A caller has to handle the remainder itself.
                if (k < n - n % 4)
                    ASSERT_TRUE(Close(mag[k], {std::hypot(ar, ai), 2 * (ar * ar + ai * ai) + 2}))
                        << n << " " << k;
                else
                    ASSERT_EQ(mag[k], 99.0f) << "only whole groups of four: n=" << n;
            }
            ASSERT_TRUE(a.FrameIntact() && b.FrameIntact() && mul.FrameIntact() &&
                        add.FrameIntact() && add3.FrameIntact() && mag.FrameIntact());
        }
    }
}

TEST(YSSEKernels, TableReadersFollowTheHermiteCurve)
{
    // 40 table values with one before index 0 and two after maxIndex 36.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<int16_t> ints(41);
    std::vector<float> floats(41);
    for (size_t i = 0; i < ints.size(); ++i) {
        ints[i] = int16_t(any(random));
        floats[i] = ints[i] / 1000.0f;
    }
    // The vectors hold 41 entries and the kernels get a pointer to the second, so the indices -1
    // to 39 exist. At the highest base index, 37, the curve reads 36 to 39 and so ends on the last
    // entry.
    const int maxIndex = 37;
    // The curve passes through y0 at f = 0 and y1 at f = 1. Halfway the weights are 0.5 for y0 and
    // y1, 0.125 for m0 and -0.125 for m1.
    auto hermite = [](double ym, double y0, double y1, double y2, double f) {
        // h00 y0 + h10 m0 + h01 y1 + h11 m1 with the slopes (y1 - ym) / 2, (y2 - y0) / 2
        double m0 = (y1 - ym) / 2, m1 = (y2 - y0) / 2;
        double f2 = f * f, f3 = f2 * f;
        return (2 * f3 - 3 * f2 + 1) * y0 + (f3 - 2 * f2 + f) * m0 + (-2 * f3 + 3 * f2) * y1 +
               (f3 - f2) * m1;
    };
    // A fractional step, whole steps that keep the fraction at 0.25, and a standing position that
    // reads the same point 120 times.
    for (double step : {0.37, 1.0, 0.0}) {
        const double pos = 0.25;
        const int n = 120;  // runs past maxIndex, where the index is held
        YFramedArray<float> cf(n, 1), ci(n, 2), li(n, 3);
        K::CubicReadFloat(&pos, &step, n, floats.data() + 1, cf.data(), maxIndex);
        K::CubicReadInt16(&pos, &step, n, ints.data() + 1, ci.data(), maxIndex);
        K::LinearReadInt16(&pos, &step, n, ints.data() + 1, li.data(), maxIndex);
        double p = pos;
        for (int k = 0; k < n; ++k, p += step) {
            int i = std::min(int(p), maxIndex);
            // Only the index is held at maxIndex; the fraction keeps growing. With step 1 the last
            // position is 119.25, so f is 82.25 and the curve is extrapolated.
            double f = p - i;
            // Shifts by one, matching the data() + 1 given to the kernels, so that j = -1 is the
            // first entry.
            auto at = [&](const auto& table, int j) { return double(table[size_t(j + 1)]); };
            double hf = hermite(at(floats, i - 1), at(floats, i), at(floats, i + 1), at(floats, i + 2), f);
            // The int16 readers scale their output by 1/32768; the float reader returns table
            // units.
            double hi16 = hermite(at(ints, i - 1), at(ints, i), at(ints, i + 1), at(ints, i + 2), f) / 32768;
            double lin = ((1 - f) * at(ints, i) + f * at(ints, i + 1)) / 32768;
            // Grows with the cube of f, like the curve's highest term: about 1e-9 near the table,
            // but about 5.6e-4 at f = 82.25.
            double tolerance = 1e-9 * (1 + f * f * f);
            ASSERT_NEAR(cf[k], float(hf), std::fabs(hf) * 1.2e-7 + tolerance * 1e3) << step << " " << k;
            ASSERT_NEAR(ci[k], float(hi16), std::fabs(hi16) * 1.2e-7 + tolerance) << step << " " << k;
            ASSERT_NEAR(li[k], float(lin), std::fabs(lin) * 1.2e-7 + tolerance) << step << " " << k;
        }
        EXPECT_EQ(pos, 0.25) << "the position is not written back";
        EXPECT_TRUE(cf.FrameIntact() && ci.FrameIntact() && li.FrameIntact());
    }
}

TEST(YSSEKernels, FiltersWithZeroCoefficientsOutputTheDenormalGuard)
{
    // The huge value is still finite, so multiplied by a zero coefficient it gives 0 and leaves no
    // trace in the output.
    const float inF[5] = {1, -2, 3, 1e30f, 0};
    const double inD[5] = {1, -2, 3, 1e30, 0};
    float coefF[5] = {};
    double coefD[5] = {};
    // Stale values in the state show that old history, too, is cancelled by zero coefficients.
    float stateF[4] = {9, 9, 9, 9};
    double stateD[4] = {9, 9, 9, 9}, stateIO[4] = {9, 9, 9, 9};
    float outF[5], outD[5];
    double outIO[5];
    K::Biquad(coefF, stateF, inF, outF, 5);
    K::BiquadDouble(coefD, stateD, inF, outD, 5);
    K::BiquadDoubleIO(coefD, stateIO, inD, outIO, 5);
    for (int i = 0; i < 5; ++i) {
        // With every product 0, what remains is the constant the filters add to each sample.
        EXPECT_EQ(outF[i], 1e-15f);
        EXPECT_EQ(outD[i], float(1e-15));
        EXPECT_EQ(outIO[i], 1e-15);
    }
    // (x[n-1], y[n-1], x[n], y[n]) after the last sample
    EXPECT_EQ(stateF[0], 1e30f);
    EXPECT_EQ(stateF[1], 1e-15f);
    EXPECT_EQ(stateF[2], 0.0f);
    EXPECT_EQ(stateF[3], 1e-15f);
    // The last two inputs were 1e30 and 0, so they are what the state must hold, the older one
    // first.
    EXPECT_EQ(stateIO[0], 1e30);
    EXPECT_EQ(stateIO[2], 0.0);
}

TEST(YSSEKernels, BiquadsMatchTheDirectForm)
{
    // A low-pass biquad: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, in the kernels' order
    // k0 = b0, k1 = b2, k2 = -a2, k3 = b1, k4 = -a1.
    const double b0 = 0.0675, b1 = 0.135, b2 = 0.0675, a1 = -1.143, a2 = 0.4128;
    // The feedback coefficients are stored negated, so -a1 is 1.143 and -a2 is -0.4128. The order
    // differs from the usual b0, b1, b2, and a caller has to follow it.
    const double coefD[5] = {b0, b2, -a2, b1, -a1};
    const float coefF[5] = {float(b0), float(b2), float(-a2), float(b1), float(-a1)};
    const int n = 500;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> real(-1.0f, 1.0f);
    std::vector<float> in(n);
    std::vector<double> inD(n);
    for (int i = 0; i < n; ++i)
        inD[size_t(i)] = in[size_t(i)] = real(random);
    // Two calls of half the length: the state carries the recursion across them.
    float stateF[4] = {}, outF[n];
    double stateD[4] = {}, stateIO[4] = {}, outIO[n];
    float outD[n];
    // The halves start at 0 and 250. A kernel that failed to save or reload its state would go
    // wrong from sample 250 on.
    for (int half = 0; half < 2; ++half) {
        int at = half * n / 2;
        K::Biquad(coefF, stateF, in.data() + at, outF + at, n / 2);
        K::BiquadDouble(coefD, stateD, in.data() + at, outD + at, n / 2);
        K::BiquadDoubleIO(coefD, stateIO, inD.data() + at, outIO + at, n / 2);
    }
    // Zero history, like the zeroed state arrays given to the kernels.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < n; ++i) {
        double x = in[size_t(i)];
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to be moved before the newer one is replaced, or both would hold the
        // current sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // The bounds follow the precision: double throughout, then double with float output, then
        // a recursion in float, whose rounding feeds back. The 1e-15 the kernels add is far below
        // all three.
        ASSERT_NEAR(outIO[i], y, 1e-12) << i;
        ASSERT_NEAR(outD[i], y, 1e-6) << i;
        ASSERT_NEAR(outF[i], y, 1e-5) << i;
    }
}

TEST(YSSEKernels, PolynomialRunsAdvanceByAddition)
{
    // Coefficients run from the highest power down to the constant, as the reference below applies
    // them.
    const double cubic[4] = {0.5, -1.25, 2.0, 0.75};
    const double quadratic[3] = {-0.5, 3.0, 1.0};
    const double fourth[5] = {0.125, -0.5, 0.25, 1.5, -2.0};
    const double bezier[3] = {0.3, -0.7, 1.2};
    // The fourth entry has to be the reciprocal of the third: 1 / 0.8 = 1.25.
    const double root[4] = {0.1, 0.4, 0.8, 1.25};  // t0, D, g, 1/g
    const double x0 = -1.5, dx = 0.013;
    const int n = 300;
    // The rows are cubic, quadratic, fourth order and Bezier, the same order as in want below, so
    // k in a failure message tells the curve.
    double outD[4][n];
    float outF[4][n];
    K::CubicFillDoubles(cubic, outD[0], &x0, &dx, n);
    K::CubicFillFloats(cubic, outF[0], &x0, &dx, n);
    K::QuadraticFillDoubles(quadratic, outD[1], &x0, &dx, n);
    K::QuadraticFillFloats(quadratic, outF[1], &x0, &dx, n);
    K::FourthOrderFillDoubles(fourth, outD[2], &x0, &dx, n);
    K::FourthOrderFillFloats(fourth, outF[2], &x0, &dx, n);
    K::BezierFillDoubles(bezier, root, outD[3], &x0, &dx, n);
    K::BezierFillFloats(bezier, root, outF[3], &x0, &dx, n);
    double x = x0;
    for (int i = 0; i < n; ++i, x += dx) {
        // Solves for the curve parameter t at this x. A negative radicand counts as 0: at x = -1.5
        // it is -0.8, so t stays at t0 = 0.1 until x passes -0.5, from element 77 on.
        double t = std::sqrt(std::max(root[2] * x + root[1], 0.0)) * root[3] + root[0];
        const double want[4] = {
            cubic[0] * x * x * x + cubic[1] * x * x + cubic[2] * x + cubic[3],
            quadratic[0] * x * x + quadratic[1] * x + quadratic[2],
            fourth[0] * x * x * x * x + fourth[1] * x * x * x + fourth[2] * x * x + fourth[3] * x + fourth[4],
            bezier[0] * t * t + bezier[1] * t + bezier[2],
        };
        for (int k = 0; k < 4; ++k) {
            ASSERT_NEAR(outD[k][i], want[k], 1e-12) << k << " " << i;
            // The float bound is relative for large values and absolute near zero, where a
            // relative one would shrink to nothing.
            ASSERT_NEAR(outF[k][i], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k << " " << i;
        }
    }
}
