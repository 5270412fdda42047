/*
 * Renders one cycle of a periodic waveform into an 8192-sample table and reads it back with
 * interpolation. Settings are turned into samples by Recompute, which either mixes shape tables,
 * envelope, staircase and custom sample and then warps the result, or builds the cycle from
 * harmonic levels and phases by an inverse FFT. Both paths end in Finish, which completes the
 * table for GetValue. The arrays work, copy and steps are scratch space shared by all rendering
 * steps, so the order of those steps matters, and the rendering entry points hold m_lock. The
 * basic shapes live in one global table, filled once before its first use.
 */
#include "editors/YSignalGenerator.h"

#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YSSEKernels.h"
#include "editors/YTableResample.h"
#include "editors/YVectorOps.h"
#include "io/values/YShapeNames.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// Wrapping an index with & kMask works only because the length is a power of two: 8192 & 8191 is
// 0.
constexpr int N = YSignalGenerator::kLength;
constexpr int kMask = YSignalGenerator::kMask;
// A layer whose depth is below kOn is left out, and one at kFull or more counts as complete, so
// the layers it hides need not be rendered.
constexpr double kOn = 0.00001;
constexpr double kFull = 0.99999;
constexpr double kZero = 1e-50;

// Written only by FillShapes, which BuildShapeTables runs once; after that it is only read, so
// generators can share it.
float gShapes[YSignalGenerator::kShapeCount][N];

// NaN compares false here, so a setting that is not a number counts as unset and its operation is
// skipped.
bool IsSet(double value) { return std::fabs(value) >= kZero; }

// The integer part of a position as an index that wraps into the table: a position a cast
// cannot hold is first brought near 0 by whole cycles, which keeps its index modulo the length.
int64_t WholePart(double& p)
{
    // p is changed in place so that the caller's fraction matches the returned index. For example
    // 1073741825.5 becomes 1.5, which returns 1 and leaves SampleAt a fraction of 0.5.
    if (!std::isfinite(p))
        p = 0;
    else if (std::fabs(p) >= 1073741824.0)
        p = std::fmod(p, double(N));
    return int64_t(std::trunc(p));
}

// V at position p: linear between two neighbours, the index wrapping around the cycle.
float SampleAt(const float* v, double p)
{
    const int64_t i = WholePart(p);
    const double r = p - double(i);
    // Masking i + 1 as well closes the cycle: position 8191.5 averages the last sample and the
    // first.
    return float((1 - r) * v[i & kMask] + r * v[(i + 1) & kMask]);
}

template <class Q> void QuarterSymmetric(float* t, Q q)
{
    for (int i = 0; i <= 2048; ++i)
        t[i] = float(q(i));
    t[4096] = float(q(0));
    for (int i = 1; i <= 2048; ++i) {
        const float v = float(q(i));
        t[4096 - i] = v;
        t[4096 + i] = -v;
        t[8192 - i] = -v;
    }
}

