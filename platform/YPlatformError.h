#pragma once
// Text of a system error number, for messages that end with the system's reason.
#include <string>

// The description of an errno value, in the "C" locale's words (UTF-8).
std::string YPlatformErrorText(int error);

// Whether the system has a description of that errno value (not just "Unknown error N").
bool YPlatformHasErrorText(int error);

// The description of the calling thread's last error (errno).
std::string YPlatformLastErrorText();
