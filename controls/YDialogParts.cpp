/*
 * Gives dialog code this library's own buttons, labels and gradient header: YRegisterDialogParts
 * hands one shared maker to YSetDialogPartsFactory, and the maker's methods return controls
 * created with new under the given parent.
 */
#include "controls/YDialogParts.h"

#include "controls/YButton.h"
#include "controls/YStatic.h"
#include "ui/YDialogPartsFactory.h"

namespace {

class YControlsDialogParts final : public YDialogPartsFactory {
public:
    YControl* CreateButton(YControl* parent, const YString& name, const YContentDataRef& content,
                           YModalValue modal) override
    {
        auto* button = new YButton(parent, name, content);
        button->SetModalValue(modal);
        return button;
    }
    YControl* CreateStatic(YControl* parent, const YString& name,
                           const YContentDataRef& content) override
    {
        return new YStatic(parent, name, content, false);
    }
    YControl* CreateGradientHeader(YControl* parent, const YString& name,
                                   const YContentDataRef& content) override
    {
        // With borders the title keeps off the window's edges.
        return new YPanelGradientBlack(parent, name, content, true);
    }
};

} // namespace

void YRegisterDialogParts()
{
    // Static because YSetDialogPartsFactory is given its address, so the maker must live on after
    // this function returns.
    static YControlsDialogParts parts;
    YSetDialogPartsFactory(&parts);
}
