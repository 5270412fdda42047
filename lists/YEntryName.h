#pragma once
// The rule the rename actions of the directory tree and the file list share: an answer names one
// entry of the same folder.
#include "core/YString.h"

// Not empty, not "." or "..", no separator of either kind.
inline bool YIsSingleEntryName(const YString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find(u'/') < 0 &&
           name.Find(u'\\') < 0;
}
