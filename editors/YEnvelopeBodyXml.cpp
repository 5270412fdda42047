/*
 * Writes an envelope's switches and points to XML and reads them back, leaving out most values
 * that equal the default the reader assumes. Storing and loading must therefore agree on those
 * defaults. Loading discards the old points, rebuilds them from the children in their order and
 * normalises the list at the end.
 */
#include "editors/YEnvelopeBodyXml.h"

#include "core/YEnumNames.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YEnvelopeData.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Magnitudes below this count as zero and are not stored; the same limit picks the default type on
// both sides.
constexpr double kZero = 1e-50;

void StoreSwitch(YXMLItem& item, const char* name, bool on)
{
    // An absent attribute means off, so switching off also removes a value left from before.
    if (on)
        item.SetIntAttribute(name, 1);
    else
        item.RemoveAttribute(name);
}

bool LoadSwitch(YXMLItem& item, const char* name)
{
    // HasAttribute must come first: GetCachedAttribute takes no name and yields the attribute just
    // found.
    return item.HasAttribute(name) && item.GetCachedAttribute().ToInt64() != 0;
}

void StoreNumber(YXMLItem& item, const char* name, double value)
{
    if (std::fabs(value) < kZero)
        item.RemoveAttribute(name);
    else
        item.SetAttributeDouble(name, value);
}

double LoadNumber(YXMLItem& item, const char* name)
{
    if (!item.HasAttribute(name))
        return 0;
    const double value = item.GetCachedAttribute().ToDouble();
    return std::isfinite(value) ? value : 0;
}

void StorePoint(const YEnvelopePoint& p, YXMLItem& item)
{
    StoreNumber(item, "x", p.x);
    StoreNumber(item, "y", p.y);
    StoreNumber(item, "c", p.c);
    StoreNumber(item, "cx", p.cx);
    // The type is written only when it differs from what the curvature implies, 1 for none and 2
    // otherwise, as in LoadPoint. A point with c = 0.5 and type 2 stores no "Type".
    const int32_t defaultType = std::fabs(p.c) < kZero ? 1 : 2;
    if (p.Type != defaultType)
        item.SetAttribute("Type", YEnvelopePointTypeName(p.Type));
    else
        item.RemoveAttribute("Type");
    item.SetIntAttribute("Flags", p.flags);
    if (p.SmoothingType != 0)
        item.SetAttribute("SmoothingType", YEnvelopeSmoothingTypeName(p.SmoothingType));
    else
        item.RemoveAttribute("SmoothingType");
    StoreNumber(item, "SmoothX1", p.SmoothX1);
    // With locked sides the second length is the first, which LoadPoint copies back.
    if (!(p.flags & YEnvelopePoint::kSidesLocked))
        StoreNumber(item, "SmoothX2", p.SmoothX2);
}

void LoadPoint(YEnvelopePoint& p, YXMLItem& item)
{
    p.x = LoadNumber(item, "x");
    p.y = LoadNumber(item, "y");
    p.c = std::clamp(LoadNumber(item, "c"), -1.0, 1.0);
    p.cx = std::clamp(LoadNumber(item, "cx"), -1.0, 1.0);
    if (item.HasAttribute("Type"))
        p.Type = int32_t(YParseIdentifier<YEnvelopePointType>(item.GetCachedAttribute()));
    else
        p.Type = std::fabs(p.c) < kZero ? 1 : 2;
    // The flags are needed before SmoothX2 below. Without the attribute, "fixed" gives the bits,
    // with kSidesLocked and kProportional added.
    if (item.HasAttribute("Flags"))
        p.flags = uint8_t(item.GetCachedAttribute().ToInt64() & 0xFF);
    else
        p.flags = uint8_t((item.HasAttribute("fixed") ? item.GetCachedAttribute().ToInt64() : 0) |
                          YEnvelopePoint::kSidesLocked | YEnvelopePoint::kProportional);
    p.SmoothingType = item.HasAttribute("SmoothingType")
                          ? int32_t(YParseIdentifier<YEnvelopeSmoothingType>(
                                item.GetCachedAttribute()))
                          : 0;
    p.SmoothX1 = LoadNumber(item, "SmoothX1");
    p.SmoothX2 = (p.flags & YEnvelopePoint::kSidesLocked) ? p.SmoothX1
                                                          : LoadNumber(item, "SmoothX2");
}

} // namespace

void YStoreEnvelopeBody(const YEnvelopeData& data, YXMLItem& item)
{
    StoreSwitch(item, "DrawingMode", data.DrawingMode);
    StoreSwitch(item, "SnapToGridX", data.SnapToGridX);
    StoreSwitch(item, "SnapToGridY", data.SnapToGridY);
    for (const YEnvelopePoint* p : data.points)
        StorePoint(*p, *item.AddSubItem("Point"));
}

void YLoadEnvelopeBody(YEnvelopeData& data, YXMLItem& item)
{
    data.DrawingMode = LoadSwitch(item, "DrawingMode");
    data.SnapToGridX = LoadSwitch(item, "SnapToGridX");
    data.SnapToGridY = LoadSwitch(item, "SnapToGridY");
    data.points.DeleteAll();
    for (YXMLItem* child : item.GetChildren()) {
        if (YString::CompareNoCase(child->name, "Point") != 0)
            continue;
        // The pointer owns the point until it is released to the list, so a throwing LoadPoint
        // leaks nothing.
        auto point = std::make_unique<YEnvelopePoint>(0, 0);
        LoadPoint(*point, *child);
        data.points.Add(point.release());
    }
    data.Normalize();
}
