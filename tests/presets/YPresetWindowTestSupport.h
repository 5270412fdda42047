#pragma once
// Test helper of the preset window: the headless GUI singleton with the built-in style answering
// the fixed-metric list font, a sandboxed user with a "ytest" manager over a recording target,
// message boxes and text prompts answered from queues the test fills (through the window-shown
// hook), and readers of the presets file, the tree and the list.
#include "controls/YButton.h"
#include "controls/YControls.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "graphics/YBitmap.h"
#include "lists/YListBox.h"
#include "controls/YEdit.h"
#include "lists/dialogs/YDialogs.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTree.h"
#include "presets/YPresetsFile.h"
#include "tests/lists/YListBoxTestSupport.h"
#include "tests/presets/YPresetTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YQuestion.h"
#include "tests/support/YSavedFrame.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

constexpr int kYKeyEnter = 13;

// The list style's fixed-metric font, or with realFont the built-in style's own (DejaVu).
class YPresetTestStyle : public YListTestStyle {
public:
    YFont* GetStdFont(int index, YControl* control, int state) override
    {
        return realFont ? YControlsTestStyle::GetStdFont(index, control, state)
                        : YListTestStyle::GetStdFont(index, control, state);
    }
    bool realFont = false;
};

class YPresetWindowGui {
public:
    using Manager = YPresetManagerT<YTestPresetTarget>;

    explicit YPresetWindowGui(bool named = true)
        : style(new YPresetTestStyle), gui(style), target(named)
    {
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
        YRegisterDialogs();
        manager.SetId("ytest");
        manager.SetTarget(&target);
        gui.backend->SetOnWindowShown([this](YControl* window) { OnShown(window); });
    }
    ~YPresetWindowGui()
    {
        gui.backend->SetOnWindowShown(nullptr);
        YSetQuestionAsker(nullptr);
    }

    // ---- the presets file ----
    std::string FilePath() const { return box.Path("home/.local/share/ytestpresets.xml"); }
    void WriteFile(const std::string& contents)
    {
        std::filesystem::create_directories(box.Path("home/.local/share"));
        std::ofstream(FilePath(), std::ios::binary) << contents;
    }
    std::string FileBytes() const { return YReadFile(FilePath()); }
    // The file as the presets reader reads it, written compactly.
    std::string FileText() const
    {
        YXMLItem document;
        if (!YLoadPresetsDocument(document, YFromSystemText(FilePath())))
            return "(unreadable)";
        return ToText(document);
    }
    std::string DocumentText() { return ToText(window->GetDocument()); }

    // ---- the window ----
    void Open()
    {
        manager.ShowPresetWindow(nullptr);
        window = manager.GetPresetWindow();
        Pump();
    }
    void Pump()
    {
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }
    YPresetTreeControl* Tree() { return window->GetTree(); }
    YListBox* List() { return window->GetList(); }
    // The node of the folder named name (the root for ""), found in display order.
    YPresetTree* Node(const std::string& name)
    {
        for (YPresetTree* node = Tree()->GetFirstItem(); node; node = Tree()->GetNextItem(node))
            if (YToSystemText(node->name) == name)
                return node;
        return nullptr;
    }
    // Selects a folder as a click does and lets the list follow.
    void SelectFolder(const std::string& name)
    {
        Tree()->SetSelected(Node(name), true);
        Pump();
    }
    void SelectRow(int row) { List()->SetSelected(row, false); }
    // The "name" of every list row.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->GetItemCount(); ++i)
            rows.push_back(YToSystemText(window->GetRowPreset(i)->GetAttribute("name", "-")));
        return rows;
    }
    std::string SelectedFolder()
    {
        YPresetTree* node = Tree()->GetSelected();
        return node ? (node->parent ? YToSystemText(node->name) : "(root)") : "(none)";
    }
    // The button of that name under the tree or under the list.
    static YButton* ButtonOf(YControl* control, const char* name)
    {
        return static_cast<YButton*>(YHeadlessFixture::Find(control, name));
    }

    // The window's presented frame into the build tree's test-output/<name>.png; its number of
    // colours.
    size_t SaveFrame(const std::string& name) { return YSaveFrame(*gui.backend, gui.Native(window), name); }

    // ---- boxes and prompts ----
    // Answers in order; a question with none left is answered No, a prompt Cancel.
    std::deque<bool> questionAnswers;
    std::deque<std::optional<std::string>> promptAnswers;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    // {prompt, initial text} of every prompt shown.
    std::vector<std::pair<std::string, std::string>> prompts;
    // The titles of the file dialogs shown; each is answered by fileDialogAnswer, or cancelled.
    std::vector<std::string> fileDialogs;
    std::function<void(YFileDialog&)> fileDialogAnswer;

private:
    void OnShown(YControl* shown)
    {
        if (auto* prompt = dynamic_cast<YEditTextDialog*>(shown)) {
            AnswerPrompt(*prompt);
            return;
        }
        if (auto* dialog = dynamic_cast<YFileDialog*>(shown)) {
            fileDialogs.push_back(YToSystemText(dialog->GetCaption()));
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            if (fileDialogAnswer)
                fileDialogAnswer(*dialog);
            else
                gui.PressButton(dialog, "cancel");
            return;
        }
        auto* messageBox = dynamic_cast<YMessageDialogWindow*>(shown);
        if (!messageBox)
            return;
        const std::string text = YToSystemText(messageBox->GetInfo()->GetContent().GetText());
        const char* button = "Button0";
        if (messageBox->GetButtonCount() == 2) {
            questions.push_back(text);
            const bool yes = !questionAnswers.empty() && questionAnswers.front();
            if (!questionAnswers.empty())
                questionAnswers.pop_front();
            button = yes ? "Button0" : "Button1";
        } else {
            errors.push_back(text);
        }
        gui.PressAfterInputBlock(messageBox, button);
    }
    // Types the answer over the selected text and presses "Ok", or presses "Cancel".
    void AnswerPrompt(YEditTextDialog& prompt)
    {
        prompts.emplace_back(YToSystemText(prompt.GetInfo()->GetContent().GetText()),
                             YToSystemText(prompt.GetEdit()->GetText()));
        std::optional<std::string> answer;
        if (!promptAnswers.empty()) {
            answer = promptAnswers.front();
            promptAnswers.pop_front();
        }
        const YBackendWindow native = gui.Native(&prompt);
        if (answer) {
            if (answer->empty()) {
                gui.backend->InjectKey(native, kBackspace, true);
                gui.backend->InjectKey(native, kBackspace, false);
            } else {
                gui.backend->InjectCharacters(native, std::u16string(answer->begin(), answer->end()));
            }
        }
        gui.PressAfterInputBlock(&prompt, answer ? "Ok" : "Cancel");
    }

    static constexpr int kBackspace = 8;
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    YPresetTestStyle* style;
    YHeadlessFixture gui;
    YTestSandbox box;  // after the fixture, whose application keeps a sandbox of its own
    YTestPresetTarget target;
    Manager manager;
    YPresetWindowBase* window = nullptr;  // the manager's
};
