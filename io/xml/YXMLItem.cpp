/*
 * Keeps an in-memory tree of named elements. An item owns its attributes, sorted by name, and its
 * children, which are also chained as siblings through next and previous links that must match the
 * child list. Lookups can leave a cached hit for a later GetCached call; deleting code drops the
 * hits, since they are plain pointers. Copying recurses and therefore checks the nesting first,
 * while destruction, collecting and the tree walker keep a stack of their own. The iterator and
 * walker at the end hold plain pointers and positions, so the items they stand on must outlive the
 * walk.
 */
#include "io/xml/YXMLItem.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

bool SameName(const YString& a, const YString& b) { return YString::CompareNoCase(a, b) == 0; }

YString MissingMessage(const char* message, const YString& name)
{
    return YFormatter(YTranslate(message)).Arg(name).GetText();
}

// Whether the children of root nest deeper than kYXMLMaxDepth levels below it.
bool NestsTooDeep(const YXMLItem& root)
{
    // index is the next child to look at, so a level resumes where it stopped once the deeper ones
    // are popped.
    struct Level { const YXMLItem* item; int index; };
    std::vector<Level> stack{{&root, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.index >= top.item->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may reallocate the vector and leave top
        // dangling.
        const YXMLItem* child = top.item->GetChild(top.index++);
        if (child->GetChildCount() > 0) {
            // With n levels stacked, child lies n levels below root. At level 1024 a leaf is still
            // accepted, but a child with children of its own would reach level 1025.
            if (int(stack.size()) >= kYXMLMaxDepth)
                return true;
            stack.push_back({child, 0});
        }
    }
    return false;
}

} // namespace

void YThrowXMLTooDeep()
{
    throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
}

YXMLItem::~YXMLItem()
{
    userData.Reset();
    m_attributes.DeleteAll();
    text.Clear();
    name.Clear();
    // The subtree goes without recursion, however deep it is: the items still to be deleted form
    // a stack through their next links, which are of no further use. Parents go before their
    // children, siblings in document order.
    YXMLItem* pending = nullptr;
    // Pushes from last to first, so the first child ends on top. For children A (holding A1) and B
    // the stack is A, B; taking A off gives A1, B, and the deletion order is A, A1, B.
    auto takeChildren = [&pending](YXMLItem* item) {
        for (int i = item->m_children.GetCount() - 1; i >= 0; --i) {
            YXMLItem* child = item->m_children.GetData()[i];
            child->m_next = pending;
            pending = child;
        }
        item->m_children.Clear();
    };
    takeChildren(this);
    while (pending) {
        YXMLItem* item = pending;
        pending = item->m_next;
        takeChildren(item);
        // Its child list was emptied just above, so the destructor run here finds no children and
        // recursion ends one level down.
        delete item;
    }
}

// ---------------------------------------------------------------- attributes

int YXMLItem::FindAttribute(const YString& name) const
{
    // Of equal names the first answers, so the answer survives saving, loading and copying.
    int index = m_attributes.BinarySearch(0, m_attributes.GetCount() - 1, name, YAttributeOrder());
    // The search may land anywhere in a run of equal names. A negative index means not found,
    // skips the loop and is returned as it is.
    while (index > 0 && YAttributeOrder()(m_attributes[index - 1], name) == 0)
        --index;
    return index;
}

YAttribute* YXMLItem::FindAttributeEntry(const YString& name) const
{
    int index = FindAttribute(name);
    return index >= 0 ? m_attributes.GetData()[index] : nullptr;
}

void YXMLItem::SetAttribute(const YString& name, const YString& value)
{
    if (YAttribute* found = FindAttributeEntry(name)) {
        found->value = value;
        return;
    }
    auto attribute = std::make_unique<YAttribute>(YAttribute{name, value});
    // The entry goes in at its sorted place, which the binary search in FindAttribute depends on.
    m_attributes.InsertSorted(attribute.release(), YAttributeOrder());
}

