/*
 * Turns an envelope's points into a list of formula items and evaluates it at single positions or
 * over evenly spaced samples. Build lays down a constant, one item per segment and a closing
 * constant, then completes the smooth segments and inserts transitions at the points. An item
 * stores where it ends and takes over where the one before it ended. GetValue and the fills share
 * a cursor, segmentIndex, that they move forward only; call SeekBack before evaluating at an
 * earlier x.
 */
#include "editors/YEnvelopeComputer.h"

#include "editors/YCPUFeatures.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeData.h"
#include "editors/YSSEKernels.h"
#include "editors/YVectorOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Close to the largest double, so the closing constant covers practically every x.
constexpr double kLastEnd = 1.7e308;
// The numeric slopes multiply by 1e10, the reciprocal of this step; change both together.
constexpr double kDerivativeStep = 1e-10;

using Wide = long double;

// floor(v), plus one when the fraction is at least 0.5.
double RoundHalfUp(double v) noexcept
{
    // Ties go upwards for negative numbers too: 2.5 gives 3, while -2.5 has floor -3 and fraction
    // 0.5 and gives -2.
    double f = std::floor(v);
    return v - f >= 0.5 ? f + 1 : f;
}

// A count or caption number from a double: NaN gives 0, the magnitude stays below 2^30.
int ToInt(double v) noexcept
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1073741824.0, 1073741824.0));
}

void FillValue(float* out, int n, double value)
{
    YSignalFill(out, n, float(value));
}

void FillValue(double* out, int n, double value)
{
    std::fill_n(out, n, value);
}

// Stairs and pulses: runs of one level, each up to the sample at or after the next boundary.
template <class T, class Level>
void RunFill(T* out, double x0, double dx, int n, double x1, double width, double invWidth,
             Level level)
{
    double x = x0;
    while (n > 0) {
        // j numbers the run that holds x. Its sample count is the whole steps to the next boundary
        // plus one: with x1 = 0, width = 1 and dx = 0.3 that is trunc(3.33) + 1 = 4 samples, 0 to
        // 0.9. A sample exactly on the boundary keeps the earlier level.
        double j = std::trunc((x - x1) * invWidth);
        double runLength = std::trunc((x1 + (j + 1) * width - x) / dx) + 1;
        // At least one sample per pass guarantees that the loop ends, even if rounding gives a
        // smaller count. Comparing with n in double keeps the cast in range.
        int run = runLength >= 1 ? (runLength < n ? int(runLength) : n) : 1;
        FillValue(out, run, level(j));
        x += run * dx;
        out += run;
        n -= run;
    }
}

// The positions accumulated by addition, one value per sample.
template <class T, class F> void PointFill(T* out, double x0, double dx, int n, F f)
{
    double x = x0;
    for (int i = 0; i < n; ++i, x += dx)
        out[i] = T(f(x));
}

Wide QuadraticAt(const YEnvelopeComputer::QuadraticCoefficients& q, Wide x) noexcept
{
    return (q.a * x * x + q.b * x) + q.c;
}

Wide FourthOrderAt(const YEnvelopeComputer::FourthOrderCoefficients& q, Wide x) noexcept
{
    Wide x2 = x * x;
    return ((q.a3 * x2 * x + q.a4 * x2 * x2) + q.a2 * x2) + q.a1 * x + q.a0;
}

Wide CubicAt(const YEnvelopeComputer::CubicCoefficients& q, Wide x) noexcept
{
    Wide x2 = x * x;
    return ((q.A * x * x2 + q.B * x2) + q.C * x) + q.D;
}

Wide BezierAt(const YEnvelopeComputer::BezierCoefficients& q, Wide x) noexcept
{
    if (q.linear)
        return q.A * x * x + q.B * x + q.C;
    // Solves x(t) = x for t, then evaluates y(t). Control x positions 0, 0.25 and 1 give g = 0.5,
    // t0 = -0.5 and D = 0.0625; at x = 1 the root is 0.75, times invG = 2 is 1.5, so t = 1. The
    // limit at 0 keeps positions just outside the curve from giving NaN.
    Wide t = q.t0 + std::sqrt(std::max<Wide>(q.g * x + q.D, 0)) * q.invG;
    return q.A * t * t + q.B * t + q.C;
}

// The block evaluators take their coefficients as arrays.
struct QuadraticArray {
    // The kernels receive this order: highest power first, the constant term last.
    double v[3];
    explicit QuadraticArray(const YEnvelopeComputer::QuadraticCoefficients& q) noexcept
        : v{q.a, q.b, q.c} {}
};
struct FourthOrderArray {
    double v[5];
    explicit FourthOrderArray(const YEnvelopeComputer::FourthOrderCoefficients& q) noexcept
        : v{q.a4, q.a3, q.a2, q.a1, q.a0} {}
};
struct CubicArray {
    double v[4];
    explicit CubicArray(const YEnvelopeComputer::CubicCoefficients& q) noexcept
        : v{q.A, q.B, q.C, q.D} {}
};
// Splits the coefficients as the Bezier kernels take them: the polynomial in t, and the values
// that turn x into t. Meaningful only when q.linear is 0.
struct BezierArrays {
    double coef[3];
    double root[4];
    explicit BezierArrays(const YEnvelopeComputer::BezierCoefficients& q) noexcept
        : coef{q.A, q.B, q.C}, root{q.t0, q.D, q.g, q.invG} {}
};

