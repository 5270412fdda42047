// The envelope's XML form and the preset hooks of its owners.
#include "core/YSynchronizer.h"
#include "drawer/YDrawer.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeGraph.h"
#include "editors/YStoredValues.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A point without a stored type is a line when it has no curvature, else a curve.
int32_t DefaultType(double curvature) { return std::abs(curvature) < kYStoredDoubleZero ? 1 : 2; }

} // namespace

// Converts envelopes to and from XML items and builds the preset functions on top of that. Each
// point becomes a "Point" child, and values that can be derived are left out: a default type, a
// zero smoothing type, and the second smoothing length when the sides are locked. Reading must
// therefore restore the same defaults as writing omits. SavePreset and LoadPreset wrap the
// conversion in the owner's lock, and DrawEnvelopeCurve draws a small picture of the curve.
void YStoreEnvelopePoint(const YEnvelopePoint& p, YXMLItem& item)
{
    YStoreDouble(item, "x", p.x);
    YStoreDouble(item, "y", p.y);
    YStoreDouble(item, "c", p.c);
    YStoreDouble(item, "cx", p.cx);
    if (p.Type != DefaultType(p.c))
        item.SetAttribute("Type", YEnvelopePointTypeName(p.Type));
    else
        item.RemoveAttribute("Type");
    item.SetIntAttribute("Flags", p.flags);
    if (p.SmoothingType != 0)
        item.SetAttribute("SmoothingType", YEnvelopeSmoothingTypeName(p.SmoothingType));
    else
        item.RemoveAttribute("SmoothingType");
    YStoreDouble(item, "SmoothX1", p.SmoothX1);
    if (p.flags & YEnvelopePoint::kSidesLocked)
        item.RemoveAttribute("SmoothX2");
    else
        YStoreDouble(item, "SmoothX2", p.SmoothX2);
}

// The reading order matters: the default type depends on c, and SmoothX2 depends on both the flags
// and SmoothX1.
void YSerializeEnvelopePoint(YEnvelopePoint& p, YXMLItem& item, bool storing)
{
    if (storing) {
        YStoreEnvelopePoint(p, item);
        return;
    }
    p.x = YReadStoredDouble(item, "x");
    p.y = YReadStoredDouble(item, "y");
    // Curvatures and smoothing lengths are fractions; the computer must never see more.
    p.c = std::clamp(YReadStoredDouble(item, "c"), -1.0, 1.0);
    p.cx = std::clamp(YReadStoredDouble(item, "cx"), -1.0, 1.0);
    // GetCachedAttribute takes no name, so it has to follow the HasAttribute call for the
    // attribute it is meant to return.
    if (item.HasAttribute("Type"))
        p.Type = int32_t(YParseIdentifier<YEnvelopePointType>(item.GetCachedAttribute()));
    else
        p.Type = DefaultType(p.c);
    if (item.HasAttribute("Flags")) {
        p.flags = uint8_t(item.GetCachedAttribute().ToInt64() & 0xFF);
    } else {
        // Files of old versions kept only the fixed bits.
        const int64_t fixed = item.HasAttribute("fixed") ? item.GetCachedAttribute().ToInt64() : 0;
        p.flags = uint8_t((fixed | YEnvelopePoint::kSidesLocked | YEnvelopePoint::kProportional) &
                          0xFF);
    }
    p.SmoothingType = item.HasAttribute("SmoothingType")
                          ? int32_t(YParseIdentifier<YEnvelopeSmoothingType>(
                                item.GetCachedAttribute()))
                          : 0;
    p.SmoothX1 = std::clamp(YReadStoredDouble(item, "SmoothX1"), 0.0, 1.0);
    // With locked sides any stored SmoothX2 is ignored and the first length is used for both,
    // matching what YStoreEnvelopePoint leaves out.
    p.SmoothX2 = (p.flags & YEnvelopePoint::kSidesLocked)
                     ? p.SmoothX1
                     : std::clamp(YReadStoredDouble(item, "SmoothX2"), 0.0, 1.0);
}

