#pragma once
// What a static, a button, a list or tree row, a menu item, a tab or a caption button shows:
// YContentData, a text (or a text callback), a rich-text document or custom content, optionally
// with an icon beside the text; YContentDataRef, the reference-counted holder that shares one
// record and copies it before any change while others hold it; YControlContent, the control
// that shows one record. Measuring and drawing go through a drawer, which supplies the style's
// fonts, colours, icons and metrics.
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "core/YLock.h"
#include "core/YObject.h"
#include "core/YRect.h"
#include "core/YSize.h"
#include "core/YString.h"
#include "graphics/YColorOp.h"
#include "ui/YControl.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class YAlphaMask;
class YBaseBitmap;
class YBitmap;
class YDrawer;
class YXMLItem;
class YContentDataRef;

// The rich-text document a record may show. The document classes live above this library; the
// library that has them registers a factory at start-up (YRichTextDocument::SetFactory).
class YRichTextDocument : public YObject {
public:
    using Factory = std::unique_ptr<YRichTextDocument> (*)();

    // An equal document of its own.
    virtual std::unique_ptr<YRichTextDocument> Copy() const = 0;
    // Paragraphs parsed from now on stay on one line.
    virtual void SetSingleLine(bool singleLine) = 0;
    // Appends the items of text; syntax errors throw.
    virtual void Parse(const YString& text) = 0;
    virtual bool CanWrap() const = 0;
    virtual int32_t GetLineHeight(YDrawer& drawer, int32_t font) = 0;
    // The smallest width at which the document is no higher than height.
    virtual int32_t GetWidthForHeight(YDrawer& drawer, int32_t height, int32_t font) = 0;
    // usedWidth (when given) gets the widest line.
    virtual int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth,
                                      int32_t font) = 0;
    // The widest part that cannot be broken.
    virtual int32_t GetMinimalWidth(YDrawer& drawer, int32_t font) = 0;
    // Font -1 stands for 0, a colour of alpha 0 for the drawer's standard colour 0.
    virtual void Draw(YDrawer& drawer, const YRect& rect, uint8_t state, int32_t font,
                      YColor color) = 0;

    // The factory is set once at start-up, before any record parses rich text.
    static void SetFactory(Factory factory) noexcept;
    static Factory GetFactory() noexcept;
    // A new empty document; throws when no factory was registered.
    static std::unique_ptr<YRichTextDocument> Create();
};

// Custom content drawn and measured by an object of the caller. Sizes exclude the borders.
class YContentObject : public YObject {
public:
    virtual std::unique_ptr<YContentObject> Clone() const = 0;
    virtual void Draw(const YContentDataRef& holder, YDrawer& drawer, const YRect& rect) = 0;
    virtual void GetSize(const YContentDataRef& holder, YDrawer& drawer, int32_t& width,
                         int32_t& height) = 0;
    virtual bool CanWrap(const YContentDataRef& holder) = 0;
    virtual int32_t GetWidthForHeight(const YContentDataRef& holder, YDrawer& drawer,
                                      int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const YContentDataRef& holder, YDrawer& drawer,
                                      int32_t width, int32_t* usedWidth) = 0;
    virtual int32_t GetMinimalWidth(const YContentDataRef& holder, YDrawer& drawer) = 0;
    virtual int32_t GetMinimalHeight(const YContentDataRef& holder, YDrawer& drawer) = 0;
};

// The content placed inside rect by alignment (bits: 1 keep the left edge, 2 keep the right,
// 4 keep the top, 8 keep the bottom; no bit of an axis centres). Rectangles are inclusive.
YRect YAlignRect(uint8_t alignment, const YRect& rect, const YSize& size);

class YContentData {
public:
    // Bits of flags.
    static constexpr uint16_t kText = 0x01, kIcon = 0x02, kCustom = 0x04, kDocument = 0x08,
                              kOwnedObject = 0x10, kOwnBorders = 0x20;
    // Icon kinds.
    enum IconKind : int32_t { kIconBitmap = 0, kIconMask = 1, kIconStdIcon = 2,
                              kIconStdBitmap = 3, kIconCallback = 4 };
    // Icon positions beside the text.
    enum IconPosition : int32_t { kIconRight = 0, kIconLeft = 1, kIconBelow = 2, kIconAbove = 3 };

