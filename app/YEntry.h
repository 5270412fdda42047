#pragma once
// The program's entry function: it creates the one application object of the process (a
// YSetupApplication), gives it the process's arguments, initialises and runs it, and destroys it
// again. It is the outermost failure boundary: what nothing else caught ends in a message box and
// the exit code -1 (the process status 255).
//
// The executable's main builds the program globals, registers the windows' implementations of
// app/YSetupUserInterface.h and probes the processor before it calls YEntryMain.
#include "core/YString.h"

class YModule;

// argv[1...] become the application's arguments in order, each decoded as UTF-8 when it is valid
// UTF-8 and byte for byte (each byte the character of its value) otherwise; without any, the one
// argument is the executable's full path. Returns Run's result; -1 when no application object
// could be made, after a YException (its message in a box, the object destroyed) and after any
// other exception (the fatal box; the object is left as it is). The running executable's file is
// held open from the start to the end of the call: the program reads the file it was started
// from, also when its name is removed meanwhile.
int YEntryMain(int argc, char** argv);

// Makes the application object the global one; failures are dropped and leave no object.
void YCreateModuleInstance();
// Destroys the global application object, if any, and clears the pointer.
void YDestroyModuleInstance();
// The global application object, or null.
YModule* YGetModuleInstance() noexcept;

// The text on standard error, and in the error box of the setup dialogs while the GUI singleton
// exists.
void YShowMessageBox(const YString& text) noexcept;
// YShowMessageBox with "Fatal exception occured. Please contact the developer.".
void YShowFatalErrorBox() noexcept;
