#pragma once
// How a style's ShowConfiguration reaches its configuration window. The windows need buttons,
// lists, presets and colour editors, all above this library: the editors library implements this
// interface and registers it at start-up (YRegisterEditors). Without it ShowConfiguration answers
// false, as YStyle's own does.
class YBaseStyle;
class YControl;
class YTexturedStyle;

class YStyleConfigurationWindows {
public:
    virtual ~YStyleConfigurationWindows() = default;

    // Each builds the window over style, shows it modally owned by owner's window and answers
    // whether the style was re-initialised while it was open.
    virtual bool ShowBaseStyleConfiguration(YControl* owner, YBaseStyle& style) = 0;
    virtual bool ShowTexturedStyleConfiguration(YControl* owner, YTexturedStyle& style) = 0;
};

// Registration: not owned, must outlive its use; null unregisters; returns the one before.
YStyleConfigurationWindows* YSetStyleConfigurationWindows(YStyleConfigurationWindows* windows) noexcept;
// Null while none is registered.
YStyleConfigurationWindows* YGetStyleConfigurationWindows() noexcept;
