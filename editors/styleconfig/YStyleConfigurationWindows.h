#pragma once
// Start-up of the style configuration windows: makes YBaseStyle::ShowConfiguration and
// YTexturedStyle::ShowConfiguration build and show them (YRegisterEditors calls it).
void YRegisterStyleConfigurationWindows();
