/*
 * Stores and loads numbered float entries on an XML item, with the storing flag choosing the
 * direction, and parses a pair of numbers from text.
 */
#include "io/xml/YXMLArchive.h"

#include "core/YFormatScanner.h"
#include "io/xml/YXMLItem.h"

#include <cmath>

void YXMLArchive::SerializeFloats(float* values, int count, const YString& prefix, int first)
{
    for (int i = 0; i < count; ++i) {
        YString name = prefix + YString::FromInt64(int64_t(first) + i);
        if (storing) {
            item->SetAttributeFloat(name, values[i]);
            continue;
        }
        YString text = item->HasSubItem(name)
                           ? item->GetCachedSubItem()->GetRequiredAttribute("value")
                           : item->GetAttribute(name, YString());
        // Tested after narrowing to float: 1e39 is finite as a double but infinite here, so the
        // old value stays.
        auto value = float(text.ToDouble());
        if (std::isfinite(value))
            values[i] = value;
    }
}

YString YXMLArchive::GetCachedAttribute() const
{
    return item->GetCachedAttribute();
}

YVector2D YParseDoublePair(const YString& text)
{
    double coordinates[2] = {0, 0};
    auto read = [&](const char* format) {
        YFormatScanner scanner(format, text);
        for (int i = 0; i < 2 && i < scanner.GetCount(); ++i) {
            double number = scanner.GetField(i).ToDouble();
            coordinates[i] = std::isfinite(number) ? number : 0;
        }
        return scanner.GetCount();
    };
    // The second format is tried only when the first did not yield two fields, and overwrites
    // whatever coordinates the first attempt had set.
    if (read("{0},{1}") != 2)
        read("{0};{1}");
    return {coordinates[0], coordinates[1]};
}
