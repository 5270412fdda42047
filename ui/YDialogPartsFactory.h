#pragma once
// How YControl's dialog-part operations (AddOkCancelButtons, AddLabel, AddGradientHeader) make
// their controls. The button, static and gradient panel live above this library: the controls
// library implements this interface and registers it at start-up (YRegisterControls).
#include "ui/YControlEnums.h"

class YContentDataRef;
class YControl;
class YString;

class YDialogPartsFactory {
public:
    virtual ~YDialogPartsFactory() = default;

    // Each control is made a child of parent, which deletes it.
    // A push button whose click closes its window with modal (None: it closes nothing).
    virtual YControl* CreateButton(YControl* parent, const YString& name,
                                   const YContentDataRef& content, YModalValue modal) = 0;
    // A static showing content.
    virtual YControl* CreateStatic(YControl* parent, const YString& name,
                                   const YContentDataRef& content) = 0;
    // The dark gradient panel of a window header, showing content.
    virtual YControl* CreateGradientHeader(YControl* parent, const YString& name,
                                           const YContentDataRef& content) = 0;
};

// Registration: the factory is not owned and must outlive its use; null unregisters; returns the
// factory registered before. The getter throws "Service \"{0}\" is not implemented." (code 1)
// with the interface's name while none is registered.
YDialogPartsFactory* YSetDialogPartsFactory(YDialogPartsFactory* factory) noexcept;
YDialogPartsFactory& YGetDialogPartsFactory();