void KernelFill(const QuadraticArray& q, double* out, double x0, double dx, int n)
{
    YSSEKernels::QuadraticFillDoubles(q.v, out, &x0, &dx, n);
}
void KernelFill(const QuadraticArray& q, float* out, double x0, double dx, int n)
{
    YSSEKernels::QuadraticFillFloats(q.v, out, &x0, &dx, n);
}
void KernelFill(const FourthOrderArray& q, double* out, double x0, double dx, int n)
{
    YSSEKernels::FourthOrderFillDoubles(q.v, out, &x0, &dx, n);
}
void KernelFill(const FourthOrderArray& q, float* out, double x0, double dx, int n)
{
    YSSEKernels::FourthOrderFillFloats(q.v, out, &x0, &dx, n);
}
void KernelFill(const CubicArray& q, double* out, double x0, double dx, int n)
{
    YSSEKernels::CubicFillDoubles(q.v, out, &x0, &dx, n);
}
void KernelFill(const CubicArray& q, float* out, double x0, double dx, int n)
{
    YSSEKernels::CubicFillFloats(q.v, out, &x0, &dx, n);
}
// A linear-flag Bezier holds a quadratic in x.
template <class T>
void KernelFill(const YEnvelopeComputer::BezierCoefficients& q, T* out, double x0, double dx,
                int n)
{
    // Has to be tested before BezierArrays is built, because the linear set-up does not assign t0,
    // D and invG.
    if (q.linear) {
        KernelFill(QuadraticArray({q.A, q.B, q.C}), out, x0, dx, n);
        return;
    }
    BezierArrays arrays(q);
    if constexpr (std::is_same_v<T, float>)
        YSSEKernels::BezierFillFloats(arrays.coef, arrays.root, out, &x0, &dx, n);
    else
        YSSEKernels::BezierFillDoubles(arrays.coef, arrays.root, out, &x0, &dx, n);
}

// One value through the block evaluator, so single values and runs agree.
template <class Q> double KernelValue(const Q& q, double x)
{
    double value = 0;
    KernelFill(q, &value, x, 1.0, 1);
    return value;
}

// The fourth-order shape f(t) for a curvature: f(0) = 0, f(1) = 1.
YEnvelopeComputer::FourthOrderCoefficients FourthOrderShape(double c) noexcept
{
    YEnvelopeComputer::FourthOrderCoefficients q;
    q.a4 = c;
    // Positive c gives c t^4 + (1 - c) t. The other branch is that curve given half a turn about
    // (0.5, 0.5): at t = 0.5, c = 1 gives 0.0625 and c = -1 gives 0.9375. c = 0 is the straight
    // line. Coefficients not assigned here must start at 0.
    if (c > 0) {
        q.a1 = 1 - c;
    } else {
        q.a3 = -4 * c;
        q.a2 = 6 * c;
        q.a1 = 1 - 3 * c;
    }
    return q;
}

YEnvelopeComputer::FourthOrderCoefficients MappedFourthOrder(double c, const YVector2D& L,
                                                             const YVector2D& R) noexcept
{
    YEnvelopeComputer::FourthOrderCoefficients q = FourthOrderShape(c);
    q.MapToSegment(L, R);
    return q;
}

double FourthOrderSlope(const YEnvelopeComputer::FourthOrderCoefficients& q, double x) noexcept
{
    double x2 = x * x;
    return x2 * (x * 4 * q.a4) + x2 * 3 * q.a3 + x * 2 * q.a2 + q.a1;
}

} // namespace

// ---- coefficient set-ups ----

void YEnvelopeComputer::FourthOrderCoefficients::MapToSegment(const YVector2D& L,
                                                              const YVector2D& R) noexcept
{
    // With t = (x - L.x) h, the d values are coefficients in x - L.x; the lines after them expand
    // to powers of x. For the shape t from (2, 10) to (4, 20), d1 = a1 = 5 and a0 = 10 - 10 = 0,
    // so y = 5x. L.x and R.x must differ.
    double dy = R.y - L.y;
    double h = 1 / (R.x - L.x);
    double e = -L.x;
    double d4 = a4 * dy * h * h * h * h;
    double d3 = a3 * dy * h * h * h;
    double d2 = a2 * dy * h * h;
    double d1 = a1 * dy * h;
    double e2 = e * e, e3 = e2 * e, e4 = e3 * e;
    double shift = a0;
    a4 = d4;
    a3 = d3 + 4 * d4 * e;
    a2 = d2 + 6 * d4 * e2 + 3 * d3 * e;
    a1 = d1 + 2 * d2 * e + 3 * d3 * e2 + 4 * d4 * e3;
    a0 = L.y + shift * dy + d4 * e4 + d3 * e3 + d2 * e2 + d1 * e;
}

void YEnvelopeComputer::BezierCoefficients::SetControlPoints(const YVector2D& P0,
                                                             const YVector2D& P1,
                                                             const YVector2D& P2) noexcept
{
    A = P0.y - 2 * P1.y + P2.y;
    B = 2 * (P1.y - P0.y);
    C = P0.y;
    g = P0.x - 2 * P1.x + P2.x;
    if (std::fabs(g) < 1e-10) {
        // x(t) is linear in t: y is a quadratic in x.
        linear = 1;
        // Substitutes t = (x - P0.x) h, so the three coefficients now belong to x and not to t;
        // P0.x and P2.x must differ.
        double h = 1 / (P2.x - P0.x);
        double e = -P0.x;
        double a = A * h * h;
        double b = B * h;
        C = C + a * e * e + b * e;
        B = b + 2 * a * e;
        A = a;
        return;
    }
    linear = 0;
    // x(t) = x has the roots t0 plus or minus sqrt(g x + D) / g. The plus sign gives t = 0 at P0
    // and t = 1 at P2 while P1.x lies between them.
    t0 = (P0.x - P1.x) / g;
    D = P1.x * P1.x - P0.x * P2.x;
    invG = 1 / g;
}

void YEnvelopeComputer::CubicCoefficients::SetHermite(const YVector2D& P1, double s1,
                                                      const YVector2D& P2, double s2) noexcept
{
    // In u = x - P1.x the cubic is P1.y + s1 u + d u^2 + e u^3, with d and e chosen to reach P2
    // with slope s2. From (0, 0) to (1, 1) with both slopes 0, d = 3 and e = -2. dx must not be 0.
    double dx = P2.x - P1.x;
    double dy = P2.y - P1.y;
    double d = (3 * dy - dx * (2 * s1 + s2)) / (dx * dx);
    double e = (dy - dx * dx * d - dx * s1) / (dx * dx * dx);
    double x1 = P1.x;
    A = e;
    B = d - 3 * e * x1;
    C = s1 - 2 * d * x1 + 3 * e * x1 * x1;
    D = P1.y - s1 * x1 + d * x1 * x1 - x1 * (e * x1 * x1);
}

