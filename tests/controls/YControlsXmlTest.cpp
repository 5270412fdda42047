// The controls' XML elements through the interface loader, and the info variants' contents.
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

// Builds controls from an XML tree through the interface loader and checks that the elements give
// the expected classes and that their attributes reach the controls. The id attribute becomes the
// name by which a control is found again, and a failed dynamic_cast shows that an element made the
// wrong class. The second test creates the info variants directly and looks at the content they
// build from title and text.
TEST(YControlsXml, ElementsMakeTheirControlsWithTheirAttributes)
{
    YControlsGui g;
    auto window = g.MakeWindow();
    YXMLItem root;
    root.name = "window";
    auto add = [&root](const char* element, const char* id) {
        YXMLItem* item = root.AddSubItem(element);
        item->SetAttribute("id", id);
        return item;
    };
    add("static", "label")->SetAttribute("text", "Name:");
    add("multilinestatic", "note")->SetAttribute("text", "A longer note.");
    YXMLItem* ok = add("button", "ok");
    ok->SetAttribute("defaultbutton", "1");
    ok->SetAttribute("modalvalue", "ok");
    YXMLItem* flat = add("button", "flat");
    flat->SetAttribute("showbackground", "0");
    flat->SetAttribute("switchable", "1");
    flat->SetAttribute("switched", "1");
    add("repeaterbutton", "more");
    add("checkbox", "agree")->SetAttribute("check", "1");
    YXMLItem* bar = add("progressbar", "progress");
    bar->SetAttribute("value", "40");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);

    auto find = [&](const char* name) { return YHeadlessFixture::Find(window.get(), name); };
    auto* label = dynamic_cast<YStatic*>(find("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetContent().GetText(), YString("Name:"));
    EXPECT_NE(dynamic_cast<YStaticMultiLine*>(find("note")), nullptr);
    auto* okButton = dynamic_cast<YButton*>(find("ok"));
    ASSERT_NE(okButton, nullptr);
    EXPECT_TRUE(okButton->IsDefault());
    // The XML sets no font; the bold one comes with being the default button.
    EXPECT_EQ(okButton->GetFont(), int(YStdFont::Bold));
    EXPECT_EQ(okButton->GetModalValue(), YModalValue::Ok);
    auto* flatButton = dynamic_cast<YButton*>(find("flat"));
    ASSERT_NE(flatButton, nullptr);
    // Hiding the background is not kept as a flag to query here but shows up as a different
    // control type.
    EXPECT_EQ(flatButton->GetControlType(), YControlType::NoBackground);
    EXPECT_TRUE(flatButton->IsSwitched());
    EXPECT_NE(dynamic_cast<YRepeaterButton*>(find("more")), nullptr);
    auto* box = dynamic_cast<YCheckBox*>(find("agree"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCheck(), 1);
    auto* progress = dynamic_cast<YProgressBar*>(find("progress"));
    ASSERT_NE(progress, nullptr);
    // The element gives no range, so 40 is taken on a scale of 0 to 100 and normalizes to 0.4.
    EXPECT_DOUBLE_EQ(progress->GetNormalizedValue(), 0.4);
    // Shown only after the checks, so the attributes have to be in effect without a layout or a
    // paint. Showing then runs the loaded controls through both.
    g.Show(window.get());
}

TEST(YControlsXml, InfoVariantsHoldAnStmlDocumentAlignedLeft)
{
    YControlsGui g;
    auto window = g.MakeWindow();
    // These controls live on the stack and are declared after the window, so they are destroyed
    // before their parent.
    YButtonWithInfo button(window.get(), "info", "Title", "Explanation", int(YStdIcon::Ok));
    YCheckBoxWithInfo box(window.get(), "boxinfo", "Title", "Explanation");
    // The casts to the common base let one loop check both classes.
    for (YControlContent* control : {static_cast<YControlContent*>(&button),
                                     static_cast<YControlContent*>(&box)}) {
        YContentDataRef content = control->GetContent();
        EXPECT_NE(content->GetDocument(), nullptr);
        EXPECT_EQ(content->alignment, 1);
    }
    // An icon of -1 means none; the document must still be made from the title and the text alone.
    YButtonWithInfo noIcon(window.get(), "noicon", "T", "I", -1);
    EXPECT_NE(noIcon.GetContent()->GetDocument(), nullptr);
}

}  // namespace
