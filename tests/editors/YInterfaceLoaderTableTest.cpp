// The interface loader with every library's creators registered: each element name of a
// description makes exactly its class, and grouping elements pass their controls' help on.
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YControlValue.h"
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "controls/YScrollBar.h"
#include "controls/YScroller.h"
#include "controls/YSplitter.h"
#include "controls/YStatic.h"
#include "controls/YTabSet.h"
#include "controls/YZoomer.h"
#include "editors/YColorEditor.h"
#include "editors/YGraphEditor.h"
#include "editors/YSignalGeneratorEditor.h"
#include "editors/YVector2DEditor.h"
#include "lists/YComboEdit.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "lists/YFileSelector.h"
#include "lists/YListBox.h"
#include "lists/YMenuBar.h"
#include "lists/YTreeControl.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestXml.h"
#include "ui/YHelpText.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>
#include <typeindex>
#include <typeinfo>

namespace {

// type_index is used because it can be kept in a table and compared by value, which a bare
// type_info reference cannot. The comparison is exact: a creator that made a class derived from
// the listed one would not match.
struct YLoaderTableRow {
    const char* element;
    std::type_index made;
};

// Rows whose creators add a layout to the parent, so the test looks for the result in GetLayouts()
// and passes true to Create. A new layout element needs a row here, or the count at the end of the
// first test fails.
const YLoaderTableRow kYLoaderLayoutRows[] = {
    {"grid", typeid(YLayoutGrid)},           {"top", typeid(YLayoutTop)},
    {"left", typeid(YLayoutLeft)},           {"right", typeid(YLayoutRight)},
    {"bottom", typeid(YLayoutBottom)},       {"corner", typeid(YLayoutCorner)},
    {"vertical", typeid(YLayoutVertical)},   {"horizontal", typeid(YLayoutHorizontal)},
    {"overlay", typeid(YLayoutSwitch)},      {"occupyborder", typeid(YLayoutOccupyBorder)},
};

// Rows whose creators add a child control. Base classes such as YControl stand beside more special
// ones, so an element that fell back to a plain control would be caught by its type.
const YLoaderTableRow kYLoaderControlRows[] = {
    {"control", typeid(YControl)},
    {"panel", typeid(YPanel)},
    {"container", typeid(YContainer)},
    {"static", typeid(YStatic)},
    {"multilinestatic", typeid(YStaticMultiLine)},
    {"button", typeid(YButton)},
    {"repeaterbutton", typeid(YRepeaterButton)},
    {"checkbox", typeid(YCheckBox)},
    {"comboedit", typeid(YComboEdit)},
    {"edit", typeid(YEdit)},
    {"multilineedit", typeid(YMultiLineEdit)},
    {"tabset", typeid(YTabSet)},
    {"listbox", typeid(YListBox)},
    {"treecontrol", typeid(YTreeControl)},
    {"menubar", typeid(YMenuBar)},
    {"progressbar", typeid(YProgressBar)},
    {"scrollbar", typeid(YScrollBar)},
    {"tracker", typeid(YTracker)},
    {"rotator", typeid(YRotator)},
    {"knob", typeid(YKnob)},
    {"zoomer", typeid(YZoomer)},
    {"splitter", typeid(YSplitter)},
    {"switcher", typeid(YSwitcher)},
    {"directorytree", typeid(YDirectoryTreeControl)},
    {"coloreditor", typeid(YColorEditor)},
    {"colorselectbutton", typeid(YColorSelectButton)},
    {"filelistbox", typeid(YFileListBox)},
    {"fileselector", typeid(YFileSelector)},
    {"grapheditor", typeid(YGraphEditor)},
    {"signalgeneratoreditor", typeid(YSignalGeneratorEditor)},
    {"vector2deditor", typeid(YVector2DEditor)},
};

// The order of the members matters: host is built by calling editors, so editors has to be
// declared, and thereby constructed, before it.
class InterfaceLoaderTable : public ::testing::Test {
protected:
    YEditorsGui editors;
    YControl* host = editors.Host<YControl>([](YControl* w) { return new YControl(w, "host"); });
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
};

} // namespace

