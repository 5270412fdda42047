#pragma once
// Test helpers for the tree control: a tree item type that reads its children lazily from a
// blueprint and drops them again when closed (as the directory tree's items do), trees written as
// short texts ("root(a(a1,a2),b)"), a recorder of the tree's four events, and a shown headless
// window holding one tree with input injected relative to it.
#include "core/YEvent.h"
#include "core/YList.h"
#include "lists/YTreeControlT.h"
#include "ui/YControlContent.h"
#include "core/YPoint.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformClock.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestXml.h"

#include <memory>
#include <string>
#include <vector>

// A root with three children, the first and last with children of their own.
inline constexpr const char* kSampleTree = "root(a(a1,a2),b,c(c1,c2,c3))";

// What a lazy item's subtree will hold once read.
struct YTreeBlueprint {
    std::string text;
    uint8_t flags = YTreeItemFlags::kNew;
    std::vector<std::shared_ptr<YTreeBlueprint>> children;

    // "name(child,child(grandchild))"; a name may be empty. A '-' before a name makes the item
    // start closed, a '!' disabled, a '#' without check box (prefixes combine).
    static std::shared_ptr<YTreeBlueprint> Parse(const std::string& text)
    {
        size_t at = 0;
        return ParseAt(text, at);
    }

private:
    static std::shared_ptr<YTreeBlueprint> ParseAt(const std::string& text, size_t& at)
    {
        auto node = std::make_shared<YTreeBlueprint>();
        for (; at < text.size(); ++at) {
            if (text[at] == '-')
                node->flags &= uint8_t(~YTreeItemFlags::kOpen);
            else if (text[at] == '!')
                node->flags &= uint8_t(~YTreeItemFlags::kEnabled);
            else if (text[at] == '#')
                node->flags &= uint8_t(~YTreeItemFlags::kHasCheckBox);
            else
                break;
        }
        while (at < text.size() && text[at] != '(' && text[at] != ',' && text[at] != ')')
            node->text += text[at++];
        if (at < text.size() && text[at] == '(') {
            ++at;
            for (;;) {
                node->children.push_back(ParseAt(text, at));
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                ++at;  // ')'
                break;
            }
        }
        return node;
    }
};

class YLazyTestItem {
public:
    explicit YLazyTestItem(std::shared_ptr<const YTreeBlueprint> from)
        : flags(from->flags), blueprint(std::move(from))
    {
        ++alive;
    }
    ~YLazyTestItem()
    {
        children.DeleteAll();
        --alive;
    }
    YLazyTestItem(const YLazyTestItem&) = delete;
    YLazyTestItem& operator=(const YLazyTestItem&) = delete;

    YString GetText(YControl* = nullptr) const { return YString::FromBytes(blueprint->text.c_str()); }
    void GetContent(YContentDataRef& out, YControl*, int) const
    {
        out = YContentDataRef(GetText(), uint8_t(24));
    }
    int GetChildCount()
    {
        Fill();
        return children.GetCount();
    }
    YLazyTestItem* GetChild(int index)
    {
        Fill();
        return children[index];
    }
    bool HasChildren() const { return !blueprint->children.empty(); }
    // Closing forgets what was read.
    void Close()
    {
        flags &= uint8_t(~YTreeItemFlags::kOpen);
        children.DeleteAll();
        filled = false;
    }
    void ResetState()
    {
        flags &= uint8_t(~(YTreeItemFlags::kOpen | YTreeItemFlags::kCheckMask));
    }
    const void* GetData() const { return blueprint.get(); }

    YLazyTestItem* parent = nullptr;
    YLazyTestItem* next = nullptr;
    YLazyTestItem* previous = nullptr;
    int32_t depth = 0;
    YList<YLazyTestItem, 2> children;
    uint8_t flags;
    std::shared_ptr<const YTreeBlueprint> blueprint;
    bool filled = false;

    static inline int alive = 0;
    static inline int fills = 0;

private:
    void Fill()
    {
        if (filled)
            return;
        filled = true;
        ++fills;
        YLazyTestItem* last = nullptr;
        for (const auto& child : blueprint->children) {
            auto* item = new YLazyTestItem(child);
            item->parent = this;
            item->depth = depth + 1;
            item->previous = last;
            if (last)
                last->next = item;
            children.Add(item);
            last = item;
        }
    }
};

using YLazyTree = YTreeControlT<YLazyTestItem>;

