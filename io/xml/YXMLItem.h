#pragma once
// YXMLItem: one element of an XML tree (name, attributes sorted by name, text, children); an item
// without a parent is a whole document. YXMLItemIterator walks the children of one name,
// YXMLTreeWalker every descendant. Names compare with YString::CompareNoCase throughout.
#include "core/YException.h"
#include "core/YList.h"
#include "core/YObjectSlot.h"
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

class YStream;
class YBufferedWriter;
class YXMLEntities;
namespace YLibraryInternals { class YXMLParser; }

// One {name, value} attribute of an element or a tag.
struct YAttribute {
    YString name;
    YString value;
};

// Attribute lists order by name; a name alone serves as a search key.
struct YAttributeOrder {
    int operator()(const YAttribute* a, const YAttribute* b) const
    {
        return YString::CompareNoCase(a->name, b->name);
    }
    int operator()(const YAttribute* a, const YString& name) const
    {
        return YString::CompareNoCase(a->name, name);
    }
};

// The owned, name-sorted attributes of an element (and of a tag while it is parsed).
using YAttributeList = YList<YAttribute, 2>;

// The deepest nesting of elements that is parsed, written or copied. Trees from outside (the
// network, files) must not be able to exhaust the stack of the recursive writers and copies.
constexpr int kYXMLMaxDepth = 1024;

// Throws "Invalid file contents." (code 256): a tree nested deeper than kYXMLMaxDepth.
[[noreturn]] void YThrowXMLTooDeep();

// What GetRequiredAttribute throws ("Could not find required attribute ({0}).", code 0): the
// document lacks what its reader needs, so whoever knows the document can tell it as damaged.
// Caught as any YException.
class YMissingAttributeError : public YException {
public:
    using YException::YException;
};

class YXMLItem {
public:
    YXMLItem() = default;
    YXMLItem(const YXMLItem&) = delete;
    YXMLItem& operator=(const YXMLItem&) = delete;
    // Deletes an owned user object, the attributes and then the whole subtree. Does not touch the
    // parent's child list (Remove does).
    virtual ~YXMLItem();

    // --- attributes ---
    // Replaces the value of an attribute of that name (its stored name stays) or inserts a new one.
    void SetAttribute(const YString& name, const YString& value);
    void SetIntAttribute(const YString& name, int32_t value);
    void SetInt64Attribute(const YString& name, int64_t value);
    // 12 significant digits, no trailing zeros.
    void SetAttributeDouble(const YString& name, double value);
    // 6 digits after the point.
    void SetAttributeFloat(const YString& name, float value);
    // Remembers the attribute found (or null) for GetCachedAttribute.
    bool HasAttribute(const YString& name);
    // Deletes every attribute of that name; false when there was none.
    bool RemoveAttribute(const YString& name);
    YString GetCachedAttribute() const;
    YString GetAttribute(const YString& name, const YString& defaultValue) const;
    YString GetRequiredAttribute(const YString& name) const;

    // --- children ---
    // Remembers the first child of that name (or null) for GetCachedSubItem.
    bool HasSubItem(const YString& name);
    YXMLItem* GetCachedSubItem() const;
    YXMLItem* FindSubItem(const YString& name) const;
    YXMLItem* GetRequiredSubItem(const YString& name) const;
    YXMLItem* GetOrCreateSubItem(const YString& name);
    // Appends a new empty child of that name, one level deeper, linked after the last child.
    YXMLItem* AddSubItem(const YString& name);
    // The first child of childName whose attribute equals value; every child of that name that is
    // examined caches its attribute of that name.
    YXMLItem* FindSubItemWithAttribute(const YString& childName, const YString& attributeName,
                                       const YString& value);
    // Appends every descendant of that name, each before its own descendants.
    void CollectSubItems(const YString& name, YList<YXMLItem*>& list) const;
    void DeleteSubItems(const YString& name);
    void DeleteChildren();
    // Takes this item out of its parent and deletes it; an item without a parent deletes itself
    // with its subtree, so it must have been made with new.
    void Remove();

    // --- copies ---
    // Makes this item a deep copy of source (name, text, attributes, children); its parent,
    // siblings, depth and user data stay.
    void Assign(const YXMLItem& source);
    // Takes parent and depth, then appends deep copies of source's children.
    void CopyChildren(const YXMLItem& source, YXMLItem* parent, int depth);

    YString GetName() const { return name; }
    YString GetText() const { return text; }
    YXMLItem* GetNext() const noexcept { return m_next; }
    YXMLItem* GetPrevious() const noexcept { return m_previous; }
    int GetDepth() const noexcept { return m_depth; }
    int GetChildCount() const noexcept { return m_children.GetCount(); }
    YXMLItem* GetChild(int index) const { return m_children[index]; }
    const YList<YXMLItem, 2>& GetChildren() const noexcept { return m_children; }
    const YAttributeList& GetAttributes() const noexcept { return m_attributes; }

