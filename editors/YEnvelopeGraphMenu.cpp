/*
 * Builds and runs the modal menu for a set of envelope points and carries out the edits chosen in
 * it. Build creates the controls and connects them to handlers; those that set one property of the
 * points go through ApplyToPoints, which changes the points under the graph's lock, releases it
 * and then reports through FireNotify. Insert and Clear instead end the dialog with a result code,
 * and ExecuteMenu does their work once ShowModal has returned. The menu works on pointers to the
 * graph's points, so it must not go on being used after an edit that removes them.
 */
#include "editors/YEnvelopeGraphMenu.h"

#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YSelector.h"
#include "core/YFormatter.h"
#include "core/YRandom.h"
#include "core/YSynchronizer.h"
#include "core/YTranslationTable.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeGraph.h"
#include "editors/YGraphEditor.h"
#include "editors/YStepSequencerEditor.h"
#include "graphics/YBitmap.h"
#include "lists/dialogs/YDialogButtonBar.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <algorithm>
#include <cmath>

namespace {

YString T(const char* text)
{
    return YTranslate(YString(text));
}

YLayoutTop* Row(YControl* owner)
{
    return new YLayoutTop(owner);
}

} // namespace

// The menu lives on the stack for the length of the modal run, so the pointers in points have to
// stay valid until this returns. The position is kept for a later insert.
void YEnvelopeGraph::OpenMenu(YGraphEditor* editor, int x, int y, YList<YEnvelopePoint*>& points,
                              bool offerInsert)
{
    YEnvelopeGraphMenu menu(editor, this, YPoint{x, y}, points, offerInsert);
    menu.ExecuteMenu();
}

