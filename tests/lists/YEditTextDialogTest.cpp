// The text prompt, scripted from the window-shown hook: what it shows, how each way of closing
// ends it, the modeless form's text handlers, and the forced cursor around it.
#include "controls/YEdit.h"
#include "controls/YPopupServices.h"
#include "controls/YStatic.h"
#include "core/YCharFilter.h"
#include "lists/YPopupServicesImpl.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "tests/lists/YDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the prompt showed when it came up.
struct PromptSeen {
    std::u16string title;
    bool hasInfo = false;
    std::string info;
    int captionType = -1;
    std::string editText;
    std::u16string displayText;
    // Both ends are inclusive: a fully selected "old name" of 8 characters gives 0 and 7.
    int32_t first = 0, last = 0;
    bool withCancel = false;
    std::string focused;
    // Starts at -2 because -1 is a real reading: no cursor is forced.
    int cursor = -2;
    int okModal = -1;
};

// Each test scripts the prompt before asking for it. The hook records the prompt's state in seen
// and then closes it through finish, so the assertions can wait until the prompt call has
// returned.
class YEditTextDialogTest : public testing::Test {
public:
    // Records the prompt when it is shown, then runs finish on it.
    void Script(std::function<void(YEditTextDialog&)> finish)
    {
        // The hook keeps its own copy of finish and stays installed until replaced, so it serves
        // every prompt shown in the meantime; other windows fall through the cast.
        g.gui.backend->SetOnWindowShown([this, finish](YControl* window) {
            auto* dialog = dynamic_cast<YEditTextDialog*>(window);
            if (!dialog)
                return;
            ++shown;
            // Recording comes first, since finish usually types into the prompt and closes it.
            seen = Record(*dialog);
            finish(*dialog);
        });
    }
    PromptSeen Record(YEditTextDialog& dialog)
    {
        PromptSeen s;
        s.title = g.Title(&dialog);
        // Looked up by name, independently of GetInfo below, so a missing control is noticed even
        // when only the name lookup tells.
        s.hasInfo = YHeadlessFixture::Find(&dialog, "Info") != nullptr;
        if (dialog.GetInfo())
            s.info = YDialogsGui::TextOf(dialog.GetInfo());
        s.captionType = int(dialog.GetCaptionType());
        YEdit* edit = dialog.GetEdit();
        s.editText = YToSystemText(edit->GetText());
        // The display text is what gets painted; in the password form it differs from GetText, so
        // both are kept.
        const YString display = edit->GetDisplayText();
        for (int i = 0; i < display.GetLength(); ++i)
            s.displayText += char16_t(display[i]);
        edit->GetSelection(s.first, s.last);
        s.withCancel = dialog.GetCancelButton() != nullptr;
        // Without a focused control the name stays empty, which fails the comparison instead of
        // crashing.
        if (YControl* focus = dialog.GetFocusedControl())
            s.focused = YToSystemText(focus->GetName());
        s.cursor = g.gui.windows->GetCursorOverride();
        s.okModal = int(dialog.GetOkButton()->GetModalValue());
        return s;
    }
    void Type(YEditTextDialog& dialog, const std::u16string& text)
    {
        // The characters go to the window as keyboard input and reach the focused edit, so the
        // selection is replaced and the filter applies, which a plain SetText would not exercise.
        g.gui.backend->InjectCharacters(g.gui.Native(&dialog), text);
    }

    YDialogsGui g;
    PromptSeen seen;
    int shown = 0;
};

YContentDataRef Prompt(const char* text)
{
    return YContentDataRef(YString(text), uint8_t(24));
}

TEST_F(YEditTextDialogTest, OkReturnsTheEditedTextTypedOverTheSelectedOne)
{
    // A forced cursor is set beforehand so that the test can see it lifted while the prompt is up
    // and put back afterwards.
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    Script([this](YEditTextDialog& dialog) {
        // Nothing is deleted first: the result is exactly "new" only if the whole old text was
        // selected.
        Type(dialog, u"new");
        g.Press(&dialog, "Ok");
    });
    YString text = "old name";
    EXPECT_TRUE(YAskForText(Prompt("Folder name:"), text, true, nullptr, "Rename",
                            YCharFilter::theAllFilter, false));
    EXPECT_EQ(text, YString("new"));
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(seen.title, u"Rename");
    EXPECT_TRUE(seen.hasInfo);
    EXPECT_EQ(seen.info, "Folder name:");
    EXPECT_EQ(seen.editText, "old name");
    EXPECT_EQ(seen.first, 0);
    EXPECT_EQ(seen.last, 7) << "the whole text starts selected";
    EXPECT_EQ(seen.focused, "Editor");
    EXPECT_TRUE(seen.withCancel);
    EXPECT_EQ(seen.okModal, int(YModalValue::Ok));
    // No cursor is forced while the prompt is up, so the user does not face the caller's wait
    // cursor.
    EXPECT_EQ(seen.cursor, -1);
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 0) << "the prompt is gone";
    g.gui.windows->SetCursorOverride(-1);
}

