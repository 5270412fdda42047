#pragma once
// The text prompt: a small window with a prompt, one edit field, OK and, when asked, Cancel.
// YAskForText runs it modally on the calling (GUI) thread.
#include "core/YString.h"

class YContentDataRef;
class YControl;
namespace YCharFilter { class Interface; }

// Shows text for editing in a dialog owned by owner's window (owner may be null); an empty
// prompt shows the edit alone, an empty title shows no caption bar, filter decides which typed
// characters the edit accepts and password masks them. True, with the edited text copied back,
// when the user confirmed with OK; false, text unchanged, otherwise.
bool YAskForText(const YContentDataRef& prompt, YString& text, bool withCancel, YControl* owner,
                 const YString& title, const YCharFilter::Interface& filter, bool password);
