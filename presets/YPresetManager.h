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
#include <functional>

class YCaptionButton;
class YContentDataRef;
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

    // Runs one online exchange with the server at url, the progress window owned by parent:
    // fetches the presets others sent, merges them into the presets file and sends the user's
    // new named presets. Returns how many presets were added; 0, writing nothing, when a
    // received preset has no "name". A server that cannot be used throws "Could not access the
    // preset exchange server." (the file then holds the attempt's date when nothing was
    // received); a presets file that exists but does not load throws its load error, and the
    // file is left alone.
    int ExchangePresets(const YString& url, YControl* parent);
    // Whether the preset window's opening should exchange: an exchange URL is set, and the
    // document's "LastOnlineExchange" is absent, unreadable or more than the interval old.
    bool IsExchangeDue(const YXMLItem& document) const;
    // The longest wait for the exchange server per request.
    static constexpr int kExchangeTimeoutMilliseconds = 15000;
    // The longest reply body of a receive, before decoding.
    static constexpr int64_t kExchangeReplyLimit = int64_t(8) << 20;
    static void SetExchangeTimeout(int milliseconds) noexcept;
    static int GetExchangeTimeout() noexcept;

    // The modifier keys the window system reports as held now (YModifier bits); 0 without one.
    static uint8_t HeldModifiers();

protected:
    using CaptionHandler = YEvent<YOnItemParams<YCaptionButton*>>::Handler::Function;
    using RowContent = std::function<bool(YXMLItem*, YContentDataRef&, YControl*)>;
    using Apply = std::function<void(YXMLItem*)>;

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
    // "presetbutton", "presetprevious" and "presetnext", appended to window's caption buttons;
    // the preset button becomes the last caption button.
    void AddPresetCaptionButtons(YControl* window, bool withText, CaptionHandler preset,
                                 CaptionHandler previous, CaptionHandler next);
    // The menu of the root's presets with "Edit" and "Close"; a chosen preset goes to apply.
    // True for "Edit", and when the file does not load (no menu is shown then).
    bool RunPresetMenu(YControl* anchor, const YString& editDescription,
                       const YString& closeDescription, const RowContent& rowContent,
                       const Apply& apply);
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

    // Adds the preset button and the two arrow buttons to window's caption bar. The preset button
    // shows "Presets" beside its icon with withText, and opens the preset menu with withMenu.
    void CreatePresetButtons(YControl* window, bool withText, bool withMenu);
    // Shows the presets at the top of the file as a menu at anchor and applies the one chosen;
    // true when the preset window should open instead ("Edit", or a file that does not load).
    bool ShowPresetMenu(YControl* anchor, const YString& editDescription,
                        const YString& closeDescription);

    // Handlers of the caption buttons; they receive the window whose caption bar was clicked.
    // A preset that fails to apply ends the handler and nothing else.
    static void OnNextPreset(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);
    static void OnPreviousPreset(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);
    // Ctrl held: a random preset; else the preset window.
    static void OnPresetButton(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);
    static void OnPresetMenuButton(YEventTarget* target,
                                   const YOnItemParams<YCaptionButton*>* params);
    static void OnRandomize(YEventTarget* target, const YOnItemParams<YCaptionButton*>*)
    {
        static_cast<YPresetManagerT*>(target)->Randomize();
    }

private:
    bool ApplyIndexed(YXMLItem& document, bool random, int delta, YControl* control);

    T* m_target = nullptr;
};

#include "presets/YPresetManager.inl"