    using TextCallback = std::function<YString(const YContentDataRef&)>;
    using IconCallback = std::function<YBitmap*(const YContentDataRef&)>;
    using DrawCallback = std::function<void(const YContentDataRef&, YDrawer&, const YRect&)>;

    YContentData();
    // Every field copied; an owned custom object cloned, the document copied, an owned attachment
    // shared with the copy (deleted with the last record that holds it).
    YContentData(const YContentData& other);
    YContentData& operator=(const YContentData&) = delete;
    virtual ~YContentData();

    // Every field back to its initial value but the own colour, the borders and the alignment;
    // an owned custom object, the document and an owned attachment are let go.
    void Clear();

    void SetText(const YString& text);
    void SetIconObject(YBitmap* bitmap);
    void SetStdIcon(YStdIcon index);
    void SetIconMask(YAlphaMask* mask, YStdColor colour);
    void SetStdBitmap(YStdBitmap index);
    void SetIconCallback(IconCallback callback);
    void SetBorders(int16_t x, int16_t y);
    // Clear, then the document taken over.
    void SetObject(std::unique_ptr<YRichTextDocument> document);
    // Clear, then a new document parsed from text; single line when the text flags said so.
    void SetSTML(const YString& text);
    // Custom content: an object (owned or borrowed) or a draw callback.
    void SetCustomObject(YContentObject* object, bool owned);
    void SetCustomObject(std::unique_ptr<YContentObject> object);
    void SetDrawCallback(DrawCallback callback);
    void SetTextCallback(TextCallback callback) { textCallback = std::move(callback); }
    // An object kept alive with the record: kind 2 owns it (deleted once, with the last record
    // that holds it), any other kind borrows it.
    void SetAttachment(int32_t kind, YObject* object);
    YObject* GetAttachment() const noexcept { return m_attachment; }
    int32_t GetAttachmentKind() const noexcept { return m_attachmentKind; }

    YContentObject* GetCustomObject() const noexcept { return m_customObject; }
    YRichTextDocument* GetDocument() const noexcept { return m_document.get(); }
    const DrawCallback& GetDrawCallback() const noexcept { return m_drawCallback; }
    int32_t GetIconIndex() const noexcept { return m_iconIndex; }

    bool IsEmpty(const YContentDataRef& holder) const;
    bool CanWrap(const YContentDataRef& holder) const;
    int32_t GetSpacing(YDrawer& drawer) const;
    // The text callback's result when one is set, else the text.
    YString GetText(const YContentDataRef& holder) const;
    // The icon by its kind (a YBitmap, or the YAlphaMask of kind 1); null for none.
    YBaseBitmap* GetIcon(const YContentDataRef& holder, YDrawer& drawer) const;

    // Measures of the content with its borders.
    void GetSize(const YContentDataRef& holder, YDrawer& drawer, int32_t& width,
                 int32_t& height) const;
    int32_t GetWidthForHeight(const YContentDataRef& holder, YDrawer& drawer, int32_t height) const;
    int32_t GetHeightForWidth(const YContentDataRef& holder, YDrawer& drawer, int32_t width,
                              int32_t* usedWidth) const;
    int32_t GetMinimalWidth(const YContentDataRef& holder, YDrawer& drawer) const;
    int32_t GetMinimalHeight(const YContentDataRef& holder, YDrawer& drawer) const;

    void Paint(const YContentDataRef& holder, YDrawer& drawer, const YRect& rect) const;
    void DrawIcon(YDrawer& drawer, const YRect& rect, YBaseBitmap* icon, int32_t iconFlags,
                  int32_t alpha, YColorOp op) const;

    // Reads the content attributes of a description element; absent ones change nothing.
    void LoadFromXml(YXMLItem& element);

    uint16_t flags = 0;
    YString text;
    uint8_t textFlags = 8;
    uint8_t textAlpha = 255;
    int32_t colorIndex = 0;  // YStdColor; -1: ownColor
    YColor ownColor{0, 0, 0, 255};
    TextCallback textCallback;
    int32_t font = -1;  // YStdFont; -1: the control's own font
    uint8_t iconFlags = 0;
    uint8_t iconAlpha = 255;
    int32_t iconColorIndex = 1;
    int32_t iconKind = kIconBitmap;
    int32_t iconPosition = kIconLeft;
    int32_t spacing = 0;
    int16_t borderX = 0;
    int16_t borderY = 0;
    uint8_t alignment = 5;  // "left,top"

private:
    void ReleaseCustomObject() noexcept;