// ---- Item ----

void YEnvelopeComputer::Item::FillFloats(float*, double, double, int) const {}
// The base fills write nothing: an item type that overrides only one of them leaves the caller's
// buffer unchanged in the other.
void YEnvelopeComputer::Item::FillDoubles(double*, double, double, int) const {}
double YEnvelopeComputer::Item::GetValue(double) const { return 0; }

double YEnvelopeComputer::Item::GetLeftDerivative(double x) const
{
    // Fallback for items without an exact slope. The second read lies before x, so at a segment's
    // start it falls outside the segment and GetValue must cope with that.
    double here = GetValue(x);
    return (here - GetValue(x - kDerivativeStep)) * 1e10;
}

double YEnvelopeComputer::Item::GetRightDerivative(double x) const
{
    double there = GetValue(x + kDerivativeStep);
    return (there - GetValue(x)) * 1e10;
}

// ---- constant and linear ----

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemConstant::Clone() const
{
    return std::make_unique<ItemConstant>(*this);
}
void YEnvelopeComputer::ItemConstant::FillFloats(float* out, double, double, int n) const
{
    if (n > 0)
        FillValue(out, n, value);
}
void YEnvelopeComputer::ItemConstant::FillDoubles(double* out, double, double, int n) const
{
    if (n > 0)
        FillValue(out, n, value);
}
double YEnvelopeComputer::ItemConstant::GetValue(double) const { return value; }
double YEnvelopeComputer::ItemConstant::GetLeftDerivative(double) const { return 0; }
double YEnvelopeComputer::ItemConstant::GetRightDerivative(double) const { return 0; }

YEnvelopeComputer::ItemLinear::ItemLinear(double x1, double y1, double x2, double y2) noexcept
    : Item(x2)
{
    // Slope and intercept refer to absolute x: (2, 1) to (4, 5) gives slope 2 and intercept -3.
    // Equal x values would divide by zero; Build handles those segments separately.
    slope = (y2 - y1) / (x2 - x1);
    intercept = y1 - slope * x1;
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemLinear::Clone() const
{
    return std::make_unique<ItemLinear>(*this);
}

namespace {
// The value is accumulated, not the position.
template <class T> void LinearFill(T* out, double v, double step, int n)
{
    for (int i = 0; i < n; ++i, v += step)
        out[i] = T(v);
}
} // namespace

void YEnvelopeComputer::ItemLinear::FillFloats(float* out, double x0, double dx, int n) const
{
    LinearFill(out, slope * x0 + intercept, dx * slope, n);
}
void YEnvelopeComputer::ItemLinear::FillDoubles(double* out, double x0, double dx, int n) const
{
    LinearFill(out, slope * x0 + intercept, dx * slope, n);
}
double YEnvelopeComputer::ItemLinear::GetValue(double x) const { return slope * x + intercept; }
double YEnvelopeComputer::ItemLinear::GetLeftDerivative(double) const { return slope; }
double YEnvelopeComputer::ItemLinear::GetRightDerivative(double) const { return slope; }

// ---- power curve ----

YEnvelopeComputer::ItemExponencial::ItemExponencial(const YVector2D& L, const YVector2D& R,
                                                     double c) noexcept
    : Item(R.x), minusX1(-L.x), invDx(1 / (R.x - L.x)), y1(L.y), dy(R.y - L.y), k(std::exp(3 * c)),
      invK(1 / k)
{
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemExponencial::Clone() const
{
    return std::make_unique<ItemExponencial>(*this);
}
// Computes 1 - (1 - t^k)^(1/k) of the height, with k = exp(3c); c = 0 gives k = 1, a straight
// line. At t = 0.5, k = 2 gives a = 0.25, b about 0.866 and a result of 0.134, while k = 0.5 gives
// about 0.914.
double YEnvelopeComputer::ItemExponencial::GetValue(double x) const
{
    // The numeric slopes read just outside the segment, where t^k has no real value.
    double t = (x + minusX1) * invDx;
    // A position beyond an end thus gets that end's y, and NaN, failing the comparison, counts as
    // 0.
    t = t > 0 ? std::min(t, 1.0) : 0.0;
    double a = std::pow(t, k);
    double b = std::pow(std::max(1 - a, 0.0), invK);
    return y1 + dy * (1 - b);
}
void YEnvelopeComputer::ItemExponencial::FillFloats(float* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return GetValue(x); });
}
void YEnvelopeComputer::ItemExponencial::FillDoubles(double* out, double x0, double dx,
                                                     int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return GetValue(x); });
}

// ---- stairs and pulses ----