YEnvelopeGraphMenu::YEnvelopeGraphMenu(YGraphEditor* editor, YEnvelopeGraph* graph,
                                       YPoint position, YList<YEnvelopePoint*>& points,
                                       bool offerInsert)
    : YWindowMenu("EnvelopeMenu"), m_editor(editor), m_data(graph->GetData()), m_graph(graph),
      m_points(points), m_position(position)
{
    YCatchAll("YEnvelopeGraphMenu::YEnvelopeGraphMenu", [&] { Build(offerInsert); });
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() = default;

void YEnvelopeGraphMenu::Build(bool offerInsert)
{
    // Adds one per locked point. The Locked box starts ticked when the total equals the number of
    // points, so 2 locked out of 3 leave it clear.
    for (YEnvelopePoint* p : m_points)
        m_lockedCount += (p->flags & YEnvelopePoint::kLocked) != 0;
    const int n = m_points.GetCount();
    YString caption;
    // Tested before the single-point case, so the sole point of a one-point envelope gets the "all
    // points" caption.
    if (m_data && n == m_data->points.GetCount())
        caption = T("Properties of all points");
    else if (n == 1)
        caption = T("Point properties");
    else
        caption = YFormatter(T("Properties of {0} points")).Arg(n).GetText();
    SetCaption(caption, YCaptionType::Normal);
    SetControlType(YControlType::Window);

    YDialogButtonBar bar(this, false);

    YLayoutTop* row = Row(this);
    m_drawingMode = new YCheckBoxWithInfo(
        this, "DrawingMode", T("Drawing mode"),
        T("Drawing mode hides smoothing and curvatures and lets you draw the shape."), nullptr,
        m_data && m_data->DrawingMode ? 1 : 0);
    m_drawingMode->GetNotifyEvent().Connect(this, &OnGlobalChange);
    row->AddControl(m_drawingMode);
    m_locked = new YCheckBoxWithInfo(this, "Locked", T("Locked"),
                                     T("Locked points cannot be moved or changed."), nullptr,
                                     m_lockedCount == n ? 1 : 0);
    m_locked->GetNotifyEvent().Connect(this, &OnLockChange);
    row->AddControl(m_locked);

    row = Row(this);
    if (offerInsert) {
        auto* insert = new YButtonWithInfo(this, "Insert", T("Insert point"),
                                           T("Creates a point at mouse position."),
                                           int32_t(YStdIcon::Pencil));
        insert->SetModalValue(YModalValue(kResultInsert));
        // Disabled once the envelope holds maximumPoints: with a limit of 8, inserting is offered
        // up to 7 points.
        insert->SetEnabled(m_data && m_data->points.GetCount() < m_graph->maximumPoints);
        row->AddControl(insert);
    }
    // Offered even when the menu has no points, because it replaces the whole envelope.
    auto* steps = new YButtonWithInfo(this, "StepSequencer", T("Step sequencer"),
                                      T("Generates the envelope from step sequencer."),
                                      int32_t(YStdIcon::Process));
    steps->GetButtonClickEvent().Connect(this, &OnStepSequencer);
    row->AddControl(steps);

    if (n >= 1) {
        row = Row(this);
        // Two points have nothing between them to move; OnDistribute checks the same limit.
        if (n >= 3) {
            auto* distribute = new YButtonWithInfo(this, "Distribute", T("Distribute points"),
                                                   T("Makes all points equally spaced."),
                                                   int32_t(YStdIcon::Process));
            distribute->GetButtonClickEvent().Connect(this, &OnDistribute);
            row->AddControl(distribute);
        }
        auto* randomize = new YButtonWithInfo(this, "Randomize", T("Randomize"),
                                              T("Modifies Y coordinates slightly."),
                                              int32_t(YStdIcon::Process));
        randomize->GetButtonClickEvent().Connect(this, &OnRandomize);
        row->AddControl(randomize);
        auto* clear = new YButtonWithInfo(this, "Clear", T("Clear points"), T("Deletes all points."),
                                          int32_t(YStdIcon::Delete));
        clear->SetModalValue(YModalValue(kResultClear));
        clear->SetEnabled(m_data && m_data->points.GetCount() > m_graph->minimumPoints);
        row->AddControl(clear);
    }

    // Without points there is no first point to read the panels' settings from, so the panels are
    // not created and their handlers stay unconnected.
    if (n < 1) {
        new YLayoutOccupyBorder(this, 0, 2, 0, 0);
        return;
    }
    // The panels start from the first point's settings, even where the others differ; a change
    // made in them is written to each point of the set.
    const YEnvelopePoint& first = *m_points[0];

    auto* curvature = new YPanel(this, "Curvature", true);
    curvature->SetCaption(T("Curvature"), YCaptionType::Normal);
    Row(this)->AddControl(curvature);
    YColor shape{0, 0, 0, 255};
    if (m_editor)
        m_editor->GetColor(shape, int(YStdColor::Shape));
    DrawTypeIcons(m_icons, shape);
    m_typeSelector = new YSelector(curvature, "Value");
    // Items are added in type order, so the selected index is the point type itself and
    // OnCurvatureChange stores it unconverted. The items get bare pointers to icons that m_icons
    // keeps, so the icons must last as long as the selector shows them.
    for (int type = 0; type < 9; ++type)
        m_typeSelector->AddItem(
            YContentDataRef(YEnvelopePointTypes[type].name, m_icons[size_t(type)].get(), 0));
    // Selected before the handler is connected, so opening the menu cannot write the first point's
    // type to the others.
    m_typeSelector->SetSelected(first.Type, false);
    m_typeSelector->GetNotifyEvent().Connect(this, &OnCurvatureChange);
    Row(curvature)->AddControl(m_typeSelector);
    auto* clearCurvature = new YButtonWithInfo(
        curvature, "Clear", T("Clear curvature"),
        T("Makes the curvature default value, thus straight line."), int32_t(YStdIcon::Delete));
    clearCurvature->GetButtonClickEvent().Connect(this, &OnClearCurvature);
    Row(curvature)->AddControl(clearCurvature);

    auto* smoothing = new YPanel(this, "Smoothing", true);
    smoothing->SetCaption(T("Smoothing"), YCaptionType::Normal);
    Row(this)->AddControl(smoothing);
    YLayoutTop* sides = Row(smoothing);
    m_lockSides = new YCheckBoxWithInfo(
        smoothing, "LockSides", T("Lock sides"),
        T("If enabled smoothing factor will be equal on both sides."), nullptr,
        (first.flags & YEnvelopePoint::kSidesLocked) ? 1 : 0);
    m_lockSides->GetNotifyEvent().Connect(this, &OnLockSidesChange);
    sides->AddControl(m_lockSides);
    m_proportional = new YCheckBoxWithInfo(
        smoothing, "Proportional", T("Proportional"),
        T("If enabled the smoothing area size will be defined by the smaller side."), nullptr,
        (first.flags & YEnvelopePoint::kProportional) ? 1 : 0);
    m_proportional->GetNotifyEvent().Connect(this, &OnProportionalChange);
    sides->AddControl(m_proportional);
    m_fasterSmoothing = new YCheckBoxWithInfo(
        smoothing, "FasterSmoothness", T("Faster smoothing"),
        T("Enables slightly faster algorithm, which can however often cause unnecessary "
          "curving."),
        nullptr, first.SmoothingType != 0 ? 1 : 0);
    m_fasterSmoothing->GetNotifyEvent().Connect(this, &OnSmoothnessCheckChange);
    Row(smoothing)->AddControl(m_fasterSmoothing);
    auto* clearSmoothing = new YButtonWithInfo(smoothing, "Clear", T("Clear smoothing"),
                                               T("Makes the smoothing length zero, thus disabled."),
                                               int32_t(YStdIcon::Delete));
    clearSmoothing->GetButtonClickEvent().Connect(this, &OnClearSmoothing);
    Row(smoothing)->AddControl(clearSmoothing);
}

// Returns the dialog's result, or 0 if ShowModal never delivers one.
int YEnvelopeGraphMenu::ExecuteMenu()
{
    int result = 0;
    YCatchAll("YEnvelopeGraphMenu::ExecuteMenu", [&] {
        ComputeMinimalSize();
        MoveOnScreen(GetScreenMousePos());
        result = ShowModal(m_editor);
        if (result == kResultInsert) {
            m_graph->InsertPointAt(m_editor, m_position.x, m_position.y, 0);
        } else if (result == kResultClear && m_data) {
            {
                // The inner scope releases the lock before FireNotify raises the change events.
                YSynchronizerGuard guard(m_graph->lock);
                for (YEnvelopePoint* p : m_points) {
                    if (p->flags & (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY))
                        continue;
                    auto& pts = m_data->points;
                    // Searches by pointer, because each deletion shifts the indices of the points
                    // after it.
                    for (int i = 0; i < pts.GetCount(); ++i)
                        if (pts[i] == p) {
                            pts.Delete(i);
                            break;
                        }
                }
            }
            FireNotify();
        }
    });
    return result;
}

// Call this with the graph lock released. The first change event names the graph as sender and the
// second names this menu, so a listener on the second can tell menu edits from the graph's own.
void YEnvelopeGraphMenu::FireNotify()
{
    m_graph->NotifyChanged(this);
    if (m_editor)
        m_editor->Invalidate();
}

// Runs change on the whole set under one hold of the lock, so a reader that takes the same lock
// does not meet a half-changed set. A single notification follows for all the points. change also
// receives the menu, to read the state of its controls.
void YEnvelopeGraphMenu::ApplyToPoints(const char* handler, Change change)
{
    YCatchAll(handler, [&] {
        {
            YSynchronizerGuard guard(m_graph->lock);
            for (YEnvelopePoint* p : m_points)
                change(*this, *p);
        }
        FireNotify();
    });
}

namespace {

// The cast is unchecked: the handlers may be connected only with a YEnvelopeGraphMenu as target,
// as Build does by passing this.
YEnvelopeGraphMenu& Menu(YEventTarget* target)
{
    return *static_cast<YEnvelopeGraphMenu*>(target);
}

// Leaves the other bits alone: flags 5 with bit 4 switched off gives 1. The arithmetic happens in
// int, hence the cast back to 8 bits.
void SetBit(YEnvelopePoint& p, uint8_t bit, bool on)
{
    p.flags = uint8_t(on ? (p.flags | bit) : (p.flags & ~bit));
}

} // namespace

// Drawing mode belongs to the envelope as a whole, so ApplyToPoints does not fit here.
void YEnvelopeGraphMenu::OnGlobalChange(YEventTarget* target, const YOnNotifyParams*)
{
    YEnvelopeGraphMenu& menu = Menu(target);
    YCatchAll("YEnvelopeGraphMenu::OnGlobalChange", [&] {
        if (menu.m_data)
            menu.m_data->DrawingMode = menu.m_drawingMode->GetCheck() != 0;
        if (menu.m_editor)
            menu.m_editor->Invalidate();
    });
}

void YEnvelopeGraphMenu::OnLockChange(YEventTarget* target, const YOnNotifyParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnLockChange", [](auto& m, YEnvelopePoint& p) {
        SetBit(p, YEnvelopePoint::kLocked, m.m_locked->GetCheck() != 0);
    });
}

