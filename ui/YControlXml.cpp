// YControl::LoadFromXml: the common attributes of a control's description element, in the
// order they are read, then the element's children through the loader.
#include "core/YEnumNames.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"
#include "ui/YXmlLoader.h"

namespace {

// Decimal text as far as it is digits, kept in 32 bits.
int32_t XmlNumber(const YString& text)
{
    // Digits beyond 32 bits are cut off by the cast: 4294967297 (2^32 + 1) becomes 1, and
    // 4294967296 becomes 0, which a flag attribute then reads as off.
    return int32_t(text.ToInt64());
}

} // namespace

// Loads over the control's present state: an attribute that is absent leaves its field or flag as
// it was. The exceptions are clientlayout and showhelp, which are read with a default value.
void YControl::LoadFromXml(YXMLItem& item)
{
    // The guard lives until the function returns, so the children at the end are created under it
    // too.
    auto guard = WriteLock();
    // Each flag attribute sets or clears its flag when present.
    auto flag = [&item, this](const char* name, YControlFlag bit) {
        // GetCachedAttribute takes no name and relies on the HasAttribute call just before it, so
        // no other attribute lookup may come between the two.
        if (item.HasAttribute(name))
            SetFlag(bit, XmlNumber(item.GetCachedAttribute()) != 0);
    };

    m_name = item.GetAttribute("id", m_name);
    if (item.HasAttribute("visible"))
        SetVisible(XmlNumber(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("controltype"))
        SetControlType(YParseIdentifier<YControlType>(item.GetCachedAttribute()));
    if (item.HasAttribute("enabled"))
        SetEnabled(XmlNumber(item.GetCachedAttribute()) != 0);
    flag("tabstop", YControlFlag::TabStop);
    if (item.HasAttribute("font"))
        SetFont(int(YParseIdentifier<YStdFont>(item.GetCachedAttribute())));
    // Position, size and minimal client size are written straight to the fields, one axis at a
    // time: posx without posy changes x and keeps y.
    if (item.HasAttribute("posx"))
        m_position.x = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("posy"))
        m_position.y = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("sizex"))
        m_size.width = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("sizey"))
        m_size.height = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("minclientsizex"))
        m_minimalClientSize.width = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("minclientsizey"))
        m_minimalClientSize.height = XmlNumber(item.GetCachedAttribute());
    flag("autodetectminimalsize", YControlFlag::AutoDetectMinimalSize);
    flag("overlaycontrol", YControlFlag::OverlayControl);
    flag("adaptsize", YControlFlag::AdaptSize);
    flag("plastic", YControlFlag::Plastic);
    flag("plasticadaptsize", YControlFlag::PlasticAdaptSize);
    flag("collapsable", YControlFlag::Collapsable);
    if (item.HasAttribute("collapsed"))
        SetCollapsed(XmlNumber(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("layoutratiox"))
        m_layoutRatio.x = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("layoutratioy"))
        m_layoutRatio.y = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("layoutborderx"))
        m_layoutBorder.x = XmlNumber(item.GetCachedAttribute());
    if (item.HasAttribute("layoutbordery"))
        m_layoutBorder.y = XmlNumber(item.GetCachedAttribute());
    // Makes this control the overlay control of its parent, so it has no effect on a control
    // without one.
    if (XmlNumber(item.GetAttribute("clientlayout", "0")) != 0 && m_parent)
        m_parent->SetOverlayControl(this);
    if (item.HasAttribute("layoutplacement"))
        SetLayoutPlacement(int(YParseIdentifier<YAlignment>(item.GetCachedAttribute())));
    flag("layoutsaveratio", YControlFlag::LayoutSaveRatio);
    // The caption is set as Normal first and captiontype then changes the type; the other way
    // round, the Normal passed here could replace the type just read.
    if (item.HasAttribute("caption"))
        SetCaption(item.GetCachedAttribute(), YCaptionType::Normal);
    if (item.HasAttribute("captiontype"))
        SetCaptionType(YParseIdentifier<YCaptionType>(item.GetCachedAttribute()));
    // Without the attribute the help button is switched on, whatever the field held before. The
    // other caption button bits are kept either way.
    bool help = XmlNumber(item.GetAttribute("showhelp", "1")) != 0;
    SetShowHelp(help ? uint8_t(m_captionButtonsShown | kCaptionHelp)
                     : uint8_t(m_captionButtonsShown & ~kCaptionHelp));
    if (item.HasAttribute("help"))
        SetHelp(item.GetCachedAttribute());
    flag("useparenthelp", YControlFlag::UseParentHelp);
    flag("closeonescape", YControlFlag::CloseOnEscape);
    flag("movetoscreencenter", YControlFlag::MoveToScreenCenter);
    flag("autosavestate", YControlFlag::AutoSaveState);
    flag("savewindowpos", YControlFlag::SaveWindowPos);
    flag("savewindowsize", YControlFlag::SaveWindowSize);
    flag("enablesavestate", YControlFlag::EnableSaveState);
    flag("savesubcontrolstate", YControlFlag::SaveSubControlState);

    // Comes last, so the children are created under a parent that already has its own attributes.
    YXmlLoader::Get().CreateChildren(this, item, false);
}
