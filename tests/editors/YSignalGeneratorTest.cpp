// The signal generator's model: the 16 shape tables, the Normal-mode pipeline checked against
// references computed here in double, harmonic synthesis and analysis, copies and holders, and
// parameters written directly far outside their ranges.
#include "editors/YCircularSmoother.h"
#include "editors/YSignalGenerator.h"
#include "io/values/YShapeNames.h"
#include "tests/editors/YSignalGeneratorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

using Table = std::vector<double>;

// Copies one cycle into doubles, so the references are mixed and interpolated in higher precision
// than the float tables they start from.
Table Shape(int index)
{
    const float* t = YSignalGenerator::GetShapeTable(index);
    return Table(t, t + kTableLength);
}

// What the output must hold for a cycle w before normalisation.
Table Normalized(const Table& w)
{
    double peak = 0;
    for (double v : w)
        peak = std::max(peak, std::fabs(v));
    // The floor limits the gain to 10. A cycle peaking at 0.05 is divided by 0.1 and ends at 0.5,
    // and an all-zero cycle stays zero without a division by 0.
    peak = std::max(peak, 0.1);
    Table out(w);
    for (double& v : out)
        v /= peak;
    return out;
}

// Reads a cycle at a fractional position by linear interpolation. The masks wrap both indices,
// which works because the length is a power of two: 8191.5 gives the mean of the last sample and
// sample 0. Positions must not be negative, since trunc rounds towards zero.
double Sampled(const Table& v, double p)
{
    const int64_t i = int64_t(std::trunc(p));
    const double r = p - double(i);
    return (1 - r) * v[size_t(i & (kTableLength - 1))] +
           r * v[size_t((i + 1) & (kTableLength - 1))];
}

// The default envelope: straight lines through (0, 0), (0.25, 1), (0.75, -1), (1, 0).
double DefaultEnvelope(double x)
{
    if (x < 0.25)
        return 4 * x;
    if (x < 0.75)
        return 1 - 4 * (x - 0.25);
    return -1 + 4 * (x - 0.75);
}

Table Envelope()
{
    Table e(kTableLength);
    // Divides by 8192 and not 8191, so the last sample lies one step before x = 1. The point (1,
    // 0) is the start of the next cycle and is not itself sampled.
    for (int j = 0; j < kTableLength; ++j)
        e[size_t(j)] = DefaultEnvelope(j / 8192.0);
    return e;
}

Table Staircase(const std::vector<float>& items, double depth)
{
    Table z(kTableLength);
    const int n = int(items.size());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        // The cast drops the fraction, so steps can differ by one sample. For three items the ends
        // are 2730, 5461 and 8192, which gives lengths of 2730, 2731 and 2731. Starting each step
        // at the previous end leaves no gap.
        const int end = int(8192.0 * (i + 1) / n);
        for (int j = start; j < end; ++j)
            z[size_t(j)] = double(float(items[size_t(i)] * depth));
        start = end;
    }
    return z;
}

// The two gains are independent and need not add up to 1; one case below uses 1 and 0.5.
Table Mix(const Table& a, double ga, const Table& b, double gb)
{
    Table out(kTableLength);
    for (size_t j = 0; j < size_t(kTableLength); ++j)
        out[j] = ga * a[j] + gb * b[j];
    return out;
}

// Overwrites only as many items as it is given; the rest keep their defaults. The list must fit
// the generator's array, and the output does not change until Recompute is called.
void SetSteps(YSignalGenerator& g, const std::vector<float>& items, double depth)
{
    std::copy(items.begin(), items.end(), g.stepItems);
    g.stepItemCount = int32_t(items.size());
    g.stepDepth = depth;
}

Table SmallSine(double amplitude)
{
    Table t(kTableLength);
    for (int j = 0; j < kTableLength; ++j)
        t[size_t(j)] = amplitude * std::sin(2 * kPi * j / kTableLength);
    return t;
}

// Sets the flag together with the depth, since a depth without a sample is dropped by the
// pipeline.
void SetCustom(YSignalGenerator& g, const Table& sample, double depth)
{
    for (int j = 0; j < kTableLength; ++j)
        g.customSample[j] = float(sample[size_t(j)]);
    g.hasCustomSample = true;
    g.customDepth = depth;
}

void ExpectOutput(const YSignalGenerator& g, const Table& expected, double tolerance,
                  const std::string& what)
{
    // Stops after five wrong samples so that a broken stage does not print thousands of lines. The
    // comparison below is written as a negated "within tolerance", which makes a NaN count as
    // wrong.
    int wrong = 0;
    for (int j = 0; j < kTableLength && wrong < 5; ++j)
        if (!(std::fabs(g.output[j] - expected[size_t(j)]) <= tolerance)) {
            ADD_FAILURE() << what << ": sample " << j << " is " << g.output[j] << ", expected "
                          << expected[size_t(j)];
            ++wrong;
        }
    EXPECT_EQ(g.output[kTableLength], g.output[0]) << what << ": the wrap sample";
}

