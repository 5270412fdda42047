#pragma once
// Test helpers of the setup engine: definitions parsed from text, trees and texts as bytes,
// failures as "message/code".
#include "core/YException.h"
#include "io/hash/YMD5Stream.h"
#include "io/streams/YMemoryStream.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestNoise.h"
#include "tests/support/YTestXml.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

inline std::string Utf8(const YString& text) { return YToSystemText(text); }

// The MD5 digest of bytes in hex digits.
inline std::string MD5Hex(const std::string& bytes)
{
    return Utf8(YGetMD5Hex(bytes.data(), int(bytes.size())));
}

// Every file and folder below folder, relative, folders ending in '/'; none when folder is
// missing.
inline std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> entries;
    if (!std::filesystem::exists(folder))
        return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string path = std::filesystem::relative(entry.path(), folder).string();
        entries.insert(entry.is_directory() ? path + "/" : path);
    }
    return entries;
}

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
