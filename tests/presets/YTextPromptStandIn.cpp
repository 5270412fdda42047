// The text prompt for these tests while the lists library has none yet: the test answers it.
#include "tests/presets/YPresetWindowTestSupport.h"

#include "lists/dialogs/YEditTextDialog.h"

std::function<bool(const YContentDataRef&, YString&)> gYTestTextPrompt;

bool YAskForText(const YContentDataRef& prompt, YString& text, bool, YControl*, const YString&,
                 const YCharFilter::Interface&, bool)
{
    return gYTestTextPrompt ? gYTestTextPrompt(prompt, text) : false;
}
