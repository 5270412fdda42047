/*
 * Keeps a real value with its range, shows it as a rounded percentage and repaints no more than a
 * change requires. Values are stored as given, even outside the range; Normalize turns them into a
 * fraction when they are read, and Paint and SetValue both pass that fraction to Percentage.
 * Methods that hold the lock call others that take it, as SetValue does with Normalize, so the
 * lock must be re-entrant.
 */
#include "controls/YProgressBar.h"

#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlContent.h"

#include <algorithm>
#include <cmath>

YProgressBar::YProgressBar(YControl* parent, const YString& name, double minimum, double maximum)
    : YControl(parent, name), m_minimum(minimum), m_maximum(maximum), m_value(minimum)
{
    SetControlType(YControlType::ProgressBar);
    SetLayoutRatio(GetLayoutRatio().x, 0);
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::Transparent, true);
    ResetSizeFromStyle();
}

void YProgressBar::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    auto number = [&item](const char* name, double& field) {
        if (item.HasAttribute(name))
            field = item.GetCachedAttribute().ToDouble();
    };
    number("mmin", m_minimum);
    number("mmax", m_maximum);
    number("value", m_value);
}

void YProgressBar::GetLayoutFlags(int& bits)
{
    bits = kStretchH;
}

// The result is not clamped: in a range of 10 to 30, 15 gives 0.25 and 40 gives 1.5.
double YProgressBar::Normalize(double x) const
{
    auto guard = ReadLock();
    if (!std::isfinite(x) || !std::isfinite(m_minimum) || !std::isfinite(m_maximum))
        return 0;
    if (m_minimum == m_maximum)
        return 1;
    // Finite bounds can lie so far apart that their difference overflows to infinity, and the
    // quotient may then be no number.
    double normalized = (x - m_minimum) / (m_maximum - m_minimum);
    return std::isfinite(normalized) ? normalized : 0;
}

double YProgressBar::GetNormalizedValue() const
{
    auto guard = ReadLock();
    return Normalize(m_value);
}

// Halves go up on both sides of zero: 0.125 shows 13, -0.125 shows -12.
int YProgressBar::Percentage(double normalized)
{
    double p = normalized * 100;
    if (!std::isfinite(p))
        return 0;
    double whole = std::floor(p);
    // Held to what an int carries; a value that far out of range says nothing more.
    whole = std::clamp(whole, -2147483647.0, 2147483646.0);
    // The upper limit above stops one short of the largest int, so adding 1 here cannot overflow.
    return int(whole) + (p - whole >= 0.5 ? 1 : 0);
}

void YProgressBar::Paint(YDrawer& drawer)
{
    YString text = YString::FromInt(Percentage(GetNormalizedValue())) + "%";
    YContentDataRef content(text, uint8_t(25));
    YRect rect = GetContentRect();
    content->Paint(content, drawer, rect);
}

void YProgressBar::WriteHelp(YXMLItem& item)
{
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Progress-bar"));
    item.SetAttribute("control", YTranslate("Progressbar shows state during a time consuming "
                                            "operation. The operation shall finish when the "
                                            "percentage reaches 100%."));
}

bool YProgressBar::HasHelpContent()
{
    return true;
}

void YProgressBar::SetValue(double x)
{
    auto guard = WriteLock();
    if (x == m_value)
        return;
    const double before = Normalize(m_value), after = Normalize(x);
    m_value = x;
    if (Percentage(before) != Percentage(after)) {
        Invalidate();
        return;
    }
    const int width = GetEffectiveWidth();
    // At a width of 201, 0.096 and 0.104 both show 10% but end in columns 19 and 20, so just that
    // strip is repainted. Clamping to one column past either edge keeps far-off values convertible
    // to int.
    auto column = [width](double normalized) {
        double c = std::trunc(normalized * (width - 1));
        return int(std::clamp(c, -1.0, double(width)));
    };
    const int a = column(before), b = column(after);
    InvalidateRect({std::min(a, b), 0, std::max(a, b), GetEffectiveHeight() - 1});
}

double YProgressBar::AddValue(double dx)
{
    double value = GetValue() + dx;
    SetValue(value);
    return value;
}

void YProgressBar::SetRange(double minimum, double maximum, double value)
{
    auto guard = WriteLock();
    m_minimum = minimum;
    m_maximum = maximum;
    SetValue(value);
    // SetValue does nothing for an unchanged value, yet new bounds move the fill, so the whole bar
    // is repainted here.
    Invalidate();
}

double YProgressBar::GetValue() const
{
    auto guard = ReadLock();
    return m_value;
}

double YProgressBar::GetMinimum() const
{
    auto guard = ReadLock();
    return m_minimum;
}

double YProgressBar::GetMaximum() const
{
    auto guard = ReadLock();
    return m_maximum;
}
