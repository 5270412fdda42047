#pragma once
// The text prompt: a small window with a prompt, one edit field, OK and, when asked, Cancel.
// YAskForText runs it modally on the calling (GUI) thread; YShowTextPrompt shows it without a
// modal loop and hands the text to its handlers when it is closed with OK.
#include "core/YEvent.h"
#include "core/YString.h"
#include "ui/YControl.h"

#include <memory>

class YButton;
class YContentDataRef;
class YEdit;
class YStatic;
namespace YCharFilter { class Interface; }

class YEditTextDialog : public YControl {
public:
    // A hidden top window "EditDialog" owned by owner's window (owner may be null), titled title
    // (an empty one: no caption bar), showing prompt above the edit "Editor" (an empty prompt:
    // the edit alone), whose whole text starts selected; "Ok" and, with withCancel, "Cancel".
    // The edit accepts what filter accepts; password shows each character as a bullet.
    YEditTextDialog(YControl* owner, const YContentDataRef& prompt, const YString& text,
                    bool withCancel, const YString& title, const YCharFilter::Interface& filter,
                    bool password);
    ~YEditTextDialog() override;

    // The closed event's handlers, then, after OK, the text handlers with the edited text.
    void FireCallback() override;

    YStatic* GetInfo() const noexcept { return m_info; }
    YButton* GetOkButton() const noexcept { return m_ok; }
    YButton* GetCancelButton() const noexcept { return m_cancel; }
    YEdit* GetEdit() const noexcept { return m_edit; }
    // Called, at once and in connection order, with the edited text when the dialog closes with
    // OK.
    YEvent<YOnStringParams>& GetTextEvent() noexcept { return m_textEvent; }

private:
    YStatic* m_info = nullptr;
    YButton* m_ok = nullptr;
    YButton* m_cancel = nullptr;
    YEdit* m_edit = nullptr;
    YEvent<YOnStringParams> m_textEvent;
};

// Shows text for editing in a dialog owned by owner's window (owner may be null); an empty
// prompt shows the edit alone, an empty title shows no caption bar, filter decides which typed
// characters the edit accepts and password masks them. True, with the edited text copied back,
// when the user confirmed with OK; false, text unchanged, otherwise.
bool YAskForText(const YContentDataRef& prompt, YString& text, bool withCancel, YControl* owner,
                 const YString& title, const YCharFilter::Interface& filter, bool password);

// The same dialog shown without a modal loop; handler (on target) receives the edited text once
// it is closed with OK. The caller owns the dialog and deletes it once it is closed.
std::unique_ptr<YEditTextDialog>
YShowTextPrompt(const YContentDataRef& prompt, const YString& text, YEventTarget* target,
                YEvent<YOnStringParams>::Handler::Function handler, bool withCancel,
                YControl* owner, const YString& title, const YCharFilter::Interface& filter,
                bool password);
