/*
 * Builds a dialog's bottom button row: each constructor puts a bottom layout on the dialog, adds
 * its buttons in order and makes the first one the default.
 */
#include "lists/dialogs/YDialogButtonBar.h"

#include "controls/YButton.h"
#include "ui/YLayoutSide.h"

YDialogButtonBar::YDialogButtonBar(YControl* control, bool withCancel)
    : layout(new YLayoutBottom(control))
{
    first = new YButton(control, "okbutton", YButton::Ok);
    // The current width is read back so that only the height changes.
    first->SetMinimalClientSizeField({first->GetMinimalClientSizeField().width, 20});
    first->MakeDefault();
    layout->AddControlNoSpace(first);
    if (withCancel) {
        second = new YButton(control, "cancelbutton", YButton::Cancel);
        layout->AddControlNoSpace(second);
    }
}

YDialogButtonBar::YDialogButtonBar(YControl* control) : layout(new YLayoutBottom(control))
{
    first = new YButton(control, "closebutton", YButton::Close);
    first->MakeDefault();
    layout->AddControlNoSpace(first);
}