TEST(YSignalGeneratorShapes, SpotValuesOfEveryTable)
{
    YSignalGenerator::BuildShapeTables();
    // Here 4096 samples are half a cycle, so the sine peaks at i = 2048 and the powers built from
    // it all peak there with 1.
    auto sine = [](int i) { return std::sin(kPi * i / 4096.0); };
    // Quarter-symmetric shapes: q(i) at i, 4096 - i; -q(i) at 4096 + i, 8192 - i.
    const std::vector<std::pair<int, std::function<double(int)>>> quarters = {
        {0, [](int i) { return std::pow(i / 2048.0, 4); }},
        {1, [](int i) { return i / 2048.0; }},
        {2, [&](int i) { return std::pow(sine(i), 8); }},
        {3, [&](int i) { return std::pow(sine(i), 4); }},
        {4, [&](int i) { return std::pow(sine(i), 2); }},
        {5, sine},
        {9, [&](int i) { return std::pow(sine(i), 0.5); }},
        {10, [&](int i) { return std::pow(sine(i), 0.2); }},
    };
    for (const auto& [index, q] : quarters) {
        const float* t = YSignalGenerator::GetShapeTable(index);
        EXPECT_EQ(t[0], 0.0f) << index;
        EXPECT_EQ(t[4096], 0.0f) << index;
        EXPECT_FLOAT_EQ(t[2048], 1.0f) << index << ": the peak";
        EXPECT_FLOAT_EQ(t[6144], -1.0f) << index << ": the trough";
        // Takes the neighbours of the zero and of the peak plus two points between. For i = 700
        // the mirrored samples are 3396, 4796 and 7492. The value itself may differ in the last
        // float bits, but its mirrors must match it exactly.
        for (int i : {1, 700, 1500, 2047}) {
            const float v = float(q(i));
            EXPECT_FLOAT_EQ(t[i], v) << index << " at " << i;
            EXPECT_EQ(t[4096 - i], t[i]) << index << " at " << 4096 - i;
            EXPECT_EQ(t[4096 + i], -t[i]) << index << " at " << 4096 + i;
            EXPECT_EQ(t[8192 - i], -t[i]) << index << " at " << 8192 - i;
        }
    }
    // The positions 1023, 1024 and 7168 sit at the edges of the fades of shape 8; the others cover
    // the ends and the middle of the cycle.
    for (int m : {0, 100, 1023, 1024, 3000, 5000, 7168, 8191}) {
        const double x = 2 * kPi * m / 8192;
        // Rounded to float here because shape 7 adds its two extra harmonics to this rounded
        // value, not to the exact sum.
        const float h = float(0.5 * std::sin(x) + 0.3 * std::sin(2 * x) + 0.1 * std::sin(4 * x));
        EXPECT_FLOAT_EQ(YSignalGenerator::GetShapeTable(6)[m], h) << m;
        EXPECT_FLOAT_EQ(YSignalGenerator::GetShapeTable(7)[m],
                        float(double(h) + 0.05 * std::sin(8 * x) + 0.02 * std::sin(16 * x)))
            << m;
        // The partials at 1.1 to 1.4 cycles do not close over one table, so both ends are faded to
        // 0. The factor is m / 1023 at the start, about 0.098 at sample 100, and reaches 1 at
        // sample 1023; the end mirrors it from 7168 on.
        double d = double(float(0.3 * std::sin(x) + 0.2 * std::sin(1.1 * x) +
                                0.2 * std::sin(1.2 * x) + 0.2 * std::sin(1.3 * x) +
                                0.1 * std::sin(1.4 * x)));
        if (m < 1024)
            d *= m / 1023.0;
        if (m > 8191 - 1024)
            d *= (8191 - m) / 1023.0;
        EXPECT_NEAR(YSignalGenerator::GetShapeTable(8)[m], d, 1e-6) << m;
        // Saw falls from 1 towards 0 and Full saw from 1 towards -1. At sample 3000 Saw is about
        // 0.634; at sample 5000 Full saw is about -0.221.
        EXPECT_FLOAT_EQ(YSignalGenerator::GetShapeTable(12)[m], float(1 - m / 8192.0)) << m;
        EXPECT_FLOAT_EQ(YSignalGenerator::GetShapeTable(13)[m], float(1 - m / 4096.0)) << m;
    }
    EXPECT_EQ(YSignalGenerator::GetShapeTable(8)[0], 0.0f);
    EXPECT_EQ(YSignalGenerator::GetShapeTable(8)[8191], 0.0f);

    const float* rectangle = YSignalGenerator::GetShapeTable(11);
    for (int m : {0, 4095, 4096})
        EXPECT_EQ(rectangle[m], 0.0f) << m;
    // Each flat half is entered and left over a ramp of 15 samples. Sample 5 is therefore 5/15,
    // sample 4101 is five into the negative half, and sample 8190 is one step before the final
    // zero.
    EXPECT_FLOAT_EQ(rectangle[5], 5 / 15.0f);
    EXPECT_EQ(rectangle[16], 1.0f);
    EXPECT_EQ(rectangle[4000], 1.0f);
    EXPECT_FLOAT_EQ(rectangle[4101], -5 / 15.0f);
    EXPECT_EQ(rectangle[6000], -1.0f);
    EXPECT_FLOAT_EQ(rectangle[8190], -1 / 15.0f);

    // Noise from seed 0 and Mess from the hashed counter, sample for sample.
    uint32_t s = 0;
    for (int m = 0; m < kTableLength; ++m) {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Each state follows
        // from the one before, so the table can only be checked in order from sample 0. The first
        // state is 2531011; its bits above 16 give 38, and 76 / 32767 - 1 is about -0.9977.
        s = s * 214013u + 2531011u;
        ASSERT_EQ(YSignalGenerator::GetShapeTable(14)[m],
                  float(((s >> 16) & 0x7FFF) * 2 / 32767.0 - 1))
            << m;
        // Unlike the noise, each value here depends on its own index alone. For m = 0 the
        // exclusive-or leaves the constant itself, whose remainder is 39906, and the sample is
        // 39906 * 0.000002 - 1, about -0.920.
        const uint32_t v = uint32_t(m) * 1111917978u;
        ASSERT_EQ(YSignalGenerator::GetShapeTable(15)[m],
                  float(((v ^ 0xCCDD1122u) % 1000000u) * 0.000002 - 1))
            << m;
    }
}

