#pragma once
// YBaseStyleConfiguration: the modal window in which a style's settings are changed live: the
// four main colours with colour presets, loading and saving the whole definition, ok and cancel.
// Every change re-initialises the style and lays out every window that uses it; cancel puts
// back what the style had when the window opened. YTexturedStyleConfiguration builds on it.
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetManager.h"
#include "ui/YControl.h"

#include <memory>

class YBaseStyle;
class YButton;
class YContentDataRef;

class YBaseStyleConfiguration : public YControl {
public:
    // A hidden top window owned by owner's window over style (not owned). With contentLater
    // only the window, its flags and the snapshot of the settings are made: a subclass builds
    // its own content.
    YBaseStyleConfiguration(YControl* owner, YBaseStyle& style, bool contentLater);
    ~YBaseStyleConfiguration() override;

    // Whether the style was re-initialised while the window was open.
    bool IsChanged() const noexcept { return m_changed; }
    YBaseStyle& GetConfiguredStyle() const noexcept { return *m_style; }
    YPresetManagerT<YBaseStyleConfiguration>& GetPresetManager() noexcept { return m_presets; }
    // What the style had when the window opened (SaveSettings).
    const YXMLItem& GetSnapshot() const noexcept { return m_snapshot; }

    // The main colours into the definition, the style re-initialised and shown everywhere.
    void OnMainColorChanged();
    // The snapshot back into the style, which is re-initialised; the window closes with cancel.
    void OnCancel();
    // A style file chosen by the user replaces the definition; one that does not load, or does
    // not initialise, leaves the style as it was and shows "Error loading specified style
    // definition.".
    void LoadDefinition();
    // The definition with its resources into a file chosen by the user (through a temporary
    // file, so a failure never leaves half a file in place of a good one).
    void SaveDefinition();

    // The preset target: "value0" to "value3" hold the main colours as RRGGBBAA; loading keeps
    // a colour whose attribute is missing; the preview is four swatches of the scaled 24 x 24.
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace);
    bool LoadPreset(YXMLItem* preset, YControl* control);
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control);

    // The longest style file "Load definition" reads.
    static constexpr int64_t kMaxDefinitionBytes = int64_t(256) << 20;
    // The state id both file dialogs share, so that each opens where the last was left.
    static constexpr const char* kFileDialogId = "BaseStyleLoadDialog";

protected:
    // The preset buttons on holder's caption bar; a preset applied notifies the window.
    void AddPresetButtons(YControl* holder);
    // A four-column grid on holder with the labelled colour buttons "maincoloreditor0" to 3.
    void AddColorRows(YControl* holder);
    // "ok" (closes with ok) and "cancel" (OnCancel), made children of this window.
    YButton* MakeOkButton();
    YButton* MakeCancelButton();

    // Initialize, the changed flag and the re-layout of every window of the style.
    void StyleChanged();
    // Keeps the definition as it was when the window opened, once, before anything replaces it:
    // a definition that did not come from the styles folder cannot be found again by name.
    void KeepOpeningDefinition();
    // Makes the style what settings (taken by SaveSettings) describe: the style file they name
    // read again, else the opening definition (when it was replaced) with their colours and scale.
    // The caller initialises.
    void RestoreSettings(YXMLItem& settings);

private:
    static void OnColorNotify(YEventTarget* target, const YOnNotifyParams* params);
    static void OnCancelClick(YEventTarget* target, const YOnClickParams* params);
    static void OnLoadClick(YEventTarget* target, const YOnClickParams* params);
    static void OnSaveClick(YEventTarget* target, const YOnClickParams* params);

    YBaseStyle* m_style;
    bool m_changed = false;
    YPresetManagerT<YBaseStyleConfiguration> m_presets;
    YXMLItem m_snapshot;
    std::unique_ptr<YMemoryStream> m_openingDefinition;
};
