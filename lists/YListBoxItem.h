#pragma once
// The item types of lists: YListBoxItem (a shared content, read from "item" elements),
// YStringListBoxItem (a text shown as a fresh content at every use), and YSTMLListBoxItem<N>, whose
// rich-text content its subclass builds once. YListBoxItemBaseWithFeatures holds the flags byte of
// item types that also have virtual operations.
#include "core/YObject.h"
#include "core/YString.h"
#include "lists/YListItemTraits.h"
#include "ui/YControlContent.h"

#include <cstdint>
#include <memory>
#include <optional>

class YControl;
class YSTML;
class YXMLItem;

// The height of a row's content wrapped into width, its minimal height for a width below 1;
// measured with a drawer of the list's style, 0 when there is none.
int YMeasureListItemHeight(YControl* list, const YContentDataRef& content, int width);

class YListBoxItemBaseWithFeatures {
public:
    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }

protected:
    YListBoxItemBaseWithFeatures() = default;
    ~YListBoxItemBaseWithFeatures() = default;

    uint8_t m_flags = YListItemFlags::kNew;
};

// An object the owner hangs on an item; kind 2 means the item owns it.
class YListItemAttachment {
public:
    static constexpr int32_t kOwned = 2;

    YListItemAttachment() = default;
    YListItemAttachment(int32_t kind, YObject* object) noexcept : m_kind(kind), m_object(object) {}
    YListItemAttachment(const YListItemAttachment&) = delete;
    YListItemAttachment& operator=(const YListItemAttachment&) = delete;
    ~YListItemAttachment() { Reset(); }

    // Deletes an owned object first.
    void Set(int32_t kind, YObject* object)
    {
        Reset();
        m_kind = kind;
        m_object = object;
    }
    int32_t GetKind() const noexcept { return m_kind; }
    YObject* GetObject() const noexcept { return m_object; }

private:
    void Reset() noexcept
    {
        if (m_kind == kOwned)
            delete m_object;
        m_kind = 0;
        m_object = nullptr;
    }

    int32_t m_kind = 0;
    YObject* m_object = nullptr;
};

class YListBoxItem {
public:
    // A new empty content.
    YListBoxItem();
    // The content is shared, not copied; data is borrowed.
    explicit YListBoxItem(const YContentDataRef& content, uint8_t flags = YListItemFlags::kNew,
                          YObject* data = nullptr);
    YListBoxItem(const YListBoxItem&) = delete;
    YListBoxItem& operator=(const YListBoxItem&) = delete;

    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }
    // A new reference to the item's content, whatever the list and flags.
    YContentDataRef GetContent(YControl* list, int drawFlags) const;
    // The content's text (its text callback's result when it has one).
    YString GetText() const;
    YContentDataRef& GetContentRef() noexcept { return m_content; }
    void SetContent(const YContentDataRef& content) { m_content = content; }
    YListItemAttachment& GetAttachment() noexcept { return m_attachment; }

    // The content's attributes, then "check", "hascheckbox", "enabled" and "selected".
    void LoadFromXml(YXMLItem& element);
    // YMeasureListItemHeight of the item's content.
    int MeasureHeight(YControl* list, int width) const;

private:
    uint8_t m_flags = YListItemFlags::kNew;
    YContentDataRef m_content;
    YListItemAttachment m_attachment;
};

class YStringListBoxItem {
public:
    explicit YStringListBoxItem(const YString& text = YString(),
                                uint8_t flags = YListItemFlags::kNew, YObject* data = nullptr);
    YStringListBoxItem(const YStringListBoxItem&) = delete;
    YStringListBoxItem& operator=(const YStringListBoxItem&) = delete;

    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }
    // A new single-line content of the text, built at every call, so a changed text shows at the
    // next repaint.
    YContentDataRef GetContent(YControl* list, int drawFlags) const;
    YString GetText() const { return m_text; }
    void SetText(const YString& text) { m_text = text; }
    YListItemAttachment& GetAttachment() noexcept { return m_attachment; }

    // Text flags of the content: plain text, no re-wrapping.
    static constexpr uint8_t kTextFlags = 0x18;

private:
    uint8_t m_flags = YListItemFlags::kNew;
    YString m_text;
    YListItemAttachment m_attachment;
};

// An item showing a rich-text document that the subclass describes. The content is made on the
// first request and kept for the item's life, whatever the selection of later requests.
template <int N> class YSTMLListBoxItem : public YListBoxItemBaseWithFeatures {
public:
    YSTMLListBoxItem() = default;
    YSTMLListBoxItem(const YSTMLListBoxItem&) = delete;
    YSTMLListBoxItem& operator=(const YSTMLListBoxItem&) = delete;
    virtual ~YSTMLListBoxItem();

    // A new document describing the item, selected or not.
    virtual std::unique_ptr<YSTML> CreateContent(YControl* list, bool selected) = 0;

    // The cached content; the first request builds it with the selected bit (0x08) of drawFlags.
    YContentDataRef GetContent(YControl* list, int drawFlags);
    bool HasContent() const noexcept { return m_content.has_value(); }

private:
    std::optional<YContentDataRef> m_content;
};

extern template class YSTMLListBoxItem<0>;