TEST(YSignalGeneratorShapes, NamesAreWrittenInShapeOrder)
{
    YSignalGenerator generator;
    // The position in this list is the shape index. The strings are compared letter by letter,
    // "Exponencial" included, so a changed spelling fails here.
    const char* expected[] = {"Exponencial", "Triangle", "Sine power 8", "Sine power 4",
                              "Sine square", "Sine", "Harmonics", "More harmonics",
                              "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle",
                              "Saw", "Full saw", "Noise", "Mess"};
    for (int i = 0; i < kYShapeCount; ++i) {
        ASSERT_NE(YShapeNames[i], nullptr) << i;
        EXPECT_STREQ(YShapeNames[i], expected[i]) << i;
    }
    EXPECT_EQ(YFindShapeName("full SAW"), 13);
    EXPECT_EQ(YSignalGenerator::GetModeName(0), YString("Normal"));
    EXPECT_EQ(YSignalGenerator::GetModeName(1), YString("Harmonics"));
    EXPECT_TRUE(YSignalGenerator::GetModeName(2).IsEmpty());
    EXPECT_TRUE(YSignalGenerator::GetModeName(-1).IsEmpty());
}

TEST(YSignalGeneratorShapes, ShapePositionSplits)
{
    struct Case {
        double x;
        int index;
        double fraction;
    };
    // The index stops at 14 so that the table after it always exists: position 15 is index 14 with
    // a fraction of 1, not index 15 with 0. Positions below 0 and NaN both give the first table.
    for (const Case& c : {Case{15, 14, 1}, Case{99, 14, 1}, Case{-2, 0, 0}, Case{0, 0, 0},
                          Case{4.5, 4, 0.5}, Case{14.25, 14, 0.25}, Case{NAN, 0, 0}}) {
        int index = -1;
        EXPECT_DOUBLE_EQ(YSignalGenerator::SplitShapePosition(c.x, index), c.fraction) << c.x;
        EXPECT_EQ(index, c.index) << c.x;
    }
}

TEST(YSignalGenerator, DefaultsAfterConstruction)
{
    YSignalGenerator g;
    EXPECT_EQ(g.mode, 0);
    EXPECT_EQ(g.shapePosition, 5.0);
    EXPECT_EQ(g.stepItemCount, 8);
    EXPECT_EQ(g.stepItems[0], 1.0f);
    // The default count is 8, yet the items beyond it are already filled, so raising the count
    // does not bring in unset values.
    EXPECT_EQ(g.stepItems[31], -1.0f);
    EXPECT_EQ(g.harmonicCount, 16);
    EXPECT_EQ(g.harmonicLevels[0], 1.0f);
    EXPECT_EQ(g.harmonicLevels[1], 0.0f);
    ASSERT_EQ(g.envelope.points.GetCount(), 4);
    EXPECT_EQ(g.envelope.points[0]->flags, 15);
    EXPECT_EQ(g.envelope.points[1]->x, 0.25);
    EXPECT_EQ(g.envelope.points[1]->flags, 12);
    EXPECT_EQ(g.envelope.points[2]->y, -1.0);
    EXPECT_EQ(g.envelope.miny, -1.0);
    ASSERT_EQ(g.operations.Transform.points.GetCount(), 2);
    EXPECT_EQ(g.operations.Transform.points[1]->y, 1.0);
    EXPECT_EQ(g.operations.AmplitudeTransform.points[0]->x, -1.0);
    EXPECT_EQ(g.operations.AmplitudeTransform.points[0]->flags, 13);
    EXPECT_EQ(g.GetPresets().GetId(), YString("YSignalGenerator"));
    EXPECT_EQ(g.GetPresets().GetTarget(), &g);
    EXPECT_DOUBLE_EQ(g.frequencyFactor, 1.0);
    EXPECT_DOUBLE_EQ(g.cycleSamples, 8192.0);
    // "Sine" exactly.
    for (int j = 0; j < kTableLength; ++j)
        ASSERT_EQ(g.output[j], YSignalGenerator::GetShapeTable(5)[j]) << j;
}