void FillShapes()
{
    const double pi = std::numbers::pi;
    auto sine = [pi](int i) { return std::sin(pi * i / 4096.0); };
    QuarterSymmetric(gShapes[0], [](int i) { return std::pow(i / 2048.0, 4); });
    QuarterSymmetric(gShapes[1], [](int i) { return i / 2048.0; });
    QuarterSymmetric(gShapes[2], [&](int i) { return std::pow(sine(i), 8); });
    QuarterSymmetric(gShapes[3], [&](int i) { return std::pow(sine(i), 4); });
    QuarterSymmetric(gShapes[4], [&](int i) { return std::pow(sine(i), 2); });
    QuarterSymmetric(gShapes[5], sine);
    QuarterSymmetric(gShapes[9], [&](int i) { return std::pow(sine(i), 0.5); });
    QuarterSymmetric(gShapes[10], [&](int i) { return std::pow(sine(i), 0.2); });
    for (int m = 0; m < N; ++m) {
        const double x = 2 * pi * m / N;
        gShapes[6][m] = float(0.5 * std::sin(x) + 0.3 * std::sin(2 * x) + 0.1 * std::sin(4 * x));
        gShapes[7][m] =
            float(double(gShapes[6][m]) + 0.05 * std::sin(8 * x) + 0.02 * std::sin(16 * x));
        gShapes[8][m] = float(0.3 * std::sin(x) + 0.2 * std::sin(1.1 * x) +
                              0.2 * std::sin(1.2 * x) + 0.2 * std::sin(1.3 * x) +
                              0.1 * std::sin(1.4 * x));
        gShapes[11][m] = m < 4096 ? 1.0f : -1.0f;
        gShapes[12][m] = float(1 - m / 8192.0);
        gShapes[13][m] = float(1 - m / 4096.0);
    }
    // The disharmonic sum does not close the cycle: fade both ends.
    for (int k = 0; k < 1024; ++k) {
        gShapes[8][k] = float(double(gShapes[8][k]) * (k / 1023.0));
        gShapes[8][N - 1 - k] = float(double(gShapes[8][N - 1 - k]) * (k / 1023.0));
    }
    // Replaces the square wave's hard edges with 16-sample ramps. Each half starts and ends at
    // zero, so neither the middle nor the wrap from 8191 to 0 is a full jump.
    for (int k = 0; k < 16; ++k) {
        const float v = float(k / 15.0);
        gShapes[11][k] = v;
        gShapes[11][4095 - k] = v;
        gShapes[11][4096 + k] = -v;
        gShapes[11][8191 - k] = -v;
    }
    // The fixed start value makes the noise table identical on every run. The multiplication wraps
    // at 32 bits by design, and 15 bits of the state are mapped to -1 .. 1: the first state,
    // 2531011, gives 38 and so about -0.9977.
    uint32_t s = 0;
    for (int m = 0; m < N; ++m) {
        s = s * 214013u + 2531011u;
        gShapes[14][m] = float(((s >> 16) & 0x7FFF) * 2 / 32767.0 - 1);
    }
    for (int m = 0; m < N; ++m) {
        // Each value depends on m alone, with no running state. The remainder 0 .. 999999 maps to
        // -1 .. 0.999998.
        const uint32_t v = uint32_t(m) * 1111917978u;
        gShapes[15][m] = float(((v ^ 0xCCDD1122u) % 1000000u) * 0.000002 - 1);
    }
}

// Renders N values from x = 0. A dx of 1/N stops one sample short of 1, as a repeating cycle
// needs; 1/8191 puts the last sample on 1.
void RenderEnvelope(const YEnvelopeData& data, float* out, double dx)
{
    YEnvelopeComputer computer(data);
    computer.FillFloats(out, 0, dx, N);
}

} // namespace

// ---- Operations ----

YSignalGenerator::Operations::Operations()
{
    // Transform maps a phase in 0 .. 1 to the phase to read from, while AmplitudeTransform maps a
    // sample level in -1 .. 1 to a new level.
    Transform.minx = 0;
    Transform.maxx = 1;
    Transform.miny = 0;
    Transform.maxy = 1;
    Transform.AddEndPoints(0, 1);
    AmplitudeTransform.minx = -1;
    AmplitudeTransform.maxx = 1;
    AmplitudeTransform.miny = -1;
    AmplitudeTransform.maxy = 1;
    AmplitudeTransform.AddEndPoints(-1, 1);
}

YSignalGenerator::Operations& YSignalGenerator::Operations::operator=(const Operations& other)
{
    if (this == &other)
        return *this;
    Skew = other.Skew;
    FullSkew = other.FullSkew;
    Halve = other.Halve;
    std::copy(std::begin(other.Harmonic), std::end(other.Harmonic), Harmonic);
    std::copy(std::begin(other.HarmonicPhase), std::end(other.HarmonicPhase), HarmonicPhase);
    TransformEnable = other.TransformEnable;
    AmplitudeTransformEnable = other.AmplitudeTransformEnable;
    Transform.Assign(other.Transform);
    AmplitudeTransform.Assign(other.AmplitudeTransform);
    return *this;
}

// ---- construction ----

YSignalGenerator::YSignalGenerator()
{
    m_presets.SetId("YSignalGenerator");
    m_presets.SetTarget(this);
    fft.normalize = true;
    fft.gain = 1.0f;
    // The tables must exist before Reset at the end of the constructor, because its Recompute
    // reads them.
    BuildShapeTables();
    envelope.minx = 0;
    envelope.maxx = 1;
    envelope.miny = -1;
    envelope.maxy = 1;
    envelope.AddEndPoints(0, 0);
    for (YEnvelopePoint* p : envelope.points)
        p->flags |= YEnvelopePoint::kFixedY;
    // The two inner points go between the end points, giving a triangle-like cycle: 0, up to 1 at
    // a quarter, down to -1 at three quarters, back to 0.
    envelope.points.Insert(1, new YEnvelopePoint(0.25, 1));
    envelope.points.Insert(2, new YEnvelopePoint(0.75, -1));
    for (int i = 0; i < kMaxStepItems; ++i)
        stepItems[i] = (i % 2 == 0) ? 1.0f : -1.0f;
    stepItemCount = 8;
    shapePosition = 5.0;
    length = 1.0;
    cycleCount = 1;
    // Reset comes last because it renders: Finish divides by length and cycleCount, and Reset
    // itself sets neither these nor shapePosition, the envelope points or the step items.
    Reset();
}