YEnvelopeComputer::ItemStairs::ItemStairs(const YVector2D& L, const YVector2D& R, double c) noexcept
    : Item(R.x), x1(L.x), y1(L.y)
{
    int s = YEnvelopeStepCount(c);
    // The last level stays one height short of R.y, which the next item supplies. From (0, 0) to
    // (1, 1) with c = 0.25 there are 4 steps, at 0, 0.25, 0.5 and 0.75.
    width = (R.x - L.x) / s;
    invWidth = 1 / width;
    height = (R.y - L.y) / s;
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemStairs::Clone() const
{
    return std::make_unique<ItemStairs>(*this);
}
double YEnvelopeComputer::ItemStairs::GetValue(double x) const
{
    return y1 + std::trunc((x - x1) * invWidth) * height;
}
void YEnvelopeComputer::ItemStairs::FillFloats(float* out, double x0, double dx, int n) const
{
    RunFill(out, x0, dx, n, x1, width, invWidth, [this](double j) { return y1 + j * height; });
}
void YEnvelopeComputer::ItemStairs::FillDoubles(double* out, double x0, double dx, int n) const
{
    RunFill(out, x0, dx, n, x1, width, invWidth, [this](double j) { return y1 + j * height; });
}
double YEnvelopeComputer::ItemStairs::GetLeftDerivative(double) const { return 0; }
double YEnvelopeComputer::ItemStairs::GetRightDerivative(double) const { return 0; }

YEnvelopeComputer::ItemPulses::ItemPulses(const YVector2D& L, const YVector2D& R, double c) noexcept
    : Item(R.x), x1(L.x)
{
    // The sign of c chooses the level that comes first: positive starts at R.y, zero and negative
    // at L.y. Its size only sets the count.
    bool rightFirst = c - 1e-20 > 0;
    first = rightFirst ? R.y : L.y;
    second = rightFirst ? L.y : R.y;
    int s = YEnvelopeStepCount(c);
    // Each pulse has two halves, one per level: 4 pulses over a width of 1 make half periods of
    // 0.125.
    halfPeriod = (R.x - L.x) / (2.0 * s);
    invHalfPeriod = 1 / halfPeriod;
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemPulses::Clone() const
{
    return std::make_unique<ItemPulses>(*this);
}
namespace {
// Bit 0 of the integer j, negative j in two's complement.
bool IsOdd(double j) noexcept
{
    // fmod keeps the sign of j, -3 giving -1, so the test is against 0 and not 1.
    return std::fmod(j, 2.0) != 0;
}
} // namespace
double YEnvelopeComputer::ItemPulses::GetValue(double x) const
{
    return IsOdd(std::trunc((x - x1) * invHalfPeriod)) ? second : first;
}
void YEnvelopeComputer::ItemPulses::FillFloats(float* out, double x0, double dx, int n) const
{
    RunFill(out, x0, dx, n, x1, halfPeriod, invHalfPeriod,
            [this](double j) { return IsOdd(j) ? second : first; });
}
void YEnvelopeComputer::ItemPulses::FillDoubles(double* out, double x0, double dx, int n) const
{
    RunFill(out, x0, dx, n, x1, halfPeriod, invHalfPeriod,
            [this](double j) { return IsOdd(j) ? second : first; });
}
double YEnvelopeComputer::ItemPulses::GetLeftDerivative(double) const { return 0; }
double YEnvelopeComputer::ItemPulses::GetRightDerivative(double) const { return 0; }

// ---- quadratic ----

YEnvelopeComputer::ItemQuadratic::ItemQuadratic(const YVector2D& L, const YVector2D& R,
                                                 double c) noexcept
    : Item(R.x)
{
    double dx = R.x - L.x;
    double dy = R.y - L.y;
    // m is the starting slope, the chord's slope scaled by 1 - c, and a bends the curve so that it
    // still reaches R. From (0, 0) to (1, 1) with c = 0.5, both are 0.5 and the middle lies at
    // 0.375.
    double m = (dy / dx) * (1 - c);
    double a = (dy - m * dx) / (dx * dx);
    double e = -L.x;
    coef.a = a;
    coef.b = m + 2 * a * e;
    coef.c = L.y + a * e * e + m * e;
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemQuadratic::Clone() const
{
    return std::make_unique<ItemQuadratic>(*this);
}
double YEnvelopeComputer::ItemQuadratic::GetValue(double x) const
{
    return double(QuadraticAt(coef, x));
}
void YEnvelopeComputer::ItemQuadratic::FillFloats(float* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(QuadraticAt(coef, x)); });
}
void YEnvelopeComputer::ItemQuadratic::FillDoubles(double* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(QuadraticAt(coef, x)); });
}
double YEnvelopeComputer::ItemQuadratic::GetLeftDerivative(double x) const
{
    // Exact, and the same on both sides, as the polynomial has no corner.
    return 2 * coef.a * x + coef.b;
}
double YEnvelopeComputer::ItemQuadratic::GetRightDerivative(double x) const
{
    return 2 * coef.a * x + coef.b;
}

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemQuadraticSSE::Clone() const
{
    return std::make_unique<ItemQuadraticSSE>(*this);
}
double YEnvelopeComputer::ItemQuadraticSSE::GetValue(double x) const
{
    return KernelValue(QuadraticArray(coef), x);
}
void YEnvelopeComputer::ItemQuadraticSSE::FillFloats(float* out, double x0, double dx, int n) const
{
    KernelFill(QuadraticArray(coef), out, x0, dx, n);
}
void YEnvelopeComputer::ItemQuadraticSSE::FillDoubles(double* out, double x0, double dx,
                                                      int n) const
{
    KernelFill(QuadraticArray(coef), out, x0, dx, n);
}

// ---- fourth order ----

YEnvelopeComputer::ItemFourthOrder::ItemFourthOrder(const YVector2D& L, const YVector2D& R,
                                                     double c) noexcept
    : Item(R.x), coef(MappedFourthOrder(c, L, R))
{
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemFourthOrder::Clone() const
{
    return std::make_unique<ItemFourthOrder>(*this);
}
double YEnvelopeComputer::ItemFourthOrder::GetValue(double x) const
{
    return double(FourthOrderAt(coef, x));
}
void YEnvelopeComputer::ItemFourthOrder::FillFloats(float* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(FourthOrderAt(coef, x)); });
}
void YEnvelopeComputer::ItemFourthOrder::FillDoubles(double* out, double x0, double dx,
                                                     int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(FourthOrderAt(coef, x)); });
}
double YEnvelopeComputer::ItemFourthOrder::GetLeftDerivative(double x) const
{
    return FourthOrderSlope(coef, x);
}
double YEnvelopeComputer::ItemFourthOrder::GetRightDerivative(double x) const
{
    return FourthOrderSlope(coef, x);
}

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemFourthOrderSSE::Clone() const
{
    return std::make_unique<ItemFourthOrderSSE>(*this);
}
double YEnvelopeComputer::ItemFourthOrderSSE::GetValue(double x) const
{
    return KernelValue(FourthOrderArray(coef), x);
}
void YEnvelopeComputer::ItemFourthOrderSSE::FillFloats(float* out, double x0, double dx,
                                                       int n) const
{
    KernelFill(FourthOrderArray(coef), out, x0, dx, n);
}
void YEnvelopeComputer::ItemFourthOrderSSE::FillDoubles(double* out, double x0, double dx,
                                                        int n) const
{
    KernelFill(FourthOrderArray(coef), out, x0, dx, n);
}

