#pragma once
// Start-up of the controls library: registers its XML elements with the interface loader and its
// button as the maker of caption-bar buttons. The program calls it once before building windows.
void YRegisterControls();
