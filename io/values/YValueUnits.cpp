/*
 * Gives real numbers a unit: the classes format the stored number for display and turn typed text
 * back into stored form, which WriteStep then writes and clamps. Text for a position is computed
 * from the range without touching the variable. The constructors run after the base has clamped
 * the number and set its own steps, which those with fixed steps then replace. The logarithmic
 * frequency also caches the logarithms of its range, and these must be refreshed whenever the
 * range changes.
 */
#include "io/values/YValueUnits.h"

#include "io/values/YUnitTexts.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {

// The fixed steps and their thresholds are single-precision constants.
constexpr double kVolumeStep = double(0.0004f);
constexpr double kPanStep = double(0.01f);
constexpr double kPitchStep = double(0.1f);
constexpr double kTimeStep = double(0.001f);
constexpr double kTimeBigStep = double(0.01f);
constexpr double kBigStep = double(0.1f);

// Fixed steps, or a hundredth of the range (and ten of them) when that is smaller.
template <class Value> void SetSteps(Value& value, double step, double bigStep)
{
    double hundredth = (value.maximum - value.minimum) * 0.01;
    value.smallStep = step;
    value.bigStep = bigStep;
    // A volume range of 0 to 0.01 has a hundredth of 0.0001, below 0.0004, so the steps become
    // 0.0001 and 0.001; for 0 to 1 the fixed steps stay.
    if (hundredth < step) {
        value.smallStep = hundredth;
        value.bigStep = 10 * hundredth;
    }
}

} // namespace

// ---------------------------------------------------------------- grid

YValueStepDouble::YValueStepDouble()
    : YValueDouble(YValueBinding<double>::Own(0), 0, 100), step(0.01), inverseStep(100)
{
}

YValueStepDouble::YValueStepDouble(const YValueBinding<double>& binding, double step,
                                   double minimum, double maximum)
    : YValueDouble(binding, minimum, maximum), step(step), inverseStep(1 / step)
{
    smallStep = step;
    bigStep = std::max(step, 10 * step);
    double hundredth = (maximum - minimum) * 0.01;
    if (step > hundredth) {
        smallStep = hundredth;
        bigStep = 10 * hundredth;
    }
}

void YValueStepDouble::Configure(YXMLItem& item)
{
    YValueDouble::Configure(item);
    // Clamp multiplies by inverseStep and then by step, so the two must change together. A number
    // the base has just read is not rounded to the new grid until the next Clamp.
    if (item.HasAttribute("step")) {
        step = item.GetCachedAttribute().ToDouble();
        inverseStep = 1 / step;
    }
}

void YValueStepDouble::Clamp()
{
    // With step 0.25, 0.4 is 1.6 units and goes to 2, or 0.5. Taking the floor first sends halves
    // up below zero too: -0.375 is -1.5 units, floor -2, and ends at -1, or -0.25.
    double units = *m_bound * inverseStep;
    double whole = std::floor(units);
    double onGrid = step * (whole + (units - whole >= 0.5 ? 1 : 0));
    if (std::isfinite(onGrid))  // a step of 0 from a description must not make nan
        *m_bound = onGrid;
    changed = true;
    // With step 4 and maximum 10, the value 10 rounds up to 12 and is brought back to 10 here.
    if (maximum < *m_bound)
        *m_bound = maximum;
    if (minimum > *m_bound)
        *m_bound = minimum;
}

YString YValueStepPercents::FormatValue()
{
    return YFormatPercent(*m_bound);
}

YString YValueStepPercents::GetTextAt(double position)
{
    return YFormatPercent(minimum + (maximum - minimum) * position);
}

bool YValueStepPercents::ParseText(const YString& text)
{
    // Typed 25 is 0.25; the write then rounds it to the grid, so a step of 0.1 stores 0.3.
    return WriteStep(text.ToDouble() * 0.01);
}

// ---------------------------------------------------------------- fractions

YString YValuePercents::FormatValue()
{
    return YFormatPercent(*m_bound);
}

YString YValuePercents::GetTextAt(double position)
{
    return YFormatPercent(minimum + (maximum - minimum) * position);
}

bool YValuePercents::ParseText(const YString& text)
{
    return WriteStep(text.ToDouble() * 0.01);
}

YString YValueDegreesFrom01::FormatValue()
{
    return YFormatDegrees(*m_bound);
}

YString YValueDegreesFrom01::GetTextAt(double position)
{
    return YFormatDegrees(minimum + (maximum - minimum) * position);
}

bool YValueDegreesFrom01::ParseText(const YString& text)
{
    // The factor is 1/360, so 90 degrees are stored as 0.25.
    return WriteStep(text.ToDouble() * 0.002777777777777778);
}

// ---------------------------------------------------------------- frequencies

YValueFrequency::YValueFrequency(const YValueBinding<double>& binding, double minimum,
                                 double maximum)
    : YValueLogDouble(binding, minimum, maximum), logMinimum(std::log10(minimum)),
      logMaximum(std::log10(maximum))
{
    // The minimum must be above 0 for its logarithm to be finite. These steps in Hz serve
    // StepAccelerated; Step moves by position on the logarithmic scale.
    SetSteps(*this, 1, 100);
}

