#pragma once
// YPresetManagerT<T>: the presets of one kind of target, kept in one XML file per user, applied
// to the target, stepped through, drawn at random and bred by the randomiser. The target provides
//   bool LoadPreset(YXMLItem* preset, YControl* control)       applies a plain preset
//   bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace)
//   bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control)
// and must derive from YObject (it is the sender of the change event). YPresetManagerBase holds
// everything that does not depend on T.
#include "core/YEvent.h"
#include "core/YString.h"

#include <cstdint>

class YCaptionButton;
class YControl;
class YPresetTree;
class YPresetWindowBase;
class YXMLItem;

class YPresetManagerBase : public YEventTarget {
public:
    YPresetManagerBase() = default;
    // Deletes the preset window when the manager owns it.
    ~YPresetManagerBase() override;

    const YString& GetId() const noexcept { return m_id; }
    void SetId(const YString& id) { m_id = id; }
    YControl* GetOwnerControl() const noexcept { return m_ownerControl; }
    void SetOwnerControl(YControl* control) noexcept { m_ownerControl = control; }
    const YString& GetExchangeURL() const noexcept { return m_exchangeURL; }
    void SetExchangeURL(const YString& url) { m_exchangeURL = url; }
    // In days.
    int32_t GetExchangeInterval() const noexcept { return m_exchangeInterval; }
    void SetExchangeInterval(int32_t days) noexcept { m_exchangeInterval = days; }
    // Raised after every preset this manager applied; the sender is the target.
    YEvent<YOnNotifyParams>& GetChangeEvent() noexcept { return m_changeEvent; }
    YCaptionButton* GetLastCaptionButton() const noexcept { return m_lastCaptionButton; }
    // Position of the last applied preset in collection order; -1 when it is not in the file.
    int32_t GetCurrentPresetIndex() const noexcept { return m_currentPresetIndex; }
    void SetCurrentPresetIndex(int32_t index) noexcept { m_currentPresetIndex = index; }
    // The preset window opened last; null before the first.
    YPresetWindowBase* GetPresetWindow() const noexcept { return m_presetWindow; }
    bool OwnsPresetWindow() const noexcept { return m_ownsPresetWindow; }
    void SetOwnsPresetWindow(bool owns) noexcept { m_ownsPresetWindow = owns; }

    // id + "presets.xml".
    YString GetPresetsFileName() const;
    // The file in the user's data folder (not created here).
    YString GetPresetsPath() const;
    // Makes destination the plain form of a preset, packed or not.
    static void DecompressPreset(const YXMLItem& preset, YXMLItem& destination);

protected:
    // Reads the presets file afresh into document (named id + "presets"); false when it is
    // missing, unreadable or not XML.
    bool LoadPresetsDocument(YXMLItem& document) const;
    // The index StepPreset moves to from the current one among count (> 0) presets.
    int32_t StepIndex(int count, int delta) const noexcept;
    // The change event through the GUI singleton (at once when there is none), then the owner
    // control's re-layout.
    void NotifyApplied(YObject* sender);
    // The "Random" caption button, appended to window's caption buttons; its presses go to handler.
    void AddRandomCaptionButton(YControl* window,
                                YEvent<YOnItemParams<YCaptionButton*>>::Handler::Function handler);
    // Keeps window as the preset window, deleting the one before when owned, and shows it
    // modeless, owned by parent's window.
    void ShowNewPresetWindow(YPresetWindowBase* window, YControl* parent);

private:
    YString m_id;
    YControl* m_ownerControl = nullptr;
    YString m_exchangeURL;
    int32_t m_exchangeInterval = 7;
    YEvent<YOnNotifyParams> m_changeEvent;
    YCaptionButton* m_lastCaptionButton = nullptr;
    int32_t m_currentPresetIndex = 0;
    YPresetWindowBase* m_presetWindow = nullptr;
    bool m_ownsPresetWindow = true;
};

template <class T>
class YPresetManagerT : public YPresetManagerBase {
public:
    // The node of the preset window's folder tree (presets/YPresetTree.h).
    using PresetTree = YPresetTree;
    // The preset window over this manager's target (presets/YPresetManager.inl).
    class PresetWindow;

    YPresetManagerT() = default;

    T* GetTarget() const noexcept { return m_target; }
    void SetTarget(T* target) noexcept { m_target = target; }

    // Applies a preset (unpacked first when it carries "compressed"); false, with no event and no
    // re-layout, when the target refuses it.
    bool ApplyPreset(YXMLItem* preset, YControl* control);
    // Applies the preset delta places from the current one, wrapping around; false when the file
    // is missing, unreadable or holds no preset.
    bool StepPreset(YControl* control, int delta);
    bool RandomPreset(YControl* control);
    // Breeds and applies a mixture of stored presets: the pool's size (squared for the
    // "Randomizer Multi" pool), or 0 when nothing was applied.
    int Randomize();
    // Adds the "Random" caption button to window.
    void AddRandomButton(YControl* window);
    // Opens a new preset window owned by parent's window in place of the one before. A presets
    // file the window cannot show (a folder without "Name") throws, and the old window stays.
    void ShowPresetWindow(YControl* parent);

    // Handlers of the "next" and "previous" preset buttons and of the "Random" button.
    static void OnNextPreset(YEventTarget* target, const YOnItemParams<YControl*>* params)
    {
        static_cast<YPresetManagerT*>(target)->StepPreset(params->item, 1);
    }
    static void OnPreviousPreset(YEventTarget* target, const YOnItemParams<YControl*>* params)
    {
        static_cast<YPresetManagerT*>(target)->StepPreset(params->item, -1);
    }
    static void OnRandomize(YEventTarget* target, const YOnItemParams<YCaptionButton*>*)
    {
        static_cast<YPresetManagerT*>(target)->Randomize();
    }

private:
    bool ApplyIndexed(YXMLItem& document, bool random, int delta, YControl* control);

    T* m_target = nullptr;
};

#include "presets/YPresetManager.inl"
