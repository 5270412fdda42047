#pragma once
// The standard message boxes. YMessageDialogWindow shows an image on the left, a message in the
// middle and a row of up to eight buttons at the bottom; YShowInformation, YShowError and
// YAskQuestion build one, run it modally and destroy it in one call. They may be called from any
// thread: a box asked for on another thread is shown on the GUI thread while the caller waits.
#include "ui/YControl.h"

#include <array>

class YButton;
class YContentDataRef;
class YLayoutBottom;
class YStatic;

class YMessageDialogWindow : public YControl {
public:
    static constexpr int kMaxButtons = 8;

    // A hidden box owned by owner's window (owner may be null) with the caption as its title.
    // The message is shown centred and, when it is a single-line text, wrapped; the caller's
    // record is not changed. buttonCount (clamped to 0..8) buttons "Button0"... with empty
    // single-line texts and the modal value "ok"; a defaultButton that names one of them makes it
    // the default button and gives it the focus. Run it with ShowModal(KeepOwner()).
    YMessageDialogWindow(YControl* owner, const YString& caption, const YContentDataRef& message,
                         const YContentDataRef& image, int buttonCount, int defaultButton);

    // The size pass, the message's width then kept between the box's first width and the work
    // area's; the box's minimal size is then its size.
    void AdaptSize() override;

    YStatic* GetInfo() const noexcept { return m_info; }
    YStatic* GetImage() const noexcept { return m_image; }
    int GetButtonCount() const noexcept { return m_buttonCount; }
    // Null outside 0..GetButtonCount() - 1.
    YButton* GetButton(int index) const noexcept;
    // An empty bottom strip above the button row.
    YLayoutBottom* GetSecondBottomLayout() const noexcept { return m_secondBottom; }

private:
    YStatic* m_info = nullptr;
    YStatic* m_image = nullptr;
    std::array<YButton*, kMaxButtons> m_buttons{};
    int m_buttonCount = 0;
    YLayoutBottom* m_secondBottom = nullptr;
};

// One button showing only the "ok" icon. An empty caption gives the translated "Information".
void YShowInformation(const YContentDataRef& message, YControl* owner, const YString& caption);
// One button "Close". An empty caption gives the translated "Error".
void YShowError(const YContentDataRef& message, YControl* owner, const YString& caption);
// "Yes" and "No" (the default one by yesIsDefault); Escape does not close the box. An empty
// caption gives the translated "Question". True exactly when "Yes" ended it.
bool YAskQuestion(const YContentDataRef& message, YControl* owner, bool yesIsDefault,
                  const YString& caption);