inline std::string YTreeAscii(const YString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}

// The item of a tree reached by child indexes from the root (filling on the way).
template <class Item> Item* YTreeItemAt(Item* root, std::initializer_list<int> path)
{
    Item* item = root;
    for (int index : path)
        item = item->GetChild(index);
    return item;
}

// Counts the tree's events once they are delivered.
template <class Item> struct YTreeEventLog : YEventTarget {
    static void OnSelection(YEventTarget* target, const YOnNotifyParams*)
    {
        static_cast<YTreeEventLog*>(target)->log += "S";
    }
    static void OnCheck(YEventTarget* target, const YOnItemParams<Item*>* params)
    {
        auto* self = static_cast<YTreeEventLog*>(target);
        self->log += "C(" + YTreeAscii(params->item->GetText()) + ")";
    }
    static void OnOpen(YEventTarget* target, const YOnItemParams<Item*>* params)
    {
        auto* self = static_cast<YTreeEventLog*>(target);
        self->log += "O(" + YTreeAscii(params->item->GetText()) + ")";
    }
    static void OnFirstVisible(YEventTarget* target, const YOnNotifyParams*)
    {
        static_cast<YTreeEventLog*>(target)->log += "F";
    }
    void Attach(YTreeControlT<Item>* tree)
    {
        tree->OnSelectionChanged.Connect(this, &OnSelection);
        tree->OnCheckChanged.Connect(this, &OnCheck);
        tree->OnOpenChanged.Connect(this, &OnOpen);
        tree->OnFirstVisibleChanged.Connect(this, &OnFirstVisible);
    }
    std::string log;
};

// The first loaded item (pre-order) whose text is text; null when none.
template <class Item> Item* YTreeFind(Item* root, const char* text)
{
    if (!root)
        return nullptr;
    if (YTreeAscii(root->GetText()) == text)
        return root;
    for (int i = 0; i < root->children.GetCount(); ++i)
        if (Item* found = YTreeFind(root->children[i], text))
            return found;
    return nullptr;
}

// The texts of the displayed items in display order, separated by spaces.
template <class Item> std::string YTreeOrder(YTreeControlT<Item>* tree)
{
    std::string out;
    for (Item* item = tree->GetFirstItem(); item; item = tree->GetNextItem(item))
        out += (out.empty() ? "" : " ") + YTreeAscii(item->GetText());
    return out;
}

class YTreeWindow {
public:
    // Sized so that rows whole rows fit (the style's frame is 2 pixels on each side).
    template <class Tree> Tree* Place(Tree* tree, int rows, int width = 150)
    {
        tree->SetPosition(YPoint{10, 10});
        tree->SetSize(width, rows * tree->GetRowHeight() + 4);
        return tree;
    }
    void Show() { g.Show(window.get()); }
    YPoint InWindow(YControl* control, int x, int y)
    {
        YPoint origin = control->GetOrigin();
        return {origin.x + x, origin.y + y};
    }
    // A press and release; a second press within the double-click time is a double click.
    void Click(YControl* control, int x, int y)
    {
        YPoint at = InWindow(control, x, y);
        YBackendWindow native = g.gui.Native(window.get());
        g.gui.backend->InjectMouseMove(native, at.x, at.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
        g.Pump();
    }
    // Lets the double-click time pass, so the next press is a click of its own.
    void Wait() { YFakeClock::Advance(2000); }
    void Key(int key)
    {
        g.Key(window.get(), key, true);
        g.Key(window.get(), key, false);
    }
    void Wheel(YControl* control, int x, int y, int delta)
    {
        YPoint at = InWindow(control, x, y);
        YBackendWindow native = g.gui.Native(window.get());
        g.gui.backend->InjectMouseMove(native, at.x, at.y);
        g.gui.backend->InjectWheel(native, at.x, at.y, delta);
        g.Pump();
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 300);
};

// An element tree from XML text.
inline std::unique_ptr<YXMLItem> YTreeXml(const std::string& text) { return YTestParseXml(text); }

// The compact XML text of an element, without the declaration and line ends.
inline std::string YTreeXmlText(YXMLItem& item)
{
    std::string text = YTestWrittenXml(item);
    if (size_t end = text.find("?>"); end != std::string::npos)
        text.erase(0, end + 2);
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r')
            out += c;
    return out;
}

extern template class YTreeControlT<YLazyTestItem>;