YSignalGenerator::~YSignalGenerator() = default;

YSignalGenerator& YSignalGenerator::operator=(const YSignalGenerator& other)
{
    if (this == &other)
        return *this;
    // Both locks are held for the whole copy, so neither generator can be recomputed halfway
    // through. The rendered output is copied too, so no Recompute follows.
    YSynchronizerGuard theirs(const_cast<YLock&>(other.m_lock));
    YSynchronizerGuard mine(m_lock);
    frequencyFactor = other.frequencyFactor;
    cycleSamples = other.cycleSamples;
    blendFraction = other.blendFraction;
    std::copy(std::begin(other.output), std::end(other.output), output);
    std::copy(std::begin(other.work), std::end(other.work), work);
    std::copy(std::begin(other.copy), std::end(other.copy), copy);
    std::copy(std::begin(other.steps), std::end(other.steps), steps);
    mode = other.mode;
    shapePosition = other.shapePosition;
    length = other.length;
    cycleCount = other.cycleCount;
    envelope.Assign(other.envelope);
    envelopeDepth = other.envelopeDepth;
    std::copy(std::begin(other.stepItems), std::end(other.stepItems), stepItems);
    stepItemCount = other.stepItemCount;
    stepDepth = other.stepDepth;
    hasCustomSample = other.hasCustomSample;
    std::copy(std::begin(other.customSample), std::end(other.customSample), customSample);
    customDepth = other.customDepth;
    smoothness = other.smoothness;
    smoother = other.smoother;
    changed = other.changed;
    operations = other.operations;
    harmonicCount = other.harmonicCount;
    std::copy(std::begin(other.harmonicLevels), std::end(other.harmonicLevels), harmonicLevels);
    std::copy(std::begin(other.harmonicPhases), std::end(other.harmonicPhases), harmonicPhases);
    fft = other.fft;
    return *this;
}

void YSignalGenerator::BuildShapeTables()
{
    // A second thread arriving during the first call waits until the tables are complete.
    static std::once_flag once;
    std::call_once(once, [] {
        FillShapes();
        YWriteShapeNames();
    });
}

const float* YSignalGenerator::GetShapeTable(int index)
{
    BuildShapeTables();
    // An index out of range gives the nearest table: -3 returns table 0.
    return gShapes[std::clamp(index, 0, kShapeCount - 1)];
}

YString YSignalGenerator::GetModeName(int mode)
{
    if (mode < 0 || mode >= YEnumNames<YSignalGeneratorMode>::kCount)
        return YString();
    return YIdentifierName(YSignalGeneratorMode(mode));
}

double YSignalGenerator::SplitShapePosition(double x, int& index)
{
    return YSplitShapePosition(x, index);
}

// Returns depths, harmonics and operations to neutral and renders again. The envelope points, step
// items, shape position, length and cycle count keep their values.
void YSignalGenerator::Reset()
{
    YSynchronizerGuard guard(m_lock);
    envelopeDepth = 0;
    stepDepth = 0;
    customDepth = 0;
    smoothness = 0;
    mode = 0;
    hasCustomSample = false;
    harmonicCount = 16;
    std::fill(std::begin(harmonicLevels), std::end(harmonicLevels), 0.0f);
    harmonicLevels[0] = 1.0f;
    std::fill(std::begin(harmonicPhases), std::end(harmonicPhases), 0.0f);
    Operations& o = operations;
    o.Skew = o.FullSkew = o.Halve = 0;
    std::fill(std::begin(o.Harmonic), std::end(o.Harmonic), 0.0);
    std::fill(std::begin(o.HarmonicPhase), std::end(o.HarmonicPhase), 0.0);
    o.TransformEnable = o.AmplitudeTransformEnable = false;
    Recompute();
}

float YSignalGenerator::GetValue(double x) const
{
    double p = x * N;
    const int64_t i = WholePart(p) & kMask;
    const float r = float(p - std::trunc(p));
    // i can be 8191, so i + 1 may reach output[N], the extra sample that Finish sets equal to
    // output[0]. For x = 1.25, p is 10240, which wraps to index 2048.
    return float(output[i] * (1 - r) + r * output[i + 1]);
}

