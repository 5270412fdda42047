/*
 * Checks how XML markup configures a control and fills it with children, layouts and values. The
 * fixture parses a string and hands its root element to the window, so the root's attributes
 * change the window itself while nested elements create new objects in it. The window is kept for
 * the whole test, and a later load starts from what the earlier ones left. Tests of names and
 * values go straight to the shared loader, which finds a creator by element name or by value type.
 */
#include "io/values/YValueNumber.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestWindows.h"
#include "tests/ui/YContentTestSupport.h"
#include "tests/ui/YTestContentControls.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

class YControlXmlTest : public testing::Test {
protected:
    // Runs for each test while the loader is shared by all of them, so registering the same test
    // controls again must do no harm.
    YControlXmlTest() { YAddTestContentControls(); }
    // Loads markup into the window.
    void Load(const std::string& markup)
    {
        // The parsed element stays alive until the load has returned.
        auto element = YTestParseXml(markup);
        window.LoadFromXml(*element);
    }
    // The index is not checked here, so tests assert the number of children first.
    YControl* Child(int index) { return window.GetChildren()[index]; }

    // Declared before the window, so the test window system exists before the window is made and
    // is still there when it is destroyed.
    YTestWindows windows;
    YControl window{nullptr, "window"};
};

// ---- control attributes ----

TEST_F(YControlXmlTest, NoAttributesKeepTheInitialValuesAndStillLoadChildren)
{
    // An untouched control supplies the expected values, so this test stays right when a default
    // changes.
    YControl fresh(nullptr, "fresh");
    Load("<w><control/><panel/></w>");
    EXPECT_EQ(U16(window.GetName()), u"window");
    EXPECT_EQ(window.GetFlagBytes(), fresh.GetFlagBytes());
    EXPECT_EQ(window.GetControlType(), fresh.GetControlType());
    EXPECT_EQ(window.GetLayoutPlacement(), fresh.GetLayoutPlacement());
    EXPECT_EQ(window.GetCaptionType(), fresh.GetCaptionType());
    EXPECT_EQ(window.GetCaptionButtonsShown(), fresh.GetCaptionButtonsShown());
    EXPECT_EQ(window.GetLayoutRatio().x, fresh.GetLayoutRatio().x);
    ASSERT_EQ(window.GetChildren().GetCount(), 2);
    EXPECT_NE(dynamic_cast<YPanel*>(Child(1)), nullptr);
    EXPECT_EQ(Child(1)->GetControlType(), YControlType::Panel);
}

TEST_F(YControlXmlTest, NumbersAndFlags)
{
    // Numbers are read as far as they go: "12abc" gives 12, "-3" keeps its sign and "x5", which
    // has no leading digits, gives 0 rather than an error. The font is given by name, and "BOLD"
    // matches in spite of its capitals.
    Load("<w id=\"main\" posx=\"12abc\" posy=\"-3\" sizex=\"x5\" sizey=\"40\" minclientsizex=\"7\""
         " minclientsizey=\"8\" layoutratiox=\"30\" layoutratioy=\"0\" layoutborderx=\"2\""
         " layoutbordery=\"3\" tabstop=\"1\" plastic=\"2\" adaptsize=\"1\" collapsable=\"1\""
         " autosavestate=\"1\" savewindowpos=\"1\" savewindowsize=\"1\" enablesavestate=\"1\""
         " savesubcontrolstate=\"1\" closeonescape=\"1\" movetoscreencenter=\"1\""
         " useparenthelp=\"1\" overlaycontrol=\"1\" autodetectminimalsize=\"1\""
         " plasticadaptsize=\"1\" layoutsaveratio=\"1\" help=\"Some help\" font=\"BOLD\"/>");
    EXPECT_EQ(U16(window.GetName()), u"main");
    EXPECT_EQ(window.GetPosition().x, 12);
    EXPECT_EQ(window.GetPosition().y, -3);
    EXPECT_EQ(window.GetSize().width, 0);
    EXPECT_EQ(window.GetSize().height, 40);
    EXPECT_EQ(window.GetMinimalClientSizeField().width, 7);
    EXPECT_EQ(window.GetMinimalClientSizeField().height, 8);
    EXPECT_EQ(window.GetLayoutRatio().x, 30);
    EXPECT_EQ(window.GetLayoutRatio().y, 0);
    EXPECT_EQ(window.GetLayoutBorder().x, 2);
    EXPECT_EQ(window.GetLayoutBorder().y, 3);
    EXPECT_EQ(U16(window.GetHelp()), u"Some help");
    EXPECT_EQ(window.GetFont(), int(YStdFont::Bold));
    // Each of these attributes was set to "1" above, so a flag missing here points to an attribute
    // that is not read or is stored under another flag.
    for (YControlFlag flag :
         {YControlFlag::TabStop, YControlFlag::Plastic, YControlFlag::AdaptSize,
          YControlFlag::Collapsable, YControlFlag::AutoSaveState, YControlFlag::SaveWindowPos,
          YControlFlag::SaveWindowSize, YControlFlag::EnableSaveState,
          YControlFlag::SaveSubControlState, YControlFlag::CloseOnEscape,
          YControlFlag::MoveToScreenCenter, YControlFlag::UseParentHelp,
          YControlFlag::OverlayControl, YControlFlag::AutoDetectMinimalSize,
          YControlFlag::PlasticAdaptSize, YControlFlag::LayoutSaveRatio})
        EXPECT_TRUE(window.GetFlag(flag)) << int(flag);
    // "0" clears a flag again.
    Load("<w tabstop=\"0\" plastic=\"0\"/>");
    EXPECT_FALSE(window.GetFlag(YControlFlag::TabStop));
    EXPECT_FALSE(window.GetFlag(YControlFlag::Plastic));
}

