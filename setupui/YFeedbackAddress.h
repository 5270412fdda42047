#pragma once
// The address the uninstaller's feedback form is posted to: the build setting Y_FEEDBACK_URL
// unless replaced (tests, private builds).
#include "core/YString.h"

YString YGetFeedbackAddress();
// An empty address restores the build setting.
void YSetFeedbackAddress(const YString& address);
