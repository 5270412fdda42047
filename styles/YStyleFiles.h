#pragma once
// Where style files lie and which one a style's settings choose: the folder of the textured
// styles and the choice of a ".yrf" file in it by name, "Default", or the first in folding order.
#include "core/YString.h"

// The override when it is not empty; else "YTexturedStyles" in the user's data folder when that
// exists, else in the common data folder. Only one of them is ever searched; none is created.
YString YGetTexturedStylesDirectory(const YString& override);

// The path of the style file that name chooses in directory: name + ".yrf" (name empty: the
// default name), else the default name's file, else the first ".yrf" file in case- and
// accent-folding order. name becomes the title of the chosen file. Throws the translated
// "No styles are available. Please reinstall the software." when the folder has no style file;
// name is then left as it was.
YString YChooseStyleFile(const YString& directory, YString& name, const YString& defaultName);
