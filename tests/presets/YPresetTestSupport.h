#pragma once
// Helpers of the preset tests: documents from text and back, and a target that records what the
// manager hands it.
#include "core/YException.h"
#include "core/YObject.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestXml.h"

#include <memory>
#include <string>
#include <vector>

class YControl;

// An owned copy of 8-bit text (a plain pointer would only be borrowed).
inline YString Y(const std::string& text)
{
    return YString::FromBytes(text.c_str(), int(text.size()));
}

inline std::unique_ptr<YXMLItem> ParseXML(const std::string& text) { return YTestParseXml(text); }

// The element written compactly, without the declaration line.
inline std::string ToText(YXMLItem& item)
{
    std::string text = YTestWrittenXml(item);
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