// Hiding the window through markup must go through the same path as SetVisible, which also hides
// the linked control. Setting only the window's flag would leave the linked one on screen.
TEST_F(YControlXmlTest, VisibilityEnablingAndCollapsing)
{
    YControl linked(nullptr, "linked");
    window.SetLinkedControl(&linked);
    // Both are shown first, so that the load has a real change to make.
    window.SetVisible(true);
    linked.SetVisible(true);
    Load("<w visible=\"0\" enabled=\"0\" collapsed=\"1\"/>");
    EXPECT_FALSE(window.GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(linked.GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(window.GetFlag(YControlFlag::Enabled));
    EXPECT_TRUE(window.GetFlag(YControlFlag::Collapsed));
    // The linked control is local and dies before the fixture's window, so the window must not
    // keep the pointer.
    window.SetLinkedControl(nullptr);
}

TEST_F(YControlXmlTest, EnumerationsAndCaption)
{
    struct Case {
        const char* markup;
        YControlType type;
    } types[] = {
        {"<w controltype=\"Button\"/>", YControlType(6)},
        {"<w controltype=\"bUTTON\"/>", YControlType(6)},
        {"<w controltype=\"\"/>", YControlType(0)},
        {"<w controltype=\"nosuchtype\"/>", YControlType(0)},
    };
    // Setting Panel before each load shows that the attribute was really applied. An empty or
    // unknown name does not leave Panel in place but writes type 0, and "Button" gives 6 in any
    // mix of cases.
    for (const Case& c : types) {
        window.SetControlType(YControlType::Panel);
        Load(c.markup);
        EXPECT_EQ(window.GetControlType(), c.type) << c.markup;
    }

    // A caption without a captiontype also switches the caption type to Normal; an explicit
    // captiontype takes precedence over that.
    Load("<w caption=\"Title\"/>");
    EXPECT_EQ(U16(window.GetCaption()), u"Title");
    EXPECT_EQ(window.GetCaptionType(), YCaptionType::Normal);
    Load("<w caption=\"Other\" captiontype=\"small\"/>");
    EXPECT_EQ(window.GetCaptionType(), YCaptionType::Small);

    // Makes sure the help bit is set beforehand, so that its absence after the load means
    // something.
    ASSERT_TRUE(window.GetCaptionButtonsShown() & YControl::kCaptionHelp);
    Load("<w showhelp=\"0\"/>");
    EXPECT_FALSE(window.GetCaptionButtonsShown() & YControl::kCaptionHelp);
    // Only the help bit may change; the close button has to survive.
    EXPECT_TRUE(window.GetCaptionButtonsShown() & YControl::kCaptionClose);
    Load("<w/>");  // absent means shown
    EXPECT_TRUE(window.GetCaptionButtonsShown() & YControl::kCaptionHelp);
}

TEST_F(YControlXmlTest, LayoutPlacement)
{
    // Names separated by commas are combined into one value, here 10. An empty attribute gives 0,
    // which is not the same as leaving it out, since that keeps the initial 1.
    Load("<w layoutplacement=\"right,bottom\"/>");
    EXPECT_EQ(window.GetLayoutPlacement(), 10);
    Load("<w layoutplacement=\"\"/>");
    EXPECT_EQ(window.GetLayoutPlacement(), 0);

    // An unknown name throws after the attributes before it were applied; later ones are not.
    auto element = YTestParseXml(
        "<w id=\"renamed\" posx=\"5\" layoutplacement=\"middle\" caption=\"late\"><control/></w>");
    EXPECT_YEXCEPTION(window.LoadFromXml(*element),
                      "Invalid YAlignment identifier to parse (middle).", 0);
    EXPECT_EQ(U16(window.GetName()), u"renamed");
    EXPECT_EQ(window.GetPosition().x, 5);
    EXPECT_TRUE(window.GetCaption().IsEmpty());
    // Children are loaded after the attributes, so the exception leaves the window without the
    // nested control.
    EXPECT_EQ(window.GetChildren().GetCount(), 0);
}

// ---- the loader ----

TEST_F(YControlXmlTest, NamesMatchWithoutCaseAndLookupsShareTheCreators)
{
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
    // The loader keeps ownership of its creators. Comparing the pointers shows that different
    // spellings find the same entry instead of making a new one.
    YControl::YXmlLoader::Creator* creator = loader.FindCreator(YString("button"));
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(loader.FindCreator(YString("Button")), creator);
    EXPECT_EQ(loader.FindCreator(YString("BUTTON")), creator);
    EXPECT_EQ(loader.FindCreator(YString("buttons")), nullptr);
    EXPECT_EQ(loader.FindValueCreatorOf("int"), loader.FindValueCreatorOf("INT"));
    // Both types produce the same value class, but they are registered separately and so have
    // their own creators.
    EXPECT_NE(loader.FindValueCreatorOf("int"), loader.FindValueCreatorOf("int32"));
    // Registered once: a second RegisterAll adds nothing.
    int count = loader.GetCount();
    loader.RegisterAll();
    EXPECT_EQ(loader.GetCount(), count);
    EXPECT_EQ(loader.GetValueCount(), 30);
    // Collides with the existing "control", because registration ignores case just as the lookup
    // does.
    EXPECT_YEXCEPTION(loader.Register(std::make_unique<YControl::YXmlLoader::Control<YControl>>(
                          "CONTROL")),
                      "Creator already registered (CONTROL).", 0);

    Load("<w><button text=\"a\"/><Button/><BUTTON/></w>");
    ASSERT_EQ(window.GetChildren().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(dynamic_cast<YTestButton*>(Child(i)), nullptr) << i;
    EXPECT_EQ(U16(static_cast<YTestButton*>(Child(0))->GetContent().GetText()), u"a");
}

TEST_F(YControlXmlTest, LayoutElementsMakeTheirClasses)
{
    // Thirteen elements, of which ten create a layout, in document order. The name is not always
    // that of the class: overlay makes a YLayoutSwitch.
    Load("<w><grid/><top/><left/><right/><bottom/><corner/><vertical/><horizontal/><overlay/>"
         "<occupyborder/><value type=\"int\"/><item/><items/></w>");
    const YList<YLayout*>& layouts = window.GetLayouts();
    // Has to stop the test on a mismatch, since the indexes below would run past the end of the
    // list.
    ASSERT_EQ(layouts.GetCount(), 10);
    EXPECT_NE(dynamic_cast<YLayoutGrid*>(layouts[0]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutTop*>(layouts[1]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutLeft*>(layouts[2]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutRight*>(layouts[3]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutBottom*>(layouts[4]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutCorner*>(layouts[5]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutVertical*>(layouts[6]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutHorizontal*>(layouts[7]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutSwitch*>(layouts[8]), nullptr);
    EXPECT_NE(dynamic_cast<YLayoutOccupyBorder*>(layouts[9]), nullptr);
    // "value", "item" and "items" make nothing.
    EXPECT_EQ(window.GetChildren().GetCount(), 0);
}

TEST_F(YControlXmlTest, ControlsArePlacedByTheLastLayout)
{
    // The most recently created layout takes the next control. "free" comes before any layout and
    // stays unmanaged, b1 goes to the vertical one, and b2 goes to the horizontal one even though
    // it is written inside the vertical element. A control with clientlayout joins no layout and
    // becomes the window's overlay control instead.
    Load("<w><control id=\"free\"/>"
         "<vertical><button id=\"b1\"/><horizontal/><button id=\"b2\"/>"
         "<control id=\"client\" clientlayout=\"1\"/></vertical></w>");
    ASSERT_EQ(window.GetChildren().GetCount(), 4);
    YControl* free = Child(0);
    YControl* first = Child(1);
    YControl* second = Child(2);
    YControl* client = Child(3);
    EXPECT_EQ(U16(free->GetName()), u"free");
    EXPECT_EQ(free->GetOwningLayout(), nullptr);
    // The nested layout is listed in the window beside the outer one, not stored inside it.
    ASSERT_EQ(window.GetLayoutCount(), 2);
    EXPECT_EQ(first->GetOwningLayout(), window.GetLayouts()[0]);
    EXPECT_EQ(second->GetOwningLayout(), window.GetLayouts()[1]);
    EXPECT_NE(dynamic_cast<YLayoutHorizontal*>(second->GetOwningLayout()), nullptr);
    EXPECT_EQ(window.GetOverlayControl(), client);
    EXPECT_EQ(client->GetOwningLayout(), nullptr);
}

TEST_F(YControlXmlTest, Values)
{
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
    auto a = YTestParseXml("<value type=\"int\"/>");
    auto b = YTestParseXml("<value type=\"Int32\"/>");
    std::unique_ptr<YValue> va = loader.FindValueCreator(*a);
    std::unique_ptr<YValue> vb = loader.FindValueCreator(*b);
    auto* ia = dynamic_cast<YValueInt32*>(va.get());
    auto* ib = dynamic_cast<YValueInt32*>(vb.get());
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ia->GetValue(), ib->GetValue());
    // Without attributes an integer value runs from 0 to 100 and starts out marked as changed.
    EXPECT_EQ(ia->minimum, 0);
    EXPECT_EQ(ib->maximum, 100);
    EXPECT_TRUE(ia->changed);

    // The element's own attributes configure the value.
    auto configured = YTestParseXml("<value type=\"double\" min=\"-5\" max=\"5\" value=\"2\"/>");
    std::unique_ptr<YValue> vd = loader.FindValueCreator(*configured);
    auto* d = dynamic_cast<YValueDouble*>(vd.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->minimum, -5.0);
    EXPECT_EQ(d->GetValue(), 2.0);

    auto log = YTestParseXml("<value type=\"frequencylog\"/>");
    std::unique_ptr<YValue> vl = loader.FindValueCreator(*log);
    auto* l = dynamic_cast<YValueDouble*>(vl.get());
    ASSERT_NE(l, nullptr);
    // Limits and value are kept as base-10 logarithms: 1.30103 is the logarithm of 20, and 2.0
    // that of 100.
    EXPECT_DOUBLE_EQ(l->minimum, 1.3010299956639813);
    EXPECT_DOUBLE_EQ(l->GetValue(), 2.0);

    auto untyped = YTestParseXml("<value min=\"1\"/>");
    // A missing type is an error in the markup and throws, while an unknown type only returns
    // null, so callers must test the result.
    EXPECT_YEXCEPTION(loader.FindValueCreator(*untyped),
                      "Could not find required attribute (type).", 0);
    auto unknown = YTestParseXml("<value type=\"complex\"/>");
    EXPECT_EQ(loader.FindValueCreator(*unknown), nullptr);
}

} // namespace
