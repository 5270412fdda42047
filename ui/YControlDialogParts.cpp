// YControl: the standard parts dialogs add to a window in code, and the registry of the factory
// that makes their controls.
#include "ui/YControl.h"

#include "core/YException.h"
#include "ui/YControlContent.h"
#include "ui/YDialogPartsFactory.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"

#include <atomic>

namespace {

// Registered once at start-up; windows may be built on any thread.
std::atomic<YDialogPartsFactory*> g_factory{nullptr};

} // namespace

YDialogPartsFactory* YSetDialogPartsFactory(YDialogPartsFactory* factory) noexcept
{
    return g_factory.exchange(factory);
}

YDialogPartsFactory& YGetDialogPartsFactory()
{
    if (YDialogPartsFactory* factory = g_factory.load())
        return *factory;
    throw YNotImplemented("YDialogPartsFactory");
}

YControl* YControl::AddOkCancelButtons(bool noDefault)
{
    YDialogPartsFactory& factory = YGetDialogPartsFactory();
    auto guard = WriteLock();
    // Arranged first, the bar takes the bottom strip whatever layouts were made before it.
    auto* bar = new YLayoutBottom(this);
    int at = 0;
    while (m_layouts[at] != bar)
        ++at;
    for (; at > 0; --at)
        m_layouts[at] = m_layouts[at - 1];
    m_layouts[0] = bar;

    YControl* ok = factory.CreateButton(this, "buttonok", YContentDataRef(YStdIcon::Ok, 0),
                                        YModalValue::Ok);
    if (!noDefault)
        ok->MakeDefault();
    bar->AddControlNoSpace(ok);

    YControl* cancel = factory.CreateButton(this, "buttoncancel",
                                            YContentDataRef(YStdIcon::Cancel, 0),
                                            YModalValue::Cancel);
    if (!noDefault)
        cancel->MakeDefault();
    bar->AddControlNoSpace(cancel);
    return cancel;
}

YControl* YControl::AddLabel(const YContentDataRef& content, YControl* control)
{
    if (!control)
        throw YException("A label needs a control to label.");
    YDialogPartsFactory& factory = YGetDialogPartsFactory();
    auto guard = WriteLock();
    YLayout* layout = m_layouts.IsEmpty() ? new YLayoutGrid(this, 2, 0) : GetLastLayout();

    YControl* label = factory.CreateStatic(this, control->GetName() + YString("Label"), content);
    label->SetLayoutRatio(0, 0);
    try {
        layout->AddControlNoSpace(label);
    } catch (...) {
        // A layout that places nothing (a margin) refuses it: no stray label stays behind.
        delete label;
        throw;
    }

    control->SetLayoutRatio(100, control->GetLayoutRatio().y);
    // Shown, hidden, enabled and disabled together with the control.
    control->SetLinkedControl(label);
    layout->AddControlNoSpace(control);
    return label;
}

void YControl::AddGradientHeader(const YContentDataRef& content)
{
    YDialogPartsFactory& factory = YGetDialogPartsFactory();
    auto guard = WriteLock();
    YControl* header = factory.CreateGradientHeader(this, "gradient", content);
    header->SetFont(int(YStdFont::Large3));
    auto* top = new YLayoutTop(this);
    top->AddControlNoSpace(header);

    // The header stands in for the caption bar, and the whole window drags.
    SetCaptionType(YCaptionType::None);
    SetFlag(YControlFlag::DragOnAreasOnly, false);
    SetFlag(YControlFlag::HasHeader, true);
    new YLayoutOccupyBorder(this, 10, 10, 10, 10);
}

void YControl::MakeDefault()
{
    auto guard = WriteLock();
    // A second registration would hand the control every window event twice.
    if (GetFlag(YControlFlag::DefaultControl))
        return;
    SetFlag(YControlFlag::DefaultControl, true);
    SetFont(int(YStdFont::Bold));
    RegisterWindowHandler();
}
