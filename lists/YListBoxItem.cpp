/*
 * Supplies what a list shows for a row: a shared content, a text put into a new content at each
 * request, or a rich-text document built once and kept. The height of a row is found by measuring
 * such a content with a drawer borrowed for the list. A flags byte beside the content carries the
 * row's check, selected and enabled state, which an interface description can set.
 */
#include "lists/YListBoxItem.h"

#include "controls/stml/YSTMLContent.h"
#include "io/xml/YXMLItem.h"
#include "ui/YDrawerUsingStyle.h"

int YMeasureListItemHeight(YControl* list, const YContentDataRef& content, int width)
{
    if (content.IsNull())
        return 0;
    YDrawerHolder holder(list);
    YDrawer* drawer = holder.GetDrawer();
    if (!drawer)
        return 0;
    return width > 0 ? content->GetHeightForWidth(content, *drawer, width, nullptr)
                     : content->GetMinimalHeight(content, *drawer);
}

// ---- YListBoxItem ----

YListBoxItem::YListBoxItem() = default;

YListBoxItem::YListBoxItem(const YContentDataRef& content, uint8_t flags, YObject* data)
    : m_flags(flags), m_content(content), m_attachment(0, data)
{
}

YContentDataRef YListBoxItem::GetContent(YControl*, int) const
{
    return m_content;
}

YString YListBoxItem::GetText() const
{
    return m_content.IsNull() ? YString() : m_content.GetText();
}

void YListBoxItem::LoadFromXml(YXMLItem& element)
{
    m_content.LoadFromXml(element);
    auto flag = [&](const char* name, uint8_t bit) {
        // An absent attribute leaves the flag as it is; any nonzero number sets it and 0 clears
        // it.
        if (element.HasAttribute(name))
            m_flags = element.GetCachedAttribute().ToInt64() != 0 ? uint8_t(m_flags | bit)
                                                                  : uint8_t(m_flags & ~bit);
    };
    // The check bits are replaced together, and bits of the attribute outside the mask are dropped
    // so that they cannot change other flags.
    if (element.HasAttribute("check"))
        m_flags = uint8_t((m_flags & ~YListItemFlags::kCheckMask) |
                          (element.GetCachedAttribute().ToInt64() & YListItemFlags::kCheckMask));
    flag("hascheckbox", YListItemFlags::kHasCheckBox);
    flag("enabled", YListItemFlags::kEnabled);
    flag("selected", YListItemFlags::kSelected);
}

int YListBoxItem::MeasureHeight(YControl* list, int width) const
{
    return YMeasureListItemHeight(list, m_content, width);
}

// ---- YStringListBoxItem ----

YStringListBoxItem::YStringListBoxItem(const YString& text, uint8_t flags, YObject* data)
    : m_flags(flags), m_text(text), m_attachment(0, data)
{
}

YContentDataRef YStringListBoxItem::GetContent(YControl*, int) const
{
    return YContentDataRef(m_text, kTextFlags);
}

// ---- YSTMLListBoxItem ----

template <int N> YSTMLListBoxItem<N>::~YSTMLListBoxItem() = default;

template <int N> YContentDataRef YSTMLListBoxItem<N>::GetContent(YControl* list, int drawFlags)
{
    if (!m_content) {
        std::unique_ptr<YSTML> document =
            CreateContent(list, (drawFlags & YListItemFlags::kSelected) != 0);
        // When the subclass returns no document an empty one is wrapped, so m_content is set all
        // the same and CreateContent is not called again.
        auto wrapped = document ? std::make_unique<YSTMLContentDocument>(*document)
                                : std::make_unique<YSTMLContentDocument>();
        m_content.emplace(std::unique_ptr<YRichTextDocument>(std::move(wrapped)));
    }
    return *m_content;
}

template class YSTMLListBoxItem<0>;