void YStoreEnvelope(const YEnvelopeData& data, YXMLItem& item)
{
    YStoreSwitch(item, "DrawingMode", data.DrawingMode);
    YStoreSwitch(item, "SnapToGridX", data.SnapToGridX);
    YStoreSwitch(item, "SnapToGridY", data.SnapToGridY);
    for (const YEnvelopePoint* p : data.points)
        YStoreEnvelopePoint(*p, *item.AddSubItem("Point"));
}

// Loading replaces the switches and all points. Children with other names are skipped, and an item
// without points leaves the list empty before Normalize.
void YSerializeEnvelope(YEnvelopeData& data, YXMLItem& item, bool storing)
{
    if (storing) {
        YStoreEnvelope(data, item);
        return;
    }
    data.DrawingMode = YReadStoredSwitch(item, "DrawingMode");
    data.SnapToGridX = YReadStoredSwitch(item, "SnapToGridX");
    data.SnapToGridY = YReadStoredSwitch(item, "SnapToGridY");
    data.points.DeleteAll();
    for (YXMLItem* child : item.GetChildren()) {
        if (child->GetName() != YString("Point"))
            continue;
        auto point = std::make_unique<YEnvelopePoint>(0.0, 0.0);
        YSerializeEnvelopePoint(*point, *child, false);
        // The unique_ptr owns the point while it is being read and gives it up to the list here.
        data.points.Add(point.release());
    }
    // Runs once after the last point, because the stored points are taken as they come, without a
    // check of their order or range.
    data.Normalize();
}

bool YEnvelopePresetBase::SavePreset(YXMLItem* preset, int, YControl*, bool)
{
    // An envelope preset has no name: its picture shows it in the lists.
    YEnvelopeData* data = GetEnvelopeData();
    if (!preset || !data)
        return false;
    YSynchronizerGuard guard(GetLock());
    // The range is written beside the points; LoadPreset does not read these four values back.
    preset->SetAttributeDouble("minx", data->minx);
    preset->SetAttributeDouble("maxx", data->maxx);
    preset->SetAttributeDouble("miny", data->miny);
    preset->SetAttributeDouble("maxy", data->maxy);
    YSerializeEnvelope(*data, *preset, true);
    return true;
}

bool YEnvelopePresetBase::LoadPreset(YXMLItem* preset, YControl*)
{
    YEnvelopeData* data = GetEnvelopeData();
    if (!preset || !data)
        return false;
    {
        YSynchronizerGuard guard(GetLock());
        YSerializeEnvelope(*data, *preset, false);
    }
    // Called after the guard's block has ended, so the owner's handler does not run under the lock
    // taken here.
    OnPresetChanged();
    return true;
}

// Draws one sample per column, leaving a border of one pixel on the left and right.
void YEnvelopePresetBase::DrawEnvelopeCurve(const YEnvelopeData& data, YDrawer& drawer,
                                            YColorOp op)
{
    const int w = drawer.GetWidth() - 2, h = drawer.GetHeight() - 2;
    const double range = data.maxy - data.miny;
    // A width of zero makes this infinite or not a number. The test below catches that, and its
    // negated comparisons also reject values that are not numbers.
    const double step = (data.maxx - data.minx) / w;
    // A flat or empty range has no curve to show.
    if (w <= 0 || h <= 0 || !(range != 0) || !std::isfinite(range) || !(step > 0) ||
        !std::isfinite(step))
        return;
    YEnvelopeComputer evaluator(data);
    std::vector<double> values(size_t(w), 0.0);
    evaluator.FillDoubles(values.data(), data.minx, step, w);
    const YColor colour = drawer.GetStdColor(YStdColor::Shape);
    auto y = [&](double v) {
        // Turns the value upside down for the screen: with a height of 100 and a range of 0 to 1,
        // 0.25 lands at 75. Extreme results are limited so that the drawer gets finite
        // coordinates.
        const double py = h - (v - data.miny) * h / range;
        return std::isfinite(py) ? std::clamp(py, -1e6, 1e6) : 0.0;
    };
    drawer.MoveToD(YPointD{1, y(values[0])});
    for (int i = 0; i < w; ++i)
        drawer.LineToD(YPointD{double(i + 1), y(values[size_t(i)])}, colour, op);
}