// The set function changes a new generator and expected is called after Recompute. A tolerance of
// 0 asks for exact equality with the normalised reference.
struct PipelineCase {
    const char* name;
    std::function<void(YSignalGenerator&)> set;
    std::function<Table()> expected;  // before normalisation
    double tolerance;
};

TEST(YSignalGenerator, NormalPipelineAgainstReferences)
{
    // The lambdas below capture these tables by reference, so they must stay alive until the loop
    // over the cases has finished.
    const std::vector<float> three = {1.0f, -0.5f, 0.25f};
    const std::vector<float> eight = {1, -1, 1, -1, 1, -1, 1, -1};
    const Table sine = Shape(5);
    const std::vector<PipelineCase> cases = {
        {"position 15 is Mess alone", [](YSignalGenerator& g) { g.shapePosition = 15; },
         [] { return Shape(15); }, 1e-6},
        {"position 4.5 averages Sine square and Sine",
         [](YSignalGenerator& g) { g.shapePosition = 4.5; },
         [] { return Mix(Shape(4), 0.5, Shape(5), 0.5); }, 1e-6},
        {"position above 15 is clamped", [](YSignalGenerator& g) { g.shapePosition = 40; },
         [] { return Shape(15); }, 1e-6},
        {"a quiet custom sample is divided by 0.1",
         [](YSignalGenerator& g) { SetCustom(g, SmallSine(0.05), 1); },
         [] { return SmallSine(0.05); }, 1e-6},
        {"step count 3 at full depth",
         [&](YSignalGenerator& g) { SetSteps(g, three, 1); },
         [&] { return Staircase(three, 1); }, 0},
        {"step depth 1 without custom sample: the staircase alone",
         [&](YSignalGenerator& g) { SetSteps(g, eight, 1); },
         [&] { return Staircase(eight, 1); }, 0},
        {"envelope depth 1: the envelope", [](YSignalGenerator& g) { g.envelopeDepth = 1; },
         [] { return Envelope(); }, 1e-5},
        {"full envelope plus steps",
         [&](YSignalGenerator& g) {
             // A full envelope replaces the blended shape, so no sine appears in the reference.
             // Staircase already includes the step depth and takes a gain of 1, while the envelope
             // gets the remaining 0.5.
             g.envelopeDepth = 1;
             SetSteps(g, three, 0.5);
         },
         [&] { return Mix(Staircase(three, 0.5), 1, Envelope(), 0.5); }, 1e-5},
        {"envelope and steps mixed into the blend (steps weighed twice)",
         [&](YSignalGenerator& g) {
             g.envelopeDepth = 0.3;
             SetSteps(g, three, 0.5);
         },
         [&] {
             // The step depth counts once inside Staircase and again as the mixing gain, so an
             // item of 1 adds 0.5 * 0.5 = 0.25. In the full-envelope case above the same item adds
             // 0.5.
             return Mix(Mix(Shape(5), 0.7, Envelope(), 0.3), 0.5, Staircase(three, 0.5), 0.5);
         },
         1e-5},
        {"custom sample mixed into the blend",
         [](YSignalGenerator& g) { SetCustom(g, SmallSine(0.5), 0.5); },
         [] { return Mix(Shape(5), 0.5, SmallSine(0.5), 0.5); }, 1e-6},
        {"custom depth without a sample is dropped",
         [](YSignalGenerator& g) { g.customDepth = 1; }, [] { return Shape(5); }, 0},
        {"full envelope with custom: starts from silence",
         [](YSignalGenerator& g) {
             // The envelope is scaled by its own depth of 0.999995 and then by the half that the
             // custom sample leaves. The sine has no term in the reference.
             g.envelopeDepth = 0.999995;
             SetCustom(g, SmallSine(1), 0.5);
         },
         [] { return Mix(Envelope(), 0.5 * 0.999995, SmallSine(1), 0.5); }, 1e-5},
        {"skew 0.5",
         [](YSignalGenerator& g) { g.operations.Skew = 0.5; },
         [&] {
             const double e = std::sqrt(3.0);
             Table w(kTableLength);
             for (int j = 0; j < kTableLength; ++j) {
                 const double t = j / 8191.0;
                 // This cubic runs from 0 to 1 with slope e at both ends and passes through 0.5 in
                 // the middle. A quarter of the way along it gives about 0.319, so the reading
                 // position runs ahead in the first half and falls behind in the second.
                 const double c = (2 * e - 2) * t * t * t + (3 - 3 * e) * t * t + e * t;
                 w[size_t(j)] = Sampled(sine, double(float(c)) * 8191);
             }
             return w;
         },
         1e-5},
        {"full skew both ways",
         [](YSignalGenerator& g) {
             g.operations.FullSkew = 0.5;
             g.operations.Halve = 0;
         },
         [&] {
             // The power curve keeps both ends in place and bends what lies between. Halfway
             // through, 0.5 to the power 3.162 is about 0.112, so the first half of the output
             // reads only the first 11% of the sine.
             Table w(kTableLength);
             for (int j = 0; j < kTableLength; ++j)
                 w[size_t(j)] = Sampled(sine, std::pow(j / 8191.0, std::sqrt(10.0)) * 8191);
             return w;
         },
         1e-5},
        {"negative full skew",
         [](YSignalGenerator& g) { g.operations.FullSkew = -0.5; },
         [&] {
             // The same curve mirrored about the centre: the halfway point now reads at about
             // 0.888 of the cycle.
             Table w(kTableLength);
             for (int j = 0; j < kTableLength; ++j)
                 w[size_t(j)] =
                     Sampled(sine, (1 - std::pow(1 - j / 8191.0, std::sqrt(10.0))) * 8191);
             return w;
         },
         1e-5},
        {"halve -1 squeezes the first half into 2 samples",
         [](YSignalGenerator& g) { g.operations.Halve = -1; },
         [&] {
             Table w(kTableLength);
             // Two samples stand for the whole first half, its first and its last. The other 8190
             // spread over 4096 to 8191, with j = 2 landing exactly on 4096.
             w[0] = sine[0];
             w[1] = sine[4095];
             for (int j = 2; j < kTableLength; ++j)
                 w[size_t(j)] = Sampled(sine, 4096 + (j - 2) * 4095.0 / 8189.0);
             // Set directly because the formula ends at 8191, where a rounding error upwards would
             // mix in sample 0 through the wrap.
             w[kTableLength - 1] = sine[kTableLength - 1];
             return w;
         },
         1e-5},
        {"halve 1 stretches the first half to 8190 samples",
         [](YSignalGenerator& g) { g.operations.Halve = 1; },
         [&] {
             Table w(kTableLength);
             // The mirror of the case before: 8190 samples cover 0 to 4095, and the second half is
             // left with its first and last sample only.
             for (int j = 0; j < 8190; ++j)
                 w[size_t(j)] = Sampled(sine, j * 4095.0 / 8189.0);
             w[8189] = sine[4095];
             w[8190] = sine[4096];
             w[8191] = sine[8191];
             return w;
         },
         1e-5},
        {"second harmonic, phase 0",
         [](YSignalGenerator& g) { g.operations.Harmonic[0] = 0.5; },
         [&] {
             // Adds the cycle read at double speed on top of the original. The index wraps once on
             // the way: j = 5000 reads sample 10000 - 8192 = 1808.
             Table w(sine);
             for (int j = 0; j < kTableLength; ++j)
                 w[size_t(j)] += 0.5 * sine[size_t((2 * j) % kTableLength)];
             return w;
         },
         1e-6},
        {"second harmonic, phase 0.25",
         [](YSignalGenerator& g) {
             g.operations.Harmonic[0] = 0.5;
             g.operations.HarmonicPhase[0] = 0.25;
         },
         [&] {
             // A phase of 0.25 moves the reading start by 8192 / 4 = 2048 samples, so the added
             // copy begins at its peak.
             Table w(sine);
             for (int j = 0; j < kTableLength; ++j)
                 w[size_t(j)] += 0.5 * sine[size_t((2048 + 2 * j) % kTableLength)];
             return w;
         },
         1e-6},
        {"third harmonic between samples, phase 1.3",
         [](YSignalGenerator& g) {
             g.operations.Harmonic[1] = -0.25;
             g.operations.HarmonicPhase[1] = 1.3;
         },
         [&] {
             // The whole turn in a phase of 1.3 is dropped. The rest starts at 0.3 * 8192 =
             // 2457.6, between two samples, so the reference has to interpolate. Harmonic[1] is
             // the third harmonic, hence 3 * j.
             Table w(sine);
             for (int j = 0; j < kTableLength; ++j)
                 w[size_t(j)] += -0.25 * Sampled(sine, 0.3 * 8192 + 3.0 * j);
             return w;
         },
         1e-5},
        {"identity transform curve",
         [](YSignalGenerator& g) { g.operations.TransformEnable = true; },
         [&] { return sine; }, 1e-3},
        {"smoothness 0.5 through the FFT equals the direct filter",
         [](YSignalGenerator& g) {
             // Mess jumps from sample to sample, so a difference between the two ways of filtering
             // shows more clearly than it would on a smooth sine.
             g.shapePosition = 15;
             g.smoothness = 0.5;
         },
         [] {
             std::vector<float> w(YSignalGenerator::GetShapeTable(15),
                                  YSignalGenerator::GetShapeTable(15) + kTableLength);
             // The reference filters the unscaled table in place with a width of 128, which
             // corresponds to smoothness 0.5. Normalisation comes later, as for the other cases.
             YCircularSmoother direct;
             direct.SetWidth(128);
             direct.Apply(w.data(), w.data(), kTableLength, false);
             return Table(w.begin(), w.end());
         },
         1e-5},
    };
    // Each case starts from a new generator, so the settings it does not touch have their
    // defaults, and Sine is the shape unless a case changes it.
    for (const PipelineCase& c : cases) {
        YSignalGenerator g;
        c.set(g);
        g.Recompute();
        ExpectOutput(g, Normalized(c.expected()), c.tolerance, c.name);
    }
}