void YEnvelopeGraphMenu::OnLockSidesChange(YEventTarget* target, const YOnNotifyParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnLockSidesChange",
                               [](auto& m, YEnvelopePoint& p) {
                                   SetBit(p, YEnvelopePoint::kSidesLocked,
                                          m.m_lockSides->GetCheck() != 0);
                               });
}

void YEnvelopeGraphMenu::OnProportionalChange(YEventTarget* target, const YOnNotifyParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnProportionalChange",
                               [](auto& m, YEnvelopePoint& p) {
                                   SetBit(p, YEnvelopePoint::kProportional,
                                          m.m_proportional->GetCheck() != 0);
                               });
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange(YEventTarget* target, const YOnNotifyParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnSmoothnessCheckChange",
                               [](auto& m, YEnvelopePoint& p) {
                                   p.SmoothingType = m.m_fasterSmoothing->GetCheck() ? 1 : 0;
                               });
}

void YEnvelopeGraphMenu::OnCurvatureChange(YEventTarget* target, const YOnNotifyParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnCurvatureChange",
                               [](auto& m, YEnvelopePoint& p) {
                                   p.Type = m.m_typeSelector->GetSelected();
                               });
}

void YEnvelopeGraphMenu::OnClearCurvature(YEventTarget* target, const YOnClickParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnClearCurvature",
                               [](auto&, YEnvelopePoint& p) {
                                   p.cx = 0;
                                   p.c = 0;
                               });
}