    // The icon field, read by icon kind.
    YBaseBitmap* m_iconObject = nullptr;
    int32_t m_iconIndex = 0;
    IconCallback m_iconCallback;
    DrawCallback m_drawCallback;
    YContentObject* m_customObject = nullptr;  // owned when kOwnedObject is set
    std::unique_ptr<YRichTextDocument> m_document;
    int32_t m_attachmentKind = 0;
    YObject* m_attachment = nullptr;
    std::shared_ptr<YObject> m_ownedAttachment;  // set for kind 2
};

// A shared reference to a content record. Copies share the block; every change through a holder
// copies the record first when another holder still shares it. Counts are atomic, so holders may
// be copied and released on any thread; a record is changed only by the holder that owns it
// alone.
class YContentDataRef {
public:
    // An empty record.
    YContentDataRef();
    YContentDataRef(const YString& text, uint8_t textFlags);
    YContentDataRef(const char* text, uint8_t textFlags);
    YContentDataRef(YStdIcon icon, uint8_t iconFlags);
    YContentDataRef(YBitmap* bitmap, uint8_t iconFlags);
    YContentDataRef(YAlphaMask* mask, YStdColor colour, uint8_t iconFlags);
    YContentDataRef(YStdBitmap bitmap, uint8_t iconFlags);
    // text null for an empty text.
    YContentDataRef(const char* text, YBitmap* bitmap, int32_t iconPosition);
    YContentDataRef(const YString& text, YStdIcon icon, int32_t iconPosition);
    // The document taken over.
    explicit YContentDataRef(std::unique_ptr<YRichTextDocument> document);

    YContentDataRef(const YContentDataRef& other) noexcept;
    YContentDataRef(YContentDataRef&& other) noexcept;
    YContentDataRef& operator=(const YContentDataRef& other) noexcept;
    YContentDataRef& operator=(YContentDataRef&& other) noexcept;
    ~YContentDataRef();

    // Lets go of the block; the count left (0 when the record went with it, or there was none).
    int32_t Release() noexcept;
    // Shares other's block, then lets go of the own one.
    void Assign(const YContentDataRef& other) noexcept;
    // A record of its own: copies a shared one (an empty one when there was none).
    void MakeUnique();

    bool IsNull() const noexcept { return m_block == nullptr; }
    int32_t GetRefCount() const noexcept;
    bool SharesWith(const YContentDataRef& other) const noexcept
    {
        return m_block != nullptr && m_block == other.m_block;
    }

    // Read access; the holder must not be null.
    const YContentData& Get() const noexcept;
    const YContentData* operator->() const noexcept { return &Get(); }
    // Write access: MakeUnique first.
    YContentData& Edit();

    YString GetText() const;
    YBaseBitmap* GetIcon(YDrawer& drawer) const;
    // MakeUnique, then the record reads the element.
    void LoadFromXml(YXMLItem& element);

private:
    struct Block;
    explicit YContentDataRef(Block* block) noexcept : m_block(block) {}

    Block* m_block = nullptr;

    friend class YControlContent;
};

// A control that shows one content record.
class YControlContent : public YControl {
public:
    YControlContent(YControl* parent, const YString& name, const YContentDataRef& content);
    ~YControlContent() override;

    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    int ComputePlasticSize(int axis, int extent) override;
    void DrawFrame(YDrawer& drawer) override;
    bool FrameHidesBackground(const YRect& area) override;
    void Paint(YDrawer& drawer) override;

    // Derived controls react to a new content.
    virtual void OnContentChanged(YContentDataRef* content);
    // A new reference to the current block.
    virtual YContentDataRef GetContent();
    virtual YContentDataRef* GetContentRefPtr();

    // Shows content (shared, not copied), then repaints; the size is not recomputed.
    void SetContent(const YContentDataRef& content);
    // SetContent with content made to wrap: a record shared with others is copied first.
    void ReplaceContent(const YContentDataRef& content);

protected:
    YLock& GetContentLock() noexcept { return m_contentLock; }
    // Paints the content into rect (control coordinates); Paint gives it GetContentRect.
    void PaintContentIn(YDrawer& drawer, const YRect& rect);

private:
    YContentDataRef m_content;
    YLock m_contentLock;
};