// ---- double ----

YEnvelopeComputer::ItemDouble::ItemDouble(const YVector2D& L, const YVector2D& R, double c) noexcept
    : Item(R.x)
{
    // The halves meet at the chord's midpoint. Opposite curvatures make the second half the first
    // given half a turn about M, so their slopes agree there. From (0, 0) to (1, 1) with c = 1, x
    // = 0.25 gives 0.03125 and x = 0.75 gives 0.96875.
    YVector2D M{(L.x + R.x) * 0.5, (L.y + R.y) * 0.5};
    split = M.x;
    firstHalf = MappedFourthOrder(c, L, M);
    secondHalf = MappedFourthOrder(-c, M, R);
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemDouble::Clone() const
{
    return std::make_unique<ItemDouble>(*this);
}
double YEnvelopeComputer::ItemDouble::GetValue(double x) const
{
    return double(FourthOrderAt(x < split ? firstHalf : secondHalf, x));
}

namespace {
template <class T>
void DoubleFill(const YEnvelopeComputer::ItemDouble& item, T* out, double x0, double dx, int n)
{
    if (n <= 0)
        return;
    int k1 = 0;
    if (x0 < item.split) {
        // Samples up to the split: split = 0.5, x0 = 0 and dx = 0.2 give trunc(2.5) + 1 = 3, and
        // the second half starts at 0.6. A sample exactly on the split may go to the first half,
        // since both pass through the midpoint. dx must be positive, which Fill ensures.
        double count = std::trunc((item.split - x0) / dx) + 1;
        k1 = count < n ? int(count) : n;
        KernelFill(FourthOrderArray(item.firstHalf), out, x0, dx, k1);
    }
    if (k1 < n)
        KernelFill(FourthOrderArray(item.secondHalf), out + k1, x0 + k1 * dx, dx, n - k1);
}
} // namespace

void YEnvelopeComputer::ItemDouble::FillFloats(float* out, double x0, double dx, int n) const
{
    DoubleFill(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemDouble::FillDoubles(double* out, double x0, double dx, int n) const
{
    DoubleFill(*this, out, x0, dx, n);
}

// ---- Bezier ----

YEnvelopeComputer::ItemBezier::ItemBezier(const YVector2D& L, const YVector2D& R, double cx,
                                           double c) noexcept
    : Item(R.x)
{
    double dx = R.x - L.x;
    double dy = R.y - L.y;
    // Maps cx and c from -1..1 to 0..1 of the segment's box. From (0, 0) to (4, 2), cx = 0.5 and c
    // = -0.5 put P1 at (3, 0.5); both 0 give a straight line. Within that range P1.x stays between
    // the ends, so each x of the segment has one t.
    YVector2D P1{L.x + dx * (cx + 1) * 0.5, L.y + dy * (c + 1) * 0.5};
    coef.SetControlPoints(L, P1, R);
}
YEnvelopeComputer::ItemBezier::ItemBezier(double end, const YVector2D& P0, const YVector2D& P1,
                                           const YVector2D& P2) noexcept
    : Item(end)
{
    coef.SetControlPoints(P0, P1, P2);
}
std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemBezier::Clone() const
{
    return std::make_unique<ItemBezier>(*this);
}
double YEnvelopeComputer::ItemBezier::GetValue(double x) const
{
    return double(BezierAt(coef, x));
}
void YEnvelopeComputer::ItemBezier::FillFloats(float* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(BezierAt(coef, x)); });
}
void YEnvelopeComputer::ItemBezier::FillDoubles(double* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(BezierAt(coef, x)); });
}

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemBezierSSE::Clone() const
{
    return std::make_unique<ItemBezierSSE>(*this);
}
double YEnvelopeComputer::ItemBezierSSE::GetValue(double x) const
{
    // Passes coef itself, not an array: the Bezier overload decides between the quadratic and the
    // root form.
    return KernelValue(coef, x);
}
void YEnvelopeComputer::ItemBezierSSE::FillFloats(float* out, double x0, double dx, int n) const
{
    KernelFill(coef, out, x0, dx, n);
}
void YEnvelopeComputer::ItemBezierSSE::FillDoubles(double* out, double x0, double dx, int n) const
{
    KernelFill(coef, out, x0, dx, n);
}

// ---- cubic ----

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemCubic::Clone() const
{
    return std::make_unique<ItemCubic>(*this);
}
double YEnvelopeComputer::ItemCubic::GetValue(double x) const { return double(CubicAt(coef, x)); }
void YEnvelopeComputer::ItemCubic::FillFloats(float* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(CubicAt(coef, x)); });
}
void YEnvelopeComputer::ItemCubic::FillDoubles(double* out, double x0, double dx, int n) const
{
    PointFill(out, x0, dx, n, [this](double x) { return double(CubicAt(coef, x)); });
}
double YEnvelopeComputer::ItemCubic::GetLeftDerivative(double x) const
{
    return 3 * coef.A * x * x + 2 * coef.B * x + coef.C;
}
double YEnvelopeComputer::ItemCubic::GetRightDerivative(double x) const
{
    return 3 * coef.A * x * x + 2 * coef.B * x + coef.C;
}

