/*
 * Saves and loads a value as one attribute, and sends shown and typed text through the text
 * handler or the value's own methods.
 */
#include "io/values/YValue.h"

#include "io/xml/YXMLItem.h"

bool YStorable::Save(YXMLItem& item)
{
    item.SetAttribute(name, GetText());
    return true;
}

void YStorable::Load(YXMLItem& item)
{
    if (item.HasAttribute(name))
        SetText(item.GetCachedAttribute());
    else
        SetDefault();
}

YString YValue::GetDisplayText()
{
    return textHandler ? textHandler(*this, YString()) : FormatValue();
}

bool YValue::SetDisplayText(const YString& text)
{
    if (textHandler) {
        textHandler(*this, text);
        // The handler may have written any number, so the range is restored here too.
        Clamp();
        return true;
    }
    bool changed = ParseText(text);
    Clamp();
    return changed;
}
