/*
 * Checks the segment classes of YEnvelopeComputer against formulas worked out a second time in
 * this code. A table of cases pairs a factory for an item with the y expected at a given x, and
 * four of the tests walk that table to compare values, clones, slopes and bulk fills. The
 * remaining tests build items directly, for exact coefficients, agreement of the SSE classes with
 * the scalar ones, samples that fall on a jump, and curves at or just past their ends. The
 * expected formulas work in t from 0 to 1 or by bisection, so an error in the items' expanded
 * coefficients is not repeated in the reference.
 */
#include "editors/YEnvelopeComputer.h"
#include "tests/editors/YFramedArray.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Computer = YEnvelopeComputer;
using Item = YEnvelopeComputer::Item;

// The table's segments start at kL and end at x = 0.7, so shared sample positions fit them all.
// The width is 0.5 and the rise from kL to kR is 0.8.
const YVector2D kL{0.2, 0.1};
const YVector2D kR{0.7, 0.9};

// The shapes in t = (x - x1) / dx, written independently of the expanded coefficients.
double InT(const YVector2D& L, const YVector2D& R, double x, const std::function<double(double)>& f)
{
    // Needs R.x != L.x. With kL and kR, x = 0.45 gives t = 0.5, and f(t) = t then yields 0.1 + 0.8
    // * 0.5 = 0.5.
    double t = (x - L.x) / (R.x - L.x);
    return L.y + (R.y - L.y) * f(t);
}

// Both branches run from 0 at t = 0 to 1 at t = 1 and are the plain line for c = 0. The branch for
// c <= 0 is the positive one for |c| turned half a turn about (0.5, 0.5): c = 1 starts with slope
// 0 and ends with slope 4, c = -1 starts with 4 and ends with 0.
double FourthShape(double c, double t)
{
    if (c > 0)
        return c * std::pow(t, 4) + (1 - c) * t;
    return c * std::pow(t, 4) - 4 * c * std::pow(t, 3) + 6 * c * t * t + (1 - 3 * c) * t;
}

// s1 and s2 are slopes in dy/dx. The Hermite basis works in u, so they are multiplied by dx to
// become slopes per unit of u.
double Hermite(const YVector2D& P1, double s1, const YVector2D& P2, double s2, double x)
{
    double dx = P2.x - P1.x;
    double u = (x - P1.x) / dx;
    double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * P1.y + (u3 - 2 * u2 + u) * dx * s1 + (-2 * u3 + 3 * u2) * P2.y +
           (u3 - u2) * dx * s2;
}

// y of the quadratic Bezier at the x given, t found by bisection on the monotone x(t).
double BezierByBisection(const YVector2D& P0, const YVector2D& P1, const YVector2D& P2, double x)
{
    // Bisection needs x(t) to rise, which holds when P1.x lies between P0.x and P2.x.
    auto bx = [&](double t) {
        return (1 - t) * (1 - t) * P0.x + 2 * t * (1 - t) * P1.x + t * t * P2.x;
    };
    double lo = 0, hi = 1;
    // The fixed count goes well beyond the precision of a double, so no stopping tolerance is
    // needed; further rounds merely leave lo and hi next to each other.
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (bx(mid) < x ? lo : hi) = mid;
    }
    double t = (lo + hi) / 2;
    return (1 - t) * (1 - t) * P0.y + 2 * t * (1 - t) * P1.y + t * t * P2.y;
}

// Sample positions from the left end, which is included, to just short of the right end. The
// fractions steer clear of inner multiples of 1/8, where stairs and pulses jump, so rounding
// cannot move a sample to another level: 0.13 lies just past 1/8 and 0.87 just before 7/8.
std::vector<double> InsideX(const YVector2D& L, const YVector2D& R)
{
    std::vector<double> xs;
    for (double f : {0.0, 0.01, 0.13, 0.26, 0.51, 0.61, 0.87, 0.999})
        xs.push_back(L.x + f * (R.x - L.x));
    return xs;
}

