#pragma once
// Helpers of the preset tests: documents from text and back, and a target that records what the
// manager hands it.
#include "core/YException.h"
#include "core/YObject.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

#include <memory>
#include <string>
#include <vector>

class YControl;

// An owned copy of 8-bit text (a plain pointer would only be borrowed).
inline YString Y(const std::string& text)
{
    return YString::FromBytes(text.c_str(), int(text.size()));
}

inline std::unique_ptr<YXMLItem> ParseXML(const std::string& text)
{
    auto item = std::make_unique<YXMLItem>();
    YMemoryStream memory;
    memory.Write(text.data(), int(text.size()));
    memory.Seek(0, Y_SEEK_BEGIN);
    item->Load(memory);
    return item;
}

// The element written compactly, without the declaration line.
inline std::string ToText(YXMLItem& item)
{
    YMemoryStream memory;
    item.WriteDocument(memory, true, "utf-8");
    YSharedByteBuffer bytes = memory.GetSharedBuffer();
    std::string text(reinterpret_cast<const char*>(bytes.GetData()), size_t(memory.GetSize()));
    text.erase(0, text.find('\n') + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The preset interface of a target; LoadPreset records each preset it is given and can refuse or
// throw. A named target names the presets it saves, as the signal generator does.
class YTestPresetTarget : public YObject {
public:
    explicit YTestPresetTarget(bool named = true) : m_named(named) {}

    bool LoadPreset(YXMLItem* preset, YControl* control)
    {
        if (throws)
            throw YException("The preset is damaged.");
        loaded.push_back(ToText(*preset));
        controls.push_back(control);
        return !refuses;
    }
    bool SavePreset(YXMLItem* preset, int count, YControl*, bool)
    {
        if (m_named)
            preset->SetAttribute("name", YString("Preset ") + YString::FromInt(count + 1));
        preset->SetAttribute("value", "saved");
        return true;
    }

    bool refuses = false;
    bool throws = false;
    std::vector<std::string> loaded;
    std::vector<YControl*> controls;

private:
    bool m_named;
};
