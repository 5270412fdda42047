#pragma once
// Start-up of the controls library: registers its XML elements with the interface loader, its
// button as the maker of caption-bar buttons, its controls as the makers of dialog parts and STML
// as the rich text of content records. The program calls it once before building windows.
void YRegisterControls();