std::unique_ptr<YEnvelopeComputer::Item> YEnvelopeComputer::ItemCubicSSE::Clone() const
{
    return std::make_unique<ItemCubicSSE>(*this);
}
double YEnvelopeComputer::ItemCubicSSE::GetValue(double x) const
{
    return KernelValue(CubicArray(coef), x);
}
void YEnvelopeComputer::ItemCubicSSE::FillFloats(float* out, double x0, double dx, int n) const
{
    KernelFill(CubicArray(coef), out, x0, dx, n);
}
void YEnvelopeComputer::ItemCubicSSE::FillDoubles(double* out, double x0, double dx, int n) const
{
    KernelFill(CubicArray(coef), out, x0, dx, n);
}

// ---- tables ----

const YEnvelopeTypeInfo YEnvelopePointTypes[9] = {
    {"Mode 1", 6, "Fastest, minimal curvature freedom."},
    {"Mode 2", 6, "Fast, average curvature freedom."},
    {"Mode 3", 6, "Very slow, very high curvature freedom."},
    {"Free 1", 3, "Normal speed, curvature adjustable in both axes."},
    {"Double 1", 6, "Double curved shape."},
    {"Smooth 1", 4,
     "Fast, no curvature, provides smooth connection between neighboring segments."},
    {"Smooth 2", 4,
     "Fast, no curvature, provides smooth connection between neighboring segments."},
    {"Stairs", 2, "Stairs-like image, curvature controls number of stairs."},
    {"Pulses", 2, "Pulses, curvature controls number of pulses."},
};

const YEnvelopeTypeInfo YEnvelopeSmoothingTypes[2] = {
    {"Mode 1", 0, "Slower, but usually gives less unnecessary curving."},
    {"Mode 2", 0, "Faster, but can give unnecessary curving."},
};

YString YEnvelopePointTypeName(int32_t type)
{
    // An unknown number gives an empty name and does not read outside the table.
    if (type < 0 || type >= YEnumNames<YEnvelopePointType>::kCount)
        return YString();
    return YString(YEnumNames<YEnvelopePointType>::kNames[type]);
}

YString YEnvelopeSmoothingTypeName(int32_t type)
{
    if (type < 0 || type >= YEnumNames<YEnvelopeSmoothingType>::kCount)
        return YString();
    return YString(YEnumNames<YEnvelopeSmoothingType>::kNames[type]);
}

int YEnvelopePointTypeFlags(int32_t type) noexcept
{
    // The value 1 means that cx shapes the segment, the value 2 that c does. An unknown type has
    // neither, so Build queues it with the smooth segments and throws when completing them.
    return type >= 0 && type < 9 ? YEnvelopePointTypes[type].flags : 0;
}

int32_t YEnvelopeStepCount(double c) noexcept
{
    // Depends only on the size of c: 0.25 gives 4, 0.5 gives 16 and 1 gives 64. A product that
    // rounds to 0 still counts as one step, so callers can divide by the result.
    return std::max(1, ToInt(RoundHalfUp(64 * c * c)));
}

bool YEnvelopePoint::IsStraight() const noexcept
{
    // Only the curvatures the type uses count: a Mode 1 point with c = 0 is straight whatever its
    // cx. The smooth types report straight too, so Build has to sort them out first.
    int f = YEnvelopePointTypeFlags(Type);
    if ((f & 1) && !(std::fabs(cx) < 1e-20))
        return false;
    if ((f & 2) && !(std::fabs(c) < 1e-20))
        return false;
    return true;
}

YString YEnvelopePoint::GetCurvatureCaption() const
{
    auto percent = [](double v) { return YString::FromInt(ToInt(RoundHalfUp(100 * v))) + "%"; };
    switch (Type) {
    case 0:
    case 1:
    case 2:
    case 4:
        return percent(c);
    case 3:
        return percent(cx) + " x " + percent(c);
    case 7:
    case 8: {
        // The same count that the stairs and pulses items use, so the caption matches the curve.
        int s = YEnvelopeStepCount(c);
        if (s < 2)
            return YString(Type == 7 ? "1 stair" : "1 pulse");
        return YString::FromInt(s) + (Type == 7 ? " stairs" : " pulses");
    }
    default:
        return YString();
    }
}

// ---- the computer ----

YEnvelopeComputer::YEnvelopeComputer(const YEnvelopeData& data)
{
    Build(data);
}

namespace {

// A smooth segment waiting for its neighbours. slot is its place in items; l and r are its ends,
// p0 and p3 the points beyond them. At the envelope's ends p0 repeats l or p3 repeats r, which
// makes SlopeEstimate return 0.
struct PendingSmooth {
    int slot;
    int32_t type;
    YVector2D p0, l, r, p3;
};

// The tangent at M between A and B; flat where M does not stand above its lower neighbour.
double SlopeEstimate(const YVector2D& A, const YVector2D& M, const YVector2D& B) noexcept
{
    if (std::fabs(A.x - M.x) < 1e-50 || std::fabs(M.x - B.x) < 1e-50 ||
        M.y - 1e-20 <= std::min(A.y, B.y))
        return 0;
    // Mean of the two chord slopes: A = (0, 0), M = (1, 1) and B = (2, 3) give (2 + 1) / 2 = 1.5.
    // The test above keeps both divisors from being zero.
    return ((B.y - M.y) / (B.x - M.x) + (M.y - A.y) / (M.x - A.x)) * 0.5;
}

[[noreturn]] void ThrowInvalidType()
{
    throw YException(YString("Invalid control point type."), Y_ERROR_GENERAL);
}

YEnvelopeComputer::Item* MakeCubic(bool sse, double end, const YVector2D& P1, double s1,
                                   const YVector2D& P2, double s2)
{
    YEnvelopeComputer::CubicCoefficients q;
    q.SetHermite(P1, s1, P2, s2);
    if (sse)
        return new YEnvelopeComputer::ItemCubicSSE(end, q);
    return new YEnvelopeComputer::ItemCubic(end, q);
}

} // namespace

