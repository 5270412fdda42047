// The preset caption buttons and the preset menu, the parts that do not depend on the target.
#include "presets/YPresetManager.h"

#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenu.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <memory>
#include <vector>

namespace {

// Builds the preset manager's caption buttons and runs its preset menu. The three buttons share
// one helper that names them, connects their handler and adds them to the window. The menu reads
// the presets file afresh and gives each preset row its position as value. Two values outside the
// row numbering stand for Edit and Close, and the chosen value decides between applying a preset,
// doing nothing, and asking the caller to open the preset window.
constexpr int32_t kEditValue = 100000;
constexpr int32_t kCloseValue = -1;

// The manager is passed as target, so the static handler gets it back as its first argument. The
// button is returned so that callers can still set its help and flags.
YCaptionButton* MakeCaptionButton(YControl* window, YEventTarget* target, const char* name,
                                  const YContentDataRef& content,
                                  YEvent<YOnItemParams<YCaptionButton*>>::Handler::Function handler)
{
    auto* button = new YCaptionButton;
    // A caption button's name is its state key.
    button->SetStateKey(name);
    button->SetContent(content);
    button->GetItemEvent().Connect(target, handler);
    window->AddCaptionButton(button);
    return button;
}

} // namespace

uint8_t YPresetManagerBase::HeldModifiers()
{
    // Stays 0 when there is no GUI singleton or no window system, which callers read as no key
    // held.
    uint8_t modifiers = 0;
    if (YWindows* windows = YGetWindows())
        if (YWindowSystem* system = windows->GetWindowSystem())
            system->GetModifierState(modifiers);
    return modifiers;
}

void YPresetManagerBase::AddPresetCaptionButtons(YControl* window, bool withText,
                                                 CaptionHandler preset, CaptionHandler previous,
                                                 CaptionHandler next)
{
    const YContentDataRef presetContent =
        withText ? YContentDataRef(YTranslate("Presets"), YStdIcon::Process,
                                   YContentData::kIconLeft)
                 : YContentDataRef(YStdIcon::Process, 0);
    YCaptionButton* button = MakeCaptionButton(window, this, "presetbutton", presetContent, preset);
    // Only the preset button is recorded here; the arrow buttons below reuse the local variable
    // and leave the member alone.
    m_lastCaptionButton = button;
    button->SetHelp(YTranslate(
        "<name>Presets button</name> displays a window where you can load and manage available "
        "presets. Hold <control>Ctrl</control> to load a random preset instead."));

    button = MakeCaptionButton(window, this, "presetprevious", YContentDataRef(YStdIcon::Left, 0),
                               previous);
    button->SetHelp(YTranslate("<name><img icon=left> button</name> loads previous preset."));

    button = MakeCaptionButton(window, this, "presetnext", YContentDataRef(YStdIcon::Right, 0),
                               next);
    button->SetHelp(YTranslate("<name><img icon=right> button</name> loads next preset."));
    // The variable now holds the next button, so the flag falls on the last of the three.
    button->SetFlag(YCaptionButton::Separated, true);
}

bool YPresetManagerBase::RunPresetMenu(YControl* anchor, const YString& editDescription,
                                       const YString& closeDescription,
                                       const RowContent& rowContent, const Apply& apply)
{
    YXMLItem document;
    // No menu without a file: the preset window opens, and starts empty.
    if (!LoadPresetsDocument(document))
        return true;

    auto menu = std::make_unique<YMenu>(anchor, YString());
    // Maps a row value back to its preset. The pointers refer to items of the local document, so
    // they are valid only until this method returns, and apply must not keep the one it gets.
    std::vector<YXMLItem*> presets;
    // Only direct children of the root are looked at, and folders are skipped without using up a
    // number: preset, folder, preset gives the values 0 and 1.
    for (YXMLItem* child : document.GetChildren()) {
        if (YString::CompareNoCase(child->name, "preset") != 0)
            continue;
        // Whatever the row function makes of it, the preset keeps its place in the count.
        YContentDataRef content;
        rowContent(child, content, anchor);
        menu->AddItem(new YMenuItem(content, int32_t(presets.size())));
        presets.push_back(child);
    }
    menu->AddItem(new YMenuItem(YString("Edit"), editDescription, int(YStdIcon::Process),
                                kEditValue));
    menu->AddItem(new YMenuItem(YString("Close"), closeDescription, int(YStdIcon::Close),
                                kCloseValue));

    menu->ShowModal(anchor);
    const int32_t value = menu->GetChosenValue();
    // The menu is destroyed before apply runs, while the document with the chosen preset is still
    // alive.
    menu.reset();
    // Close carries -1 and ends here with nothing applied.
    if (value < 0)
        return false;
    if (value == kEditValue)
        return true;
    // A value that matches no row applies nothing.
    if (size_t(value) < presets.size())
        apply(presets[size_t(value)]);
    return false;
}
