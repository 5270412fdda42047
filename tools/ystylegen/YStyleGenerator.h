#pragma once
// The default style's generator: turns the committed inputs (the definition, the image programs,
// the cursors and the fonts) into the style library "ystyle.yrf", the built-in block that holds
// it as the "ystyle" resource, and the source that carries that block in a program. It refuses
// to write a library whose definition names resources it lacks, or that a style could not load.
#include "tools/ystylegen/YStyleRaster.h"

#include <string>
#include <vector>

class YResourceLibrary;

namespace ystylegen {

// Cursor pixels below this alpha are transparent.
constexpr int kCursorMinAlpha = 128;

struct FontFile {
    std::string id;
    std::string bytes;
};

struct Assets {
    std::string definition;  // the style definition with an empty "resources" element
    std::string images;      // image programs (YStyleRaster.h)
    std::string cursors;     // cursors as text
    std::vector<FontFile> fonts;
};

struct Output {
    std::string library;  // the style library
    std::string block;    // the built-in block: "ystyle", the library zlib-compressed
};

// Reads definition.xml, images.txt, cursors.txt and the fonts that fonts.txt lists ("ID FILE"
// a line) from directory.
Assets ReadAssets(const std::string& directory);

// Builds both libraries. Resources go in a fixed order: the standard icons and bitmaps in the
// order of their enumerations, the cursors, the other images by id, the fonts as listed.
Output Generate(const Assets& assets);

// Throws GeneratorError for a library a style could not load: a resource id missing, doubled or
// not stored in a "resource..." element, a stored range outside the data block, a font stored
// compressed, or an id that an "image" element, "controlcheckbox" or a font names and the library
// lacks.
void VerifyLibrary(YResourceLibrary& library);

// A C++ source that carries block and hands it out through YGetEmbeddedResources.
std::string EmbedSource(const std::string& block);

} // namespace ystylegen
