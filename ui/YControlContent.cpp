// YControlContent: the control that shows one content record.
#include "ui/YControlContent.h"

#include "core/YSynchronizer.h"
#include "drawer/YDrawer.h"
#include "ui/YDrawerUsingStyle.h"

YControlContent::YControlContent(YControl* parent, const YString& name,
                                 const YContentDataRef& content)
    : YControl(parent, name), m_content(content)
{
    // The control always shows a record, if only an empty one.
    if (m_content.IsNull())
        m_content.MakeUnique();
}

YControlContent::~YControlContent() = default;

void YControlContent::LoadFromXml(YXMLItem& item)
{
    // The base class reads its part first, before this method takes either lock.
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    // Control lock first, then content lock: the measuring and setting methods nest them the same
    // way, and reversing the order in one place could deadlock two threads.
    YSynchronizerGuard content(m_contentLock);
    m_content.LoadFromXml(item);
}

void YControlContent::GetMinimalClientSize(int& width, int& height)
{
    width = 0;
    height = 0;
    auto guard = ReadLock();
    YSynchronizerGuard content(m_contentLock);
    YDrawerHolder drawer(this);
    if (!drawer.GetDrawer())
        return;
    // GetContent takes both locks again on this thread, so they have to be re-entrant.
    YContentDataRef holder = GetContent();
    // A plastic control reports the least size its content can shrink to, any other the content's
    // full size.
    if (GetFlag(YControlFlag::Plastic)) {
        width = holder->GetMinimalWidth(holder, *drawer.GetDrawer());
        height = holder->GetMinimalHeight(holder, *drawer.GetDrawer());
    } else {
        int32_t w = 0, h = 0;
        holder->GetSize(holder, *drawer.GetDrawer(), w, h);
        width = w;
        height = h;
    }
}

int YControlContent::ComputePlasticSize(int axis, int extent)
{
    auto guard = ReadLock();
    YSynchronizerGuard content(m_contentLock);
    YDrawerHolder drawer(this);
    if (!drawer.GetDrawer())
        return 0;
    const YContentData& data = m_content.Get();
    // With a non-zero axis, extent is a height and the result a width; with axis 0 it is the other
    // way round.
    if (axis != 0)
        return data.GetWidthForHeight(m_content, *drawer.GetDrawer(), extent);
    return data.GetHeightForWidth(m_content, *drawer.GetDrawer(), extent, nullptr);
}

bool YControlContent::FrameHidesBackground(const YRect& area)
{
    // The inverted frame blends over what lies below.
    return !GetFlag(YControlFlag::InvertedFrame) && YControl::FrameHidesBackground(area);
}

void YControlContent::DrawFrame(YDrawer& drawer)
{
    if (!GetFlag(YControlFlag::InvertedFrame)) {
        YControl::DrawFrame(drawer);
        return;
    }
    YColor colour = drawer.GetStdColor(YStdColor::Shape);
    colour.B = uint8_t(255 - colour.B);
    colour.G = uint8_t(255 - colour.G);
    colour.R = uint8_t(255 - colour.R);
    // Adding 1 lets full opacity pass the state alpha through unchanged: 255 with state 128 gives
    // 256 * 128 >> 8 = 128.
    colour.A = uint8_t(((colour.A + 1) * drawer.GetStateAlpha()) >> 8);
    drawer.FillRectangle(0, 0, GetEffectiveWidth() - 1, GetEffectiveHeight() - 1, colour,
                         YColorOp::Alphablend);
}

void YControlContent::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    PaintContentIn(drawer, GetContentRect());
}

void YControlContent::PaintContentIn(YDrawer& drawer, const YRect& rect)
{
    auto guard = ReadLock();
    // This extra reference keeps the record alive and unchanged if drawing code replaces or edits
    // the control's content meanwhile.
    YContentDataRef holder = GetContent();
    YSynchronizerGuard content(m_contentLock);
    holder->Paint(holder, drawer, rect);
}

void YControlContent::OnContentChanged(YContentDataRef*) {}

YContentDataRef YControlContent::GetContent()
{
    auto guard = ReadLock();
    YSynchronizerGuard content(m_contentLock);
    return m_content;
}

// Hands out the member itself without locking, so the pointer is good only while the control
// lives.
YContentDataRef* YControlContent::GetContentRefPtr()
{
    return &m_content;
}

void YControlContent::SetContent(const YContentDataRef& content)
{
    auto guard = WriteLock();
    {
        YSynchronizerGuard lock(m_contentLock);
        m_content.Assign(content);
        if (m_content.IsNull())
            m_content.MakeUnique();
        // Runs with both locks held and after the null check, so an override gets a non-null
        // reference and may edit it in place.
        OnContentChanged(&m_content);
    }
    Invalidate();
}

void YControlContent::ReplaceContent(const YContentDataRef& content)
{
    // Other holders of the block keep their single-line flag: the change goes to a copy.
    YContentDataRef own(content);
    // The caller's reference and own share the block, so Edit copies it here; a null content
    // becomes a new empty record.
    YContentData& data = own.Edit();
    // Clears only this bit, so 0x18 becomes 0x08.
    data.textFlags = uint8_t(data.textFlags & ~0x10);
    SetContent(own);
}
