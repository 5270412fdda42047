#pragma once
// Test helpers of the setup engine: definitions parsed from text, trees and texts as bytes,
// failures as "message/code".
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"

#include <functional>
#include <memory>
#include <string>

inline std::string Utf8(const YString& text) { return YToSystemText(text); }

inline std::unique_ptr<YXMLItem> ParseXML(const std::string& xml)
{
    YMemoryStream stream;
    stream.Write(xml.data(), int(xml.size()));
    stream.Seek(0, Y_SEEK_BEGIN);
    auto root = std::make_unique<YXMLItem>();
    root->Load(stream);
    return root;
}

// The compact document in UTF-8.
inline std::string Serialized(YXMLItem& root)
{
    YMemoryStream stream;
    root.WriteDocument(stream, true, "utf-8");
    YSharedByteBuffer block = stream.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(stream.GetSize()));
}

// "" when action completes, else the failure as "message/code".
inline std::string Failure(const std::function<void()>& action)
{
    try {
        action();
        return "";
    } catch (const YException& e) {
        return Utf8(e.message) + "/" + std::to_string(e.code);
    }
}
