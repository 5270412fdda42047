/*
 * Reads and writes numbers and switches as XML attributes, removing the attribute for 0 or off.
 */
#include "editors/YStoredValues.h"

#include "io/xml/YXMLItem.h"

#include <cmath>

// Since YStoreDouble leaves 0 out, a caller that passes a non-zero missing gets that back for a
// stored 0.
double YReadStoredDouble(YXMLItem& item, const YString& name, double missing)
{
    if (!item.HasAttribute(name))
        return missing;
    const double value = item.GetCachedAttribute().ToDouble();
    return std::isfinite(value) ? value : 0.0;
}

void YStoreDouble(YXMLItem& item, const YString& name, double value)
{
    if (std::fabs(value) < kYStoredDoubleZero)
        item.RemoveAttribute(name);
    else
        item.SetAttributeDouble(name, value);
}

void YStoreSwitch(YXMLItem& item, const YString& name, bool on)
{
    if (on)
        item.SetAttribute(name, "1");
    else
        item.RemoveAttribute(name);
}

bool YReadStoredSwitch(YXMLItem& item, const YString& name)
{
    // The lookup must come first, as GetCachedAttribute returns what it found.
    return item.HasAttribute(name) && item.GetCachedAttribute().ToInt64() != 0;
}