TEST(YSignalGenerator, StepsSplitTheCycleAtWholeSamples)
{
    YSignalGenerator g;
    SetSteps(g, {1.0f, -0.5f, 0.25f}, 1);
    g.Recompute();
    // Written as literal positions and not taken from Staircase, so a shared mistake in the
    // rounding of the step ends can't go unnoticed.
    EXPECT_EQ(g.output[2729], 1.0f);
    EXPECT_EQ(g.output[2730], -0.5f);
    EXPECT_EQ(g.output[5460], -0.5f);
    EXPECT_EQ(g.output[5461], 0.25f);
}

TEST(YSignalGenerator, AmplitudeTransformMapsEverySample)
{
    YSignalGenerator g;
    YEnvelopeData& curve = g.operations.AmplitudeTransform;
    // The added point splits the default line from (-1, -1) to (1, 1) into two slopes, 1.5 below
    // zero and 0.5 above.
    AddPoint(curve, new YEnvelopePoint(0, 0.5));
    g.operations.AmplitudeTransformEnable = true;
    g.Recompute();
    const Table sine = Shape(5);
    Table expected(kTableLength);
    for (int j = 0; j < kTableLength; ++j) {
        // For example, -0.5 becomes -0.25 and 0.5 becomes 0.75. The values -1 and 1 map to
        // themselves, so the peak stays 1 and the reference needs no normalisation.
        const double v = sine[size_t(j)];
        expected[size_t(j)] = v < 0 ? -1 + 1.5 * (v + 1) : 0.5 + 0.5 * v;
    }
    ExpectOutput(g, expected, 1e-5, "curve through (0, 0.5)");
}