// The item is built by a factory, so a test gets a fresh one from the case. The start of the name
// matters too: the slope test picks out the flat shapes by it.
struct ShapeCase {
    std::string name;
    std::function<std::unique_ptr<Item>()> make;
    std::function<double(double)> expected; // of x
};

std::vector<ShapeCase> ShapeCases()
{
    std::vector<ShapeCase> cases;
    // Shares its x with kR, because the value test expects that end for the whole table.
    const YVector2D down{0.7, 0.3};
    // Covers both signs, zero and the extremes of c, so both branches of FourthShape are reached.
    // The lambdas capture c by value since they run after the loop has ended.
    for (double c : {-1.0, -0.4, 0.0, 0.3, 1.0}) {
        std::string cs = std::to_string(c);
        cases.push_back({"quadratic " + cs,
                         [c] { return std::make_unique<Computer::ItemQuadratic>(kL, kR, c); },
                         [c](double x) {
                             return InT(kL, kR, x,
                                        [c](double t) { return (1 - c) * t + c * t * t; });
                         }});
        cases.push_back({"quadratic SSE " + cs,
                         [c] { return std::make_unique<Computer::ItemQuadraticSSE>(kL, kR, c); },
                         [c](double x) {
                             return InT(kL, kR, x,
                                        [c](double t) { return (1 - c) * t + c * t * t; });
                         }});
        cases.push_back({"fourth order " + cs,
                         [c] { return std::make_unique<Computer::ItemFourthOrder>(kL, kR, c); },
                         [c](double x) {
                             return InT(kL, kR, x, [c](double t) { return FourthShape(c, t); });
                         }});
        cases.push_back(
            {"fourth order SSE falling " + cs,
             [c, down] { return std::make_unique<Computer::ItemFourthOrderSSE>(kL, down, c); },
             [c, down](double x) {
                 return InT(kL, down, x, [c](double t) { return FourthShape(c, t); });
             }});
        cases.push_back(
            {"power " + cs, [c] { return std::make_unique<Computer::ItemExponencial>(kL, kR, c); },
             [c](double x) {
                 // c = 0 gives k = 1 and the curve is the line t; c = 1 gives k of about 20.1 and
                 // c = -1 about 0.05.
                 double k = std::exp(3 * c);
                 return InT(kL, kR, x,
                            [k](double t) { return 1 - std::pow(1 - std::pow(t, k), 1 / k); });
             }});
        cases.push_back({"double " + cs,
                         [c] { return std::make_unique<Computer::ItemDouble>(kL, kR, c); },
                         [c](double x) {
                             // Two fourth order curves joined at the middle point (0.45, 0.5). The
                             // second takes -c, which makes the slopes meet there: for c = 0.3
                             // both sides have 1 + 3 * 0.3 = 1.9 in units of t.
                             YVector2D M{(kL.x + kR.x) / 2, (kL.y + kR.y) / 2};
                             if (x < M.x)
                                 return InT(kL, M, x, [c](double t) { return FourthShape(c, t); });
                             return InT(M, kR, x, [c](double t) { return FourthShape(-c, t); });
                         }});
        for (double cx : {-0.8, 0.5}) {
            std::string name = "Bezier " + std::to_string(cx) + " " + cs;
            auto expected = [cx, c](double x) {
                // cx and c in -1..1 place the control point inside the box of the segment, which
                // keeps x(t) monotone for the bisection. For example cx = 0.5 gives x = 0.2 + 0.5
                // * 0.75 = 0.575, and c = 0.3 gives y = 0.1 + 0.8 * 0.65 = 0.62.
                YVector2D P1{kL.x + (kR.x - kL.x) * (cx + 1) / 2,
                             kL.y + (kR.y - kL.y) * (c + 1) / 2};
                return BezierByBisection(kL, P1, kR, x);
            };
            cases.push_back(
                {name, [cx, c] { return std::make_unique<Computer::ItemBezier>(kL, kR, cx, c); },
                 expected});
            cases.push_back(
                {name + " SSE",
                 [cx, c] { return std::make_unique<Computer::ItemBezierSSE>(kL, kR, cx, c); },
                 expected});
        }
    }
    for (std::pair<double, double> slopes :
         {std::pair{0.0, 0.0}, std::pair{2.5, -1.0}, std::pair{-3.0, 0.7}}) {
        double s1 = slopes.first, s2 = slopes.second;
        Computer::CubicCoefficients q;
        // The cubic items receive just their end x and these coefficients, so the left point and
        // both slopes reach them through q alone. The factories copy q because it dies with the
        // loop pass.
        q.SetHermite(kL, s1, kR, s2);
        std::string name = "cubic " + std::to_string(s1) + " " + std::to_string(s2);
        auto expected = [s1, s2](double x) { return Hermite(kL, s1, kR, s2, x); };
        cases.push_back(
            {name, [q] { return std::make_unique<Computer::ItemCubic>(kR.x, q); }, expected});
        cases.push_back({name + " SSE",
                         [q] { return std::make_unique<Computer::ItemCubicSSE>(kR.x, q); },
                         expected});
    }
    cases.push_back({"linear",
                     [] { return std::make_unique<Computer::ItemLinear>(kL.x, kL.y, kR.x, kR.y); },
                     [](double x) { return InT(kL, kR, x, [](double t) { return t; }); }});
    cases.push_back({"constant",
                     [] { return std::make_unique<Computer::ItemConstant>(kR.x, 0.25); },
                     [](double) { return 0.25; }});
    // Four stairs over [0.2, 0.7): levels 0.1, 0.3, 0.5, 0.7.
    cases.push_back(
        {"stairs", [] { return std::make_unique<Computer::ItemStairs>(kL, kR, 0.25); },
         [](double x) { return InT(kL, kR, x, [](double t) { return std::floor(t * 4) / 4; }); }});
    // Four pulses make eight half periods, each 0.0625 wide in x, and the even ones sit at the
    // right level. At x = 0.265, t * 8 is 1.04, so half period 1 gives kL.y.
    cases.push_back({"pulses", [] { return std::make_unique<Computer::ItemPulses>(kL, kR, 0.25); },
                     [](double x) {
                         double t = (x - kL.x) / (kR.x - kL.x);
                         return int(std::floor(t * 8)) % 2 == 0 ? kR.y : kL.y;
                     }});
    return cases;
}

