#pragma once
// The rich-text document of content records: a YSTML document behind the interface the window
// library declares. YRegisterSTMLContent makes records parse "stml" text into such documents;
// the program calls it at start-up.
#include "controls/stml/YSTML.h"
#include "ui/YControlContent.h"

class YSTMLContentDocument : public YRichTextDocument {
public:
    YSTMLContentDocument() = default;
    explicit YSTMLContentDocument(const YSTML& document) : m_document(document) {}

    std::unique_ptr<YRichTextDocument> Copy() const override;
    void SetSingleLine(bool singleLine) override { m_document.SetSingleLine(singleLine); }
    void Parse(const YString& text) override { m_document.Parse(text); }
    bool CanWrap() const override { return m_document.CanWrap(); }
    int32_t GetLineHeight(YDrawer& drawer, int32_t font) override;
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t height, int32_t font) override;
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth,
                              int32_t font) override;
    int32_t GetMinimalWidth(YDrawer& drawer, int32_t font) override;
    void Draw(YDrawer& drawer, const YRect& rect, uint8_t state, int32_t font,
              YColor color) override;

    YSTML& GetDocument() noexcept { return m_document; }

private:
    YSTML m_document;
};

void YRegisterSTMLContent() noexcept;
