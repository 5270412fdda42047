#pragma once
// YProgressBar: how far a value has come between a minimum and a maximum, as a filled bar with the
// rounded percentage over it. Worker threads set the value; the bar then only asks for a repaint,
// of the strip between the old and the new end of the fill while the percentage stays.
#include "styles/YStyleControlData.h"
#include "ui/YControl.h"

class YProgressBar : public YControl, public YStyleValueData {
public:
    YProgressBar(YControl* parent, const YString& name, double minimum, double maximum);

    void LoadFromXml(YXMLItem& item) override;
    void GetLayoutFlags(int& bits) override;
    void Paint(YDrawer& drawer) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;

    // (x - minimum) / (maximum - minimum); 1 for an empty range, 0 when that is not a number.
    double Normalize(double x) const;
    double GetNormalizedValue() const;
    // The rounded percentage shown.
    static int Percentage(double normalized);

    // Any thread.
    void SetValue(double x);
    double AddValue(double dx);
    void SetRange(double minimum, double maximum, double value);
    double GetValue() const;
    double GetMinimum() const;
    double GetMaximum() const;

    int GetValueCount() const override { return 1; }
    long double GetNormalizedValue(int) const override { return GetNormalizedValue(); }

private:
    double m_minimum;
    double m_maximum;
    double m_value;
};
