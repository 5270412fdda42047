// The dialog-part operations of the control base without the controls library: no factory, no
// change; and the default control, which needs no factory.
#include "tests/support/YTestException.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YDialogPartsFactory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(YDialogPartsFactoryTest, WithoutAFactoryThePartsThrowAndChangeNothing)
{
    // The setter returns the factory that was set before, so null proves that none was registered
    // and that clearing it took nothing away.
    ASSERT_EQ(YSetDialogPartsFactory(nullptr), nullptr) << "nothing registers one in this program";
    YControl window(nullptr, "window");
    window.SetCaptionType(YCaptionType::Normal);
    auto* field = new YControl(&window, "field");
    // The state is recorded before any call. The operations must ask for the factory before they
    // touch the window, because a throw halfway would leave changed flags or a stray layout.
    const auto flags = window.GetFlagBytes();
    const YPoint ratio = field->GetLayoutRatio();

    struct Case {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"AddOkCancelButtons", [&] { window.AddOkCancelButtons(); }},
        {"AddLabel", [&] { window.AddLabel(YContentDataRef("Field", 0x18), field); }},
        {"AddGradientHeader", [&] { window.AddGradientHeader(YContentDataRef("Title", 0x18)); }},
    };
    // The same window serves all three cases, so anything one of them left behind would also fail
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_YEXCEPTION(c.call(), "Service \"YDialogPartsFactory\" is not implemented.", 1);
        EXPECT_EQ(window.GetLayoutCount(), 0);
        EXPECT_EQ(window.GetChildren().GetCount(), 1);
        EXPECT_EQ(window.GetFlagBytes(), flags);
        EXPECT_EQ(window.GetCaptionType(), YCaptionType::Normal);
        EXPECT_EQ(field->GetLayoutRatio(), ratio);
        EXPECT_EQ(field->GetLinkedControl(), nullptr);
    }
    EXPECT_YEXCEPTION(YGetDialogPartsFactory(), "Service \"YDialogPartsFactory\" is not implemented.",
                      1);
}

TEST(YDialogPartsFactoryTest, MakeDefaultMarksBoldAndRegistersOnce)
{
    YControl window(nullptr, "window");
    auto* control = new YControl(&window, "go");
    // Counted beforehand, so the test does not depend on handlers that the window may already
    // have.
    const int handlers = window.GetWindowHandlers().GetCount();
    control->MakeDefault();
    control->MakeDefault();
    EXPECT_TRUE(control->GetFlag(YControlFlag::DefaultControl));
    EXPECT_EQ(control->GetFont(), int(YStdFont::Bold));
    // Stops the test on a mismatch, since the next line reads the entry at index handlers, which
    // exists only if one was added.
    ASSERT_EQ(window.GetWindowHandlers().GetCount(), handlers + 1) << "a second call adds nothing";
    EXPECT_EQ(window.GetWindowHandlers()[handlers], control);
}

} // namespace
