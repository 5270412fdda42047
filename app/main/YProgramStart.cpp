/*
 * Brackets the entry function with set-up and tear-down: the globals come first, then the
 * registrations that the entry function can rely on, and the font engine stops last.
 */
#include "app/main/YProgramStart.h"

#include "app/YEntry.h"
#include "controls/YControls.h"
#include "editors/YCPUFeatures.h"
#include "editors/YEditors.h"
#include "graphics/YFontEngine.h"
#include "io/YProgramGlobals.h"
#include "lists/YLists.h"
#include "setupui/YSetupUserInterfaceImpl.h"
#include "styles/YTexturedStyle.h"

void YPrepareProgram()
{
    YRegisterTexturedStyleFactory();
    YRegisterControls();
    YRegisterLists();
    YRegisterEditors();
    YRegisterSetupUserInterface();
    YDetectCPUFeatures();
}

int YRunProgram(int argc, char** argv)
{
    YProgramGlobals globals(YGetEmbeddedResources());
    YPrepareProgram();
    // Held in a variable so that the font engine can stop before the return.
    const int result = YEntryMain(argc, argv);
    // Before the globals go: the system-font list it empties is one of them.
    YGetFontEngine().Stop();
    return result;
}
