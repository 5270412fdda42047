// Collected help of a control's caption buttons and parts, and help markup as HTML.
#include "io/xml/YXMLItem.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YCaptionButton.h"
#include "ui/YHelpText.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

namespace {

// Comes before each collected piece, the first included, so a joined text of three pieces holds
// three separators.
const char* const kSeparator = "<justify><s/></justify>";

// A control whose help item also names it, as a list or an edit writes its help.
class Described : public YControl {
public:
    Described(YControl* parent, const char* name, const char* help) : YControl(parent, name)
    {
        SetHelp(help);
    }
    void WriteHelp(YXMLItem& item) override
    {
        // The base class fills the item first and the name is added on top. The expected texts
        // below hold no names, so collecting must leave this attribute out.
        YControl::WriteHelp(item);
        item.SetAttribute("controlname", GetName());
    }
};

TEST(YHelpText, CollectsCaptionButtonsAndVisibleDocumentedParts)
{
    // Declared before the window so that it is destroyed after it.
    YHeadlessFixture gui;
    YWindow window(nullptr, "window", "Window", true);
    window.SetHelp("The window's own help is not collected.");
    auto* visibleButton = new YCaptionButton;
    visibleButton->SetHelp("<control>Pin</control> keeps it.");
    auto* hiddenButton = new YCaptionButton;
    hiddenButton->SetHelp("hidden button");
    hiddenButton->SetFlag(YCaptionButton::Visible, false);
    window.AddCaptionButton(visibleButton);
    window.AddCaptionButton(hiddenButton);

    auto* container = new YPanel(&window, "container", false);
    // As a container the panel stands for its children: their two texts are expected and its own
    // is not.
    container->SetFlag(YControlFlag::Container, true);
    container->SetHelp("The panel's own help is not collected.");
    new Described(container, "list", "List help.");
    new Described(container, "edit", "Edit help.");
    auto* hidden = new YPanel(&window, "hidden", false);
    hidden->SetHelp("hidden help");
    hidden->SetVisible(false);
    // Visible itself, so its text can be missing only because its parent is hidden.
    new Described(hidden, "inner", "inside a hidden child");
    auto* undocumented = new Described(&window, "undocumented", "undocumented help");
    // HelpOption2 takes a control's own text out of the collection, while HelpOption1, switched
    // further down, governs whether a control's parts are collected.
    undocumented->SetFlag(YControlFlag::HelpOption2, false);
    // An empty help text must not leave a lone separator behind.
    new Described(&window, "silent", "");

    // Caption buttons come first, then the children in the order they were created.
    const YString expected = YString(kSeparator) + "<control>Pin</control> keeps it." + kSeparator +
                             "List help." + kSeparator + "Edit help.";
    EXPECT_EQ(YCollectHelpText(&window), expected);
    EXPECT_EQ(YControl::GetPartsHelp(&window), expected);

    // A control with its part help off gives nothing, whatever its parts hold.
    window.SetFlag(YControlFlag::HelpOption1, false);
    EXPECT_EQ(YCollectHelpText(&window), YString());
    // Nor does a container whose part help is off.
    window.SetFlag(YControlFlag::HelpOption1, true);
    container->SetFlag(YControlFlag::HelpOption1, false);
    EXPECT_EQ(YCollectHelpText(&window), YString(kSeparator) + "<control>Pin</control> keeps it.");
}

TEST(YHelpText, MarkupToHTML)
{
    // Tags match in either case, even when the opening and closing tags differ. L1 becomes h2
    // while L2 and L3 both become h1; p becomes a line break and its closing tag vanishes; b,
    // justify and s pass through unchanged.
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"<control>Enter</control> opens/closes selected item.",
         "<span class=\"control\">Enter</span> opens/closes selected item."},
        {"<L1>Title</L1><p>Text", "<h2>Title</h2><br />Text"},
        {"<l2>A</L2><L3>B</l3>", "<h1>A</h1><h1>B</h1>"},
        {"<Name>n</NAME> <shortcutnop>s</shortcutnop> <shortcut>k</shortcut>",
         "<span class=\"name\">n</span> <span class=\"shortcutnop\">s</span> "
         "<span class=\"shortcut\">k</span>"},
        {"<value>1</value><range>2</range><reference>3</reference><symbol>4</symbol>",
         "<span class=\"value\">1</span><span class=\"range\">2</span>"
         "<span class=\"reference\">3</span><span class=\"symbol\">4</span>"},
        {"<example>e</example><cred>r</cred><cblue>b</cblue><cgreen>g</cgreen>",
         "<span class=\"example\">e</span><span class=\"cred\">r</span>"
         "<span class=\"cblue\">b</span><span class=\"cgreen\">g</span>"},
        {"a</p>b<b>bold</b><justify><s/></justify>", "ab<b>bold</b><justify><s/></justify>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The conversion rewrites its argument in place, so each case works on its own copy.
        YString text = c.text;
        YHelpMarkupToHTML(text);
        EXPECT_EQ(text, YString(c.html));
        // HTML has none of the markup left: a second run changes nothing.
        YString again = text;
        YHelpMarkupToHTML(again);
        EXPECT_EQ(again, text);
    }
}

}  // namespace
