// Saved state of text lists, the "listbox" description with its "item" children, the help
// lines, and the contents of string and rich-text items.
#include "controls/stml/YSTML.h"
#include "lists/YListBoxT.h"
#include "tests/lists/YListBoxTestSupport.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks what a list writes to and reads from a state element, how a description element becomes a
// list with rows, and when items build their content. Make sets the list modes before adding text
// rows, and Dump flattens a saved state into one string for comparison. RecordingList keeps the
// contents a list draws and CountingSTMLItem counts its builds, so together they tell a content
// that is reused from one made again. Tests that count events must first pump and reset, because
// Make leaves its setup events in place.
class YListBoxStateTest : public testing::Test {
protected:
    YListBox* Make(std::initializer_list<const char*> texts, bool checks, bool multi)
    {
        YListBox* list = g.Add<YListBox>(100, 120);
        // Set before the items exist: in multiple selection the first item added becomes selected,
        // and the saved state shows it.
        list->SetListFlag(YListBox::kItemChecks, checks);
        list->SetListFlag(YListBox::kMultiSelect, multi);
        for (const char* text : texts)
            list->AddItem(YTextRow(text));
        counts.Connect(*list);
        return list;
    }
    static uint8_t Flags(YListBox* list, int index) { return list->GetItem(index)->GetFlags(); }
    static std::string Dump(YXMLItem& state)
    {
        // The format is the current item's text, then id:check and selected for each saved item,
        // with - for a missing attribute. So data:2- is an item in the third check state that is
        // not selected.
        std::string out = Narrow(state.GetAttribute("selected", "-"));
        for (YXMLItem* child : state.GetChildren())
            if (child->GetName() == "item")
                out += " " + Narrow(child->GetAttribute("id", "?")) + ":" +
                   Narrow(child->GetAttribute("check", "-")) +
                   Narrow(child->GetAttribute("selected", "-"));
        return out;
    }
    static std::string Narrow(const YString& text)
    {
        std::string out;
        // Each character is cut to a char, which is enough for the ASCII texts used here.
        for (int i = 0; i < text.GetLength(); ++i)
            out.push_back(char(text[i]));
        return out;
    }

    YListGui g;
    YListEventCounts counts;
};

TEST_F(YListBoxStateTest, SaveAndLoadRoundTrip)
{
    // Two texts differ only in case and one is empty, to test how items are matched by text. Gamma
    // gets neither a check nor a selection and so leaves no entry in the state.
    YListBox* list = Make({"Data", "data", "", "Beta", "Gamma"}, true, true);
    list->SetItemCheck(0, 1, false);
    list->SetItemCheck(1, 2, false);
    list->SetItemCheck(2, 1, false);  // no text: not saved
    list->SetItemSelected(3, true, false);
    list->SetSelected(1, false);
    YXMLItem state;
    EXPECT_TRUE(list->SaveState(state));
    EXPECT_EQ(Dump(state), "data Data:11 data:2- Beta:-1") << "the first item selected on adding";

    // Into a rebuilt list whose items carry other states and whose texts differ in case.
    delete list;
    YListBox* rebuilt = Make({"gamma", "DATA", "data", "beta", "Data"}, true, true);
    // Gives gamma a check and a selection that the saved state does not mention, so that loading
    // has something to clear.
    rebuilt->SetItemCheck(0, 1, false);
    rebuilt->SetItemSelected(0, true, false);
    g.Pump();
    counts.Reset();
    // The entry data goes to index 2, though DATA at index 1 matches when case is ignored. Beta
    // has no identical text and falls back to beta at index 3.
    rebuilt->LoadState(state);
    g.Pump();
    EXPECT_EQ(rebuilt->GetSelected(), 2) << "the identical text before the folded one";
    // The mask 0x0B covers the two check bits and the selected bit 0x08.
    EXPECT_EQ(Flags(rebuilt, 0) & 0x0B, 0) << "reset before applying";
    EXPECT_EQ(Flags(rebuilt, 1) & 0x0B, 0);
    EXPECT_EQ(Flags(rebuilt, 2) & 0x03, 2);
    // 0x09 is check state 1 plus the selected bit 0x08, both taken from the entry Data.
    EXPECT_EQ(Flags(rebuilt, 4) & 0x0B, 0x09);
    EXPECT_EQ(Flags(rebuilt, 3) & 0x0B, YListItemFlags::kSelected) << "folded when none is identical";
    // The current item, Data and Beta make three, and the checks of Data and data make two.
    // Clearing gamma adds to neither count.
    EXPECT_EQ(counts.selection, 3) << "the current item and two selected items";
    EXPECT_EQ(counts.check, 2);

    EXPECT_EQ(rebuilt->FindItemByText("DATA"), 1);
    // No text is identical, so the first match without regard to case wins, ahead of indexes 2 and
    // 4.
    EXPECT_EQ(rebuilt->FindItemByText("dAtA"), 1);
    EXPECT_EQ(rebuilt->FindItemByText(""), -1);
    EXPECT_EQ(rebuilt->FindItemByText("delta"), -1);
}

