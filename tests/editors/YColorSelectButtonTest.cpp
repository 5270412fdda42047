#include "controls/YEdit.h"
#include "editors/YColorEditor.h"
#include "tests/editors/YEditorsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records the button's colour at each of its notifications and runs an action after the first.
class Follower : public YEventTarget {
public:
    explicit Follower(YColorButton* button) : m_button(button)
    {
        button->GetNotifyEvent().Connect(this, &OnNotify);
    }
    std::vector<YColor> seen;
    std::function<void()> afterFirst;

private:
    static void OnNotify(YEventTarget* target, const YOnNotifyParams*)
    {
        auto* self = static_cast<Follower*>(target);
        self->seen.push_back(self->m_button->GetShownColor());
        if (self->seen.size() == 1 && self->afterFirst)
            self->afterFirst();
    }
    YColorButton* m_button;
};

class ColorSelectButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button = g.Host<YColorSelectButton>([this](YControl* w) {
            return new YColorSelectButton(w, "pick", YColorBinding::To(colour));
        }, 200, 60);
    }
    // Types text into the open editor's hex edit and presses Enter, without pumping: the modal
    // loop delivers it.
    void TypeHex(YControl* window, YColorEditor* editor, const std::u16string& text)
    {
        YEdit* hex = editor->GetHexEdit();
        hex->SetText(YString());
        YBackendWindow native = g.gui.Native(window);
        YHeadlessFixture::ClickMiddle(*g.gui.backend, native, hex);
        g.gui.backend->InjectCharacters(native, text);
        g.gui.backend->InjectKey(native, kYEditorKeyEnter, true);
        g.gui.backend->InjectKey(native, kYEditorKeyEnter, false);
    }
    // Opens the window by a click, follows one typed change live and closes with the named
    // button.
    void SelectAndClose(const char* closeWith)
    {
        Follower follower(button);
        YControl* shown = nullptr;
        follower.afterFirst = [&] {
            g.gui.PressAfterInputBlock(shown, closeWith);
        };
        g.gui.backend->SetOnWindowShown([&](YControl* window) {
            auto* editor = dynamic_cast<YColorEditor*>(window);
            if (!editor)
                return;
            ++opened;
            shown = window;
            title = g.gui.backend->GetTitle(g.gui.Native(window));
            name = YText(window->GetName());
            startColour = editor->GetColor();
            // A second click while the window is open opens nothing.
            button->OnClick(0, 0);
            TypeHex(window, editor, u"00FF00");
        });
        g.Click(YEditorsGui::Centre(button));
        g.Pump();
        seen = follower.seen;
    }

    YEditorsGui g;
    YColor colour = Rgba(255, 0, 0, 40);
    YColorSelectButton* button = nullptr;
    int opened = 0;
    std::u16string title;
    std::string name;
    YColor startColour{};
    std::vector<YColor> seen;
};

TEST_F(ColorSelectButtonTest, CancelRestoresTheColourTheButtonFollowedLive)
{
    SelectAndClose("buttoncancel");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, u"Select a color");
    EXPECT_EQ(name, "pickEditor");
    EXPECT_EQ(startColour, Rgba(255, 0, 0, 40));
    // Live: green while open; then the colour from before, notified once more.
    EXPECT_EQ(seen, (std::vector<YColor>{Rgba(0, 255, 0), Rgba(255, 0, 0, 40)}));
    EXPECT_EQ(colour, Rgba(255, 0, 0, 40));
    EXPECT_FALSE(button->IsSelecting());
}

TEST_F(ColorSelectButtonTest, OkKeepsTheEditorsColour)
{
    SelectAndClose("buttonok");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seen, (std::vector<YColor>{Rgba(0, 255, 0), Rgba(0, 255, 0)}));
    EXPECT_EQ(colour, Rgba(0, 255, 0));
    // The window is gone; a new click opens a new one.
    SelectAndClose("buttoncancel");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(colour, Rgba(0, 255, 0));
}

TEST_F(ColorSelectButtonTest, SetColorBindsWritesAndReturnsAndStateCarriesTheColour)
{
    EXPECT_TRUE(button->IsBound());
    button->SetColor(Rgba(1, 2, 3, 4));
    EXPECT_EQ(colour, Rgba(1, 2, 3, 4));
    button->SetColor(YColorBinding{});
    EXPECT_FALSE(button->IsBound());
    EXPECT_EQ(button->GetShownColor(), Rgba(0, 0, 0));
    YColor other = Rgba(9, 9, 9);
    button->SetColor(YColorBinding::To(other));
    EXPECT_EQ(button->GetShownColor(), other);

    YXMLItem state;
    state.name = "pick";
    EXPECT_TRUE(button->SaveState(state));
    EXPECT_EQ(YText(state.GetAttribute("color", "")), "090909FF");
    state.SetAttribute("color", "80FF00");
    button->LoadState(state);
    EXPECT_EQ(other, Rgba(0x80, 0xFF, 0));
    state.RemoveAttribute("color");
    button->LoadState(state);  // absent: the colour stays
    EXPECT_EQ(other, Rgba(0x80, 0xFF, 0));
    button->SetColor(YColorBinding{});  // "other" goes out of scope
}

TEST_F(ColorSelectButtonTest, SwatchIgnoresTheColoursAlpha)
{
    colour = Rgba(255, 0, 0, 0);
    button->Invalidate();
    g.Pump();
    const YPoint centre = YEditorsGui::Centre(button);
    const YHeadlessWindowBackend::Frame frame = g.gui.backend->GetFrame(g.Native());
    const uint32_t pixel = frame.pixels[size_t(centre.y) * size_t(frame.width) + size_t(centre.x)];
    EXPECT_GT((pixel >> 16) & 0xFF, 200u);
    EXPECT_LT((pixel >> 8) & 0xFF, 60u);
    EXPECT_LT(pixel & 0xFF, 60u);
}

} // namespace
