#pragma once
// Start-up of the editors library: the XML elements of its controls ("coloreditor",
// "colorselectbutton", "vector2deditor") and the style configuration windows that the styles'
// ShowConfiguration opens. The program calls it once, after YRegisterLists, before building
// windows.
void YRegisterEditors();