TEST_F(YListBoxStateTest, StateWithoutChecksOrMultipleSelection)
{
    YListBox* list = Make({"one", "two"}, false, false);
    list->SetSelected(1, false);
    // The item carries a check although the list has no item checks; saving must leave it out, so
    // the dump is the current text alone.
    list->GetItem(0)->SetFlags(YListItemFlags::kNew | 1);
    YXMLItem state;
    EXPECT_TRUE(list->SaveState(state));
    EXPECT_EQ(Dump(state), "two");
    list->SetSelected(0, false);
    // Adds by hand an entry this list would not write, to show that loading ignores its check
    // while still clearing the one on item 0.
    YXMLItem* saved = state.AddSubItem("item");
    saved->SetAttribute("id", "two");
    saved->SetAttribute("check", "1");
    list->LoadState(state);
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(Flags(list, 0) & 3, 0) << "reset";
    EXPECT_EQ(Flags(list, 1) & 3, 0) << "checks are not read without item checks";
}

TEST_F(YListBoxStateTest, DescriptionElement)
{
    YXMLItem element;
    element.name = "listbox";
    element.SetAttribute("id", "Described");
    element.SetAttribute("itemchecks", "1");
    element.SetAttribute("multiselect", "0");
    element.SetAttribute("itemheight", "15");
    element.SetAttribute("minvisiblerows", "3");
    element.SetAttribute("selected", "2");
    // 0x24 is the check box bit 0x20 plus the enabled bit 0x04. The second row adds check 3 and
    // selected 0x08 to make 0x2F. The third loses 0x20 but keeps its check, giving 0x05. In the
    // fourth, yes does not count as enabled and x reads as 0, leaving 0x20.
    struct Row {
        std::vector<std::pair<const char*, const char*>> attributes;
        uint8_t flags;
    } rows[] = {
        {{{"text", "first"}}, 0x24},
        {{{"text", "second"}, {"check", "3"}, {"selected", "1"}}, 0x2F},
        {{{"text", "third"}, {"hascheckbox", "0"}, {"check", "1"}}, 0x05},
        {{{"text", "fourth"}, {"enabled", "yes"}, {"check", "x"}}, 0x20},
    };
    for (const Row& row : rows) {
        YXMLItem* child = element.AddSubItem("item");
        for (auto& [name, value] : row.attributes)
            child->SetAttribute(name, value);
    }
    // A child with another name must be passed over, so the count below stays at four.
    element.AddSubItem("other")->SetAttribute("text", "not a row");
    // The list is made by the creator registered under the element name and then looked up by its
    // id, so both have to be right.
    YControl::YXmlLoader::Get().FindCreator("listbox")->Create(g.window.get(), element, false);
    auto* list = dynamic_cast<YListBox*>(YHeadlessFixture::Find(g.window.get(), "Described"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->GetItem(i)->GetFlags(), rows[i].flags) << i;
        const YContentDataRef& content = list->GetItem(i)->GetContentRef();
        EXPECT_EQ(content->textFlags & 0x10, 0x10);
        EXPECT_EQ(content->alignment, 1);
    }
    EXPECT_TRUE(list->GetItem(1)->GetText() == YString("second"));
    EXPECT_EQ(list->GetSelected(), 2) << "applied once the items exist";
    EXPECT_EQ(list->GetItemHeightField(), 15);
    // An exact comparison: multiselect given as 0 leaves its flag clear, and the list owns its
    // items without being told to.
    EXPECT_EQ(list->GetListFlags(), YListBox::kOwnsItems | YListBox::kItemChecks);
    int width = 0, height = 0;
    list->GetMinimalClientSize(width, height);
    // The 8 is the check box size answered by YListTestStyle; the height is 3 minimum rows of 15.
    EXPECT_EQ(width, 8 + 2 * 4);
    EXPECT_EQ(height, 45);

    // No rows: an empty list that still has its list; a selection beyond the rows is ignored.
    YXMLItem empty;
    empty.name = "listbox";
    empty.SetAttribute("id", "Empty");
    empty.SetAttribute("selected", "7");
    YControl::YXmlLoader::Get().FindCreator("listbox")->Create(g.window.get(), empty, false);
    auto* none = dynamic_cast<YListBox*>(YHeadlessFixture::Find(g.window.get(), "Empty"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetItemCount(), 0);
    EXPECT_EQ(none->GetSelected(), 0);
    EXPECT_EQ(none->GetListFlags() & YListBox::kOwnsItems, YListBox::kOwnsItems);
}

TEST_F(YListBoxStateTest, HelpLines)
{
    YListBox* list = Make({"a"}, false, false);
    YXMLItem single;
    list->WriteHelp(single);
    EXPECT_TRUE(single.GetAttribute("controlname", "") == YString("Listbox"));
    EXPECT_EQ(single.GetChildCount(), 5);
    // The same list gets new flags, and its help changes with them: the lines depend on the modes
    // at the time of the call.
    list->SetListFlag(YListBox::kMultiSelect | YListBox::kItemMovable, true);
    YXMLItem multi;
    list->WriteHelp(multi);
    EXPECT_TRUE(multi.GetAttribute("controlname", "") == YString("Multi-selection listbox"));
    ASSERT_EQ(multi.GetChildCount(), 8);
    EXPECT_TRUE(multi.GetChild(4)->text ==
                YString("<control>Space</control> checks or unchecks selected item(s)."));
    EXPECT_TRUE(list->HasHelpContent());
}

// Records the text of every content drawn.
template <class Base> class RecordingList : public Base {
public:
    using Base::Base;
    void DrawItemContent(YDrawer& drawer, const YContentDataRef& content, int left, int top,
                         int right, int bottom, int state, int index) override
    {
        // Keeps the reference itself, so a test can ask later whether it shares its data with
        // another. The vector grows over all frames, and its last entry is the latest content
        // drawn.
        drawn.push_back(content);
        Base::DrawItemContent(drawer, content, left, top, right, bottom, state, index);
    }
    std::vector<YContentDataRef> drawn;
};

TEST_F(YListBoxStateTest, StringItemContentIsBuiltForEachUse)
{
    using StringList = RecordingList<YListBoxT<YList<YStringListBoxItem, 2>>>;
    auto* list = g.Add<StringList>(100, 24);
    auto* item = new YStringListBoxItem("before");
    list->AddItem(item);
    YContentDataRef first = item->GetContent(list, 0);
    // Two requests give separate data. Since nothing is kept, a changed text shows up after a mere
    // redraw of the row.
    EXPECT_FALSE(first.SharesWith(item->GetContent(list, 0)));
    EXPECT_EQ(first->textFlags, 0x18);
    item->SetText("after");
    list->RedrawItem(0);
    g.Pump();
    ASSERT_FALSE(list->drawn.empty());
    EXPECT_TRUE(list->drawn.back().GetText() == YString("after"));
    EXPECT_EQ(list->FindItemByText("AFTER"), 0);
}

// Counts how often the content is built and remembers the selected argument of the latest build.
// The two documents differ, so a build for the wrong state would also show.
class CountingSTMLItem : public YSTMLListBoxItem<0> {
public:
    std::unique_ptr<YSTML> CreateContent(YControl*, bool selected) override
    {
        ++made;
        madeSelected = selected;
        auto document = std::make_unique<YSTML>();
        document->Parse(selected ? "<b>selected</b>" : "plain");
        return document;
    }
    int made = 0;
    bool madeSelected = false;
};

TEST_F(YListBoxStateTest, STMLItemContentIsBuiltOnce)
{
    using STMLList = RecordingList<YListBoxT<YList<YSTMLListBoxItem<0>, 2>>>;
    auto* list = g.Add<STMLList>(100, 60);
    // Has the rows measured from their content, which builds each document before the first
    // drawing.
    list->SetItemHeight(0);
    auto* first = new CountingSTMLItem;
    auto* second = new CountingSTMLItem;
    list->AddItem(first);
    list->AddItem(second);
    g.Pump();
    EXPECT_EQ(first->made, 1);
    EXPECT_FALSE(first->madeSelected) << "measured first, as unselected";
    // Selecting, redrawing and measuring again each need the content once more; the counts must
    // still be 1, with the document built as unselected.
    list->SetSelected(1, true);
    list->Invalidate();
    g.Pump();
    list->MeasureItemHeight(1);
    EXPECT_EQ(first->made, 1);
    EXPECT_EQ(second->made, 1);
    EXPECT_FALSE(second->madeSelected);
    ASSERT_GE(list->drawn.size(), 2u);
    // The content drawn last is the very one the item hands out, and the count below shows that
    // this request built nothing either.
    EXPECT_TRUE(list->drawn.back().SharesWith(second->GetContent(list, 8)));
    EXPECT_EQ(second->made, 1);
}

TEST_F(YListBoxStateTest, ItemsWithoutTextKeepNoState)
{
    using STMLList = YListBoxT<YList<YSTMLListBoxItem<0>, 2>>;
    auto* list = g.Add<STMLList>(100, 60);
    list->SetListFlag(STMLList::kItemChecks, true);
    list->AddItem(new CountingSTMLItem);
    list->AddItem(new CountingSTMLItem);
    // The current item has no text to be saved under, so the state gets no selected attribute, and
    // the check set next gets no entry.
    list->SetSelected(1, false);
    list->SetItemCheck(0, 1, false);
    EXPECT_EQ(list->FindItemByText("plain"), -1);
    YXMLItem state;
    list->SaveState(state);
    EXPECT_FALSE(state.HasAttribute("selected"));
    EXPECT_EQ(state.FindSubItem("item"), nullptr);
    // Without a selected attribute the current item stays at 1, while the check of item 0 is still
    // cleared.
    list->LoadState(state);
    EXPECT_EQ(list->GetItem(0)->GetFlags() & 3, 0) << "loading only resets";
    EXPECT_EQ(list->GetSelected(), 1);
}

} // namespace
