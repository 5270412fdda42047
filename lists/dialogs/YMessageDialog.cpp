#include "lists/dialogs/YMessageDialog.h"

#include "controls/YButton.h"
#include "controls/YStatic.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "lists/dialogs/YGuiThreadCall.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The text flags of labels and button texts (one line); the record's default lets text wrap.
constexpr uint8_t kWrappingText = 8;

// The box's message, never much wider than leaves the whole box on the work area: the plastic
// search would otherwise give a long text the work area's width, and the picture and frames
// beside it (the box then fits the message to the work area exactly).
class YMessageBoxInfo : public YStatic {
public:
    YMessageBoxInfo(YControl* box, const YContentDataRef& message, YControl* image)
        : YStatic(box, "Info", message, true), m_image(image)
    {
    }

    int ComputePlasticSize(int axis, int extent) override
    {
        const int cap = WidthCap();
        if (axis == 0)
            return YStatic::ComputePlasticSize(0, std::min(extent, cap));
        return std::min(YStatic::ComputePlasticSize(1, extent), cap);
    }

private:
    int WidthCap()
    {
        YControl* box = GetParent();
        const YRect area = YGetWorkArea(box);
        int64_t width = int64_t(area.right) - area.left + 1;
        if (YStyle* style = box->GetStyle())
            width = style->RemoveBorder(box, false, YClampInt32(width));
        // The picture stands beside the message.
        width -= int64_t(m_image->GetMinimalSizeField().width) +
                 2 * int64_t(m_image->GetLayoutBorder().x);
        width -= 2 * int64_t(GetLayoutBorder().x);
        if (YStyle* style = GetStyle())
            width = style->RemoveBorder(this, false, YClampInt32(width));
        return int(std::max<int64_t>(width, 1));
    }

    YControl* m_image;
};

} // namespace

YMessageDialogWindow::YMessageDialogWindow(YControl* owner, const YString& caption,
                                           const YContentDataRef& message,
                                           const YContentDataRef& image, int buttonCount,
                                           int defaultButton)
    : YControl(nullptr, YString())
{
    // A quarter of the work area at every scale: a size in pixels, not in style units.
    const YRect area = YGetWorkArea(this);
    const int width = int((int64_t(area.right) - area.left + 1) / 4);
    CreateWindowInPixels(owner, caption, true, {0, 0}, {width, 1}, 0);
    SetFlag(YControlFlag::ResizableH, false);
    SetFlag(YControlFlag::ResizableV, false);
    SetFlag(YControlFlag::AutoDetectMinimalSize, false);
    SetFlag(YControlFlag::AutoSaveState, false);
    SetFlag(YControlFlag::AdaptivePassDone, false);

    m_image = new YStatic(this, "Image", image, false);

    // The box's own copy: centred, and wrapping where the caller asked for one line.
    YContentDataRef shown(message);
    shown.MakeUnique();
    YContentData& data = shown.Edit();
    data.alignment = uint8_t(YAlignment::CenterCenter);
    if (data.textFlags == kSingleLineText)
        data.textFlags = kWrappingText;
    m_info = new YMessageBoxInfo(this, shown, m_image);
    m_info->SetFlag(YControlFlag::PlasticAdaptSize, true);
    m_info->SetLayoutRatio(100, 100);
    m_info->SetLayoutBorder(10, 10);
    SetOverlayControl(m_info);

    auto* row = new YLayoutBottom(this);
    m_buttonCount = std::clamp(buttonCount, 0, kMaxButtons);
    for (int i = 0; i < m_buttonCount; ++i) {
        YString name = YFormatter(YString("Button{0}")).Arg(i).GetText();
        auto* button = new YButton(this, name, YContentDataRef(YString(), kSingleLineText));
        button->SetModalValue(YModalValue::Ok);
        row->AddControlNoSpace(button);
        m_buttons[size_t(i)] = button;
    }
    if (defaultButton >= 0 && defaultButton < m_buttonCount) {
        m_buttons[size_t(defaultButton)]->MakeDefault();
        m_buttons[size_t(defaultButton)]->SetFocus();
    }

    m_secondBottom = new YLayoutBottom(this);
    auto* left = new YLayoutLeft(this);
    left->AddControlNoSpace(m_image);
    SetShowHelp(0);
}

