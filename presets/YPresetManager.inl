#pragma once
// The operations of YPresetManagerT<T> that call the target.
#include "core/YException.h"
#include "core/YList.h"
#include "core/YRandom.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "ui/YControlContent.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetRandomizer.h"
#include "presets/YPresetWindow.h"
#include "presets/YPresetsFile.h"

template <class T>
bool YPresetManagerT<T>::ApplyPreset(YXMLItem* preset, YControl* control)
{
    YXMLItem unpacked;
    YXMLItem* plain = preset;
    if (preset->HasAttribute("compressed")) {
        DecompressPreset(*preset, unpacked);
        plain = &unpacked;
    }
    if (!m_target->LoadPreset(plain, control))
        return false;
    NotifyApplied(m_target);
    return true;
}

template <class T>
bool YPresetManagerT<T>::ApplyIndexed(YXMLItem& document, bool random, int delta, YControl* control)
{
    YList<YXMLItem*> presets;
    YCollectPresets(&document, presets);
    const int count = presets.GetCount();
    if (count == 0)
        return false;
    const int32_t index = random ? YRandomNext() % count : StepIndex(count, delta);
    ApplyPreset(presets[index], control);
    SetCurrentPresetIndex(index);
    return true;
}

template <class T>
bool YPresetManagerT<T>::StepPreset(YControl* control, int delta)
{
    YXMLItem document;
    return LoadPresetsDocument(document) && ApplyIndexed(document, false, delta, control);
}

template <class T>
bool YPresetManagerT<T>::RandomPreset(YControl* control)
{
    YXMLItem document;
    return LoadPresetsDocument(document) && ApplyIndexed(document, true, 0, control);
}

template <class T>
int YPresetManagerT<T>::Randomize()
{
    YXMLItem document;
    if (!LoadPresetsDocument(document))
        return 0;
    YXMLItem mixture;
    const int result = YBuildRandomMixture(document, mixture);
    if (result == 0 || !m_target->LoadPreset(&mixture, GetOwnerControl()))
        return 0;
    NotifyApplied(m_target);
    return result;
}

template <class T>
void YPresetManagerT<T>::AddRandomButton(YControl* window)
{
    AddRandomCaptionButton(window, &YPresetManagerT::OnRandomize);
}

// The window over T: the rows show the target's preview of each preset, and the commands save
// into and apply to the manager's target.
template <class T>
class YPresetManagerT<T>::PresetWindow : public YPresetWindowBase {
public:
    PresetWindow(YPresetManagerT* manager, YControl* parent)
        : YPresetWindowBase(manager, parent, std::make_unique<Target>(manager))
    {
    }

private:
    class Target : public YPresetWindowTarget {
    public:
        explicit Target(YPresetManagerT* manager) : m_manager(manager) {}
        bool GetRowContent(YXMLItem* preset, YContentDataRef& content, YControl* window) override
        {
            return m_manager->GetTarget()->DrawPresetPreview(preset, content, window);
        }
        bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace) override
        {
            return m_manager->GetTarget()->SavePreset(preset, count, parent, replace);
        }
        bool ApplyPreset(YXMLItem* preset, YControl* control) override
        {
            return m_manager->ApplyPreset(preset, control);
        }

    private:
        YPresetManagerT* m_manager;
    };
};

template <class T>
void YPresetManagerT<T>::ShowPresetWindow(YControl* parent)
{
    ShowNewPresetWindow(new PresetWindow(this, parent), parent);
}

template <class T>
void YPresetManagerT<T>::CreatePresetButtons(YControl* window, bool withText, bool withMenu)
{
    AddPresetCaptionButtons(window, withText,
                            withMenu ? &YPresetManagerT::OnPresetMenuButton
                                     : &YPresetManagerT::OnPresetButton,
                            &YPresetManagerT::OnPreviousPreset, &YPresetManagerT::OnNextPreset);
}

template <class T>
bool YPresetManagerT<T>::ShowPresetMenu(YControl* anchor, const YString& editDescription,
                                        const YString& closeDescription)
{
    return RunPresetMenu(
        anchor, editDescription, closeDescription,
        [this](YXMLItem* preset, YContentDataRef& content, YControl* control) {
            return m_target->DrawPresetPreview(preset, content, control);
        },
        [this, anchor](YXMLItem* preset) { ApplyPreset(preset, anchor); });
}

template <class T>
void YPresetManagerT<T>::OnNextPreset(YEventTarget* target,
                                      const YOnItemParams<YCaptionButton*>* params)
{
    YCatchAll("YPresetManagerT::OnNextPreset", [&] {
        static_cast<YPresetManagerT*>(target)->StepPreset(params->control, 1);
    });
}

template <class T>
void YPresetManagerT<T>::OnPreviousPreset(YEventTarget* target,
                                          const YOnItemParams<YCaptionButton*>* params)
{
    YCatchAll("YPresetManagerT::OnPreviousPreset", [&] {
        static_cast<YPresetManagerT*>(target)->StepPreset(params->control, -1);
    });
}

template <class T>
void YPresetManagerT<T>::OnPresetButton(YEventTarget* target,
                                        const YOnItemParams<YCaptionButton*>* params)
{
    auto* manager = static_cast<YPresetManagerT*>(target);
    YCatchAll("YPresetManagerT::OnPresetButton", [&] {
        if (HeldModifiers() & Y_MODIFIER_CTRL)
            manager->RandomPreset(params->control);
        else
            manager->ShowPresetWindow(params->control);
    });
}

template <class T>
void YPresetManagerT<T>::OnPresetMenuButton(YEventTarget* target,
                                            const YOnItemParams<YCaptionButton*>* params)
{
    auto* manager = static_cast<YPresetManagerT*>(target);
    YCatchAll("YPresetManagerT::OnPresetMenuButton", [&] {
        if (manager->ShowPresetMenu(params->control,
                                    YTranslate("Shows a preset editor providing additional features."),
                                    YTranslate("Closes this menu.")))
            manager->ShowPresetWindow(params->control);
    });
}