// Relative to b once |b| exceeds 1 and absolute below that, so expected values near zero do not
// demand an impossible precision. A NaN on either side makes the comparison false and fails the
// check.
bool NearRelative(double a, double b, double rel)
{
    return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b));
}

} // namespace

TEST(YEnvelopeItems, ValuesMatchTheShapesInT)
{
    // The end is compared exactly, and a case with another end x would fail here. The values get
    // some slack because the item and the reference round differently.
    for (const ShapeCase& s : ShapeCases()) {
        std::unique_ptr<Item> item = s.make();
        EXPECT_EQ(item->end, kR.x) << s.name;
        for (double x : InsideX(kL, kR)) {
            double tolerance = 1e-9;
            EXPECT_TRUE(NearRelative(item->GetValue(x), s.expected(x), tolerance))
                << s.name << " at " << x << ": " << item->GetValue(x) << " want " << s.expected(x);
        }
    }
}

TEST(YEnvelopeItems, ClonesKeepTheClassAndTheCurve)
{
    for (const ShapeCase& s : ShapeCases()) {
        std::unique_ptr<Item> item = s.make();
        std::unique_ptr<Item> copy = item->Clone();
        // Has to be an assertion, since the copy is dereferenced right after it.
        ASSERT_TRUE(copy) << s.name;
        const Item& a = *item;
        const Item& b = *copy;
        // Through references to a polymorphic base, typeid gives the dynamic type, so a clone that
        // came back as a different item class would show here even with equal values.
        EXPECT_EQ(typeid(a), typeid(b)) << s.name;
        EXPECT_EQ(copy->end, item->end);
        // Exact equality is intended: a copy with the same coefficients goes through the same
        // arithmetic.
        for (double x : InsideX(kL, kR))
            EXPECT_EQ(copy->GetValue(x), item->GetValue(x)) << s.name;
    }
    // The plain base item has no curve to copy, and its clone is a null pointer that callers have
    // to expect.
    EXPECT_EQ(Item(1.0).Clone(), nullptr);
}

