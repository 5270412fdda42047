#pragma once
// Merging preset files: the presets of a new file are added to an existing one by name, and nothing
// the existing file holds is changed, so the user's own presets survive an installation. A preset
// file is a folder of "preset" elements (required "name") and nested "Directory" folders (required
// "Name"); names compare without regard to case and accents. Presets that arrive are numbered with
// "ExchangeIndex", the exchange they came with (0 for an installation).

#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

// Adds to target every preset of source whose name target's folder lacks, stamped with index, and
// every source folder target lacks, whole, with index on every preset in it; folders both hold are
// merged the same way. Returns how many presets were added. A preset or folder without its name
// throws "Could not find required attribute ({0})."; target may have been changed by then.
int32_t YMergePresets(YXMLItem& target, const YXMLItem& source, int32_t index);

// Sets "ExchangeIndex" to index on the presets of folder and of every folder below it: on all of
// them with overwrite, else only on those without one. Returns how many were set.
int32_t YStampExchangeIndex(YXMLItem& folder, uint8_t overwrite, const YString& index);
