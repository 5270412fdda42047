#include "controls/YScrollBar.h"
#include "lists/YTreeControl.h"
#include "lists/YTreeControlTImpl.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/lists/YTreeTestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>

template class YTreeControlT<YLazyTestItem>;

TEST(YTreeProbe, Geometry)
{
    YControlsGui g;
    auto window = g.MakeWindow(300, 300);
    auto* tree = new YLazyTree(window.get(), "tree");
    tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse("root(a(a1,a2),b,c(c1,c2,c3))")));
    tree->SetPosition(YPoint{10, 10});
    tree->SetSize(150, 100);
    g.Show(window.get());
    YRect c = tree->GetContentRect();
    printf("content %d %d %d %d rowh %d item %d rows %d disp %d fvi %d sel %p root %p arranged %d\n", c.left, c.top, c.right, c.bottom,
           tree->GetRowHeight(), tree->GetItemHeight(), tree->GetVisibleRows(), tree->GetDisplayedCount(), tree->GetFirstVisibleIndex(), (void*)tree->GetSelected(), (void*)tree->GetRoot(), tree->GetFlag(YControlFlag::Arranged));
    YScrollBar* bar = tree->GetScrollBar();
    printf("bar %d %d size %d %d disp %d range %d..%d page %d pos %d origin %d %d\n", bar->GetPosition().x, bar->GetPosition().y, bar->GetSize().width, bar->GetSize().height, bar->IsDisplayed(), bar->GetMinimum(), bar->GetMaximum(), bar->GetPageSize(), bar->GetScrollPosition(), tree->GetOrigin().x, tree->GetOrigin().y);
    printf("checkbox %d\n", tree->GetCheckBoxRect(tree->GetRoot(), 0).right - tree->GetCheckBoxRect(tree->GetRoot(), 0).left + 1);
}