TEST(YEnvelopeItems, AnalyticSlopesMatchNumericOnes)
{
    // Step of the central difference, which is taken on the reference formula and not on the item,
    // so a wrong curve cannot confirm its own wrong slope.
    const double h = 1e-6;
    for (const ShapeCase& s : ShapeCases()) {
        std::unique_ptr<Item> item = s.make();
        // Piecewise flat shapes must report slope 0 even at a jump: x = 0.45 is t = 0.5, where
        // both stairs and pulses change level. A difference taken across it would give a huge
        // number instead.
        if (s.name.rfind("stairs", 0) == 0 || s.name.rfind("pulses", 0) == 0 ||
            s.name.rfind("constant", 0) == 0) {
            EXPECT_EQ(item->GetLeftDerivative(0.45), 0) << s.name;
            EXPECT_EQ(item->GetRightDerivative(0.45), 0) << s.name;
            continue;
        }
        // Points well inside the segment, so x - h and x + h stay in it, and the left and right
        // slopes must agree there.
        for (double x : {0.23, 0.41, 0.52, 0.66}) {
            double numeric = (s.expected(x + h) - s.expected(x - h)) / (2 * h);
            // The numeric base rule with its 1e-10 step is good to about 1e-5.
            EXPECT_NEAR(item->GetLeftDerivative(x), numeric,
                        2e-4 * std::max(1.0, std::fabs(numeric)))
                << s.name << " at " << x;
            EXPECT_NEAR(item->GetRightDerivative(x), numeric,
                        2e-4 * std::max(1.0, std::fabs(numeric)))
                << s.name << " at " << x;
        }
    }
}

TEST(YEnvelopeItems, AnalyticSlopesOfThePolynomialsAreExactFormulas)
{
    // The coefficients are those of the polynomial in x, not in t, so its derivative is 2ax + b
    // directly. At the right end the slope is 1.6 * 0.8 / 0.5 = 2.56.
    Computer::ItemQuadratic q(kL, kR, 0.6);
    EXPECT_DOUBLE_EQ(q.GetLeftDerivative(0.4), 2 * q.coef.a * 0.4 + q.coef.b);
    Computer::ItemFourthOrder f(kL, kR, -0.6);
    // In the check below, 0.064 and 0.16 are the cube and the square of x = 0.4.
    const auto& k = f.coef;
    EXPECT_NEAR(f.GetRightDerivative(0.4),
                4 * k.a4 * 0.064 + 3 * k.a3 * 0.16 + 2 * k.a2 * 0.4 + k.a1, 1e-12);
    // The slope at the ends is the shape's: quadratic (1 + c) dy/dx at R.
    EXPECT_NEAR(q.GetLeftDerivative(kR.x), (1 + 0.6) * 0.8 / 0.5, 1e-12);
    // Slopes and end values put into the Hermite form must come back out of the expanded cubic,
    // including at the right end itself.
    Computer::CubicCoefficients c;
    c.SetHermite(kL, 2.5, kR, -1.0);
    Computer::ItemCubic cubic(kR.x, c);
    EXPECT_NEAR(cubic.GetLeftDerivative(kL.x), 2.5, 1e-12);
    EXPECT_NEAR(cubic.GetRightDerivative(kR.x), -1.0, 1e-12);
    EXPECT_NEAR(cubic.GetValue(kL.x), kL.y, 1e-14);
    EXPECT_NEAR(cubic.GetValue(kR.x), kR.y, 1e-14);
}

