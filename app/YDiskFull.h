#pragma once
// A write that fails for want of room (a full disk, a used-up quota) is told by the folder whose
// disk is full, and what the person can do about it: not by the file being written, which may be
// one they never made (a temporary, the update's journal), nor by the system's words alone.
#include "core/YException.h"
#include "core/YString.h"

// Whether error (an errno value) means that the disk, or the user's share of it, is full.
bool YIsDiskFull(int error) noexcept;

// "The disk that holds \"{0}\" is full. Please free some space on it and try again." with folder
// (code 256).
YException YDiskFullError(const YString& folder);
