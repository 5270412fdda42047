#pragma once
// Test helpers of the setup engine: definitions parsed from text, trees and texts as bytes,
// failures as "message/code".
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestXml.h"

#include <functional>
#include <memory>
#include <string>

inline std::string Utf8(const YString& text) { return YToSystemText(text); }

inline std::unique_ptr<YXMLItem> ParseXML(const std::string& xml) { return YTestParseXml(xml); }

// The compact document in UTF-8.
inline std::string Serialized(YXMLItem& root) { return YTestWrittenXml(root); }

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