// ---- recompute ----

void YSignalGenerator::Recompute()
{
    // Reset and ConvertToHarmonics call this with m_lock already held, so the lock has to let the
    // same thread enter again.
    YSynchronizerGuard guard(m_lock);
    // With any other mode the samples stay as they are and only Finish runs.
    if (mode == 0)
        RecomputeNormal();
    else if (mode == 1)
        SynthesizeHarmonics();
    Finish();
}

// Stacks the layers in W in the order shape blend, envelope, staircase, custom sample. W then
// passes through ApplyOperations and is scaled into output.
void YSignalGenerator::RecomputeNormal()
{
    // A position that is no number starts at the first shape.
    shapePosition = std::isnan(shapePosition) ? 0.0 : std::clamp(shapePosition, 0.0, 15.0);
    int k = 0;
    const double f = SplitShapePosition(shapePosition, k);
    blendFraction = f;
    const bool E = envelopeDepth >= kOn, EF = envelopeDepth >= kFull;
    const bool S = stepDepth >= kOn, SF = stepDepth >= kFull;
    // Without a sample the depth is cleared in the member itself, so it does not return when a
    // sample is set later.
    if (!hasCustomSample)
        customDepth = 0;
    const bool C = customDepth >= kOn, CF = customDepth >= kFull;
    float* W = work;
    float* V = copy;
    float* Z = steps;
    // Reads table k + 1 even when f is 0, so k must stay below the last table.
    auto blend = [&] {
        YVectorMix2(W, gShapes[k], float(1 - f), gShapes[k + 1], float(f), N);
    };

    if (CF) {
        YSignalCopy(W, customSample, N);
    } else {
        if (S) {
            // The staircase goes straight to W when nothing else will be heard; otherwise it waits
            // in Z to be mixed.
            float* target = (SF && !C) ? W : Z;
            // Stored counts are limited on loading; a count written directly still stays
            // within the 32 items.
            const int n = std::clamp<int>(stepItemCount, 1, kMaxStepItems);
            int start = 0;
            for (int i = 0; i < n; ++i) {
                // Computing each end from the whole length spreads the rounding and makes the last
                // end exactly 8192. Three items end at 2730, 5461 and 8192.
                const int end = int(8192.0 * (i + 1) / n);
                YSignalFill(target + start, end - start, float(stepItems[i] * stepDepth));
                start = end;
            }
        }
        if (SF && !C) {
            // W holds the staircase.
        } else if (EF && !S && !C) {
            RenderEnvelope(envelope, W, 1.0 / N);
        } else if (!E && !S && !C) {
            blend();
        } else {
            bool mixed = true;
            if (EF) {
                // S is certain here, as a full envelope without steps or sample was handled above.
                // Z already carries stepDepth, so it moves to W, and Z is reused for the envelope,
                // added with the remaining weight. At depth 0.25 a step of 1 gives 0.25 plus 0.75
                // of the envelope.
                if (!C) {
                    YSignalCopy(W, Z, N);
                    RenderEnvelope(envelope, Z, 1.0 / N);
                    YVectorAddScaled(W, Z, N, float(1 - stepDepth));
                    mixed = false;
                } else {
                    // The full envelope replaces the blend; what it would have mixed with
                    // starts from silence rather than from the last result.
                    YSignalZero(W, N);
                }
            } else if (SF) {
                YSignalZero(W, N);
            } else {
                blend();
            }
            if (mixed) {
                // A full staircase hides the envelope, so rendering it would be wasted work.
                if (E && !SF) {
                    RenderEnvelope(envelope, V, 1.0 / N);
                    YVectorMix2(W, W, float(1 - envelopeDepth), V, float(envelopeDepth), N);
                }
                if (S)
                    YVectorMix2(W, W, float(1 - stepDepth), Z, float(stepDepth), N);
                if (C)
                    YVectorMix2(W, W, float(1 - customDepth), customSample, float(customDepth),
                                N);
            }
        }
    }

    ApplyOperations();

    float peak = 0;
    YSSEKernels::MaxAbs(W, N, &peak);
    // The floor limits the gain to 10, so near silence is not blown up: a peak of 0.05 ends at
    // 0.5. The negated test also catches NaN.
    if (!(peak >= 0.1f))
        peak = 0.1f;
    YVectorScaledCopy(output, W, N, float(1.0 / peak));

    // Runs after scaling because the curve expects levels in -1 .. 1. Its result is not scaled
    // again.
    if (operations.AmplitudeTransformEnable) {
        YEnvelopeComputer computer(operations.AmplitudeTransform);
        for (int j = 0; j < N; ++j) {
            const double v = output[j];
            // Sample levels rise and fall, unlike the steadily growing x of a rendered envelope,
            // so the computer is repositioned before each lookup.
            computer.SeekBack(v);
            output[j] = float(computer.GetValue(v));
        }
    }
}

