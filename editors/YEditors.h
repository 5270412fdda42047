#pragma once
// Start-up of the editors library: the XML elements of its controls ("coloreditor",
// "colorselectbutton", "vector2deditor"). The program calls it once, after YRegisterLists,
// before building windows.
void YRegisterEditors();
