/*
 * Lets the user pick a direction by pressing or dragging the mouse and shows it as a line from the
 * centre of a circle. m_vector points either at the editor's own vector or at a caller's variable,
 * and painting, saving and editing go through that pointer, so a bound variable must live as long
 * as it stays bound. Mouse input runs from ProcessEvent to SetFromPoint, which raises the notify
 * event; XML and saved state go through SetValue, which does not.
 */
#include "editors/YVector2DEditor.h"

#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLArchive.h"
#include "io/xml/YXMLItem.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnchanged = 1e-50;

bool IsFinite(const YVector2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

YVector2DEditor::YVector2DEditor(YControl* parent, const YString& name,
                                 const YVector2DBinding& vector)
    : YControl(parent, name)
{
    // A variable wins over a value; with neither, m_vector keeps its default and points at m_own.
    if (vector.variable)
        m_vector = vector.variable;
    else if (vector.given)
        m_own = vector.value;
    SetControlType(YControlType::Control);
    SetFlag(YControlFlag::TabStop, true);
    SetLayoutRatio(0, 0);
    SetLayoutPlacement(0);
}

void YVector2DEditor::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    if (item.HasAttribute("value"))
        SetValue(YParseDoublePair(item.GetCachedAttribute()));
}

void YVector2DEditor::GetMinimalClientSize(int& width, int& height)
{
    YStyle* style = GetStyle();
    width = style ? style->ScaleX(64) : 64;
    height = style ? style->ScaleY(64) : 64;
}

void YVector2DEditor::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YColor line = drawer.GetStdColor(YStdColor::Shape);
    YColor circle = line;
    circle.A = uint8_t(((int(line.A) + 1) * 120) >> 8);
    const YRect r = GetContentRect();
    const int32_t cx = int32_t((int64_t(r.left) + r.right) / 2);
    const int32_t cy = int32_t((int64_t(r.top) + r.bottom) / 2);
    const int64_t radius =
        std::min(int64_t(r.right) - r.left + 1, int64_t(r.bottom) - r.top + 1) / 2;
    drawer.FillCircle(cx, cy, 3, circle, YColorOp::Alphablend);
    drawer.Circle(cx, cy, int32_t(radius), circle, YColorOp::Alphablend);
    drawer.MoveTo({cx, cy});
    const YVector2D v = *m_vector;
    // In an area from 0 to 63 the centre is 31 and the radius 32, so the vector 0.6, 0.8 ends at
    // 50, 56.
    drawer.LineTo({int32_t(std::trunc(cx + double(radius) * v.x)),
                   int32_t(std::trunc(cy + double(radius) * v.y))},
                  line, YColorOp::Alphablend);
}

void YVector2DEditor::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Vector editor"));
    item.SetAttribute("control",
                      YTranslate("Vector editor is a simple control used to specify a 2D vector."));
    item.AddSubItem("controlitem")->text = YTranslate(
        "<control>Click/drag using left mouse button</control> to set the vector direction.");
}

bool YVector2DEditor::HasHelpContent()
{
    return true;
}

bool YVector2DEditor::ProcessEvent(YSystemEvent& event)
{
    if (event.kind != YSystemEvent::LeftDown && event.kind != YSystemEvent::MouseMove)
        return YControl::ProcessEvent(event);
    auto guard = WriteLock();
    Invalidate();
    // Without the left button held, a move is still consumed but leaves the vector alone.
    if (GetFlag(YControlFlag::LeftPressed))
        SetFromPoint(event.x, event.y);
    return true;
}

bool YVector2DEditor::SaveState(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::SaveState(item);
    item.SetAttributeDouble("x", m_vector->x);
    item.SetAttributeDouble("y", m_vector->y);
    return true;
}

void YVector2DEditor::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    YControl::LoadState(item);
    YVector2D v;
    // A missing coordinate falls back to the present one. Both are read before SetValue, which
    // normalises them as a pair.
    v.y = item.GetAttribute("y", YString::FromDouble(m_vector->y, 6)).ToDouble();
    v.x = item.GetAttribute("x", YString::FromDouble(m_vector->x, 6)).ToDouble();
    SetValue(v);
}

void YVector2DEditor::SetValue(const YVector2DBinding& vector)
{
    auto guard = WriteLock();
    // A binding to m_own does not count as a caller's variable; without a given value it ends in
    // the last branch, back at the own vector.
    if (vector.variable && vector.variable != &m_own) {
        if (m_vector == vector.variable)
            return;
        m_vector = vector.variable;
    } else if (vector.given) {
        // Normalising NaN would spread it into a caller's bound variable.
        if (!IsFinite(vector.value))
            return;
        // The comparison is with the vector in use, already normalised: when that is 0.6, 0.8, a
        // given 3, 4 still differs, is written and then normalised to the same direction.
        if (std::abs(vector.value.x - m_vector->x) < kUnchanged &&
            std::abs(vector.value.y - m_vector->y) < kUnchanged)
            return;
        *m_vector = vector.value;
    } else {
        if (m_vector == &m_own)
            return;
        m_vector = &m_own;
    }
    YVector2D& v = *m_vector;
    // hypot: a long but finite vector must not overflow to a zero direction.
    const double length = std::hypot(v.x, v.y);
    // A zero vector stays zero, meaning no direction, instead of being divided into NaN.
    if (length != 0 && std::isfinite(length)) {
        v.x /= length;
        v.y /= length;
    }
    Invalidate();
}

void YVector2DEditor::SetFromPoint(int x, int y)
{
    {
        auto guard = WriteLock();
        const YRect r = GetContentRect();
        const YPoint origin = GetOrigin();
        // Window to client coordinates, then relative to the centre: with origin 10 and an area
        // from 0 to 63, x = 51 gives 51 - 10 - 31 = 10.
        const int64_t dx = int64_t(x) - origin.x - (int64_t(r.left) + r.right) / 2;
        const int64_t dy = int64_t(y) - origin.y - (int64_t(r.top) + r.bottom) / 2;
        *m_vector = YVector2D{double(dx), double(dy)}.Normalize();
        Invalidate();
    }
    // Outside the block, so the guard taken in this method is gone before listeners run.
    FireNotify();
}

YVector2D YVector2DEditor::GetValue() const
{
    auto guard = ReadLock();
    return *m_vector;
}
