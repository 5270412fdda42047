#pragma once
// Helpers of the preset tests: documents from text and back, and a target that records what the
// manager hands it.
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YObject.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "drawer/YDrawer.h"
#include "presets/YPresetWindow.h"
#include "tests/support/YTestXml.h"
#include "ui/YControlContent.h"

#include <memory>
#include <string>
#include <vector>

class YControl;

// Counts the change events delivered and remembers their last sender.
struct YPresetChangeCounter : YEventTarget {
    int count = 0;
    YObject* sender = nullptr;
    static void OnChange(YEventTarget* target, const YOnNotifyParams* params)
    {
        auto* self = static_cast<YPresetChangeCounter*>(target);
        ++self->count;
        self->sender = params ? params->sender : nullptr;
    }
};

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

// The preview of an unnamed preset: a swatch of 24 x 12 pixels in the colour of its "value".
class YTestSwatch : public YContentObject {
public:
    explicit YTestSwatch(YColor colour) : m_colour(colour) {}
    std::unique_ptr<YContentObject> Clone() const override
    {
        return std::make_unique<YTestSwatch>(m_colour);
    }
    void Draw(const YContentDataRef&, YDrawer& drawer, const YRect& rect) override
    {
        drawer.FillRectangle(rect.left, rect.top, rect.left + kWidth - 1, rect.top + kHeight - 1,
                             m_colour, YColorOp::Copy);
    }
    void GetSize(const YContentDataRef&, YDrawer&, int32_t& width, int32_t& height) override
    {
        width = kWidth;
        height = kHeight;
    }
    bool CanWrap(const YContentDataRef&) override { return false; }
    int32_t GetWidthForHeight(const YContentDataRef&, YDrawer&, int32_t) override { return kWidth; }
    int32_t GetHeightForWidth(const YContentDataRef&, YDrawer&, int32_t, int32_t* used) override
    {
        if (used)
            *used = kWidth;
        return kHeight;
    }
    int32_t GetMinimalWidth(const YContentDataRef&, YDrawer&) override { return kWidth; }
    int32_t GetMinimalHeight(const YContentDataRef&, YDrawer&) override { return kHeight; }

    static constexpr int kWidth = 24, kHeight = 12;

private:
    YColor m_colour;
};

// The preset interface of a target; LoadPreset records each preset it is given and can refuse or
// throw. A named target names the presets it saves through the name prompt and shows them by
// name, as the signal generator does; an unnamed one saves without a name and shows a swatch, as
// the colour editor does.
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
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace)
    {
        ++saves;
        if (m_named && !YAskPresetName(preset, count, parent, replace))
            return false;
        preset->SetAttribute("value", Y(saveValue));
        if (savesThrow)
            throw YException("The settings cannot be saved.");
        return true;
    }
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control)
    {
        if (m_named)
            return YGetPresetContent(preset, content, control);
        const uint32_t value = uint32_t(preset->GetAttribute("value", "0").ToInt64(16));
        content = YContentDataRef();
        content.Edit().SetCustomObject(std::make_unique<YTestSwatch>(
            YColor{uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), 255}));
        return true;
    }

    bool refuses = false;
    bool throws = false;
    // SavePreset writes "value" and then throws.
    bool savesThrow = false;
    std::string saveValue = "saved";
    int saves = 0;
    std::vector<std::string> loaded;
    std::vector<YControl*> controls;

private:
    bool m_named;
};
