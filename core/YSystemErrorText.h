#pragma once
// The text of the last system error, which file-system messages append to their own.
#include "core/YString.h"

// The description of the calling thread's last system error (errno), or
// "No error description available." when the system has none for that number.
YString YGetSystemErrorText();

// The description of error (an errno value) as the sentence a message that the user reads ends
// with: with its full stop.
YString YSystemErrorSentence(int error);
