#pragma once
// Context help: what F1 and the Help caption button show. YWindows::ShowHelp composes and shows;
// the parts are here for the documentation tools and for tests.
#include "core/YString.h"

class YContentDataRef;
class YControl;

// The STML text of control's help: its description item and those of the ancestors it stands
// for (useparenthelp), the help of its parts, the headings and the usage lines. described gets
// the control whose help it is (null for a null control); empty when there is nothing to say.
YString YComposeHelp(YControl* control, YControl*& described);

// Shows content in the modal help viewer over topWindow (an empty caption: "Information") and
// returns when the user closed it; the active window's cursor is refreshed at both ends.
void YShowHelpWindow(const YContentDataRef& content, YControl* topWindow, const YString& caption);
