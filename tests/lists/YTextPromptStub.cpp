// Stands in for the text prompt until its window is built: every prompt is cancelled.
#include "lists/dialogs/YEditTextDialog.h"

bool YAskForText(const YContentDataRef&, YString&, bool, YControl*, const YString&,
                 const YCharFilter::Interface&, bool)
{
    return false;
}
