#pragma once
// The program's start-up around the entry function: what main does before and after it.

// Registers what the libraries above the setup engine provide: the textured style as the default
// style, rich text, the controls, lists and dialogs, the editors and the setup windows' side of
// app/YSetupUserInterface.h. Then probes the processor for the vector kernels.
void YPrepareProgram();

// The program globals (with the built-in resources), YPrepareProgram, the entry function over the
// arguments and, after it, the font engine's stop; returns the exit code.
int YRunProgram(int argc, char** argv);