TEST(YSignalGenerator, ResultNeverDependsOnThePreviousRecompute)
{
    // Full stages that skip the blend: the content they mix with starts from zeros.
    auto set = [](YSignalGenerator& g, int which) {
        if (which == 0) {
            g.envelopeDepth = 0.999995;
        } else {
            SetSteps(g, {1, -1, 0.5f}, 0.999995);
        }
        SetCustom(g, SmallSine(1), 0.5);
    };
    for (int which : {0, 1}) {
        YSignalGenerator fresh;
        set(fresh, which);
        fresh.Recompute();
        // This generator keeps shape position 14 while the fresh one has 5. Their outputs can be
        // equal only if neither the shape nor the old buffer content reaches the mix.
        YSignalGenerator used;
        used.shapePosition = 14;  // noise left in the work buffer
        used.Recompute();
        set(used, which);
        used.Recompute();
        for (int j = 0; j <= kTableLength; ++j)
            ASSERT_EQ(used.output[j], fresh.output[j]) << which << " at " << j;
    }
}

TEST(YSignalGenerator, ValuesAreInterpolatedAndWrap)
{
    YSignalGenerator g;
    for (int j = 0; j < kTableLength; ++j)
        g.output[j] = float(j) / kTableLength;
    // Deliberately different from output[0], which is 0. Halfway through the last interval the
    // result is then about 0.625; reading sample 0 in its place would give about 0.5.
    g.output[kTableLength] = 0.25f;
    EXPECT_FLOAT_EQ(g.GetValue(0.5), 0.5f);
    EXPECT_FLOAT_EQ(g.GetValue(1.5), 0.5f);
    EXPECT_FLOAT_EQ(g.GetValue(100.0 / kTableLength + 0.5 / kTableLength), 100.5f / kTableLength);
    // The last interval runs to the wrap sample.
    EXPECT_FLOAT_EQ(g.GetValue((kTableLength - 0.5) / kTableLength),
                    0.5f * (float(kTableLength - 1) / kTableLength + 0.25f));
}

TEST(YSignalGenerator, HarmonicSynthesis)
{
    YSignalGenerator g;
    g.mode = 1;
    g.Recompute();
    ExpectOutput(g, SmallSine(1), 1e-5, "harmonic 1 alone is a sine");

    g.harmonicLevels[1] = 0.5f;
    g.harmonicPhases[1] = 0.25f;
    // The count is still 16, so index 20 takes no part although its level is full.
    g.harmonicLevels[20] = 1.0f;  // beyond the count: silent
    g.Recompute();
    Table expected(kTableLength);
    for (int m = 0; m < kTableLength; ++m) {
        const double x = 2 * kPi * m / kTableLength;
        // The level acts as its square, so 0.5 gives an amplitude of 0.25. A phase of 0.25 is a
        // quarter turn, pi / 2.
        expected[size_t(m)] = std::sin(x) + 0.25 * std::sin(2 * x + kPi / 2);
    }
    ExpectOutput(g, Normalized(expected), 1e-5, "harmonic 2 at a quarter cycle");

    // All levels 0: silence stays unscaled.
    std::fill(std::begin(g.harmonicLevels), std::end(g.harmonicLevels), 0.0f);
    g.Recompute();
    for (int m = 0; m <= kTableLength; ++m)
        ASSERT_EQ(g.output[m], 0.0f) << m;
}