// The message's search for a pleasant proportion may leave the box narrower than it starts, or
// a few pixels wider than the work area. The message then takes the width the box has to give or
// give up, and is as high as its lines are there: they break at blanks, and only a word wider
// than the message can be is cut. The box cannot be resized, so its minimal size is the size it
// is shown and centred at, and a window manager that holds it to that size leaves it there.
void YMessageDialogWindow::AdaptSize()
{
    auto guard = WriteLock();
    const YSize start = GetSize();
    YControl::AdaptSize();
    const YRect area = GetWorkArea();
    const int areaWidth = YClampInt32(std::max<int64_t>(int64_t(area.right) - area.left + 1, 1));
    const int needed = GetMinimalSizeField().width;
    const int width = std::clamp(needed, std::min(start.width, areaWidth), areaWidth);
    if (width != needed) {
        const int infoWidth = std::max(1, m_info->GetSize().width + (width - needed));
        YStyle* style = m_info->GetStyle();
        const int client = style ? style->RemoveBorder(m_info, false, infoWidth) : infoWidth;
        const int textHeight = m_info->ComputePlasticSize(0, client);
        const YSize info{infoWidth, style ? style->AddBorder(m_info, true, textHeight) : textHeight};
        m_info->SetSizeField(info);
        m_info->SetMinimalSizeField(info);
        // The pass only grows a size: it starts again from the width wanted.
        SetSizeField({width, start.height});
        YControl::AdaptSize();
    }
    SetMinimalSizeField(GetSize());
}

YButton* YMessageDialogWindow::GetButton(int index) const noexcept
{
    return index >= 0 && index < m_buttonCount ? m_buttons[size_t(index)] : nullptr;
}

namespace {

struct BoxKind {
    const char* defaultCaption;
    YStdBitmap image;
    int buttonCount;
};

// Whether control is one of the open windows or inside one. Only addresses are compared, so a
// control deleted meanwhile is never read.
bool IsInOpenWindow(const YWindows& windows, const YControl* control)
{
    std::vector<const YControl*> pending(windows.GetWindowList().begin(),
                                         windows.GetWindowList().end());
    while (!pending.empty()) {
        const YControl* next = pending.back();
        pending.pop_back();
        if (next == control)
            return true;
        pending.insert(pending.end(), next->GetChildren().begin(), next->GetChildren().end());
    }
    return false;
}

// Builds, runs and destroys one box on the GUI thread; the forced cursor is off meanwhile and
// back afterwards, also when an exception leaves. Returns the modal result.
int RunBox(const BoxKind& kind, const YContentDataRef& message, YControl* owner,
           const YString& caption, int defaultButton,
           const std::function<void(YMessageDialogWindow&)>& dress)
{
    int result = 0;
    YWindows* asker = YGetWindows();
    const bool posted = asker && !asker->IsGuiThread();
    YRunOnGuiThread([&] {
        YWindows* windows = YGetWindows();
        // A worker's box runs some dispatches later: its owner may have been closed and deleted
        // meanwhile, and then the box has none.
        YControl* boxOwner = owner;
        if (posted && boxOwner && !(windows && IsInOpenWindow(*windows, boxOwner)))
            boxOwner = nullptr;
        std::optional<YWindows::CursorOverrideScope> cursor;
        if (windows)
            cursor.emplace(*windows);
        const YString title = caption.IsEmpty() ? YTranslate(kind.defaultCaption) : caption;
        YMessageDialogWindow box(boxOwner, title, message, YContentDataRef(kind.image, 0),
                                 kind.buttonCount, defaultButton);
        dress(box);
        result = box.ShowModal(YControl::KeepOwner());
    });
    return result;
}

} // namespace

void YShowInformation(const YContentDataRef& message, YControl* owner, const YString& caption)
{
    RunBox({"Information", YStdBitmap::Notice, 1}, message, owner, caption, 0,
           [](YMessageDialogWindow& box) {
               box.GetButton(0)->SetContent(YContentDataRef(YStdIcon::Ok, 0));
           });
}

void YShowError(const YContentDataRef& message, YControl* owner, const YString& caption)
{
    RunBox({"Error", YStdBitmap::Exclamation, 1}, message, owner, caption, 0,
           [](YMessageDialogWindow& box) {
               box.GetButton(0)->SetContent(
                   YContentDataRef(YTranslate("Close"), YStdIcon::Close, YContentData::kIconLeft));
           });
}

bool YAskQuestion(const YContentDataRef& message, YControl* owner, bool yesIsDefault,
                  const YString& caption)
{
    const int result = RunBox(
        {"Question", YStdBitmap::Question, 2}, message, owner, caption, yesIsDefault ? 0 : 1,
        [](YMessageDialogWindow& box) {
            YButton* yes = box.GetButton(0);
            yes->SetContent(
                YContentDataRef(YTranslate("Yes"), YStdIcon::Ok, YContentData::kIconLeft));
            yes->SetModalValue(YModalValue::Yes);
            YButton* no = box.GetButton(1);
            no->SetContent(
                YContentDataRef(YTranslate("No"), YStdIcon::Close, YContentData::kIconLeft));
            no->SetModalValue(YModalValue::No);
            box.SetFlag(YControlFlag::CloseOnEscape, false);
        });
    return result == int(YModalValue::Yes);
}
