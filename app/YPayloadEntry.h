#pragma once
// Payload entries read whole: an entry that cannot be read, unpacked or checked to its end is a
// damaged payload, told as a corrupt installer with the reader's own words after it.
#include "app/YExitStatus.h"
#include "io/streams/YMemoryStream.h"

#include <cstdint>
#include <memory>

class YLargeResourceLibrary;
class YXMLItem;

// The largest entry held in memory whole (a banner, a licence); beyond it the payload is damaged.
inline constexpr int64_t kYMaxPayloadEntryInMemory = int64_t(64) << 20;

// "The installer is corrupt, please download it again.", a line break and cause's message
// (code 256; the run ends with status corrupt).
YStatusException YDamagedPayload(const YException& cause);

// The entry element describes, unpacked into memory, read to its end and checked (a compressed
// entry's checksum included), positioned at its start. Any failure is YDamagedPayload.
std::unique_ptr<YMemoryStream> YReadPayloadEntry(YLargeResourceLibrary& library, YXMLItem* element);