// Each operation works on the result of the one before, so their order affects the sound. The
// warps first copy W to V, because they read at positions other than the one being written. Z is
// overwritten too, so the staircase must already be mixed in.
void YSignalGenerator::ApplyOperations()
{
    float* W = work;
    float* V = copy;
    float* Z = steps;
    Operations& o = operations;
    auto t = [](int j) { return j / 8191.0; };
    if (IsSet(o.Skew)) {
        YSignalCopy(V, W, N);
        // The phase curve runs from (0, 0) to (1, 1) with slope e at both ends. Skew 0 would give
        // slope 1, a straight line; 1 gives 3 and -1 gives 1/3.
        const double e = std::pow(3.0, o.Skew);
        YEnvelopeComputer::CubicCoefficients c;
        c.SetHermite({0, 0}, e, {1, 1}, e);
        for (int j = 0; j < N; ++j) {
            const double x = t(j);
            const double w = ((c.A * x + c.B) * x + c.C) * x + c.D;
            W[j] = SampleAt(V, double(float(w)) * 8191);
        }
    }
    if (IsSet(o.FullSkew)) {
        YSignalCopy(V, W, N);
        const double e = std::pow(10.0, std::fabs(o.FullSkew));
        const bool forward = o.FullSkew > 0;
        for (int j = 0; j < N; ++j) {
            const double x = t(j);
            // The exponent is at least 1 in both directions, and the second form mirrors the
            // first. With FullSkew near 0.301, e is 2 and x = 0.5 reads from 0.25; with the sign
            // reversed it reads from 0.75.
            const double p = forward ? std::pow(x, e) : 1 - std::pow(1 - x, e);
            W[j] = SampleAt(V, p * 8191);
        }
    }
    if (IsSet(o.Halve)) {
        YSignalCopy(V, W, N);
        // Beyond -1 .. 1 a half would leave the table.
        const double h = std::clamp(o.Halve, -1.0, 1.0);
        // L is the new length of the first half, from 2 to 8190, so neither part becomes empty. h
        // = 0.5 gives 6143 samples to the first half and 2049 to the second.
        const int L = 4096 - int(std::trunc(-4094 * h));
        if (L != 4096) {
            YResampleTable(W, L, V, 4096);
            YResampleTable(W + L, N - L, V + 4096, 4096);
        }
    }
    bool anyHarmonic = false;
    for (double a : o.Harmonic)
        anyHarmonic = anyHarmonic || IsSet(a);
    if (anyHarmonic) {
        // All overtones read this one copy, so an added harmonic does not feed the next. Stepping
        // n samples at a time plays the cycle n times: for n = 3, j = 3000 reads index 9000 & 8191
        // = 808.
        YSignalCopy(V, W, N);
        for (int n = 2; n <= 8; ++n) {
            const double a = o.Harmonic[n - 2];
            if (!IsSet(a))
                continue;
            // Only the fraction of a cycle counts, so 1.25 acts as 0.25. An infinite phase turns
            // into NaN in fmod and is then set to 0.
            double phi = std::fmod(o.HarmonicPhase[n - 2], 1.0);
            if (!std::isfinite(phi))
                phi = 0;
            // Without a phase shift the positions are whole numbers and need no interpolation.
            if (!IsSet(phi)) {
                const float g = float(a);
                for (int j = 0; j < N; ++j)
                    W[j] += g * V[(n * j) & kMask];
            } else {
                const double p0 = phi * N;
                const int i0 = int(std::trunc(p0));
                const double r = p0 - i0;
                for (int j = 0; j < N; ++j)
                    W[j] += float(a * ((1 - r) * V[(i0 + n * j) & kMask] +
                                       r * V[(i0 + n * j + 1) & kMask]));
            }
        }
    }
    if (o.TransformEnable) {
        YSignalCopy(V, W, N);
        // Z holds the phase curve as scratch. A value of 1 gives position 8192, which SampleAt
        // wraps to the first sample.
        RenderEnvelope(o.Transform, Z, 1.0 / 8191);
        for (int j = 0; j < N; ++j)
            W[j] = SampleAt(V, double(Z[j]) * N);
    }
    // Smoothing comes last so that it also rounds corners made by the operations above.
    if (IsSet(smoothness)) {
        YSignalCopy(V, W, N);
        smoother.SetWidth(256 * smoothness);
        smoother.Apply(W, W, N, true);
    }
}

