#pragma once
// Test helpers: XML documents from 8-bit markup and back to text.
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

#include <memory>
#include <string>

// The root element of the markup; markup without an element throws.
inline std::unique_ptr<YXMLItem> YTestParseXml(const std::string& markup)
{
    YMemoryStream stream;
    stream.Write(markup.data(), int(markup.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    auto item = std::make_unique<YXMLItem>();
    if (!item->Load(stream))
        throw YException("no markup");
    return item;
}

// The compact document in UTF-8, declaration line included.
inline std::string YTestWrittenXml(YXMLItem& root)
{
    YMemoryStream stream;
    root.WriteDocument(stream, true, "utf-8");
    YSharedByteBuffer block = stream.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(stream.GetSize()));
}
