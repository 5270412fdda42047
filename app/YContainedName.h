#pragma once
// The rule every name read from a definition, an index or a state file passes before it is joined
// to a folder and handed to the file system.
#include "core/YString.h"

// Whether name, joined to a folder, names something inside that folder: it is not absolute, has
// no drive, no ".." part and nothing the conversion to system text would alter. With file, it must
// also end in a name of its own, or the file would be the folder itself.
bool YIsContainedName(const YString& name, bool file);