TEST_F(YEditTextDialogTest, EveryOtherEndReturnsFalseAndKeepsTheText)
{
    using End = std::function<void(YEditTextDialogTest&, YEditTextDialog&)>;
    // The three endings take the test and the dialog as arguments and capture nothing, so one
    // table can hold them all.
    const End cancel = [](YEditTextDialogTest& t, YEditTextDialog& d) { t.g.Press(&d, "Cancel"); };
    const End escape = [](YEditTextDialogTest& t, YEditTextDialog& d) { t.g.Key(&d, kKeyEscape); };
    const End close = [](YEditTextDialogTest& t, YEditTextDialog& d) {
        t.g.gui.backend->InjectClose(t.g.gui.Native(&d));
    };
    struct Case {
        const char* name;
        bool withCancel;
        End end;
    } cases[] = {
        {"Cancel", true, cancel},
        {"Escape", true, escape},
        {"Escape without Cancel", false, escape},
        {"close command", false, close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c is captured by reference; that holds because cases outlives the loop and the next
        // round installs a new hook.
        Script([this, &c](YEditTextDialog& dialog) {
            // The text is changed before the prompt is closed, otherwise a prompt that wrote its
            // text back would go unnoticed.
            Type(dialog, u"typed");
            c.end(*this, dialog);
        });
        YString text = "kept";
        EXPECT_FALSE(YAskForText(Prompt("Name:"), text, c.withCancel, nullptr, YString(),
                                 YCharFilter::theAllFilter, false));
        EXPECT_EQ(text, YString("kept"));
        EXPECT_EQ(seen.withCancel, c.withCancel);
    }
    // One prompt for each case. Without this count, a call that showed nothing and returned false
    // would pass, with seen left over from the round before.
    EXPECT_EQ(shown, 4);
}

TEST_F(YEditTextDialogTest, EmptyPromptAndTitleAndThePasswordForm)
{
    // Ok is pressed without typing, so the text must come back as it went in.
    Script([this](YEditTextDialog& dialog) { g.Press(&dialog, "Ok"); });
    YString text = "pw12";
    EXPECT_TRUE(YAskForText(YContentDataRef(YString(), uint8_t(24)), text, true, nullptr,
                            YString(), YCharFilter::theAllFilter, true));
    EXPECT_EQ(text, YString("pw12"));
    EXPECT_FALSE(seen.hasInfo) << "no prompt, no Info";
    EXPECT_EQ(seen.captionType, int(YCaptionType::None)) << "no title, no caption bar";
    // Four masking characters stand for the four of "pw12", while the edit's own text stays
    // readable to the program.
    EXPECT_EQ(seen.displayText, u"\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(seen.editText, "pw12");
}

TEST_F(YEditTextDialogTest, TheFilterDecidesWhatCanBeTyped)
{
    Script([this](YEditTextDialog& dialog) {
        // The filter works on single characters: "a" and "b" are dropped and "1-2" remains,
        // although that is not an integer. The selected "0" is replaced by the first accepted
        // character.
        Type(dialog, u"a1-b2");
        g.Press(&dialog, "Ok");
    });
    YString text = "0";
    EXPECT_TRUE(YAskForText(Prompt("Count:"), text, true, nullptr, YString(),
                            YCharFilter::theIntegerFilter, false));
    EXPECT_EQ(text, YString("1-2"));
}

TEST_F(YEditTextDialogTest, ThePromptIsSavedAsAPicture)
{
    Script([this](YEditTextDialog& dialog) {
        // The hook runs while the window is being shown, so layout and painting are pumped here
        // before the frame and the sizes are read.
        g.Pump();
        EXPECT_GT(g.SaveFrame(&dialog, "text-prompt"), 2u);
        EXPECT_GT(dialog.GetEdit()->GetSize().width, dialog.GetOkButton()->GetSize().width);
        g.Press(&dialog, "Cancel");
    });
    YString text = "Untitled folder";
    YAskForText(Prompt("Name of the new folder:"), text, true, nullptr, "New folder",
                YCharFilter::theAllFilter, false);
    // The result of the call is of no interest here, but without this check a prompt that did not
    // appear would skip the picture unnoticed.
    EXPECT_EQ(shown, 1);
}

TEST_F(YEditTextDialogTest, TheForcedCursorComesBackThroughAnException)
{
    g.gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    // The hook throws in the middle of YAskForText, so its cleanup has to happen while the
    // exception passes through it.
    Script([](YEditTextDialog&) { throw YException("Script failed.", 7); });
    YString text = "kept";
    try {
        YAskForText(Prompt("Name:"), text, true, nullptr, YString(), YCharFilter::theAllFilter,
                    false);
        ADD_FAILURE() << "the exception did not pass";
    } catch (const YException& e) {
        // Code 7 shows that the exception from the hook arrived itself and not another one raised
        // on the way.
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(text, YString("kept"));
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
    // The prompt's window must be gone as well, not only the cursor restored.
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 0);
    g.gui.windows->SetCursorOverride(-1);
}

// The modeless prompt beside a shown window of the caller's.
class YModelessPromptTest : public YEditTextDialogTest {
protected:
    // The main window is shown before any prompt, so that it can be passed as the owner.
    YModelessPromptTest()
    {
        window = std::make_unique<YWindow>(nullptr, "Main", "Main", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->Show();
        g.Pump();
    }
    ~YModelessPromptTest() override
    {
        // The hook captures the fixture, so it is removed before the members it uses are
        // destroyed.
        g.gui.backend->SetOnWindowShown(nullptr);
        window.reset();
    }

    struct Texts : YEventTarget {
        static void On(YEventTarget* target, const YOnStringParams* params)
        {
            // The cast is unchecked: On may only be connected together with a Texts object as its
            // target.
            static_cast<Texts*>(target)->texts.push_back(YToSystemText(params->text));
        }
        std::vector<std::string> texts;
    };

    std::unique_ptr<YWindow> window;
};

TEST_F(YModelessPromptTest, OkHandsTheTextToTheHandlersOnceCancelToNone)
{
    for (const char* button : {"Ok", "Cancel"}) {
        SCOPED_TRACE(button);
        // Declared before the dialog and so destroyed after it, because the dialog's event holds
        // pointers to both.
        Texts first, second;
        std::unique_ptr<YEditTextDialog> dialog =
            YShowTextPrompt(Prompt("Value:"), "1.5", &first, &Texts::On, true, window.get(),
                            YString(), YCharFilter::theFloatFilter, false);
        ASSERT_NE(dialog, nullptr);
        // The first handler came in through the call itself; this one joins the same event later
        // and must receive the same text.
        dialog->GetTextEvent().Connect(&second, &Texts::On);
        g.Pump();
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(dialog->GetOwner(), window.get());
        // The starting "1.5" is selected, so the typed text replaces it and the float filter lets
        // the point through.
        Type(*dialog, u"2.25");
        g.Press(dialog.get(), button);
        g.Pump();
        EXPECT_FALSE(dialog->IsWindowVisible());
        const std::vector<std::string> expected =
            std::string(button) == "Ok" ? std::vector<std::string>{"2.25"}
                                        : std::vector<std::string>{};
        EXPECT_EQ(first.texts, expected);
        EXPECT_EQ(second.texts, expected) << "every handler, in order";
        // One more pump gives a repeated or delayed notification the chance to show up.
        g.Pump();
        EXPECT_EQ(first.texts.size(), expected.size()) << "once";
    }
}

TEST_F(YModelessPromptTest, ThePopupServicesOpenTheRealPrompt)
{
    YRegisterPopupServices();
    std::vector<std::string> texts;
    // Writes to texts by reference, so texts is declared before the prompt handle and outlives it.
    auto record = [&texts](const YString& text) { texts.push_back(YToSystemText(text)); };
    std::unique_ptr<YPopupTextPrompt> prompt = YGetPopupServices().ShowTextPrompt(
        Prompt("Value:"), "7", record, true, window.get(), "Value",
        YCharFilter::theIntegerFilter, false);
    g.Pump();
    // The handle is only the general popup type, so the dialog behind it is searched for among the
    // open windows.
    YEditTextDialog* dialog = nullptr;
    for (YControl* open : g.gui.windows->GetWindowList())
        if (auto* found = dynamic_cast<YEditTextDialog*>(open))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g.Title(dialog), u"Value");
    // The integer filter drops the "x" and the rest replaces the selected "7", which makes "42".
    Type(*dialog, u"x42");
    g.Press(dialog, "Ok");
    g.Pump();
    EXPECT_EQ(texts, (std::vector<std::string>{"42"}));
    // Ok only hid the prompt, and the handle still owns it. After the reset, the one window left
    // is the main one.
    prompt.reset();
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 1) << "the handle took the prompt away";
}

} // namespace