TEST(YEnvelopeItems, SSEVariantsAgreeWithTheScalarClasses)
{
    // Starts at a negative x and falls, unlike the table's segments, so signs in the coefficients
    // are exercised too.
    const YVector2D L{-0.3, 0.8}, R{0.45, -0.2};
    struct Pair {
        std::string name;
        std::unique_ptr<Item> scalar, sse;
    };
    std::vector<Pair> pairs;
    for (double c : {-1.0, -0.2, 0.7}) {
        pairs.push_back({"quadratic", std::make_unique<Computer::ItemQuadratic>(L, R, c),
                         std::make_unique<Computer::ItemQuadraticSSE>(L, R, c)});
        pairs.push_back({"fourth order", std::make_unique<Computer::ItemFourthOrder>(L, R, c),
                         std::make_unique<Computer::ItemFourthOrderSSE>(L, R, c)});
        // cx = 0.0 puts the control point at the middle x, where the curve becomes a quadratic in
        // x, so both kinds of Bezier are compared.
        for (double cx : {-0.7, 0.0, 0.9})
            pairs.push_back({"Bezier " + std::to_string(cx),
                             std::make_unique<Computer::ItemBezier>(L, R, cx, c),
                             std::make_unique<Computer::ItemBezierSSE>(L, R, cx, c)});
        Computer::CubicCoefficients q;
        q.SetHermite(L, c * 3, R, -c);
        pairs.push_back({"cubic", std::make_unique<Computer::ItemCubic>(R.x, q),
                         std::make_unique<Computer::ItemCubicSSE>(R.x, q)});
    }
    // 97 is odd, so a fill that works on two, four or eight samples at a time has a remainder to
    // handle. The last sample lies at L.x + 96 * dx, still before R.x.
    const double dx = 0.75 / 97;
    for (const Pair& p : pairs) {
        for (double x : InsideX(L, R))
            EXPECT_TRUE(NearRelative(p.sse->GetValue(x), p.scalar->GetValue(x), 1e-12))
                << p.name << " at " << x;
        std::vector<double> a(97), b(97);
        std::vector<float> fa(97), fb(97);
        p.scalar->FillDoubles(a.data(), L.x, dx, 97);
        p.sse->FillDoubles(b.data(), L.x, dx, 97);
        p.scalar->FillFloats(fa.data(), L.x, dx, 97);
        p.sse->FillFloats(fb.data(), L.x, dx, 97);
        for (int i = 0; i < 97; ++i) {
            ASSERT_TRUE(NearRelative(b[size_t(i)], a[size_t(i)], 1e-12))
                << p.name << " [" << i << "]";
            // The looser bound allows for float precision, which is about 1e-7 relative.
            ASSERT_TRUE(NearRelative(fb[size_t(i)], fa[size_t(i)], 1e-6))
                << p.name << " [" << i << "]";
        }
    }
}

TEST(YEnvelopeItems, FillsGiveTheValuesAtAccumulatedPositions)
{
    // The 61 samples end at 0.2123 + 60 * 0.0071 = 0.6383, inside the segment, and none falls on a
    // jump of the stairs or pulses. That matters because there a fill and GetValue give different
    // levels.
    const double x0 = kL.x + 0.0123, dx = 0.0071;
    const int n = 61;
    for (const ShapeCase& s : ShapeCases()) {
        std::unique_ptr<Item> item = s.make();
        YFramedArray<double> d(n, 1);
        YFramedArray<float> f(n, 3);
        item->FillDoubles(d.data(), x0, dx, n);
        item->FillFloats(f.data(), x0, dx, n);
        ASSERT_TRUE(d.FrameIntact()) << s.name;
        ASSERT_TRUE(f.FrameIntact()) << s.name;
        double x = x0;
        // x is advanced by repeated addition rather than as x0 + i * dx, so that the reference
        // follows the accumulated positions named by the test.
        for (int i = 0; i < n; ++i, x += dx) {
            double want = item->GetValue(x);
            ASSERT_TRUE(NearRelative(d[i], want, 1e-12))
                << s.name << " [" << i << "] " << d[i] << " want " << want;
            ASSERT_TRUE(NearRelative(f[i], want, 1e-6)) << s.name << " [" << i << "]";
        }
        // Nothing for no samples.
        YFramedArray<double> none(0, 0);
        item->FillDoubles(none.data(), x0, dx, 0);
        EXPECT_TRUE(none.FrameIntact()) << s.name;
    }
}

