#pragma once
// Real values with a unit: each keeps its number as YValueNumber does and changes how it is
// shown (core/YUnitTexts.h), how typed text is read and, for a few, how it is clamped or
// positioned. Typed text is read as a leading number; the rest of it is ignored.
#include "io/values/YValueNumber.h"

// A number held on a grid of steps: clamping rounds it to the nearest multiple of step first.
class YValueStepDouble : public YValueDouble {
public:
    // Own storage, start 0, range 0 to 100, step 0.01.
    YValueStepDouble();
    YValueStepDouble(const YValueBinding<double>& binding, double step, double minimum,
                     double maximum);

    // The base's attributes and "step".
    void Configure(YXMLItem& item) override;
    // Rounds to the grid, then into the range (so bounds off the grid can still be held);
    // always marks the value changed.
    void Clamp() override;

    double step;
    double inverseStep;
};

// A fraction on a grid, shown and typed as a percentage.
class YValueStepPercents : public YValueStepDouble {
public:
    using YValueStepDouble::YValueStepDouble;
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// A fraction shown and typed as a percentage.
class YValuePercents : public YValueDouble {
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// A fraction of a turn shown in degrees; typed in degrees.
class YValueDegreesFrom01 : public YValueDouble {
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// Hz on a logarithmic scale: positions and steps follow log10 of the frequency.
class YValueFrequency : public YValueLogDouble {
public:
    YValueFrequency(const YValueBinding<double>& binding, double minimum, double maximum);

    // The base's attributes, then the logarithms of the new range.
    void Configure(YXMLItem& item) override;
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
    double GetNormalized() override;
    bool SetNormalized(double position) override;

    double logMinimum;
    double logMaximum;
};

// log10 of a frequency, shown and typed in Hz.
class YValueFrequencyLog : public YValueDouble {
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    // Texts that read as 0 or less change nothing.
    bool ParseText(const YString& text) override;
};

// Hz on a linear scale.
class YValueFrequencyLinear : public YValueDouble {
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() override;
};

// An amplitude factor shown and typed in decibels.
class YValueVolume : public YValueDouble {
public:
    YValueVolume(const YValueBinding<double>& binding, double minimum, double maximum);
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// A stereo position -1 (left) to +1 (right), typed as a percentage.
class YValuePan : public YValueDouble {
public:
    YValuePan(const YValueBinding<double>& binding, double minimum, double maximum);
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// A pitch factor shown with a sign and two decimals ("+1.00").
class YValuePitch : public YValueDouble {
public:
    YValuePitch(const YValueBinding<double>& binding, double minimum, double maximum);
};

// Seconds shown and typed in milliseconds.
class YValueTimeMS : public YValueDouble {
public:
    YValueTimeMS(const YValueBinding<double>& binding, double minimum, double maximum);
    YString FormatValue() override;
    YString GetTextAt(double position) override;
    bool ParseText(const YString& text) override;
};

// A signal-generator shape position 0 to 15, shown as the blend of two shapes.
class YValueSignalGeneratorShape : public YValueDouble {
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() override;
    // The blend at 15 x position, whatever the range.
    YString GetTextAt(double position) override;
};

// A text handler that shows the shape blend of a real value's number and ignores typed text.
YString YFormatShapeMixCallback(YValue& value, const YString& text);
