#pragma once
// Reading a real number that saved state or a description holds as an attribute: text that is no
// number ("nan", "inf", "") or a value beyond the range of a double leaves the current value.
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

#include <cmath>

inline bool YReadFiniteAttribute(YXMLItem& item, const YString& name, double& value)
{
    if (!item.HasAttribute(name))
        return false;
    const YString text = item.GetCachedAttribute();
    int i = 0;
    const int length = text.GetLength();
    while (i < length && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    if (i < length && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i < length && text[i] == u'.')
        ++i;
    if (i >= length || text[i] < u'0' || text[i] > u'9')
        return false;
    const double read = text.ToDouble();
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}
