/*
 * Reads and writes one number as an XML attribute, leaving numbers next to 0 out of the element.
 */
#include "editors/YStoredDouble.h"

#include "io/xml/YXMLItem.h"

#include <cmath>

double YReadStoredDouble(YXMLItem& item, const YString& name, double missing)
{
    if (!item.HasAttribute(name))
        return missing;
    const double value = item.GetCachedAttribute().ToDouble();
    return std::isfinite(value) ? value : 0.0;
}

void YStoreDouble(YXMLItem& item, const YString& name, double value)
{
    // A tiny negative number counts as 0 too and removes an older attribute.
    if (std::fabs(value) < kYStoredDoubleZero)
        item.RemoveAttribute(name);
    else
        item.SetAttributeDouble(name, value);
}
