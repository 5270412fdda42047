#pragma once
// The entity references of XML text: decoding them on reading, and on writing the escape table
// that replaces each entity's character by its reference in one pass.
#include "core/YString.h"

#include <cstdint>
#include <memory>

// One entity: the character and the name between "&" and ";".
struct YXMLEntity {
    YChar character;
    const char* name;
};

// "amp", "lt", "gt", "apos", "quot" and "#10" (the line feed), in the order decoding tries them.
extern const YXMLEntity YXMLDefaultEntities[6];

// Per character code 0 to 255: whether it is replaced, and by what.
class YXMLEscapeTable {
public:
    // Every flagged character below 256 replaced by its text, everything else copied.
    YString Substitute(const YString& text) const;

    uint8_t flags[256] = {};
    YString replacements[256];
};

// A set of entities, with an escape table built over them on demand.
class YXMLEntities {
public:
    YXMLEntities(int count, const YXMLEntity* entities) : m_count(count), m_entities(entities) {}

    // Each "&name;" of an entity (name compared without case) replaced by its character, then
    // each other numeric reference "&#N;" or "&#xN;" (U+0001 to U+10FFFF), one level only;
    // anything else stays as it is. With anyTerminator whatever single character follows an
    // entity's name is taken (and dropped) as the ';'.
    YString Decode(const YString& text, bool anyTerminator = false) const;
    // Each entity's character replaced by its reference.
    YString Escape(const YString& text) const;
    void BuildEscapeTable();
    void FreeEscapeTable() noexcept { m_escapeTable.reset(); }

private:
    int32_t m_count;
    const YXMLEntity* m_entities;
    std::unique_ptr<YXMLEscapeTable> m_escapeTable;
};