TEST(YEnvelopeItems, StairsAndPulsesKeepTheOldLevelOnABoundarySample)
{
    const YVector2D L{0, 0}, R{1, 1};
    Computer::ItemStairs stairs(L, R, 0.25); // four steps of 0.25
    // With a step of 0.125 the samples 2, 4 and 6 fall exactly on the boundaries 0.25, 0.5 and
    // 0.75. A fill still gives the old level there and changes one sample later, hence 0 at x =
    // 0.25 and 0.25 at x = 0.375. The numbers are exact in binary, so plain equality works.
    std::vector<double> d(8);
    stairs.FillDoubles(d.data(), 0, 0.125, 8);
    EXPECT_EQ(d, (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75}));
    EXPECT_EQ(stairs.GetValue(0.25), 0.25) << "GetValue on the boundary gives the new level";
    EXPECT_EQ(stairs.GetValue(0.9999), 0.75) << "the right level is left to the next segment";

    // The sign of c selects the starting level and first holds it, as read at x = 0.
    struct PulseCase {
        double c;
        double first;
        std::vector<float> fill; // x = 0, 1/16, ...
    };
    const YVector2D pl{0, 0.25}, pr{1, 0.75};
    const PulseCase cases[] = {
        // Four pulses (half period 1/8), starting at the right level for c > 1e-20.
        {0.25, 0.75, {0.75f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.25f}},
        {-0.25, 0.25, {0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f}},
        // One pulse: one level for each half of the segment.
        {0.0, 0.25, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const PulseCase& t : cases) {
        Computer::ItemPulses pulses(pl, pr, t.c);
        std::vector<float> f(8);
        // Half periods of 1/8 sampled every 1/16 put samples 2, 4 and 6 on a jump, where the fill
        // keeps the old level as it does for stairs.
        pulses.FillFloats(f.data(), 0, 1.0 / 16, 8);
        EXPECT_EQ(f, t.fill) << t.c;
        EXPECT_EQ(pulses.GetValue(0), t.first) << t.c;
        // At the same boundary GetValue already gives the new level. For c = 0 the first jump
        // comes only at 0.5, so 0.125 still has the left level.
        EXPECT_EQ(pulses.GetValue(0.125), t.c == 0 ? 0.25 : (t.first == 0.75 ? 0.25 : 0.75)) << t.c;
    }
    // The half period is 0.5 here. For x = -0.6 the quotient is -1.2: floor would give -2, an even
    // count with the level 0.25, while the required 0.75 belongs to an odd one.
    Computer::ItemPulses one(pl, pr, 0.0);
    EXPECT_EQ(one.GetValue(0.49), 0.25);
    EXPECT_EQ(one.GetValue(0.5), 0.75);
    EXPECT_EQ(one.GetValue(-0.6), 0.75) << "negative half periods count as odd";
}

