#pragma once
// Start-up of the lists library: its XML elements ("listbox", "treecontrol") and the message
// boxes that answer windows' confirm-close questions. The program calls it once, after
// YRegisterControls, before building windows.
void YRegisterLists();
