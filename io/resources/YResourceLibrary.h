#pragma once
// YResourceLibrary: a ".yrf" resource library (12-byte header, XML index, data block) read from a
// file, a stream or straight out of memory; once loaded the object is the index's root element,
// and each resource lends its stored bytes out of the data block.
#include "core/YByteBuffer.h"
#include "core/YList.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "io/streams/YZLibStream.h"

#include <cstdint>

class YResourceLibrary : public YXMLItem {
public:
    // One resource of the index. Read a compressed one by opening zlibStream for reading
    // (mode 0, quality 100) over memoryStream; both stay owned by the resource.
    class Resource {
    public:
        Resource(const YString& id, uint8_t compressed, YXMLItem* element);

        // The rewound stream of an uncompressed resource; a compressed one throws.
        YMemoryStream* GetMemoryStream();

        YString id;
        YMemoryStream memoryStream;  // the stored bytes, lent out of the data block
        YZLibStream zlibStream;      // built unopened
        uint8_t compressed;
        YXMLItem* element;           // in the library's index
    };

    YResourceLibrary() = default;
    ~YResourceLibrary() override;

    // Reads a library that starts at memory's position without copying it: memory's bytes must
    // outlive the library.
    void LoadFromMemory(YMemoryStream& memory);
    // Reads a library from stream into memory of its own.
    void LoadFromStream(YStream& stream);
    void LoadFromFile(const YString& path);
    // The first resource of that id (compared without case and accents), its stream rewound;
    // throws "Cannot find requested resource ({0})." when there is none.
    Resource* FindResource(const YString& id);
    bool HasEntry(const YString& id) const;
    // Writes the header, the index zlib-compressed, then the data block as it stands: whoever
    // changes a library keeps each resource's "offset" and "size" inside the data block.
    void Save(YStream& stream);

    const YList<Resource, 2>& GetResources() const noexcept { return m_resources; }
    // The data block; resources lend into it, so changing it invalidates them until the next load.
    YByteBuffer& GetData() noexcept { return m_data; }

private:
    void Clear();
    void ReadResources();

    YList<Resource, 2> m_resources;
    YByteBuffer m_data;
};
