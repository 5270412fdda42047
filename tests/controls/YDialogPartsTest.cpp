// The parts dialogs add in code (labels, the OK/Cancel bar, the gradient header, the default
// button) on windows of the headless GUI with the default style, made by the controls library's
// registered factory.
#include "controls/YButton.h"
#include "controls/YStatic.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestException.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"

#include <gtest/gtest.h>

namespace {

// Adds labels, an OK/Cancel bar and a gradient header to windows built in code, then checks the
// controls and layouts that result and, once the window is shown, the rectangles they get. Tests
// take a window from MakeDialog, create children with that window as parent and leave their
// deletion to it. Structure can be checked at once, but rectangles from InWindow count only after
// g.Show has shown the window. The shared YControlsGui is a fixture member, so it outlives the
// windows that test bodies hold in local pointers.
class YDialogPartsTest : public testing::Test {
protected:
    // A window whose layout pass sizes it, as a dialog built in code is.
    std::unique_ptr<YWindow> MakeDialog()
    {
        auto window = g.MakeWindow();
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, true);
        return window;
    }
    // Right and bottom are inclusive: an origin of (10, 5) with a size of 120 x 20 gives {10, 5,
    // 129, 24}. A width is therefore right - left + 1, and controls that merely touch still
    // satisfy a strict comparison of their edges.
    static YRect InWindow(YControl* control)
    {
        const YPoint o = control->GetOrigin();
        const YSize s = control->GetEffectiveSize();
        return {o.x, o.y, o.x + s.width - 1, o.y + s.height - 1};
    }
    // The cast is unchecked, so a caller first asserts by dynamic_cast that the control is of a
    // type with content.
    static YContentDataRef Content(YControl* control)
    {
        return static_cast<YControlContent*>(control)->GetContent();
    }
    static YContentDataRef Text(const char* text) { return YContentDataRef(text, uint8_t(0x18)); }

    YControlsGui g;
};

