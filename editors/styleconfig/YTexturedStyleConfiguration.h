#pragma once
// YTexturedStyleConfiguration: the textured style's configuration window: the choice among the
// style files of the styles folder, the horizontal and vertical scale, and the main colours with
// their presets; every change applied at once, cancel restoring the style chosen before.
#include "core/YList.h"
#include "editors/styleconfig/YBaseStyleConfiguration.h"
#include "lists/YListBoxItem.h"
#include "lists/YListBoxT.h"

class YTexturedStyle;
class YTracker;
class YValueStepPercents;

class YTexturedStyleConfiguration : public YBaseStyleConfiguration {
public:
    using StyleList = YListBoxT<YList<YStringListBoxItem, 2>>;

    // The scale's range and steps, as fractions.
    static constexpr double kMinScale = 0.8, kMaxScale = 2.0, kScaleStep = 0.1, kScaleBigStep = 1.0;

    YTexturedStyleConfiguration(YControl* owner, YTexturedStyle& style);
    ~YTexturedStyleConfiguration() override;

    // The settings the window shows into the style: the selected style file (none selected:
    // the current file stays), the two scales and the current colours; then Initialize and the
    // re-layout of every window of the style. A style file that fails puts the style back as it
    // was and passes the failure on.
    void ApplySettings();

    // The row of the style file the window applies: the current style's, or the one the user
    // chose; -1 before either (the list then keeps the current style file).
    int GetChosenStyle() const;
    StyleList* GetStyleList() const noexcept { return m_styles; }
    YTracker* GetTracker(bool vertical) const noexcept { return vertical ? m_trackerY : m_trackerX; }
    const YString& GetStylesDirectory() const noexcept { return m_directory; }

private:
    static void OnApply(YEventTarget* target, const YOnNotifyParams* params);
    static void OnStyleSelected(YEventTarget* target, const YOnNotifyParams* params);

    StyleList* m_styles = nullptr;
    YString m_directory;
    // Owned by their trackers, which the window's tree deletes.
    YValueStepPercents* m_scaleX = nullptr;
    YValueStepPercents* m_scaleY = nullptr;
    YTracker* m_trackerX = nullptr;
    YTracker* m_trackerY = nullptr;
    bool m_hasStyleChoice = false;
};