TEST(YSignalGenerator, ConvertToHarmonicsAnalysesTheCycle)
{
    YSignalGenerator g;
    g.ConvertToHarmonics();
    EXPECT_EQ(g.mode, 1);
    EXPECT_NEAR(g.harmonicLevels[0], 1.0, 1e-6);
    EXPECT_EQ(g.harmonicPhases[0], 0.0f);
    // Levels are square roots of amplitudes, so a limit of 0.01 on the level allows an amplitude
    // of only 0.0001.
    for (int k = 1; k < YSignalGenerator::kMaxHarmonics; ++k)
        EXPECT_LT(g.harmonicLevels[k], 0.01) << k;
    ExpectOutput(g, SmallSine(1), 1e-4, "Sine recomputed from its harmonics");

    // A shape of three harmonics comes back from its analysis.
    YSignalGenerator h;
    h.shapePosition = 6;
    // Needed before the analysis: writing shapePosition does not touch the output, which would
    // still hold the sine from construction.
    h.Recompute();
    h.ConvertToHarmonics();
    // The shape has amplitudes 0.5, 0.3 and 0.1 at harmonics 1, 2 and 4. Relative to the first
    // they are 0.6 and 0.2, and the square roots give levels of about 0.775 and 0.447 at indices 1
    // and 3.
    EXPECT_NEAR(h.harmonicLevels[1], std::sqrt(0.6), 1e-3);
    EXPECT_NEAR(h.harmonicLevels[3], std::sqrt(0.2), 1e-3);
    ExpectOutput(h, Normalized(Shape(6)), 1e-3, "Harmonics shape recomputed in mode 1");
}

TEST(YSignalGenerator, ResetKeepsShapeStepsAndCurves)
{
    YSignalGenerator g;
    g.shapePosition = 3;
    g.stepItemCount = 5;
    g.stepDepth = 0.5;
    g.envelopeDepth = 0.5;
    g.smoothness = 0.7;
    g.mode = 1;
    g.harmonicCount = 3;
    g.harmonicLevels[0] = 0.2f;
    g.harmonicLevels[5] = 0.2f;
    g.harmonicPhases[2] = 0.5f;
    g.operations.Skew = 0.3;
    g.operations.Harmonic[6] = 0.1;
    g.operations.TransformEnable = true;
    AddPoint(g.operations.Transform, new YEnvelopePoint(0.5, 0.2));
    g.hasCustomSample = true;
    g.customDepth = 0.5;
    g.Reset();
    EXPECT_EQ(g.shapePosition, 3);
    EXPECT_EQ(g.stepItemCount, 5);
    // The step stage is silenced through its depth, while the count of 5 set above survives.
    EXPECT_EQ(g.stepDepth, 0);
    EXPECT_EQ(g.envelopeDepth, 0);
    EXPECT_EQ(g.smoothness, 0);
    EXPECT_EQ(g.mode, 0);
    EXPECT_FALSE(g.hasCustomSample);
    EXPECT_EQ(g.customDepth, 0);
    EXPECT_EQ(g.harmonicCount, 16);
    EXPECT_EQ(g.harmonicLevels[0], 1.0f);
    EXPECT_EQ(g.harmonicLevels[5], 0.0f);
    EXPECT_EQ(g.harmonicPhases[2], 0.0f);
    EXPECT_EQ(g.operations.Skew, 0);
    EXPECT_EQ(g.operations.Harmonic[6], 0);
    EXPECT_FALSE(g.operations.TransformEnable);
    // The curve keeps its added point beside the two default ones; only its enable flag is
    // cleared. Switching it on again brings the drawn curve back.
    EXPECT_EQ(g.operations.Transform.points.GetCount(), 3);
    // No Recompute is called in this test, so the output compared here is the one Reset leaves.
    ExpectOutput(g, Shape(3), 0, "recomputed");
}

TEST(YSignalGenerator, AssignmentCopiesDeeply)
{
    YSignalGenerator a;
    a.shapePosition = 9.5;
    a.envelopeDepth = 0.4;
    AddPoint(a.envelope, new YEnvelopePoint(0.6, 0.3));
    SetSteps(a, {0.5f, -1, 1}, 0.3);
    SetCustom(a, SmallSine(0.7), 0.2);
    a.smoothness = 0.9;
    a.operations.Halve = 0.2;
    a.operations.AmplitudeTransformEnable = true;
    a.harmonicCount = 7;
    a.GetPresets().SetCurrentPresetIndex(12);
    a.Recompute();

    YSignalGenerator b;
    b = a;
    EXPECT_EQ(b.shapePosition, 9.5);
    EXPECT_EQ(b.envelope.points.GetCount(), 5);
    EXPECT_EQ(b.stepItemCount, 3);
    EXPECT_TRUE(b.hasCustomSample);
    EXPECT_EQ(b.harmonicCount, 7);
    // The smoother carries state of its own that depends on the smoothness, so it has to follow
    // the copied settings.
    EXPECT_EQ(b.smoother.GetRadius(), a.smoother.GetRadius());
    EXPECT_EQ(b.GetPresets().GetCurrentPresetIndex(), 0) << "the preset part is not copied";
    // The target must stay the copy itself. If it were taken over, a preset applied through b
    // would change a.
    EXPECT_EQ(b.GetPresets().GetTarget(), &b);
    for (int j = 0; j <= kTableLength; ++j)
        ASSERT_EQ(b.output[j], a.output[j]) << j;
    // Recomputing the copy gives the same cycle; changing it leaves the original alone.
    b.Recompute();
    for (int j = 0; j <= kTableLength; ++j)
        ASSERT_EQ(b.output[j], a.output[j]) << j;
    // The curves hold pointers to their points. Sharing them would make these two writes show up
    // in the original.
    b.envelope.points[1]->y = -0.9;
    b.operations.AmplitudeTransform.points[0]->y = 0;
    EXPECT_NE(a.envelope.points[1]->y, -0.9);
    EXPECT_EQ(a.operations.AmplitudeTransform.points[0]->y, -1.0);
}