void YEnvelopeGraphMenu::OnClearSmoothing(YEventTarget* target, const YOnClickParams*)
{
    Menu(target).ApplyToPoints("YEnvelopeGraphMenu::OnClearSmoothing",
                               [](auto&, YEnvelopePoint& p) {
                                   // Both sides are cleared directly, so the result does not
                                   // depend on the lock-sides flag.
                                   p.SmoothX1 = 0;
                                   p.SmoothX2 = 0;
                               });
}

// The first and last points of the set keep their places and those between are spread evenly: five
// points from 0 to 1 end up at 0, 0.25, 0.5, 0.75 and 1. Y values are not part of the calculation.
void YEnvelopeGraphMenu::OnDistribute(YEventTarget* target, const YOnClickParams*)
{
    YEnvelopeGraphMenu& menu = Menu(target);
    YCatchAll("YEnvelopeGraphMenu::OnDistribute", [&] {
        const int n = menu.m_points.GetCount();
        if (n < 3 || !menu.m_data)
            return;
        {
            YSynchronizerGuard guard(menu.m_graph->lock);
            const double a = menu.m_points[0]->x, b = menu.m_points[n - 1]->x;
            for (int i = 1; i < n - 1; ++i)
                menu.m_points[i]->x = a + (b - a) / (n - 1) * i;
            // Every other edit leaves the points in order; so does this one.
            menu.m_data->Normalize();
        }
        menu.FireNotify();
    });
}

