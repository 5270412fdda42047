#pragma once
// The help viewer, the file dialog and the error box of the context help and documentation tools
// (ui/YHelpDialogs.h), registered by YRegisterDialogs.
void YRegisterHelpDialogs();
