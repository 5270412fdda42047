// The target-independent part of the preset manager.
#include "presets/YPresetManager.h"

#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetWindow.h"
#include "presets/YPresetsFile.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

// Holds the manager's work that needs no target type: owning the preset window, locating and
// loading the presets file, computing the next index when stepping, announcing an applied preset
// and adding the Random button. The id set on the manager prefixes both the file name and the root
// name, so it has to be set before presets are loaded.
YPresetManagerBase::~YPresetManagerBase()
{
    if (m_ownsPresetWindow)
        delete m_presetWindow;
}

void YPresetManagerBase::ShowNewPresetWindow(YPresetWindowBase* window, YControl* parent)
{
    // The flag is read now and decides the fate of the old window. While it is set, the new window
    // must be a different object, because the old one is deleted before the pointer is replaced.
    if (m_ownsPresetWindow)
        delete m_presetWindow;
    m_presetWindow = window;
    window->ShowModeless(parent ? parent->GetTopWindow() : nullptr);
}

YString YPresetManagerBase::GetPresetsFileName() const
{
    return m_id + "presets.xml";
}

YString YPresetManagerBase::GetPresetsPath() const
{
    return YPathJoin(YGetSystemPath(Y_PATH_USERDATA), GetPresetsFileName());
}

void YPresetManagerBase::DecompressPreset(const YXMLItem& preset, YXMLItem& destination)
{
    YDecompressPreset(preset, destination);
}

bool YPresetManagerBase::LoadPresetsDocument(YXMLItem& document) const
{
    // The name is set before loading; an id of "synth" gives the root "synthpresets" and the file
    // "synthpresets.xml".
    document.name = m_id + "presets";
    return YLoadPresetsDocument(document, GetPresetsPath());
}

int32_t YPresetManagerBase::StepIndex(int count, int delta) const noexcept
{
    // Summed in 64 bits, so that a large delta cannot overflow.
    int64_t i = int64_t(delta) + m_currentPresetIndex;
    // Adding a hundred rounds makes a backward step positive without changing its remainder: with
    // 5 presets, index 0 and delta -1 give -1 + 500 = 499, and 499 % 5 = 4, the last one.
    if (i < 0)
        i += int64_t(count) * 100;
    // A step back of more than a hundred rounds lands on the first preset.
    if (i < 0)
        i = 0;
    // The remainder also brings an index left over from a longer file back into range, but count
    // must not be 0.
    return int32_t(i % count);
}

void YPresetManagerBase::NotifyApplied(YObject* sender)
{
    if (YWindows* windows = YGetWindows())
        m_changeEvent.Raise(windows, YOnNotifyParams{nullptr, sender});
    else
        m_changeEvent.Call(YOnNotifyParams{nullptr, sender});
    if (m_ownerControl)
        m_ownerControl->UpdateLayout();
}

void YPresetManagerBase::AddRandomCaptionButton(
    YControl* window, YEvent<YOnItemParams<YCaptionButton*>>::Handler::Function handler)
{
    auto* button = new YCaptionButton;
    // A caption button's name is its state key.
    button->SetStateKey("Random");
    constexpr uint8_t kSingleLineCentred = 24;
    button->SetContent(YContentDataRef(YTranslate("Random"), kSingleLineCentred));
    // Replaces whichever button was recorded before, so the last button-adding call decides what
    // GetLastCaptionButton returns.
    m_lastCaptionButton = button;
    button->GetItemEvent().Connect(this, handler);
    window->AddCaptionButton(button);
    button->SetHelp(
        YTranslate("<name>Random button</name> generates random settings using existing presets."));
    button->SetFlag(YCaptionButton::Separated, true);
}
