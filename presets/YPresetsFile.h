#pragma once
// The presets file: collecting the presets of a document in the order users count them, packing
// named presets into zlib-hexadecimal text and back, and loading and saving whole files.
#include "core/YList.h"
#include "core/YString.h"

#include <cstdint>

class YMemoryStream;
class YXMLItem;

// Packed texts come from files and the network: neither the hexadecimal text nor the document it
// inflates to may be larger than this.
constexpr int64_t kYPresetPackedLimit = int64_t(16) << 20;

// Appends the element's own "preset" children in document order, then those of each "Directory"
// child, depth first. Presets inside a preset's content are not collected.
void YCollectPresets(YXMLItem* element, YList<YXMLItem*>& presets);

// Packs the plain presets below element (not itself) into their compressed form; returns how many
// were packed, or 0 as soon as a preset without "name" is met (it and the rest stay as they are).
int YCompressPresets(YXMLItem* element);

// Makes destination the plain form of preset: a copy when it has no "compressed" attribute, else
// the document its text unpacks to. Oversized or undecodable text throws "Invalid file contents.".
void YDecompressPreset(const YXMLItem& preset, YXMLItem& destination);

// Makes destination the document the bytes (from their start) hold: zlib data of at most
// kYPresetPackedLimit inflated bytes, or else plain XML. Throws "Invalid file contents." for
// bytes that are neither, or that inflate beyond the limit.
void YLoadPackedDocument(YMemoryStream& bytes, YXMLItem& destination);

// The largest presets file a user's folder may hold.
constexpr int64_t kYPresetsFileLimit = int64_t(64) << 20;

// Loads the presets file at path into document as YXMLItem::Load does, reading it only when it is
// a regular file of its folder (YReadUserFile) of at most kYPresetsFileLimit bytes; throws as
// those do.
void YReadPresetsFile(YXMLItem& document, const YString& path);

// Reads the file at path into document, whose name (id + "presets") stays when the file has no
// markup. False, with the document emptied, when the file is missing, unreadable or not XML.
bool YLoadPresetsDocument(YXMLItem& document, const YString& path);

// Packs the document and writes it indented in "utf-8" to path: into a temporary file beside it,
// then renamed over the old file, so a failed save leaves the previous file as it was. The
// folder is created when it is missing. Failures are YExceptions with the writer's message.
void YSavePresetsFile(YXMLItem& document, const YString& path);
// The same write without packing: presets stay in the form they have.
void YWritePresetsFile(YXMLItem& document, const YString& path);