TEST(YSignalGenerator, HoldersChooseTheGeneratorShown)
{
    YSignalGeneratorHolder other;
    other.own.shapePosition = 11;
    other.copy = true;
    YSignalGeneratorHolder copied;
    // With copy set, TakeFrom brings over the settings of the other holder's generator into its
    // own one. Without it, as tested next, the new holder keeps the default shape position of 5.
    copied.TakeFrom(other);
    EXPECT_TRUE(copied.IsOwn());
    EXPECT_EQ(copied.generator->shapePosition, 11);
    EXPECT_TRUE(copied.copy);

    other.copy = false;
    YSignalGeneratorHolder fresh;
    fresh.TakeFrom(other);
    EXPECT_TRUE(fresh.IsOwn());
    EXPECT_EQ(fresh.generator->shapePosition, 5.0);

    YSignalGenerator shared;
    // This holder refers to a generator it does not own, and TakeFrom passes on the same pointer.
    // The shared one is declared first so that it outlives both holders.
    YSignalGeneratorHolder pointing(&shared);
    YSignalGeneratorHolder same;
    same.TakeFrom(pointing);
    EXPECT_EQ(same.generator, &shared);
}

// Fields written directly (editors do so) far outside their ranges: no table is read outside
// its bounds and the cycle stays finite.
TEST(YSignalGenerator, DirectlyWrittenExtremesStayInsideTheTables)
{
    const std::vector<std::pair<const char*, std::function<void(YSignalGenerator&)>>> cases = {
        {"skew 50", [](YSignalGenerator& g) { g.operations.Skew = 50; }},
        {"skew -50", [](YSignalGenerator& g) { g.operations.Skew = -50; }},
        {"skew nan", [](YSignalGenerator& g) { g.operations.Skew = NAN; }},
        {"full skew 300", [](YSignalGenerator& g) { g.operations.FullSkew = 300; }},
        {"halve -9", [](YSignalGenerator& g) { g.operations.Halve = -9; }},
        {"halve 1e300", [](YSignalGenerator& g) { g.operations.Halve = 1e300; }},
        {"harmonic phase -3.7",
         [](YSignalGenerator& g) {
             // The level is raised along with the phase, because a harmonic at level 0 would hide
             // whatever the phase does. The step and harmonic counts below are paired with a depth
             // or a mode for the same reason.
             g.operations.Harmonic[6] = 1;
             g.operations.HarmonicPhase[6] = -3.7;
         }},
        {"harmonic phase inf",
         [](YSignalGenerator& g) {
             g.operations.Harmonic[0] = 1;
             g.operations.HarmonicPhase[0] = INFINITY;
         }},
        {"step count 1000",
         [](YSignalGenerator& g) {
             g.stepItemCount = 1000;
             g.stepDepth = 0.5;
         }},
        {"step count -3",
         [](YSignalGenerator& g) {
             g.stepItemCount = -3;
             g.stepDepth = 1;
         }},
        {"harmonic count 500",
         [](YSignalGenerator& g) {
             g.mode = 1;
             g.harmonicCount = 500;
         }},
        {"harmonic count -5",
         [](YSignalGenerator& g) {
             g.mode = 1;
             g.harmonicCount = -5;
         }},
        {"mode 7", [](YSignalGenerator& g) { g.mode = 7; }},
        {"position nan", [](YSignalGenerator& g) { g.shapePosition = NAN; }},
        {"position -1e300", [](YSignalGenerator& g) { g.shapePosition = -1e300; }},
        {"smoothness nan", [](YSignalGenerator& g) { g.smoothness = NAN; }},
        {"transform curve far outside",
         [](YSignalGenerator& g) {
             g.operations.TransformEnable = true;
             // Both end points are moved, so the curve gives reading positions far beyond either
             // end of the table.
             g.operations.Transform.points[1]->y = 1e12;
             g.operations.Transform.points[0]->y = -3e9;
         }},
    };
    for (const auto& [name, set] : cases) {
        YSignalGenerator g;
        set(g);
        // These values never pass through Load and its limits, so Recompute itself has to bring
        // them into range before using them as an index or a count.
        g.Recompute();
        for (int j = 0; j <= kTableLength; ++j)
            ASSERT_TRUE(std::isfinite(g.output[j])) << name << " at " << j;
        EXPECT_TRUE(std::isfinite(g.GetValue(0.3))) << name;
    }
}

} // namespace
