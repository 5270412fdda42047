/*
 * Makes menu rows out of markup. The text constructors assemble a one-row table, with an icon cell
 * and a text cell, and MakeRow parses it into the shared content that GetContent hands to the
 * list. A row may also own a submenu, which it deletes, and RaiseChosen reports the row to its
 * listeners.
 */
#include "lists/YMenuItem.h"

#include "controls/stml/YSTMLContent.h"
#include "core/YEnumNames.h"
#include "graphics/YBitmap.h"
#include "ui/YControl.h"

#include <memory>

namespace {

// Left open on purpose: each constructor adds the image, closes this cell and appends the text
// cell.
const char* const kIconFirstCell =
    "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
    "padding=3>";

// A row document parsed from text with the image (if any) in slot tag 0.
YContentDataRef MakeRow(const YString& text, YBitmap* image)
{
    auto document = std::make_unique<YSTMLContentDocument>();
    // Inserted before parsing, so slot 0 is filled when the markup refers to number=0.
    if (image)
        document->GetDocument().InsertImage(0, YSTMLImageSlots::kBitmap,
                                            image);
    document->Parse(text);
    YContentDataRef content(std::unique_ptr<YRichTextDocument>(std::move(document)));
    content.Edit().SetBorders(0, 0);
    return content;
}

} // namespace

YString YMenuItem::IconCell(int icon)
{
    // An icon of -1 gives no image, but the cell around it remains, so texts with and without
    // icons line up.
    if (icon < 0 || icon >= YEnumNames<YStdIcon>::kCount)
        return YString();
    return YString("<img icon=") + YIdentifierName(YStdIcon(icon)) +
           YString(" align=center valign=center>");
}

YMenuItem::YMenuItem(const YContentDataRef& content, int32_t value)
    : m_value(value), m_content(content)
{
}

// The text is joined in as markup, so tags inside it take effect.
YMenuItem::YMenuItem(const YString& text, int icon, int32_t value)
    : m_value(value),
      m_content(MakeRow(YString(kIconFirstCell) + IconCell(icon) +
                            YString("</td><td valign=center>") + text + YString("</td></tr>"),
                        nullptr))
{
}

YMenuItem::YMenuItem(const YString& text, YBitmap* image, int32_t value)
    : m_value(value),
      m_content(MakeRow(YString(kIconFirstCell) +
                            YString("<img number=0 align=center valign=center></td><td "
                                    "valign=center>") +
                            text + YString("</td></tr>"),
                        image))
{
}

YMenuItem::YMenuItem(const YString& title, const YString& description, int icon, int32_t value)
    : m_value(value),
      m_content(MakeRow(YString(kIconFirstCell) + IconCell(icon) +
                            YString("</td><td valign=center autosize=1><p><b>") + title +
                            YString("</b><p>") + description + YString("</td></tr>"),
                        nullptr))
{
}

YMenuItem::~YMenuItem()
{
    if (m_ownsSubmenu)
        delete m_submenu;
}

YContentDataRef YMenuItem::GetContent(YControl*, int) const
{
    return m_content;
}

void YMenuItem::SetEnabled(bool enabled) noexcept
{
    m_flags = uint8_t(enabled ? m_flags | YListItemFlags::kEnabled
                              : m_flags & ~YListItemFlags::kEnabled);
}

void YMenuItem::SetSubmenu(YControl* submenu, bool owned)
{
    // Passing the current submenu again only changes who owns it; a different owned one is deleted
    // first.
    if (m_ownsSubmenu && m_submenu != submenu)
        delete m_submenu;
    m_submenu = submenu;
    m_ownsSubmenu = submenu && owned;
}

void YMenuItem::RaiseChosen(YEventProcessor* processor)
{
    // Without a processor nothing is raised.
    if (processor)
        m_chosenEvent.Raise(processor, YOnNotifyParams{nullptr, this});
}