TEST(YEnvelopeItems, SpecialShapes)
{
    // "Double 1" meets the middle point from both sides.
    for (double c : {-1.0, -0.3, 0.5, 1.0}) {
        Computer::ItemDouble item(kL, kR, c);
        double mx = (kL.x + kR.x) / 2, my = (kL.y + kR.y) / 2;
        // nextafter gives the largest double below mx, which tests the left half right at the
        // join; mx itself belongs to the right half.
        EXPECT_NEAR(item.GetValue(std::nextafter(mx, 0.0)), my, 1e-12) << c;
        EXPECT_NEAR(item.GetValue(mx), my, 1e-12) << c;
        std::vector<double> d(3);
        // One fill that crosses the join, with its second sample on the middle up to rounding.
        // Both halves meet there, so it does not matter which one supplies the value.
        item.FillDoubles(d.data(), mx - 0.01, 0.01, 3);
        EXPECT_NEAR(d[1], my, 1e-12) << c;
    }
    // A Bezier with its control point at the middle x is a quadratic in x.
    Computer::ItemBezier flat(kL, kR, 1e-11, 0.6);
    // The offset 1e-11 is not exactly zero but must still count as the middle. The t * t factor of
    // x(t), P0.x - 2 * P1.x + P2.x, is then only about -5e-12, so x is practically linear in t.
    EXPECT_EQ(flat.coef.linear, 1);
    Computer::ItemBezierSSE flatSSE(kL, kR, 0.0, 0.6);
    EXPECT_EQ(flatSSE.coef.linear, 1);
    for (double x : InsideX(kL, kR)) {
        double t = (x - kL.x) / (kR.x - kL.x);
        // The control point's y for c = 0.6 is 0.1 + 0.8 * 0.8 = 0.74. With x linear in t, the
        // Bezier formula can use t directly and needs no bisection.
        double py = kL.y + (kR.y - kL.y) * 1.6 / 2;
        double want = (1 - t) * (1 - t) * kL.y + 2 * t * (1 - t) * py + t * t * kR.y;
        EXPECT_NEAR(flat.GetValue(x), want, 1e-12) << x;
        EXPECT_NEAR(flatSSE.GetValue(x), want, 1e-12) << x;
        EXPECT_NEAR(flat.GetValue(x), flat.coef.A * x * x + flat.coef.B * x + flat.coef.C, 1e-15);
    }
    std::vector<float> f(5);
    // The fill has to follow the linear case as well as GetValue does; sample 2 is at kL.x + 0.2.
    flatSSE.FillFloats(f.data(), kL.x, 0.1, 5);
    EXPECT_NEAR(f[2], flat.GetValue(kL.x + 0.2), 1e-6);
    // Fourth order with c = 0 is the line.
    Computer::ItemFourthOrder line(kL, kR, 0.0);
    EXPECT_NEAR(line.coef.a4, 0, 1e-15);
    for (double x : InsideX(kL, kR))
        EXPECT_NEAR(line.GetValue(x), InT(kL, kR, x, [](double t) { return t; }), 1e-13);
}

TEST(YEnvelopeItems, PowerCurveStaysFiniteJustOutsideItsSegment)
{
    // The numeric slopes of smoothing read f(x1 - 1e-10) and f(x2 + 1e-10).
    for (double c : {-1.0, -0.5, 0.5, 1.0}) {
        Computer::ItemExponencial item(kL, kR, c);
        // Left of the segment t is negative, and a negative base with a fractional exponent gives
        // NaN in pow. The item must return exactly the left level instead, however far out x lies.
        EXPECT_EQ(item.GetValue(kL.x - 1e-10), kL.y) << c;
        EXPECT_EQ(item.GetValue(kL.x - 5), kL.y) << c;
        EXPECT_NEAR(item.GetValue(kR.x + 1e-10), kR.y, 1e-12) << c;
        // The exact slope of the curve is unbounded at the left end for c < 0 and at the right end
        // for c > 0, yet the item must report a finite number.
        EXPECT_TRUE(std::isfinite(item.GetLeftDerivative(kL.x))) << c;
        EXPECT_TRUE(std::isfinite(item.GetRightDerivative(kR.x))) << c;
    }
    Computer::ItemExponencial line(kL, kR, 0.0);
    EXPECT_NEAR(line.GetValue(0.45), InT(kL, kR, 0.45, [](double t) { return t; }), 1e-12);
}