void YEnvelopeComputer::Build(const YEnvelopeData& data)
{
    try {
        // The cursor returns to the start with the list, as an old index could lie past the new
        // end.
        items.DeleteAll();
        segmentIndex = 0;
        lastX = data.minx;
        const bool sse = YProcessorFeatures.sse2 != 0;
        const auto& P = data.points;
        const int n = P.GetCount();
        if (n == 0) {
            items.Add(new ItemConstant(kLastEnd, (data.miny + data.maxy) / 2));
            return;
        }
        if (n == 1) {
            items.Add(new ItemConstant(kLastEnd, P[0]->y));
            return;
        }

        // Leading constant, valid up to the first point. It makes items[i] the item that ends at
        // point i, with the closing constant at index n; the smooth and transition passes below
        // rely on this numbering.
        items.Add(new ItemConstant(P[0]->x, P[0]->y));
        std::vector<PendingSmooth> pending;
        for (int i = 1; i < n; ++i) {
            const YEnvelopePoint& lp = *P[i - 1];
            const YVector2D L{lp.x, lp.y};
            const YVector2D R{P[i]->x, P[i]->y};
            Item* item = nullptr;
            // A practically vertical segment keeps the left value until R.x, where the next item
            // takes over. Testing this first also spares the shapes a division by a width of zero.
            if (std::fabs(R.x - L.x) <= 1e-8) {
                item = new ItemConstant(R.x, L.y);
            } else if (lp.Type == 7) {
                if (YEnvelopeStepCount(lp.c) <= 1)
                    item = new ItemConstant(R.x, L.y);
                else
                    item = new ItemStairs(L, R, lp.c);
            } else if (lp.Type == 8) {
                item = new ItemPulses(L, R, lp.c);
            } else if ((YEnvelopePointTypeFlags(lp.Type) & 3) == 0) {
                // The slopes may need neighbouring items, so only the data is noted now. Clamping
                // the indices repeats the end point where there is no neighbour.
                const YEnvelopePoint& p0 = *P[std::max(i - 2, 0)];
                const YEnvelopePoint& p3 = *P[std::min(i + 1, n - 1)];
                pending.push_back({items.GetCount(), lp.Type, {p0.x, p0.y}, L, R, {p3.x, p3.y}});
            } else if (std::fabs(L.y - R.y) < 1e-20) {
                // The shapes below scale with the y difference, so equal ends mean a flat line.
                // The smooth types are queued before this test, since their end slopes can bend
                // them even here.
                item = new ItemConstant(R.x, L.y);
            } else if (lp.IsStraight()) {
                item = new ItemLinear(L.x, L.y, R.x, R.y);
            } else {
                switch (lp.Type) {
                case 0:
                    item = sse ? new ItemQuadraticSSE(L, R, lp.c) : new ItemQuadratic(L, R, lp.c);
                    break;
                case 1:
                    item = sse ? new ItemFourthOrderSSE(L, R, lp.c)
                               : new ItemFourthOrder(L, R, lp.c);
                    break;
                case 2:
                    item = new ItemExponencial(L, R, lp.c);
                    break;
                case 3:
                    item = sse ? new ItemBezierSSE(L, R, lp.cx, lp.c)
                               : new ItemBezier(L, R, lp.cx, lp.c);
                    break;
                case 4:
                    item = new ItemDouble(L, R, lp.c);
                    break;
                default:
                    // Reached only if the type table marks a type as curved that has no case here;
                    // unknown numbers are refused in the smooth pass.
                    ThrowInvalidType();
                }
            }
            items.Add(item);  // an empty slot for a pending smooth segment
        }
        items.Add(new ItemConstant(kLastEnd, P[n - 1]->y));

        // Smooth segments, left to right: a chain of "Smooth 1" takes its left slope from the
        // cubic made one step earlier and finds the slot on its right still empty.
        for (const PendingSmooth& s : pending) {
            double s1 = 0, s2 = 0;
            if (s.type == 5) {
                // slot is at least 1, so there is a left item; for the first segment it is the
                // leading constant, with slope 0.
                s1 = items[s.slot - 1]->GetLeftDerivative(s.l.x);
                // A null slot belongs to another smooth segment still waiting, and s2 stays 0.
                if (const Item* next = items[s.slot + 1])
                    s2 = next->GetRightDerivative(s.r.x);
            } else if (s.type == 6) {
                // Built from points alone, so two adjoining Smooth 2 segments compute the same
                // slope for their shared point.
                s1 = SlopeEstimate(s.p0, s.l, s.r);
                s2 = SlopeEstimate(s.l, s.r, s.p3);
            } else {
                ThrowInvalidType();
            }
            items[s.slot] = MakeCubic(sse, s.r.x, s.l, s1, s.r, s2);
        }

        // Smoothing transitions, right to left, so items[i] still ends at point i.
        for (int i = n - 1; i >= 0; --i) {
            const YEnvelopePoint& p = *P[i];
            // A neighbour at the same x means a jump, with no span on that side to round off.
            if ((i < n - 1 && std::fabs(P[i + 1]->x - p.x) <= 1e-8) ||
                (i > 0 && std::fabs(P[i - 1]->x - p.x) <= 1e-8))
                continue;
            double a, b;
            YEnvelopeSmoothingLengths(p, a, b);
            if (a < 1e-5 && b < 1e-5)
                continue;
            double l, r;
            data.GetSmoothingArea(i, l, r);
            // a and b are fractions of the way from the point to each limit: p.x = 0.5, l = 0.25
            // and a = 0.4 give xl = 0.3 + 0.1 = 0.4.
            double xl = (1 - a) * p.x + a * l;
            double xr = (1 - b) * p.x + b * r;
            if (xl == xr)
                continue;  // no room for a transition
            // left ends at the point and right begins there. The transition at point i + 1 may
            // already have shortened right, which changes its end but not its formula.
            Item* left = items[i];
            Item* right = items[i + 1];
            double yl = left->GetValue(xl);
            double yr = right->GetValue(xr);
            if (std::fabs(yl - yr) < 1e-50 && std::fabs(yl - p.y) < 1e-50)
                continue;
            double dl = left->GetLeftDerivative(xl);
            double dr = right->GetRightDerivative(xr);
            YVector2D PL{xl, yl}, PR{xr, yr};
            Item* transition = nullptr;
            if (p.SmoothingType == 0) {
                double h = 0;
                bool bezier = !(std::fabs(dl - dr) < 1e-50);
                if (bezier) {
                    // Distance from xl to where the two tangents cross. PL = (0, 0) with slope 1
                    // and PR = (2, 0) with slope -1 give h = -2 / -2 = 1, so P1 = (1, 1).
                    h = ((yl - yr) - (xl - xr) * dr) / (dr - dl);
                    // The crossing must lie strictly inside the transition, or x would not grow
                    // steadily along the curve. Otherwise the cubic takes over, as it does for
                    // parallel tangents.
                    bezier = h >= 1e-10 && h <= (xr - xl) - 1e-10;
                }
                if (bezier) {
                    YVector2D P1{xl + h, yl + h * dl};
                    transition = sse ? new ItemBezierSSE(xr, PL, P1, PR)
                                     : new ItemBezier(xr, PL, P1, PR);
                } else {
                    transition = MakeCubic(sse, xr, PL, dl, PR, dr);
                }
            } else if (p.SmoothingType == 1) {
                transition = MakeCubic(sse, xr, PL, dl, PR, dr);
            } else {
                // An unknown smoothing type leaves the corner as it is.
                continue;
            }
            // Inserted behind left, which is then cut to end at xl; the right item needs no
            // change, as it takes over where the transition ends.
            items.Insert(i + 1, transition);
            items[i]->end = xl;
        }
    } catch (...) {
        // Never leave an empty slot behind: evaluate as for no points.
        items.DeleteAll();
        segmentIndex = 0;
        lastX = data.minx;
        items.Add(new ItemConstant(kLastEnd, (data.miny + data.maxy) / 2));
        // The caller learns of the failure, and the object can still be evaluated.
        throw;
    }
}

