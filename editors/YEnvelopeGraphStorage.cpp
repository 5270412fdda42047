// The envelope's XML form and the preset hooks of its owners.
#include "core/YSynchronizer.h"
#include "drawer/YDrawer.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeGraph.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTiny = 1e-50;

// Stored numbers come from files: anything that is not a finite number loads as 0.
double ReadDouble(YXMLItem& item, const char* name)
{
    if (!item.HasAttribute(name))
        return 0;
    const double v = item.GetCachedAttribute().ToDouble();
    return std::isfinite(v) ? v : 0;
}

void WriteDouble(YXMLItem& item, const char* name, double v)
{
    if (std::abs(v) < kTiny)
        item.RemoveAttribute(name);
    else
        item.SetAttributeDouble(name, v);
}

void SerializeSwitch(YXMLItem& item, const char* name, bool& value, bool storing)
{
    if (storing) {
        if (value)
            item.SetAttribute(name, "1");
        else
            item.RemoveAttribute(name);
    } else {
        value = item.HasAttribute(name) && item.GetCachedAttribute().ToInt64() != 0;
    }
}

} // namespace

void YSerializeEnvelopePoint(YEnvelopePoint& p, YXMLItem& item, bool storing)
{
    if (storing) {
        WriteDouble(item, "x", p.x);
        WriteDouble(item, "y", p.y);
        WriteDouble(item, "c", p.c);
        WriteDouble(item, "cx", p.cx);
        const int32_t defaultType = std::abs(p.c) < kTiny ? 1 : 2;
        if (p.Type != defaultType)
            item.SetAttribute("Type", YEnvelopePointTypeName(p.Type));
        else
            item.RemoveAttribute("Type");
        item.SetIntAttribute("Flags", p.flags);
        if (p.SmoothingType != 0)
            item.SetAttribute("SmoothingType", YEnvelopeSmoothingTypeName(p.SmoothingType));
        else
            item.RemoveAttribute("SmoothingType");
        WriteDouble(item, "SmoothX1", p.SmoothX1);
        if (p.flags & YEnvelopePoint::kSidesLocked)
            item.RemoveAttribute("SmoothX2");
        else
            WriteDouble(item, "SmoothX2", p.SmoothX2);
        return;
    }
    p.x = ReadDouble(item, "x");
    p.y = ReadDouble(item, "y");
    // Curvatures and smoothing lengths are fractions; the computer must never see more.
    p.c = std::clamp(ReadDouble(item, "c"), -1.0, 1.0);
    p.cx = std::clamp(ReadDouble(item, "cx"), -1.0, 1.0);
    if (item.HasAttribute("Type"))
        p.Type = int32_t(YParseIdentifier<YEnvelopePointType>(item.GetCachedAttribute()));
    else
        p.Type = std::abs(p.c) < kTiny ? 1 : 2;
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
    p.SmoothX1 = std::clamp(ReadDouble(item, "SmoothX1"), 0.0, 1.0);
    p.SmoothX2 = (p.flags & YEnvelopePoint::kSidesLocked)
                     ? p.SmoothX1
                     : std::clamp(ReadDouble(item, "SmoothX2"), 0.0, 1.0);
}

void YSerializeEnvelope(YEnvelopeData& data, YXMLItem& item, bool storing)
{
    SerializeSwitch(item, "DrawingMode", data.DrawingMode, storing);
    SerializeSwitch(item, "SnapToGridX", data.SnapToGridX, storing);
    SerializeSwitch(item, "SnapToGridY", data.SnapToGridY, storing);
    if (storing) {
        for (YEnvelopePoint* p : data.points)
            YSerializeEnvelopePoint(*p, *item.AddSubItem("Point"), true);
        return;
    }
    data.points.DeleteAll();
    for (YXMLItem* child : item.GetChildren()) {
        if (child->GetName() != YString("Point"))
            continue;
        auto point = std::make_unique<YEnvelopePoint>(0.0, 0.0);
        YSerializeEnvelopePoint(*point, *child, false);
        data.points.Add(point.release());
    }
    data.Normalize();
}

bool YEnvelopePresetBase::SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace)
{
    YEnvelopeData* data = GetEnvelopeData();
    if (!preset || !data || !YAskPresetName(preset, count, parent, replace))
        return false;
    YSynchronizerGuard guard(GetLock());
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
    OnPresetChanged();
    return true;
}

void YEnvelopePresetBase::DrawEnvelopeCurve(const YEnvelopeData& data, YDrawer& drawer,
                                            YColorOp op)
{
    const int w = drawer.GetWidth() - 2, h = drawer.GetHeight() - 2;
    const double range = data.maxy - data.miny;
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
        const double py = h - (v - data.miny) * h / range;
        return std::isfinite(py) ? std::clamp(py, -1e6, 1e6) : 0.0;
    };
    drawer.MoveToD(YPointD{1, y(values[0])});
    for (int i = 0; i < w; ++i)
        drawer.LineToD(YPointD{double(i + 1), y(values[size_t(i)])}, colour, op);
}