bool YXMLItem::RemoveAttribute(const YString& attributeName)
{
    // A copy: the caller may pass the name of the very entry that is deleted.
    const YString name = attributeName;
    int index = FindAttribute(name);
    if (index < 0)
        return false;
    // The remembered entry may be among those deleted here.
    m_cachedAttribute = nullptr;
    // FindAttribute gave the first of the run, and each deletion moves the next entry to the same
    // index, so index does not advance.
    while (index < m_attributes.GetCount() && YAttributeOrder()(m_attributes[index], name) == 0)
        m_attributes.Delete(index);
    return true;
}

void YXMLItem::SetIntAttribute(const YString& name, int32_t value)
{
    SetAttribute(name, YString::FromInt64(value));
}

void YXMLItem::SetInt64Attribute(const YString& name, int64_t value)
{
    SetAttribute(name, YString::FromInt64(value));
}

void YXMLItem::SetAttributeDouble(const YString& name, double value)
{
    SetAttribute(name, YString::FromDouble(value, 12));
}

void YXMLItem::SetAttributeFloat(const YString& name, float value)
{
    SetAttribute(name, YString::FromDouble(double(value), 6));
}

bool YXMLItem::HasAttribute(const YString& name)
{
    // A miss replaces an earlier hit by null, so GetCachedAttribute then throws instead of giving
    // the value of another name.
    m_cachedAttribute = FindAttributeEntry(name);
    return m_cachedAttribute != nullptr;
}

YString YXMLItem::GetCachedAttribute() const
{
    if (!m_cachedAttribute)
        throw YException("There is no attribute in the cache. Previous call to HasAttribute "
                         "probably did not succeed.");
    // The cache points to the entry, not to a copy of its value, so a SetAttribute made since
    // HasAttribute shows here.
    return m_cachedAttribute->value;
}

YString YXMLItem::GetAttribute(const YString& name, const YString& defaultValue) const
{
    YAttribute* found = FindAttributeEntry(name);
    return found ? found->value : defaultValue;
}

YString YXMLItem::GetRequiredAttribute(const YString& name) const
{
    YAttribute* found = FindAttributeEntry(name);
    // An attribute with an empty value counts as found; only a missing entry throws.
    if (!found)
        throw YMissingAttributeError(MissingMessage("Could not find required attribute ({0}).", name));
    return found->value;
}

// ---------------------------------------------------------------- children

bool YXMLItem::HasSubItem(const YString& name)
{
    m_cachedSubItem = FindSubItem(name);
    return m_cachedSubItem != nullptr;
}

YXMLItem* YXMLItem::GetCachedSubItem() const
{
    if (!m_cachedSubItem)
        throw YException("There is no subitem in the cache. Previous call to HasSubItem probably "
                         "did not succeed.");
    return m_cachedSubItem;
}

YXMLItem* YXMLItem::FindSubItem(const YString& name) const
{
    // Looks at direct children only, in document order; CollectSubItems goes deeper.
    for (YXMLItem* child : m_children)
        if (SameName(child->name, name))
            return child;
    return nullptr;
}

YXMLItem* YXMLItem::GetRequiredSubItem(const YString& name) const
{
    YXMLItem* found = FindSubItem(name);
    if (!found)
        throw YException(MissingMessage("Could not find required subitem ({0}).", name));
    return found;
}

YXMLItem* YXMLItem::GetOrCreateSubItem(const YString& name)
{
    if (YXMLItem* found = FindSubItem(name))
        return found;
    return AddSubItem(name);
}

YXMLItem* YXMLItem::AddSubItem(const YString& name)
{
    auto child = std::make_unique<YXMLItem>();
    child->name = name;
    // The unique_ptr still owns the child during this call, so the child is freed if the list
    // cannot take it.
    AppendChild(child.get());
    return child.release();
}

YXMLItem* YXMLItem::AppendChild(YXMLItem* child)
{
    m_children.Add(child);  // may throw: nothing is linked before the child is in the list
    child->parent = this;
    // Descendants of child would keep their old depth; AddSubItem passes a new item that has none.
    child->m_depth = m_depth + 1;
    child->m_next = nullptr;
    child->m_previous = nullptr;
    int count = m_children.GetCount();
    if (count > 1) {
        // The new child is already counted, so the former last one sits at count - 2.
        YXMLItem* last = m_children.GetData()[count - 2];
        last->m_next = child;
        child->m_previous = last;
    }
    return child;
}