void YEnvelopeGraphMenu::OnRandomize(YEventTarget* target, const YOnClickParams*)
{
    YEnvelopeGraphMenu& menu = Menu(target);
    YCatchAll("YEnvelopeGraphMenu::OnRandomize", [&] {
        if (!menu.m_data)
            return;
        {
            YSynchronizerGuard guard(menu.m_graph->lock);
            const double range = menu.m_data->maxy - menu.m_data->miny;
            for (YEnvelopePoint* p : menu.m_points) {
                // The mask gives 0 to 32767, so (r - 16383) / 16384.0 runs from just above -1 to
                // exactly 1. The shift is thus at most a tenth of the Y range: for -1 to 1 that is
                // 0.2 either way.
                const int r = YRandomNext() & 0x7FFF;
                p->y += range * 0.1 * (r - 16383) / 16384.0;
            }
            menu.m_data->Normalize();
        }
        menu.FireNotify();
    });
}

// Replaces all points of the envelope, not just those the menu was opened for. Leaving the step
// editor without Ok keeps the points as they are.
void YEnvelopeGraphMenu::OnStepSequencer(YEventTarget* target, const YOnClickParams*)
{
    YEnvelopeGraphMenu& menu = Menu(target);
    YCatchAll("YEnvelopeGraphMenu::OnStepSequencer", [&] {
        YEnvelopeGraph& graph = *menu.m_graph;
        if (!menu.m_data)
            return;
        // The table holds 32 steps: a count that was never set (or is corrupt) starts at 8.
        if (graph.stepCount < YStepSequencerEditor::kMinimalCount ||
            graph.stepCount > YEnvelopeGraph::kStepCapacity) {
            // A negative count means the table was never filled, so its values start at the
            // baseline. Any other count out of range is reset, but the stored values are kept.
            if (graph.stepCount < 0)
                graph.stepValues.fill(float(graph.fillBaseline));
            graph.stepCount = 8;
        }
        YStepSequencerEditor editor("EnvelopeStepSequencerEditor", T("Step sequencer"),
                                    &graph.stepCount, graph.stepValues.data());
        // The bars share the envelope's Y range, so their values can become point coordinates
        // without scaling.
        editor.GetBars().minimum = menu.m_data->miny;
        editor.GetBars().maximum = menu.m_data->maxy;
        editor.GetBars().base = graph.fillBaseline;
        if (editor.ShowModal(&menu) != int(YModalValue::Ok))
            return;
        {
            // Taken after the step editor has closed, so the lock is not held while the user
            // edits. Removing the old points and adding the new ones happen in one hold, so a
            // reader with the lock does not find the envelope empty in between.
            YSynchronizerGuard guard(graph.lock);
            YEnvelopeData& data = *menu.m_data;
            data.points.DeleteAll();
            const int count = graph.stepCount;
            for (int i = 0; i < count; ++i) {
                // Dividing by count, not count - 1, puts each point at the start of its step: 4
                // steps over 0 to 1 give 0, 0.25, 0.5 and 0.75, with none at maxx.
                auto p = std::make_unique<YEnvelopePoint>(
                    data.minx + double(i) / count * (data.maxx - data.minx),
                    double(graph.stepValues[size_t(i)]));
                p->Type = int32_t(YEnvelopePointType::Stairs);
                data.points.Add(p.release());
            }
        }
        menu.FireNotify();
        // The menu's own list still refers to the points from before the replacement, so the menu
        // has to end here and not offer further edits on them.
        menu.Close(int(YModalValue::Ok));
    });
}
