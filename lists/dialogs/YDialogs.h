#pragma once
// Start-up of the standard dialogs: registers the question box as the framework's question asker
// (closing a window that wants confirming) and the windows of context help and the documentation
// tools. The program calls it once before building windows.
void YRegisterDialogs();