YXMLItem* YXMLItem::FindSubItemWithAttribute(const YString& childName,
                                             const YString& attributeName, const YString& value)
{
    for (YXMLItem* child : m_children) {
        if (!SameName(child->name, childName))
            continue;
        // The hit is stored in the child, not in this item, so the caller can use
        // GetCachedAttribute on the returned child straight away.
        child->m_cachedAttribute = child->FindAttributeEntry(attributeName);
        // Values compare without case, like names.
        if (child->m_cachedAttribute && SameName(child->m_cachedAttribute->value, value))
            return child;
    }
    return nullptr;
}

void YXMLItem::CollectSubItems(const YString& name, YList<YXMLItem*>& list) const
{
    // Pre-order with an explicit stack, so that no tree depth can exhaust the call stack.
    struct Level { const YXMLItem* item; int index; };
    std::vector<Level> stack{{this, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.index >= top.item->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        YXMLItem* child = top.item->m_children.GetData()[top.index++];
        // Testing the child before its level is pushed puts a match ahead of those inside it. This
        // item itself is not tested.
        if (SameName(child->name, name))
            list.Add(child);
        if (child->GetChildCount() > 0)
            stack.push_back({child, 0});
    }
}

void YXMLItem::ForgetCachedHits() noexcept
{
    m_cachedAttribute = nullptr;
    m_cachedSubItem = nullptr;
}

void YXMLItem::DeleteChildAt(int index)
{
    YXMLItem* child = m_children[index];
    // The neighbours are joined while child still exists, because its links are read here; the
    // list deletes it last.
    if (child->m_previous)
        child->m_previous->m_next = child->m_next;
    if (child->m_next)
        child->m_next->m_previous = child->m_previous;
    // The child may be the remembered subitem. The attribute hit goes too, so a caller needs a new
    // HasAttribute after a deletion.
    ForgetCachedHits();
    m_children.Delete(index);
}

void YXMLItem::DeleteSubItems(const YString& name)
{
    for (int i = 0; i < m_children.GetCount();) {
        // After a deletion the next child has moved to index i, so i advances only past a child
        // that stays.
        if (SameName(m_children.GetData()[i]->name, name))
            DeleteChildAt(i);
        else
            ++i;
    }
}

void YXMLItem::DeleteChildren()
{
    ForgetCachedHits();
    m_children.DeleteAll();
}

void YXMLItem::Remove()
{
    if (!parent) {
        delete this;
        return;
    }
    const YList<YXMLItem, 2>& siblings = parent->m_children;
    for (int i = 0; i < siblings.GetCount(); ++i) {
        if (siblings.GetData()[i] == this) {
            // This item is destroyed inside the call, so nothing of it may be used afterwards.
            parent->DeleteChildAt(i);
            return;
        }
    }
}

// ---------------------------------------------------------------- copies

YList<YXMLItem, 2> YXMLItem::CopyOfChildren(const YXMLItem& source, YXMLItem* newParent)
{
    // Recurses once per level, so callers run NestsTooDeep on the source first. User data and
    // cached hits are not copied.
    YList<YXMLItem, 2> copies;
    for (const YXMLItem* from : source.m_children) {
        auto copy = std::make_unique<YXMLItem>();
        copy->name = from->name;
        copy->text = from->text;
        // Adding in the source's order keeps the copy sorted without a search.
        for (const YAttribute* attribute : from->m_attributes)
            copy->m_attributes.Add(new YAttribute(*attribute));
        copy->parent = newParent;
        // Depth counts from the new parent, not the source: under a parent at depth 3 the copies
        // get 4 and their children 5. The recursion below reads it, so it is set first.
        copy->m_depth = newParent->m_depth + 1;
        copy->m_children = CopyOfChildren(*from, copy.get());
        copies.Add(copy.release());
    }
    for (int i = 1; i < copies.GetCount(); ++i) {
        copies.GetData()[i - 1]->m_next = copies.GetData()[i];
        copies.GetData()[i]->m_previous = copies.GetData()[i - 1];
    }
    return copies;
}

void YXMLItem::Assign(const YXMLItem& source)
{
    if (&source == this)
        return;
    // Checked before any change, so a refused source leaves this item as it was.
    if (NestsTooDeep(source))
        YThrowXMLTooDeep();
    // Everything is copied before anything is deleted: the source may lie inside this item.
    YString newName = source.name, newText = source.text;
    YAttributeList attributes;
    for (const YAttribute* attribute : source.m_attributes) {
        auto copy = std::make_unique<YAttribute>(*attribute);
        attributes.Add(copy.release());
    }
    YList<YXMLItem, 2> children = CopyOfChildren(source, this);
    // From here on source may no longer exist and must not be read.
    ForgetCachedHits();
    m_children.DeleteAll();
    m_attributes = std::move(attributes);
    name = std::move(newName);
    text = std::move(newText);
    m_children = std::move(children);
}

void YXMLItem::CopyChildren(const YXMLItem& source, YXMLItem* newParent, int depth)
{
    if (NestsTooDeep(source))
        YThrowXMLTooDeep();
    // Set first, because CopyOfChildren derives the copies' depth from m_depth. The new parent's
    // child list is not touched.
    parent = newParent;
    m_depth = depth;
    YList<YXMLItem, 2> copies = CopyOfChildren(source, this);
    int first = m_children.GetCount();
    // The argument is the target: the copies go to the end of m_children.
    copies.AppendAll(m_children);
    // Both groups are linked within themselves, so just the seam is joined: with 2 old children
    // and 3 copies, first is 2 and the items at 1 and 2 are linked.
    if (first > 0 && m_children.GetCount() > first) {
        m_children.GetData()[first - 1]->m_next = m_children.GetData()[first];
        m_children.GetData()[first]->m_previous = m_children.GetData()[first - 1];
    }
}

// ---------------------------------------------------------------- iteration

template <class Match> YXMLItem* YXMLItemIterator::Advance(Match match)
{
    int count = m_item->GetChildCount();
    // Starts from -1, so the first call tests child 0. Deleting the current child between calls
    // shifts the others down, and the next one would be skipped.
    for (++m_index; m_index < count; ++m_index) {
        YXMLItem* child = m_item->GetChildren().GetData()[m_index];
        if (match(child->name))
            return m_current = child;
    }
    // Parking the index at count keeps it from growing when calls go on after the end.
    m_index = count;
    return m_current = nullptr;
}

YXMLItem* YXMLItemIterator::Next()
{
    return Advance([this](const YString& name) { return SameName(name, m_filter); });
}

YXMLItem* YXMLItemIterator::NextWithPrefix()
{
    return Advance([this](const YString& name) {
        // Compares as many characters as the filter has, so "col" accepts "Column". The position
        // is shared with Next.
        return YString::CompareNoCase(name, 0, m_filter, 0, m_filter.GetLength()) == 0;
    });
}

YXMLItem* YXMLItemIterator::Current() const
{
    if (!m_current)
        throw YException("XML item iterator has not been initialized.");
    return m_current;
}

void YXMLTreeWalker::Reset(YXMLItem* root)
{
    m_stack.DeleteAll();
    // -1 means no child taken yet, as Next raises the index before using it.
    m_stack.Add({root, -1});
    m_current = root;
}

YXMLItem* YXMLTreeWalker::Next()
{
    while (!m_stack.IsEmpty()) {
        Level& top = m_stack.GetData()[m_stack.GetCount() - 1];
        ++top.index;
        if (top.index < top.item->GetChildCount()) {
            // Fetched before the Add below, which may move the levels and invalidate top.
            YXMLItem* child = top.item->GetChild(top.index);
            m_current = child;
            // A childless item with attributes gets a level too; the next call pops it without a
            // visit if it is still childless.
            if (child->GetChildCount() > 0 || !child->GetAttributes().IsEmpty())
                m_stack.Add({child, -1});
            return child;
        }
        m_stack.Remove(m_stack.GetCount() - 1);
    }
    return m_current = nullptr;
}

YXMLItem* YXMLTreeWalker::Current() const
{
    if (!m_current)
        throw YException("XML item iterator has not been initialized.");
    return m_current;
}