// Writes the spectrum into output and transforms it in place. Layers and operations play no part
// in this mode.
void YSignalGenerator::SynthesizeHarmonics()
{
    float* W = work;
    float* V = copy;
    float* Z = steps;
    YSignalZero(output, N);
    const int n = std::clamp<int>(harmonicCount, 0, kMaxHarmonics);
    YVectorScaledCopy(Z, harmonicPhases, n, float(2 * std::numbers::pi));
    YSignalSin(W, Z, n);
    YSignalCos(V, Z, n);
    for (int i = 0; i < n; ++i) {
        // Amplitude is the square of the level, so 0.5 gives 0.25; ConvertToHarmonics takes the
        // square root to match.
        const float a = float(double(harmonicLevels[i]) * harmonicLevels[i]);
        // Harmonic i occupies pair i + 1, and pair 0 stays zero. Phase 0 is stored as (0, -a), an
        // angle of -pi/2, which ConvertToHarmonics undoes by adding pi/2.
        output[2 + 2 * i] = a * W[i];
        output[3 + 2 * i] = -a * V[i];
    }
    fft.SetSize(N);
    fft.InverseTransform(output);
    float peak = 0;
    YSSEKernels::MaxAbs(output, N, &peak);
    // With all levels at zero the cycle stays silent instead of being divided by zero.
    if (peak > 1e-10f)
        YVectorScale(output, N, float(1.0 / peak));
}

void YSignalGenerator::Finish()
{
    output[N] = output[0];
    changed = false;
    // The two values are reciprocal apart from the table length: length 2 with 4 cycles gives a
    // factor of 2 and 4096 samples per cycle.
    frequencyFactor = cycleCount / length;
    cycleSamples = length / cycleCount * 8192;
}

// Analyses the current output, so pending changes to settings must be recomputed first. It then
// switches to harmonic mode and renders from the levels and phases found.
void YSignalGenerator::ConvertToHarmonics()
{
    YSynchronizerGuard guard(m_lock);
    float* W = work;
    float* V = copy;
    float* Z = steps;
    YSignalCopy(W, output, N);
    fft.SetSize(N);
    fft.ForwardTransform(W);
    YSignalOffset(W, N, 1e-15f);
    for (int k = 0; k < kMaxHarmonics; ++k) {
        const float re = W[2 + 2 * k], im = W[3 + 2 * k];
        V[k] = std::sqrt(re * re + im * im);
        Z[k] = std::atan2(im, re);
    }
    for (int k = 0; k < kMaxHarmonics; ++k)
        V[k] = std::sqrt(V[k]);
    YNormalizeToUnitRange(V, V, kMaxHarmonics);
    const double twoPi = 2 * std::numbers::pi;
    for (int k = 0; k < kMaxHarmonics; ++k) {
        harmonicLevels[k] = V[k];
        float phase = 0;
        // A harmonic this weak has no meaningful angle, so its phase stays 0.
        if (V[k] > 0.001f) {
            // Adding a full turn keeps the argument of fmod positive, as atan2 can return down to
            // -pi.
            phase = float(std::fmod(Z[k] + std::numbers::pi / 2 + twoPi, twoPi) / twoPi);
            // Rounding can leave a phase of zero just below a full turn, which is the same angle.
            if (phase >= 0.99999f)
                phase = 0;
        }
        harmonicPhases[k] = phase;
    }
    mode = 1;
    Recompute();
}

// ---- holder ----

void YSignalGeneratorHolder::TakeFrom(const YSignalGeneratorHolder& source)
{
    copy = source.copy;
    // A holder with its own generator is never shared by pointer, as that would tie this holder to
    // the source's lifetime. The contents are copied only when copy is set; otherwise own keeps
    // what it had. A generator the source does not own is simply pointed to by both.
    if (source.IsOwn()) {
        generator = &own;
        if (copy)
            own = source.own;
    } else {
        generator = source.generator;
    }
}