void YEnvelopeComputer::Advance(double x) noexcept
{
    // With an empty list last is -1 and nothing moves. The last item is never left, so the index
    // stays valid. An x equal to an item's end already belongs to the next item.
    const int last = items.GetCount() - 1;
    Item* const* data = items.GetData();
    while (segmentIndex < last && data[segmentIndex]->end <= x)
        ++segmentIndex;
}

double YEnvelopeComputer::GetValue(double x)
{
    // Overwrites the position SeekBack compares with, so when x goes backwards SeekBack has to
    // come before this call; otherwise the current item may be evaluated outside its range.
    lastX = x;
    if (items.IsEmpty())
        return 0;
    Advance(x);
    return items.GetData()[segmentIndex]->GetValue(x);
}

void YEnvelopeComputer::SeekBack(double x)
{
    if (lastX <= x)
        return;
    Item* const* data = items.GetData();
    // Mirror of Advance: steps back until the item before the cursor ends at or before x.
    while (segmentIndex > 0 && data[segmentIndex - 1]->end > x)
        --segmentIndex;
    lastX = x;
}

namespace {
void ItemFill(const YEnvelopeComputer::Item& item, float* out, double x, double dx, int n)
{
    item.FillFloats(out, x, dx, n);
}
void ItemFill(const YEnvelopeComputer::Item& item, double* out, double x, double dx, int n)
{
    item.FillDoubles(out, x, dx, n);
}
} // namespace

template <class T> void YEnvelopeComputer::Fill(T* out, double x0, double dx, int n)
{
    // Even without output the cursor moves on to x0, and an empty list gives zeros.
    if (n <= 0 || items.IsEmpty()) {
        if (n > 0)
            std::fill_n(out, n, T(0));
        Advance(x0);
        lastX = x0;
        return;
    }
    // Written as a negation so that NaN comes here as well.
    if (!(dx > 0) || !std::isfinite(dx)) {
        // No forward walk to make: every sample lies at x0.
        std::fill_n(out, n, T(GetValue(x0)));
        return;
    }
    Advance(x0);
    const int last = items.GetCount() - 1;
    Item* const* data = items.GetData();
    const double inv = 1 / dx;
    double x = x0;
    while (n > 0) {
        const Item& item = *data[segmentIndex];
        int k = n;
        bool moveOn = false;
        // Counts the samples before the item's end: from x = 0 to end = 1 with dx = 0.25 there are
        // 4, and the one at 1 goes to the next item, as in Advance. The last item takes whatever
        // is left.
        if (segmentIndex < last) {
            // In double and limited: stored points may make item ends decrease.
            double count = std::ceil((item.end - x) * inv);
            // An item that ends at or before x gets no samples; the loop just steps past it.
            if (!(count > 0))
                count = 0;
            // Only a count below n moves on; otherwise this item finishes the block and the next
            // call's Advance makes the change.
            if (count < n) {
                k = int(count);
                moveOn = true;
            }
        }
        if (k > 0)
            ItemFill(item, out, x, dx, k);
        x += k * dx;
        out += k;
        n -= k;
        if (moveOn) {
            // Rounding can leave the accumulated position a little short of the end. For float
            // output it is raised to the end, so the next item starts inside its range; double
            // output keeps the accumulated position.
            if constexpr (std::is_same_v<T, float>)
                x = std::max(x, item.end);
            ++segmentIndex;
        }
    }
    // Position of the sample after the block: x0 = 0, dx = 0.25 and n = 4 leave 1. The next block
    // can start there without SeekBack.
    lastX = x;
}

void YEnvelopeComputer::FillDoubles(double* out, double x0, double dx, int n)
{
    Fill(out, x0, dx, n);
}

void YEnvelopeComputer::FillFloats(float* out, double x0, double dx, int n)
{
    Fill(out, x0, dx, n);
}
