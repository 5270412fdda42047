/*
 * Supplies the windows that a style shows for its configuration: each override runs one modally as
 * a local object and returns whether the style was re-initialised meanwhile.
 */
#include "editors/styleconfig/YStyleConfigurationWindows.h"

#include "editors/styleconfig/YBaseStyleConfiguration.h"
#include "editors/styleconfig/YTexturedStyleConfiguration.h"
#include "styles/YStyleConfigurationHook.h"

namespace {

class YEditorsStyleConfiguration final : public YStyleConfigurationWindows {
public:
    bool ShowBaseStyleConfiguration(YControl* owner, YBaseStyle& style) override
    {
        YBaseStyleConfiguration window(owner, style, false);
        window.ShowModal(YControl::KeepOwner());
        return window.IsChanged();
    }
    bool ShowTexturedStyleConfiguration(YControl* owner, YTexturedStyle& style) override
    {
        YTexturedStyleConfiguration window(owner, style);
        window.ShowModal(owner);
        return window.IsChanged();
    }
};

} // namespace

void YRegisterStyleConfigurationWindows()
{
    // Static because only its address is handed over and must stay valid after the return; a
    // repeated call registers the same object.
    static YEditorsStyleConfiguration windows;
    YSetStyleConfigurationWindows(&windows);
}