void YValueFrequency::Configure(YXMLItem& item)
{
    YValueLogDouble::Configure(item);
    logMinimum = std::log10(minimum);
    logMaximum = std::log10(maximum);
}

YString YValueFrequency::FormatValue()
{
    return YFormatFrequency(*m_bound);
}

YString YValueFrequency::GetTextAt(double position)
{
    // From 20 to 20000 the logarithms run from 1.301 to 4.301, so position 0.5 is 2.801, about 632
    // Hz.
    return YFormatFrequency(std::pow(10.0, logMinimum + (logMaximum - logMinimum) * position));
}

bool YValueFrequency::ParseText(const YString& text)
{
    return WriteStep(text.ToDouble());
}

double YValueFrequency::GetNormalized()
{
    if (minimum == maximum)
        return 1;
    double position = (std::log10(*m_bound) - logMinimum) / (logMaximum - logMinimum);
    // Not limited to 0 to 1 as in the base; a frequency of 0 has an infinite logarithm and gives
    // 0.
    return std::isfinite(position) ? position : 0;  // a control is never handed nan
}

bool YValueFrequency::SetNormalized(double position)
{
    double value = std::pow(10.0, logMinimum + (logMaximum - logMinimum) * position);
    if (!std::isfinite(value))
        return false;
    return WriteSet(value);
}

YString YValueFrequencyLog::FormatValue()
{
    return YFormatFrequency(std::pow(10.0, *m_bound));
}

YString YValueFrequencyLog::GetTextAt(double position)
{
    return YFormatFrequency(std::pow(10.0, minimum + (maximum - minimum) * position));
}

bool YValueFrequencyLog::ParseText(const YString& text)
{
    double hertz = text.ToDouble();
    // Written so that nan is refused as well; 0 would give a logarithm of minus infinity.
    if (!(hertz > 0))
        return false;
    return WriteStep(std::log10(hertz));
}

YString YValueFrequencyLinear::FormatValue()
{
    return YFormatFrequency(*m_bound);
}

// ---------------------------------------------------------------- volume and pan

YValueVolume::YValueVolume(const YValueBinding<double>& binding, double minimum, double maximum)
    : YValueDouble(binding, minimum, maximum)
{
    SetSteps(*this, kVolumeStep, kBigStep);
}

YString YValueVolume::FormatValue()
{
    return YFormatDecibels(*m_bound);
}

YString YValueVolume::GetTextAt(double position)
{
    return YFormatDecibels(minimum + (maximum - minimum) * position);
}

bool YValueVolume::ParseText(const YString& text)
{
    // Decibels become a factor of 10 to the power dB/20: 0 gives 1, 20 gives 10 and -6 gives about
    // 0.5.
    return WriteStep(std::pow(10.0, text.ToDouble() * 0.05));
}

YValuePan::YValuePan(const YValueBinding<double>& binding, double minimum, double maximum)
    : YValueDouble(binding, minimum, maximum)
{
    SetSteps(*this, kPanStep, kBigStep);
}

YString YValuePan::FormatValue()
{
    return YFormatPan(*m_bound);
}

YString YValuePan::GetTextAt(double position)
{
    return YFormatPan(float(minimum + (maximum - minimum) * position));
}

bool YValuePan::ParseText(const YString& text)
{
    return WriteStep(text.ToDouble() * 0.01);
}

// ---------------------------------------------------------------- pitch, time, shapes

YValuePitch::YValuePitch(const YValueBinding<double>& binding, double minimum, double maximum)
    : YValueDouble(binding, minimum, maximum)
{
    // The base's ParseText scans with this same format, so it governs typed text as well as
    // display.
    format = "{0;+.02}";
    SetSteps(*this, kPitchStep, 1);
}

YValueTimeMS::YValueTimeMS(const YValueBinding<double>& binding, double minimum, double maximum)
    : YValueDouble(binding, minimum, maximum)
{
    smallStep = kTimeStep;
    bigStep = kTimeBigStep;
}

YString YValueTimeMS::FormatValue()
{
    return YFormatMilliseconds(*m_bound);
}

YString YValueTimeMS::GetTextAt(double position)
{
    return YFormatMilliseconds(minimum + (maximum - minimum) * position);
}

bool YValueTimeMS::ParseText(const YString& text)
{
    return WriteStep(text.ToDouble() * 0.001);
}

YString YValueSignalGeneratorShape::FormatValue()
{
    return YFormatShapeMix(*m_bound);
}

YString YValueSignalGeneratorShape::GetTextAt(double position)
{
    return YFormatShapeMix(15 * position);
}

YString YFormatShapeMixCallback(YValue& value, const YString&)
{
    // Only values built on YValueDouble match; a YValueFrequency derives from another
    // instantiation and gives an empty text.
    auto* number = dynamic_cast<YValueDouble*>(&value);
    return number ? YFormatShapeMix(number->GetValue()) : YString();
}
