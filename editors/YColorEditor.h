#pragma once
// The colour editor: YColorEditorField, the hue/saturation/value field with its strip;
// YColorEditor, a panel editing one RGBA colour through the field, seven sliders, a palette, a
// hexadecimal text, the clipboard and presets; YColorSelectButton, a colour button that opens
// the editor in a modal window and follows it live.
#include "controls/YColorBox.h"
#include "controls/YCheckBox.h"
#include "core/YColor.h"
#include "graphics/YBitmap.h"
#include "io/values/YValueNumber.h"
#include "presets/YPresetManager.h"
#include "ui/YWindow.h"

#include <array>
#include <cstdint>

class YContentDataRef;
class YEdit;
class YTracker;

class YColorEditorField : public YControl {
public:
    // Shows hue 0, saturation 128, value 128 in mode 0.
    YColorEditorField(YControl* parent, const YString& name);

    void GetMinimalClientSize(int& width, int& height) override;
    void Paint(YDrawer& drawer) override;
    // A press or drag over the field sets its two components, over the strip the mode's one;
    // then the notify event.
    bool ProcessEvent(YSystemEvent& event) override;

    // Hue and saturation stay where the colour does not define them (black, greys).
    void SetColor(YColor color);
    using YControl::GetColor;
    // Opaque FromHSV of the three components.
    YColor GetColor() const;
    // The strip: the mode's component from 255 at the top to 0 at the bottom.
    void RenderStrip();
    // The field: the other two components, x to the right and y upwards.
    void RenderField();

    // Read and written by the editor directly; render again after a change.
    uint8_t hue = 0, saturation = 128, value = 128;
    // Which component the strip shows: 0 hue, 1 saturation, 2 value.
    int32_t mode = 0;

    static constexpr int kFieldSize = 256, kStripWidth = 24;
    // A press right of this (relative to the field) is on the strip.
    static constexpr int kStripStart = 263;

    const YBitmap& GetFieldBitmap() const noexcept { return m_field; }
    const YBitmap& GetStripBitmap() const noexcept { return m_strip; }

private:
    // The renderer takes the bitmap's new pixels.
    void Publish(YBitmap& bitmap);

    YBitmap m_field;
    YBitmap m_strip;
};

class YColorEditor : public YPanel {
public:
    // Components of the values and sliders, in their order.
    enum Component { Red, Green, Blue, Alpha, Hue, Saturation, Value, kComponents };

    // The colour is taken as SetColor takes it, but nothing is shown until the first SetColor:
    // the sliders stand at 255, the field at hue 0, saturation 128, value 128, the hex text is
    // empty.
    YColorEditor(YControl* parent, const YString& name, const YColorBinding& color);
    ~YColorEditor() override;

    // The attributes, then "color" when present.
    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void Paint(YDrawer& drawer) override;
    // "color" = RRGGBBAA.
    bool SaveState(YXMLItem& item) override;
    // While the children's states are loaded with it: "color" and the mode of the ticked box.
    void LoadState(YXMLItem& item) override;

    // Makes the argument the edited colour and brings every part in line, without notifying.
    void SetColor(const YColorBinding& color, bool updateField);
    void SetColor(YColor color, bool updateField = true)
    {
        SetColor(YColorBinding::Own(color), updateField);
    }
    using YControl::GetColor;
    // Assembled from the Red, Green, Blue and Alpha values.
    YColor GetColor() const;
    int GetComponent(Component component) const { return m_components[component]; }
    bool IsBound() const noexcept { return m_color != &m_ownColor; }

    YColorEditorField* GetField() const noexcept { return m_field; }
    YEdit* GetHexEdit() const noexcept { return m_hex; }
    YTracker* GetTracker(Component component) const { return m_trackers[component]; }
    YCheckBox* GetModeBox(int mode) const { return m_modeBoxes[size_t(mode)]; }
    YColorButton* GetPaletteButton(int index) const { return m_palette[size_t(index)]; }
    YPresetManagerT<YColorEditor>& GetPresetManager() noexcept { return m_presets; }

    // The 16 opaque palette colours shared by all editors.
    static const std::array<YColor, 16>& GetPalette();

    // The private clipboard format's name and the largest document paste reads.
    static constexpr const char* kClipboardFormat = "Korvanta Color";
    static constexpr int64_t kMaxClipboardBytes = 64 * 1024;

    // Copy: a document whose root "YColor" holds the colour's RRGGBBAA. Paste: the root text of
    // such a document; anything that cannot be read changes nothing and notifies nothing.
    void Copy();
    void Paste();

    // The preset target (presets/YPresetManager.h). Presets carry "value" = RRGGBBAA.
    bool SavePresetValue(YXMLItem& preset);
    // Saved without a name prompt.
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace);
    // Missing "value" gives opaque black; no notification (the manager raises its own).
    bool LoadPreset(YXMLItem* preset, YControl* control);
    // A swatch of the style's scaled 48 x 24 owned by the content.
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control);

private:
    static void OnRGBAChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnHSVChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnModeChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnFieldChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnPaletteColor(YEventTarget* target, const YOnClickParams* params);
    static void OnHexChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnCopy(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);
    static void OnPaste(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);

    // The field follows the selected mode box.
    void ApplyModeFromGroup();
    // The colour in use into the sliders' values (hue and saturation kept where undefined).
    void TakeColor(YColor color);

    std::array<int, kComponents> m_components{};
    std::array<std::unique_ptr<YValueInt32>, kComponents> m_values;
    YColor m_ownColor{0, 0, 0, 255};
    YColor* m_color = &m_ownColor;
    YColorEditorField* m_field = nullptr;
    YCheckBoxGroup m_modeGroup;
    std::array<YCheckBox*, 3> m_modeBoxes{};
    std::array<YTracker*, kComponents> m_trackers{};
    std::array<YColorButton*, 16> m_palette{};
    YEdit* m_hex = nullptr;
    YPresetManagerT<YColorEditor> m_presets;
};

class YColorSelectButton : public YColorButton {
public:
    YColorSelectButton(YControl* parent, const YString& name, const YColorBinding& color);

    // Opens "Select a color" with the button's colour; the button follows every change, keeps
    // the final colour on OK and its colour from before otherwise, and notifies either way.
    // Clicks while the window is open are ignored.
    void OnClick(int x, int y) override;
    bool IsSelecting() const noexcept { return m_selecting; }

private:
    static void OnColorSelected(YEventTarget* target, const YOnNotifyParams* params);

    bool m_selecting = false;
};
