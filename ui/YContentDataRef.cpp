// The shared holder of a content record: reference counting and copy before change.
#include "ui/YControlContent.h"

// The count starts at 1 because the holder that allocates a block is its first owner. The copying
// constructor takes over the data alone, so a duplicate begins with its own count of 1, whatever
// the source block's count was.
struct YContentDataRef::Block {
    std::atomic<int32_t> count{1};
    YContentData data;

    Block() = default;
    explicit Block(const YContentData& source) : data(source) {}
};

YContentDataRef::YContentDataRef() : m_block(new Block) {}

// Delegating to the default constructor gives the body a block to fill. It also means the object
// counts as constructed, so if SetText throws, the destructor still runs and frees the block.
YContentDataRef::YContentDataRef(const YString& text, uint8_t textFlags) : YContentDataRef()
{
    m_block->data.SetText(text);
    m_block->data.textFlags = textFlags;
}

// A null pointer is treated as an empty text.
YContentDataRef::YContentDataRef(const char* text, uint8_t textFlags)
    : YContentDataRef(YString(text ? text : ""), textFlags) {}

YContentDataRef::YContentDataRef(YStdIcon icon, uint8_t iconFlags) : YContentDataRef()
{
    m_block->data.SetStdIcon(icon);
    m_block->data.iconFlags = iconFlags;
}

YContentDataRef::YContentDataRef(YBitmap* bitmap, uint8_t iconFlags) : YContentDataRef()
{
    m_block->data.SetIconObject(bitmap);
    m_block->data.iconFlags = iconFlags;
}

YContentDataRef::YContentDataRef(YAlphaMask* mask, YStdColor colour, uint8_t iconFlags)
    : YContentDataRef()
{
    m_block->data.SetIconMask(mask, colour);
    m_block->data.iconFlags = iconFlags;
}

YContentDataRef::YContentDataRef(YStdBitmap bitmap, uint8_t iconFlags) : YContentDataRef()
{
    m_block->data.SetStdBitmap(bitmap);
    m_block->data.iconFlags = iconFlags;
}

YContentDataRef::YContentDataRef(const char* text, YBitmap* bitmap, int32_t iconPosition)
    : YContentDataRef()
{
    m_block->data.SetText(YString(text ? text : ""));
    m_block->data.SetIconObject(bitmap);
    m_block->data.iconPosition = iconPosition;
}

YContentDataRef::YContentDataRef(const YString& text, YStdIcon icon, int32_t iconPosition)
    : YContentDataRef()
{
    m_block->data.SetText(text);
    m_block->data.SetStdIcon(icon);
    m_block->data.iconPosition = iconPosition;
}

YContentDataRef::YContentDataRef(std::unique_ptr<YRichTextDocument> document) : YContentDataRef()
{
    m_block->data.SetObject(std::move(document));
}

// A relaxed increment is enough, because other already holds a reference and the block cannot
// disappear meanwhile. Copying an empty holder gives another empty one.
YContentDataRef::YContentDataRef(const YContentDataRef& other) noexcept : m_block(other.m_block)
{
    if (m_block)
        m_block->count.fetch_add(1, std::memory_order_relaxed);
}

// The source is left without a block and the count does not change. GetText, GetIcon and
// GetRefCount accept such a holder, and Edit gives it a fresh block.
YContentDataRef::YContentDataRef(YContentDataRef&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)) {}

YContentDataRef& YContentDataRef::operator=(const YContentDataRef& other) noexcept
{
    Assign(other);
    return *this;
}

YContentDataRef& YContentDataRef::operator=(YContentDataRef&& other) noexcept
{
    // Without this test a self-move would release the block and leave the holder empty.
    if (this != &other) {
        Release();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

YContentDataRef::~YContentDataRef()
{
    Release();
}

// Returns the number of references left: with two holders the first call gives 1, the second gives
// 0 and deletes the block. An empty holder also gives 0, so a repeated call does nothing.
int32_t YContentDataRef::Release() noexcept
{
    Block* block = std::exchange(m_block, nullptr);
    if (!block)
        return 0;
    // The release half publishes this holder's writes, and the acquire half lets the thread that
    // deletes the block see those of the others.
    int32_t left = block->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left < 1)
        delete block;
    return left;
}

void YContentDataRef::Assign(const YContentDataRef& other) noexcept
{
    // Taking the new reference first keeps a block shared with itself alive.
    Block* block = other.m_block;
    if (block)
        block->count.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_block = block;
}

// Guarantees a block that no other holder shares. With a count of 3, this holder moves to a copy
// counted 1 and the old block stays with 2.
void YContentDataRef::MakeUnique()
{
    if (!m_block) {
        m_block = new Block;
        return;
    }
    if (m_block->count.load(std::memory_order_acquire) <= 1)
        return;
    // The copy is made before the release because the old block is its source, and because an
    // exception here must leave the holder as it was.
    auto* copy = new Block(m_block->data);
    Release();
    m_block = copy;
}

int32_t YContentDataRef::GetRefCount() const noexcept
{
    return m_block ? m_block->count.load(std::memory_order_acquire) : 0;
}

// Needs a block: on a holder that was moved from or released, this would dereference null.
const YContentData& YContentDataRef::Get() const noexcept
{
    return m_block->data;
}

// The reference points into the block itself. Once this holder is copied, writing through an older
// reference changes the copy too, so call Edit again for each new round of changes.
YContentData& YContentDataRef::Edit()
{
    MakeUnique();
    return m_block->data;
}

YString YContentDataRef::GetText() const
{
    return m_block ? m_block->data.GetText(*this) : YString();
}

YBaseBitmap* YContentDataRef::GetIcon(YDrawer& drawer) const
{
    return m_block ? m_block->data.GetIcon(*this, drawer) : nullptr;
}

void YContentDataRef::LoadFromXml(YXMLItem& element)
{
    Edit().LoadFromXml(element);
}
