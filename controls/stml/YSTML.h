#pragma once
// YSTML: a rich-text document and its parser. The document is the root container of the item
// tree; it holds 64 image slots that its owner fills, and it reads STML text into its children.
#include "controls/stml/YSTMLItem.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTaggedSlots.h"
#include "io/xml/YMLParser.h"

#include <cstdint>

class YBitmap;
class YSTMLParagraph;
class YSTMLTableRow;

// A tag recorded in a tag set: its name, its attributes as written and whether it closes.
struct YSTMLRecordedTag {
    YString name;
    YOwnedList<YAttribute> attributes;
    bool closing = false;
};

// A tag defined by the text itself: the built-in tags it stands for.
struct YSTMLTagSet {
    YString name;
    YOwnedList<YSTMLRecordedTag> tags;
};

// The document's images: slots addressed by tag; kind 0 a borrowed bitmap, 1 a YStdIcon index,
// 2 a YStdBitmap index held in the pointer. The document never deletes what they hold.
class YSTMLImageSlots {
public:
    enum Kind : int32_t { kBitmap = 0, kStdIcon = 1, kStdBitmap = 2 };
    static constexpr int kCount = 64;

    YSTMLImageSlots() = default;
    YSTMLImageSlots(const YSTMLImageSlots& other);
    YSTMLImageSlots& operator=(const YSTMLImageSlots&) = delete;
    ~YSTMLImageSlots();

    // Into the first free slot from the tag's start; an equal tag already there stays before it.
    // With all 64 slots taken: "Index out of range." and nothing changes.
    void Insert(uint32_t tag, int32_t kind, YObject* object);
    // The slot of the first entry with tag in probe order, or -1.
    int Find(uint32_t tag) const noexcept { return m_slots.Find(tag); }
    const YTaggedSlot& operator[](int index) const noexcept { return m_slots[index]; }

private:
    YTaggedSlots<kCount> m_slots;
};

class YSTML : public YSTMLContainer, public YMLParser<YAttribute, YList<YAttribute, 2>> {
public:
    YSTML();
    // The children cloned, the image slots shared as they stand, the single-line flag; no parse
    // state.
    YSTML(const YSTML& other);
    ~YSTML() override;

    // Reads text into the document: its items are appended to the children, and a row left
    // open by the text before is continued. Syntax errors throw (code 256); what was built stays.
    void Parse(const YString& text);
    // One tag; false, so that the parse goes on.
    bool OnTag(const YString& name, YList<YAttribute, 2>& attributes, bool closing);
    bool OnElement(const YString& name, YList<YAttribute, 2>& attributes, bool closing) override;
    bool OnText(const YString& text) override;
    void ClearTagSets() noexcept { m_tagSets.DeleteAll(); }

    // Paragraphs made from now on are (not) kept on one line.
    void SetSingleLine(bool singleLine) noexcept { m_singleLine = singleLine; }
    bool IsSingleLine() const noexcept { return m_singleLine; }

    void InsertImage(uint32_t tag, int32_t kind, YObject* object)
    {
        m_images.Insert(tag, kind, object);
    }
    // The bitmap of the first slot holding tag, the style's for index slots; none when absent.
    YBitmap* FindImage(uint32_t tag, YDrawer& drawer) const;
    const YSTMLImageSlots& GetImages() const noexcept { return m_images; }

    // Rows open from tr or li, innermost last.
    int GetOpenRowCount() const noexcept { return m_rowStack.GetCount(); }

    // Limits that keep any text to bounded time and memory.
    static constexpr int kMaxReplayDepth = 16;
    static constexpr int kMaxReplayedTags = 65536;
    static constexpr int kMaxRowNesting = 8;

private:
    void NewParagraph();
    void RunSwitch();
    void ApplyParagraphAttributes(const YList<YAttribute, 2>& attributes);
    // Where a new row goes: the current container, else the last cell of the innermost row.
    YSTMLContainer* RowParent();
    void OpenRow(YSTMLTableRow* row);
    void CloseRow();
    void AddBlock(YSTMLItem* item);
    void ReplayTagSets(const YString& name, bool closing);

    YSTMLImageSlots m_images;
    YList<int32_t> m_fontStack;
    YList<int32_t> m_colorStack;
    int32_t m_highlightDepth = 0;
    YSTMLContainer* m_container = nullptr;
    YSTMLParagraph* m_paragraph = nullptr;
    YList<YSTMLTableRow*> m_rowStack;
    uint8_t m_alignment = 0;
    bool m_singleLine = false;
    YOwnedList<YSTMLTagSet> m_tagSets;
    YSTMLTagSet* m_defining = nullptr;
    int32_t m_replayDepth = 0;
    int32_t m_replayed = 0;
};