TEST_F(YDialogPartsTest, AddLabelWithoutLayoutsMakesATwoColumnGridOfLabelsAndFields)
{
    auto window = MakeDialog();
    auto* name = new YControl(window.get(), "name");
    auto* mail = new YControl(window.get(), "mail");
    for (YControl* field : {name, mail}) {
        // The minimal width gives the field a known lower bound for the size check after Show. The
        // ratio starts with x at 0 and an unusual y of 30, so that a change of x to 100 and an
        // untouched y can both be seen.
        field->SetMinimalClientSizeField({120, 20});
        field->SetLayoutRatio(0, 30);
    }

    YControl* nameLabel = window->AddLabel(Text("Name"), name);
    ASSERT_EQ(window->GetLayoutCount(), 1);
    auto* grid = dynamic_cast<YLayoutGrid*>(window->GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    YControl* mailLabel = window->AddLabel(Text("E-mail"), mail);
    EXPECT_EQ(window->GetLayoutCount(), 1) << "the second label goes into the same grid";

    // The expected label name is the field's name with "Label" appended, so "name" gives
    // "nameLabel". Rows stand in the order of the AddLabel calls, which is also their row order in
    // the grid.
    struct Row {
        YControl* label;
        YControl* field;
        const char* labelName;
        const char* text;
    } rows[] = {{nameLabel, name, "nameLabel", "Name"}, {mailLabel, mail, "mailLabel", "E-mail"}};
    for (int row = 0; row < 2; ++row) {
        const Row& r = rows[row];
        SCOPED_TRACE(r.labelName);
        ASSERT_NE(dynamic_cast<YStatic*>(r.label), nullptr);
        EXPECT_EQ(r.label->GetParent(), window.get());
        EXPECT_EQ(r.label->GetName(), YString(r.labelName));
        EXPECT_EQ(Content(r.label).GetText(), YString(r.text));
        EXPECT_EQ(r.label->GetLayoutRatio(), (YPoint{0, 0}));
        EXPECT_EQ(r.field->GetLayoutRatio(), (YPoint{100, 30})) << "only x is set";
        EXPECT_EQ(r.field->GetLinkedControl(), r.label);
        EXPECT_EQ(grid->GetCell(0, row), r.label);
        EXPECT_EQ(grid->GetCell(1, row), r.field);
    }

    // The structure above exists before the window is shown; the positions below need the layout
    // pass first.
    g.Show(window.get());
    const YRect labelRect = InWindow(nameLabel), fieldRect = InWindow(name);
    EXPECT_LT(labelRect.right, fieldRect.left) << "label left of its field";
    EXPECT_LT(fieldRect.bottom, InWindow(mail).top) << "one row per field";
    EXPECT_GE(fieldRect.right - fieldRect.left + 1, 120);

    // The label follows its field: hidden and disabled together.
    name->SetVisible(false);
    EXPECT_FALSE(nameLabel->GetFlag(YControlFlag::Visible));
    name->SetEnabled(false);
    EXPECT_FALSE(nameLabel->GetFlag(YControlFlag::Enabled));
    // The link is per field: hiding and disabling the first field must leave the second row's
    // label alone.
    EXPECT_TRUE(mailLabel->GetFlag(YControlFlag::Visible));
}

TEST_F(YDialogPartsTest, AddLabelUsesTheLastLayout)
{
    auto window = MakeDialog();
    // This layout is there to be passed over: if AddLabel picked the first layout instead of the
    // last, the label and the field would turn up here.
    auto* top = new YLayoutTop(window.get());
    auto* client = new YLayoutVertical(window.get());
    auto* field = new YControl(window.get(), "volume");

    // The field has been put into no layout by the test. AddLabel places both controls, the label
    // first and the field after it.
    YControl* label = window->AddLabel(Text("Volume"), field);
    EXPECT_EQ(window->GetLayoutCount(), 2) << "no grid is added";
    EXPECT_EQ(top->GetControls().GetCount(), 0);
    ASSERT_EQ(client->GetControls().GetCount(), 2);
    EXPECT_EQ(client->GetControls()[0], label);
    EXPECT_EQ(client->GetControls()[1], field);
    EXPECT_EQ(label->GetOwningLayout(), client);
    EXPECT_EQ(field->GetOwningLayout(), client);
}

TEST_F(YDialogPartsTest, OkCancelBarLandsBeforeEarlierLayoutsAndTakesTheBottom)
{
    auto window = MakeDialog();
    auto* top = new YLayoutTop(window.get());
    auto* header = new YControl(window.get(), "header");
    header->SetMinimalClientSizeField({200, 30});
    top->AddControlNoSpace(header);
    auto* area = new YControl(window.get(), "area");
    area->SetMinimalClientSizeField({200, 80});
    auto* vertical = new YLayoutVertical(window.get());
    YControl* areaLabel = window->AddLabel(Text("Area"), area);

    // The call comes after two layouts exist, so the bar has to be inserted at index 0 and not
    // appended: top, vertical becomes bar, top, vertical.
    YControl* cancel = window->AddOkCancelButtons();
    ASSERT_EQ(window->GetLayoutCount(), 3);
    auto* bar = dynamic_cast<YLayoutBottom*>(window->GetLayouts()[0]);
    ASSERT_NE(bar, nullptr) << "the bar is arranged first";
    EXPECT_EQ(window->GetLayouts()[1], top) << "the others keep their order";
    EXPECT_EQ(window->GetLayouts()[2], vertical);

    ASSERT_EQ(bar->GetControls().GetCount(), 2);
    struct Expected {
        const char* name;
        YStdIcon icon;
        YModalValue modal;
    } expected[] = {{"buttonok", YStdIcon::Ok, YModalValue::Ok},
                    {"buttoncancel", YStdIcon::Cancel, YModalValue::Cancel}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        auto* button = dynamic_cast<YButton*>(bar->GetControls()[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetName(), YString(expected[i].name));
        EXPECT_EQ(button->GetParent(), window.get());
        EXPECT_EQ(button->GetModalValue(), expected[i].modal);
        YContentDataRef content = button->GetContent();
        // The icon index means a standard icon only when the content is of that kind, so the kind
        // is checked first. The text stays empty because the buttons show just their icon.
        EXPECT_EQ(content->iconKind, YContentData::kIconStdIcon);
        EXPECT_EQ(content->GetIconIndex(), int(expected[i].icon));
        EXPECT_TRUE(content.GetText().IsEmpty());
    }
    EXPECT_EQ(cancel, bar->GetControls()[1]) << "returns the cancel button";

    g.Show(window.get());
    const YRect ok = InWindow(bar->GetControls()[0]);
    const YRect cancelRect = InWindow(cancel);
    EXPECT_GT(ok.top, InWindow(area).bottom) << "the bar sits below what came before it";
    EXPECT_GT(ok.top, InWindow(areaLabel).bottom);
    EXPECT_GT(InWindow(areaLabel).top, InWindow(header).bottom);
    EXPECT_EQ(ok.top, cancelRect.top) << "one row";
    EXPECT_LT(ok.right, cancelRect.left);
    // The 20 pixels leave room for padding below the bar: in a window 200 high, the button's last
    // row may be 180 or lower down.
    EXPECT_GE(ok.bottom, window->GetSize().height - 20) << "at the bottom of the window";
}

TEST_F(YDialogPartsTest, TheBarsButtonsAreDefaultUnlessToldOtherwise)
{
    for (bool noDefault : {false, true}) {
        SCOPED_TRACE(noDefault ? "no default" : "default");
        auto window = MakeDialog();
        window->AddOkCancelButtons(noDefault);
        for (const char* name : {"buttonok", "buttoncancel"}) {
            SCOPED_TRACE(name);
            auto* button = static_cast<YButton*>(YHeadlessFixture::Find(window.get(), name));
            EXPECT_EQ(button->IsDefault(), !noDefault);
            EXPECT_EQ(button->GetFont(), noDefault ? int(YStdFont::Normal) : int(YStdFont::Bold));
            const YList<YControl*>& handlers = window->GetWindowHandlers();
            // Registrations are counted rather than looked up, so a button entered twice among the
            // window's handlers fails as well as one that is absent. Both buttons are default
            // here, cancel included.
            int registered = 0;
            for (YControl* handler : handlers)
                registered += handler == button ? 1 : 0;
            EXPECT_EQ(registered, noDefault ? 0 : 1);
        }
    }
}

TEST_F(YDialogPartsTest, EnterEndsTheDialogThroughTheDefaultButton)
{
    struct Case {
        bool noDefault;
        int result;
    } cases[] = {
        {false, 1},  // Enter clicks "buttonok"
        {true, 2},   // Enter does nothing; the dialog ends only when cancel is pressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noDefault ? "no default" : "default");
        auto window = MakeDialog();
        auto* field = new YControl(window.get(), "field");
        field->SetMinimalClientSizeField({100, 20});
        window->AddLabel(Text("Field"), field);
        window->AddOkCancelButtons(c.noDefault);
        // ShowModal returns only when the dialog has ended, so the input has to come from this
        // callback, set beforehand. Enter is sent as a press and a release, as a real key would
        // be.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            YBackendWindow native = g.gui.Native(shown);
            g.gui.backend->InjectKey(native, 13, true);
            g.gui.backend->InjectKey(native, 13, false);
            // Without a default button something else must end the dialog, or ShowModal would keep
            // waiting. Had Enter worked after all, the result would be 1 and not the 2 of cancel.
            if (c.noDefault) {
                // Past the input block of the window hidden before.
                g.gui.PressAfterInputBlock(shown, "buttoncancel");
            }
        });
        EXPECT_EQ(window->ShowModal(nullptr), c.result);
        // The callback refers to this pass's window setup and case by reference, so it is removed
        // before they go out of scope.
        g.gui.backend->SetOnWindowShown(nullptr);
        g.Pump();
    }
}

