#pragma once
// YDialogButtonBar: the standard button row at the bottom edge of a dialog ("Ok", "Ok" and
// "Cancel", or "Close"). The layout and the buttons belong to the dialog; the record only
// remembers them.
class YButton;
class YControl;
class YLayoutBottom;

struct YDialogButtonBar {
    // "okbutton" (modal value "ok", at least 20 high, the default button) and, when withCancel,
    // "cancelbutton" (modal value "cancel") after it.
    YDialogButtonBar(YControl* control, bool withCancel);
    // "closebutton" (modal value "cancel"), the default button.
    explicit YDialogButtonBar(YControl* control);

    YLayoutBottom* layout = nullptr;
    YButton* first = nullptr;   // "okbutton" or "closebutton"
    YButton* second = nullptr;  // "cancelbutton", null without one
};
