/*
 * Builds a one-field text prompt and offers it in a modal and a modeless form. The constructor
 * creates the window first, then its children. The modal form reads the edit after the loop ends
 * with OK, while the modeless form relies on FireCallback to pass the text to the connected
 * handlers.
 */
#include "lists/dialogs/YEditTextDialog.h"

#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <optional>

namespace {

// Shown in place of each character of a password.
constexpr YChar kPasswordChar = 0x25CF;
// The edit starts with all of its text selected.
constexpr int32_t kWholeText = 2147483647;

} // namespace

YEditTextDialog::YEditTextDialog(YControl* owner, const YContentDataRef& prompt,
                                 const YString& text, bool withCancel, const YString& title,
                                 const YCharFilter::Interface& filter, bool password)
    : YControl(nullptr, "EditDialog")
{
    // A quarter of the work area at every scale: a size in pixels, not in style units.
    const YRect area = YGetWorkArea(this);
    // The right edge counts as inside the area, hence the + 1: left 0 and right 1919 give 1920 / 4
    // = 480. The 64-bit arithmetic keeps the difference from overflowing.
    const int width = int((int64_t(area.right) - area.left + 1) / 4);
    CreateWindowInPixels(owner, title, true, {0, 0}, {width, 1}, 0);
    // Its place and size are remembered under "EditDialog", its children's states are not.
    SetFlag(YControlFlag::SaveSubControlState, false);
    SetFlag(YControlFlag::AutoDetectMinimalSize, false);
    SetFlag(YControlFlag::AdaptivePassDone, false);
    if (title.IsEmpty()) {
        SetCaptionType(YCaptionType::None);
        SetFlag(YControlFlag::DragOnAreasOnly, true);
    }

    auto* buttonRow = new YLayoutBottom(this);
    // IsNull is tested first because the second test goes through the reference. Without a prompt
    // m_info stays null, so users of GetInfo must check it.
    if (!prompt.IsNull() && !prompt->IsEmpty(prompt)) {
        m_info = new YStatic(this, "Info", prompt, true);
        m_info->SetLayoutBorder(5, 10);
        SetOverlayControl(m_info);
    }
    m_edit = new YEdit(this, "Editor", text);
    m_edit->SetFilter(filter);
    m_edit->SetLayoutBorder(5, 5);
    m_edit->SetSelection(0, kWholeText);
    if (password)
        m_edit->SetDisplayChar(kPasswordChar);
    (new YLayoutBottom(this))->AddControl(m_edit);

    m_ok = new YButton(this, "Ok", YContentDataRef(YStdIcon::Ok, 0));
    m_ok->SetModalValue(YModalValue::Ok);
    m_ok->MakeDefault();
    buttonRow->AddControlNoSpace(m_ok);
    if (withCancel) {
        m_cancel = new YButton(this, "Cancel", YContentDataRef(YStdIcon::Cancel, 0));
        m_cancel->SetModalValue(YModalValue::Cancel);
        buttonRow->AddControlNoSpace(m_cancel);
    }
    // Typing goes to the field at once and replaces the selected text.
    m_edit->SetFocus();
}

YEditTextDialog::~YEditTextDialog() = default;

void YEditTextDialog::FireCallback()
{
    YControl::FireCallback();
    // Any result other than OK stops here, after the base class has done its part, so the text
    // handlers never receive abandoned input.
    if (GetModalResult() != int(YModalValue::Ok))
        return;
    m_textEvent.Call(YOnStringParams{nullptr, this, m_edit->GetText()});
}

bool YAskForText(const YContentDataRef& prompt, YString& text, bool withCancel, YControl* owner,
                 const YString& title, const YCharFilter::Interface& filter, bool password)
{
    // Optional because there may be no YWindows object. Declared before the dialog, the scope
    // lasts through the modal loop and ends after the dialog is destroyed.
    std::optional<YWindows::CursorOverrideScope> cursor;
    if (YWindows* windows = YGetWindows())
        cursor.emplace(*windows);
    YEditTextDialog dialog(owner, prompt, text, withCancel, title, filter, password);
    if (dialog.ShowModal(owner) != int(YModalValue::Ok))
        return false;
    // The caller's string is written only on this path, which leaves it untouched after a cancel.
    text = dialog.GetEdit()->GetText();
    return true;
}

std::unique_ptr<YEditTextDialog>
YShowTextPrompt(const YContentDataRef& prompt, const YString& text, YEventTarget* target,
                YEvent<YOnStringParams>::Handler::Function handler, bool withCancel,
                YControl* owner, const YString& title, const YCharFilter::Interface& filter,
                bool password)
{
    // Unlike in the modal form, this scope ends on return, while the dialog may still be open.
    std::optional<YWindows::CursorOverrideScope> cursor;
    if (YWindows* windows = YGetWindows())
        cursor.emplace(*windows);
    auto dialog = std::make_unique<YEditTextDialog>(owner, prompt, text, withCancel, title,
                                                    filter, password);
    // Connected before the dialog is shown, so no close can come ahead of the handler. If either
    // argument is null nothing is connected, and the caller can still use GetTextEvent.
    if (target && handler)
        dialog->GetTextEvent().Connect(target, handler);
    dialog->ShowModeless(owner);
    // The caller must keep this pointer, since dropping it destroys the dialog.
    return dialog;
}
