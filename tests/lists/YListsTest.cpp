// The library's start-up: one call makes its elements known and its question box the asker of
// confirm-close questions; calling it again changes nothing.
#include "lists/YListBox.h"
#include "lists/YLists.h"
#include "lists/YTreeControl.h"
#include "tests/lists/YTreeTestSupport.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YQuestion.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

TEST(YListsTest, StartUpRegistersElementsAndTheQuestionBoxOnce)
{
    YTreeWindow w;
    YRegisterLists();
    YRegisterLists();
    auto description = YTreeXml(R"(<window>
        <listbox id="list"><item text="a"/></listbox>
        <treecontrol id="tree"><item text="r"/></treecontrol></window>)");
    YControl::YXmlLoader::Get().CreateChildren(w.window.get(), *description, false);
    EXPECT_NE(dynamic_cast<YListBox*>(YHeadlessFixture::Find(w.window.get(), "list")), nullptr);
    EXPECT_NE(dynamic_cast<YTreeControl*>(YHeadlessFixture::Find(w.window.get(), "tree")), nullptr);
    int lists = 0;
    for (YControl* child : w.window->GetChildren())
        lists += dynamic_cast<YListBox*>(child) != nullptr;
    EXPECT_EQ(lists, 1);

    YQuestionAsker* asker = YSetQuestionAsker(nullptr);
    EXPECT_NE(asker, nullptr);
    YSetQuestionAsker(asker);
}
