#pragma once
// The controls library's maker of the parts YControl adds to dialogs in code (buttons, labels,
// the gradient header); YRegisterControls registers it.
void YRegisterDialogParts();
