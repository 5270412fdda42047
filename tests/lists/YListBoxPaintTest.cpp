// What a list shows, read back from the presented frame with the built-in style: the selected
// and the current row, the disabled look, and check boxes by state.
#include "tests/lists/YListBoxTestSupport.h"

#include <gtest/gtest.h>

namespace {

class YListBoxPaintTest : public testing::Test {
protected:
    YListBox* Make(std::initializer_list<const char*> attributes)
    {
        YListBox* list = g.Add<YListBox>(100, 48);
        YXMLItem element;
        for (const char* name : attributes)
            element.SetAttribute(name, "1");
        list->LoadFromXml(element);
        for (const char* text : {"a", "b", "c", "d"})
            list->AddItem(YTextRow(text));
        return list;
    }
    void Show(YListBox* list)
    {
        list->Invalidate();
        g.Pump();
    }
    // A pixel near the right end of a row, clear of its text.
    uint32_t Row(YListBox* list, int index)
    {
        const YRect r = list->GetItemRect(index);
        const YPoint at = YListGui::At(list, r.right - 3, (r.top + r.bottom) / 2);
        return g.Pixel(at.x, at.y);
    }
    // Whether two rows differ anywhere right of their text.
    bool RowsDiffer(YListBox* list, int a, int b)
    {
        const YRect ra = list->GetItemRect(a), rb = list->GetItemRect(b);
        const auto frame = g.Frame();
        for (int dy = 0; dy <= ra.bottom - ra.top; ++dy)
            for (int dx = 30; dx <= ra.right - ra.left; ++dx) {
                const YPoint pa = YListGui::At(list, ra.left + dx, ra.top + dy);
                const YPoint pb = YListGui::At(list, rb.left + dx, rb.top + dy);
                if (YListGui::PixelOf(frame, pa.x, pa.y) != YListGui::PixelOf(frame, pb.x, pb.y))
                    return true;
            }
        return false;
    }
    uint32_t Box(YListBox* list, int index)
    {
        const YRect r = list->GetCheckBoxRect(index);
        const YPoint at = YListGui::At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return g.Pixel(at.x, at.y);
    }

    YListGui g;
};

TEST_F(YListBoxPaintTest, SelectedAndCurrentRows)
{
    YListBox* list = Make({});
    list->SetSelected(1, false);
    Show(list);
    EXPECT_EQ(Row(list, 0), Row(list, 2));
    EXPECT_NE(Row(list, 1), Row(list, 0)) << "the selected row";
    EXPECT_EQ(Row(list, 3), Row(list, 0));
    delete list;

    // Multiple selection: selected rows, the current one over them, a disabled selected one.
    YListBox* multi = Make({"multiselect"});
    multi->SetItemSelected(2, true, false);
    multi->SetItemSelected(3, true, false);
    multi->GetItem(3)->SetFlags(YListItemFlags::kHasCheckBox | YListItemFlags::kSelected);
    multi->SetFocus();  // the style marks the current row of a focused list
    Show(multi);
    const uint32_t plain = Row(multi, 1), selected = Row(multi, 2);
    EXPECT_NE(selected, plain);
    EXPECT_TRUE(RowsDiffer(multi, 0, 2)) << "the current row's mark over its selection";
    EXPECT_FALSE(RowsDiffer(multi, 1, 1));
    EXPECT_NE(Row(multi, 3), selected) << "drawn with the disabled alpha";
    EXPECT_NE(Row(multi, 3), plain);
}

TEST_F(YListBoxPaintTest, CheckBoxesByState)
{
    YListBox* list = Make({"itemchecks"});
    list->SetItemCheck(0, 1, false);
    list->SetItemCheck(2, 2, false);
    list->GetItem(3)->SetFlags(YListItemFlags::kEnabled);
    list->SetSelected(3, false);
    Show(list);
    const uint32_t off = Box(list, 1);
    EXPECT_NE(Box(list, 0), off);
    EXPECT_NE(Box(list, 2), off);
    EXPECT_NE(Box(list, 2), Box(list, 0));
    const YRect row3 = list->GetItemRect(3), box1 = list->GetCheckBoxRect(1);
    const YPoint where = YListGui::At(list, (box1.left + box1.right) / 2,
                                      (row3.top + row3.bottom) / 2);
    EXPECT_NE(g.Pixel(where.x, where.y), off) << "an item without a check box shows none";
}

} // namespace
