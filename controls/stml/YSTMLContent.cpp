/*
 * Puts a YSTML document behind the rich-text interface: each method passes its arguments on to the
 * wrapped document, and the registered factory supplies new ones.
 */
#include "controls/stml/YSTMLContent.h"

std::unique_ptr<YRichTextDocument> YSTMLContentDocument::Copy() const
{
    // Goes through the YSTML copy constructor, so the copy has its own items but shares the image
    // objects, which must outlive both.
    return std::make_unique<YSTMLContentDocument>(m_document);
}

int32_t YSTMLContentDocument::GetLineHeight(YDrawer& drawer, int32_t font)
{
    return m_document.GetLineHeight(&drawer, font);
}

int32_t YSTMLContentDocument::GetWidthForHeight(YDrawer& drawer, int32_t height, int32_t font)
{
    return m_document.GetWidthForHeight(&drawer, height, font);
}

int32_t YSTMLContentDocument::GetHeightForWidth(YDrawer& drawer, int32_t width,
                                                int32_t* usedWidth, int32_t font)
{
    return m_document.GetHeightForWidth(&drawer, width, usedWidth, font);
}

int32_t YSTMLContentDocument::GetMinimalWidth(YDrawer& drawer, int32_t font)
{
    return m_document.GetMinimalWidth(&drawer, font);
}

void YSTMLContentDocument::Draw(YDrawer& drawer, const YRect& rect, uint8_t state, int32_t font,
                                YColor color)
{
    m_document.Draw(&drawer, rect.left, rect.top, rect.right, rect.bottom, state, font, color);
}

void YRegisterSTMLContent() noexcept
{
    // Each call makes a new, empty document; text reaches it only through Parse.
    YRichTextDocument::SetFactory(
        []() -> std::unique_ptr<YRichTextDocument> {
            return std::make_unique<YSTMLContentDocument>();
        });
}
