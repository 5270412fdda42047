#pragma once
// The text of the last system error, which file-system messages append to their own.
#include "core/YString.h"

// The description of the calling thread's last system error (errno), or
// "No error description available." when the system has none for that number.
YString YGetSystemErrorText();