    // --- writing (YXMLWriter.cpp) ---
    // The declaration line naming encoding, then the tree, compact or indented.
    void WriteDocument(YStream& stream, bool compact, const YString& encoding);
    // One tag per line, tab indentation (at most 32 levels), long texts wrapped after 60 characters.
    void WriteIndented(YBufferedWriter& writer, YXMLEntities& entities, int level);
    // A line end only after each child of the root and after the root.
    void WriteCompact(YBufferedWriter& writer, YXMLEntities& entities, int level);

    // --- documents and binary values (YXMLDocument.cpp) ---
    // Replaces the item's contents by the document read from stream (UTF-8 until a declaration
    // names another encoding). False for an empty stream or one of blanks only; text without
    // markup throws "Text outside of any element.", markup without an element "The XML does not
    // contain any elements.", and data that ends before the root's end tag "Invalid file
    // contents. Unexpected end of data: an element is not closed.".
    bool Load(YStream& stream);
    // Load from a file; an empty file leaves the item empty.
    void LoadFromFile(const YString& path);
    // Load of zlib data from stream; when that fails, the stream is read again from where it
    // stood as plain XML.
    void LoadCompressed(YStream& stream);
    void LoadCompressedFile(const YString& path);
    // WriteDocument into a file, created or emptied.
    void SaveToFile(const YString& path, bool compact, const YString& encoding);
    // The compact document, zlib-compressed.
    void SaveCompressed(YStream& stream, const YString& encoding);
    void SaveCompressedFile(const YString& path, const YString& encoding);
    // Load of the clipboard's data in format (io/streams/YClipboard.h).
    void LoadFromClipboard(uint32_t format);
    // The indented UTF-8 document onto the clipboard in format.
    void CopyToClipboard(uint32_t format);
    // The bytes kept in the text as upper-case hexadecimal digits, or as the digits of their zlib
    // data, written into target at its position, which is restored afterwards.
    void ReadBinary(YStream& target, bool compressed) const;
    // The text becomes the digits of all of source's bytes (or of their zlib data).
    void WriteBinary(YStream& source, bool compressed);
    // At most size bytes into buffer. Compressed data that gives fewer fails with "Value doesn't
    // have correct format."; plain digits fill what they cover and leave the rest.
    void GetBinaryData(void* buffer, int size, bool compressed) const;
    void SetBinaryData(const void* data, int size, bool compressed);

    YString name;
    YString text;               // the character data directly inside, pieces joined by spaces
    YXMLItem* parent = nullptr; // null for a whole document
    YObjectSlot userData;       // kind 2: owned by the item

private:
    friend class YLibraryInternals::YXMLParser;

    int FindAttribute(const YString& name) const;
    YAttribute* FindAttributeEntry(const YString& name) const;
    YXMLItem* AppendChild(YXMLItem* child);
    void DeleteChildAt(int index);
    void ForgetCachedHits() noexcept;
    void DeleteContents();
    // Deep copies of source's children, one level below newParent, linked in order.
    static YList<YXMLItem, 2> CopyOfChildren(const YXMLItem& source, YXMLItem* newParent);
    void WriteIndented(YBufferedWriter& writer, YXMLEntities& entities, int level, int nesting);
    void WriteCompact(YBufferedWriter& writer, YXMLEntities& entities, int level, int nesting);

    YXMLItem* m_next = nullptr;
    YXMLItem* m_previous = nullptr;
    int32_t m_depth = 0;
    YList<YXMLItem, 2> m_children;
    YAttributeList m_attributes;
    YAttribute* m_cachedAttribute = nullptr;
    YXMLItem* m_cachedSubItem = nullptr;
};

// Walks the children of one item whose names equal (or begin with) a filter.
class YXMLItemIterator {
public:
    YXMLItemIterator(YXMLItem* item, const YString& name) : m_item(item), m_filter(name) {}

    // The next child with the filter's name, or null once none is left.
    YXMLItem* Next();
    // The next child whose name begins with the filter, or null.
    YXMLItem* NextWithPrefix();
    // The child the last Next found; throws when there is none.
    YXMLItem* Current() const;

private:
    template <class Match> YXMLItem* Advance(Match match);

    YXMLItem* m_item;
    YXMLItem* m_current = nullptr;
    YString m_filter;
    int32_t m_index = -1;
};

// Visits every descendant of a root in depth-first pre-order, without recursion.
class YXMLTreeWalker {
public:
    // Starts over at root, which becomes the current item.
    void Reset(YXMLItem* root);
    // The next descendant, parents before their children; null when the walk is over.
    YXMLItem* Next();
    // The current item; throws when the walk is over or has not started.
    YXMLItem* Current() const;

private:
    struct Level {
        YXMLItem* item;
        int32_t index;
    };

    YList<Level> m_stack;
    YXMLItem* m_current = nullptr;
};