TEST_F(YDialogPartsTest, GradientHeaderReplacesTheCaptionAndFramesTheRest)
{
    auto window = MakeDialog();
    // A normal caption is set first so that the change to YCaptionType::None below can be seen.
    window->SetCaption("Dialog", YCaptionType::Normal);
    window->AddGradientHeader(Text("Settings"));

    auto* header = dynamic_cast<YPanelGradientBlack*>(YHeadlessFixture::Find(window.get(), "gradient"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetParent(), window.get());
    EXPECT_EQ(Content(header).GetText(), YString("Settings"));
    EXPECT_EQ(header->GetFont(), int(YStdFont::Large3));
    ASSERT_EQ(window->GetLayoutCount(), 2);
    auto* top = dynamic_cast<YLayoutTop*>(window->GetLayouts()[0]);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->GetControls().GetCount(), 1);
    EXPECT_EQ(top->GetControls()[0], header);
    auto* border = dynamic_cast<YLayoutOccupyBorder*>(window->GetLayouts()[1]);
    ASSERT_NE(border, nullptr);
    // The margin is the same 10 pixels on the four sides, and being the second layout it applies
    // to what the header has left over.
    EXPECT_EQ((std::array<int, 4>{border->GetLeft(), border->GetTop(), border->GetRight(),
                                  border->GetBottom()}),
              (std::array<int, 4>{10, 10, 10, 10}));
    EXPECT_EQ(window->GetCaptionType(), YCaptionType::None);
    EXPECT_FALSE(window->GetFlag(YControlFlag::DragOnAreasOnly));
    EXPECT_TRUE(window->GetFlag(YControlFlag::HasHeader));

    // A label needs a layout that places controls; the last one now is the margin, which
    // refuses it, and no label stays behind.
    auto* field = new YControl(window.get(), "field");
    field->SetMinimalClientSizeField({150, 40});
    EXPECT_YEXCEPTION(window->AddLabel(Text("Field"), field),
                      "Service \"add control to occupy-space layout\" is not implemented.", 1);
    EXPECT_EQ(window->GetChildren().GetCount(), 2) << "header and field";
    // The refused call must leave the field unlinked too, since the same field is given to
    // AddLabel again further down.
    EXPECT_EQ(field->GetLinkedControl(), nullptr);
    EXPECT_EQ(field->GetLayoutRatio(), (YPoint{100, 100}));

    // What comes after the header keeps the margin; the header spans the window.
    new YLayoutGrid(window.get(), 2, 0);
    // The grid is now the last layout, so the call that failed before succeeds.
    window->AddLabel(Text("Field"), field);
    g.Show(window.get());
    const YRect headerRect = InWindow(header);
    const YRect label = InWindow(YHeadlessFixture::Find(window.get(), "fieldLabel"));
    const YRect fieldRect = InWindow(field);
    EXPECT_GE(label.left - headerRect.left, 10);
    EXPECT_GE(headerRect.right - fieldRect.right, 10);
    // The header's bottom row belongs to the header, hence the extra 1: a bottom of 29 and a top
    // of 40 leave 40 - 29 - 1 = 10 free rows.
    EXPECT_GE(label.top - headerRect.bottom - 1, 10);
    EXPECT_GE(fieldRect.top - headerRect.bottom - 1, 10);

    // The whole window drags, from the header as from anywhere.
    const YBackendRect before = g.gui.backend->GetGeometry(g.gui.Native(window.get()));
    const YPoint at = g.Centre(header);
    YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectMouseMove(native, at.x, at.y);
    g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
    // The two distances differ, so an exchange of x and y would show in the window's new position.
    // The first move and the press fix the point from which the drag is measured.
    g.gui.backend->InjectMouseMove(native, at.x + 15, at.y + 7);
    g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x + 15, at.y + 7);
    g.Pump();
    const YBackendRect after = g.gui.backend->GetGeometry(native);
    EXPECT_EQ(after.x - before.x, 15);
    EXPECT_EQ(after.y - before.y, 7);
}

} // namespace