TEST_F(InterfaceLoaderTable, EveryElementNameMakesItsClassAndNothingElseIsRegistered)
{
    // The registration has to come before the first FindCreator, as both loops and the final count
    // depend on it.
    loader.RegisterAll();
    for (const YLoaderTableRow& row : kYLoaderLayoutRows) {
        SCOPED_TRACE(row.element);
        // Each row gets a fresh, empty parent, so a count of exactly 1 after Create shows that the
        // element made one layout and no second.
        auto* parent = new YControl(host, "parent");
        auto element = YTestParseXml(std::string("<") + row.element + "/>");
        YControl::YXmlLoader::Creator* creator = loader.FindCreator(*element);
        ASSERT_NE(creator, nullptr);
        creator->Create(parent, *element, true);
        ASSERT_EQ(parent->GetLayoutCount(), 1);
        YLayout* made = parent->GetLayouts()[0];
        // typeid of the dereferenced pointer gives the dynamic class of the object, not the static
        // YLayout.
        EXPECT_EQ(std::type_index(typeid(*made)), row.made);
        delete parent;
    }
    for (const YLoaderTableRow& row : kYLoaderControlRows) {
        SCOPED_TRACE(row.element);
        // The same steps as for the layouts, but with false as the last argument and the result
        // expected among the children.
        auto* parent = new YControl(host, "parent");
        auto element = YTestParseXml(std::string("<") + row.element + "/>");
        YControl::YXmlLoader::Creator* creator = loader.FindCreator(*element);
        ASSERT_NE(creator, nullptr);
        creator->Create(parent, *element, false);
        ASSERT_EQ(parent->GetChildren().GetCount(), 1);
        YControl* made = parent->GetChildren()[0];
        EXPECT_EQ(std::type_index(typeid(*made)), row.made);
        delete parent;
    }
    // The rows prove that the listed names work; the total proves that there are no others. With
    // 10 layout and 31 control rows the loader must hold 41 creators, so one registered without a
    // row fails here.
    EXPECT_EQ(loader.GetCount(),
              int(std::size(kYLoaderLayoutRows) + std::size(kYLoaderControlRows)));
    EXPECT_EQ(loader.FindCreator(YString("menu")), nullptr) << "menus are built by code";
}

TEST_F(InterfaceLoaderTable, AContainerAndASplitterPassTheirControlsHelpToTheWindow)
{
    auto description = YTestParseXml(R"(<controls>
  <container>
    <top><button help="inside the container"/></top>
  </container>
  <splitter columns="2" rows="1">
    <static help="in the first cell"/>
    <static help="in the second cell"/>
  </splitter>
</controls>)");
    YControl* window = editors.window.get();
    // The window may already have children, so the new ones are found relative to this count: the
    // container at before and the splitter at before + 1, in the order of the description.
    const int before = window->GetChildren().GetCount();
    loader.CreateChildren(window, *description, false);
    // Two, although the description has five controls: the button and both statics must end up
    // inside their grouping element and not directly in the window.
    ASSERT_EQ(window->GetChildren().GetCount(), before + 2);
    YControl* container = window->GetChildren()[before];
    EXPECT_EQ(container->GetControlType(), YControlType::Empty);
    EXPECT_TRUE(container->GetFlag(YControlFlag::Container));
    EXPECT_TRUE(window->GetChildren()[before + 1]->GetFlag(YControlFlag::Container));

    const std::string help = YText(YCollectHelpText(window));
    // Each text is searched for on its own, so neither the order of the collected texts nor what
    // separates them matters.
    for (const char* text : {"inside the container", "in the first cell", "in the second cell"})
        EXPECT_NE(help.find(text), std::string::npos) << text << " in: " << help;
}
