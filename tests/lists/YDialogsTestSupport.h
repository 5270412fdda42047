#pragma once
// Test helper of the dialogs: the headless GUI singleton with the generated default style, the
// controls and dialogs registered, scripting of modal boxes through the window-shown hook, and
// readers of what a box shows.
#include "controls/YButton.h"
#include "controls/YControls.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "graphics/YBitmap.h"
#include "io/YProgramGlobals.h"
#include "io/files/YFileFilter.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "lists/dialogs/YDialogs.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "styles/YTexturedStyle.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YControlContent.h"
#include "ui/YKeyCodes.h"
#include "ui/YQuestion.h"
#include "tests/support/YSavedFrame.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

using YDialogsTestStyle = YControlsTestStyle;

// Filters named "Files", one for each extension list ("wav" or "wav;txt").
inline YFileFilterList YFileFilters(std::initializer_list<const char*> extensions)
{
    YFileFilterList filters;
    for (const char* e : extensions)
        filters.Add(new YFileFilter(YString("Files"), YString(e)));
    return filters;
}

class YDialogsGui {
public:
    YDialogsGui() : style(new YDialogsTestStyle), gui(style)
    {
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
        YRegisterDialogs();
    }
    ~YDialogsGui()
    {
        gui.backend->SetOnWindowShown(nullptr);
        YSetQuestionAsker(nullptr);
    }

    // action runs on the GUI thread for every message box that is shown.
    void OnBoxShown(std::function<void(YMessageDialogWindow&)> action)
    {
        gui.backend->SetOnWindowShown([action](YControl* window) {
            if (auto* box = dynamic_cast<YMessageDialogWindow*>(window))
                action(*box);
        });
    }
    // Presses past the input block the previous box left.
    void Press(YControl* window, const char* name) { gui.PressAfterInputBlock(window, name); }
    void Key(YControl* window, int key)
    {
        gui.backend->InjectKey(gui.Native(window), key, true);
        gui.backend->InjectKey(gui.Native(window), key, false);
    }
    // Messages, then the queued events of the singleton.
    void Pump()
    {
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }
    std::u16string Title(YControl* window) { return gui.backend->GetTitle(gui.Native(window)); }
    uint64_t Presents(YControl* window) { return gui.backend->GetPresentCount(gui.Native(window)); }

    // The window's presented frame into the build tree's test-output/<name>.png; its number of
    // colours.
    size_t SaveFrame(YControl* window, const std::string& name)
    {
        return YSaveFrame(*gui.backend, gui.Native(window), name);
    }

    static YContentDataRef ContentOf(YControl* control)
    {
        return static_cast<YControlContent*>(control)->GetContent();
    }
    static std::string TextOf(YControl* control) { return YToSystemText(ContentOf(control).GetText()); }

private:
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    YDialogsTestStyle* style;
    YHeadlessFixture gui;
};

// Scripted answers for the window-shown hook. A message box's text is recorded; a question is
// answered Yes when the next of answers is "yes", else No (also when none is left); other boxes
// are closed. False when shown is no message box.
inline bool YAnswerBox(YDialogsGui& g, YControl* shown, std::vector<std::string>& answers,
                       std::vector<std::string>& seen)
{
    auto* box = dynamic_cast<YMessageDialogWindow*>(shown);
    if (!box)
        return false;
    seen.push_back(YToSystemText(YDialogsGui::ContentOf(box->GetInfo()).GetText()));
    const bool question = box->GetButtonCount() == 2;
    const bool yes = question && !answers.empty() && answers.front() == "yes";
    if (question && !answers.empty())
        answers.erase(answers.begin());
    g.Press(box, yes || !question ? "Button0" : "Button1");
    return true;
}

// A text prompt's text is recorded; the prompt is answered with the next of texts, or cancelled
// when that is nullopt or none is left. False when shown is no prompt.
inline bool YAnswerPrompt(YDialogsGui& g, YControl* shown,
                          std::vector<std::optional<std::u16string>>& texts,
                          std::vector<std::string>& seen)
{
    auto* prompt = dynamic_cast<YEditTextDialog*>(shown);
    if (!prompt)
        return false;
    seen.push_back(YToSystemText(YDialogsGui::ContentOf(prompt->GetInfo()).GetText()));
    std::optional<std::u16string> text;
    if (!texts.empty()) {
        text = texts.front();
        texts.erase(texts.begin());
    }
    if (!text) {
        g.Press(prompt, "Cancel");
        return true;
    }
    // Typing replaces the selected initial text; nothing to type empties it.
    if (text->empty())
        g.Key(prompt, 8);
    else
        g.gui.backend->InjectCharacters(g.gui.Native(prompt), *text);
    g.Press(prompt, "Ok");
    return true;
}
