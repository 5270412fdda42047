#pragma once
// Start-up of the controls library: registers its XML elements with the interface loader, its
// button as the maker of caption-bar buttons and its controls as the makers of dialog parts. The
// program calls it once before building windows.
void YRegisterControls();
