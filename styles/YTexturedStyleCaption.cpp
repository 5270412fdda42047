// Captioned bodies and caption text of the textured style, and the caption instance it hangs on
// a control.
#include "drawer/YDrawer.h"
#include "core/YMulDiv.h"
#include "drawer/YTextFlags.h"
#include "graphics/YFont.h"
#include "styles/YTexturedStyle.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"

#include <algorithm>

namespace {

YRect Moved(const YRect& r, int64_t dx, int64_t dy) noexcept
{
    return {YClampInt32(r.left + dx), YClampInt32(r.top + dy), YClampInt32(r.right + dx), YClampInt32(r.bottom + dy)};
}

// Text of width s centred on the whole bar when that keeps it inside the free part, else
// centred in the free part; text wider than the bar keeps the free part as it is.
YRect PlaceCaption(YRect free, const YRect& bar, int64_t s) noexcept
{
    const int64_t spare = int64_t(bar.right) - bar.left - s + 1;
    if (spare <= 0)
        return free;
    const int64_t w = spare / 2;
    const YRect centred{YClampInt32(bar.left + w), bar.top, YClampInt32(bar.right - w), bar.bottom};
    if (centred.left >= free.left && bar.top >= free.top && centred.right <= free.right &&
        bar.bottom <= free.bottom)
        return centred;
    const int64_t inner = (int64_t(free.right) - free.left + 1 - s) / 2;
    // Narrower than the text, the free part stays as it is and the text starts at its left.
    if (inner > 0) {
        free.left = YClampInt32(free.left + inner);
        free.right = YClampInt32(free.right - inner);
    }
    return free;
}

}  // namespace

void YStyleWindowPart::DrawWithCaption(const YStyleWindowPart& part, YControl* control,
                                       YDrawer& drawer, YTexturedStyle& style, const YRect& r,
                                       int flags)
{
    const YStyleCaptionSet* caption = style.FindCaptionSet(int(control->GetControlType()),
                                                           int(control->GetCaptionType()));
    if (!caption) {
        YStyleImageSet::Draw(part.image, drawer, r, flags);
        return;
    }
    const int32_t ch = caption->captionImageHeight;
    const YStyleImageState& bar = YStyleImageSet::ChooseState(*caption, flags);
    const uint8_t barAlpha = YStyleImageSet::ChooseAlpha(*caption, flags);
    const YStyleImageState& body = YStyleImageSet::ChooseState(part.image, flags);
    const uint8_t bodyAlpha = YStyleImageSet::ChooseAlpha(part.image, flags);
    const YRect strip{r.left, r.top, r.right, YClampInt32(int64_t(ch) - 1)};
    if (caption->backgroundUnderCaption != 0) {
        YStyleImageState::DrawTopPart(bar, drawer, strip, barAlpha);
        YStyleImageState::Draw(body, drawer, {r.left, ch, r.right, r.bottom}, bodyAlpha);
    } else {
        YStyleImageState::Draw(body, drawer, r, bodyAlpha);
        YStyleImageState::DrawTopPart(bar, drawer, strip, barAlpha);
    }
    style.DrawCaptionText(control, drawer);
}

bool YStyleWindowPart::CoversOpaquely(const YStyleWindowPart& part, YControl* control,
                                      YTexturedStyle& style, const YRect& r, int flags,
                                      const YRect& area) noexcept
{
    // The body is drawn first wherever it lies; the caption only ever draws over it.
    YRect body = r;
    if (const YStyleCaptionSet* caption = style.FindCaptionSet(int(control->GetControlType()),
                                                               int(control->GetCaptionType()));
        caption && caption->backgroundUnderCaption != 0)
        body.top = caption->captionImageHeight;
    return YStyleImageState::CoversOpaquely(YStyleImageSet::ChooseState(part.image, flags), body,
                                            YStyleImageSet::ChooseAlpha(part.image, flags), area);
}

void YTexturedStyle::DrawCaptionText(YControl* control, YDrawer& drawer)
{
    const YStyleCaptionSet* q = FindCaptionSet(int(control->GetControlType()),
                                               int(control->GetCaptionType()));
    if (!q)
        return;
    YRect text, bar;
    const ControlCaptionInstance* instance = FindCaptionInstance(control);
    if (instance && instance->panel) {
        const YPoint at = instance->panel->GetPosition();
        text = Moved(instance->panel->GetContentRectField(), at.x, int64_t(at.y) + q->captionTextOffset);
        bar = Moved(instance->panel->GetLayoutRect(), at.x, int64_t(at.y) + q->captionTextOffset);
    } else {
        // No buttons yet: the whole strip is free.
        bar = text = {0, q->captionTextOffset, YClampInt32(int64_t(control->GetEffectiveWidth()) - 1),
                      YClampInt32(int64_t(q->captionTextOffset) + q->captionImageHeight - 1)};
    }
    int flags = 0;
    control->GetDrawState(flags);
    YColor colour = q->captionTextColor;
    // A part shown as switched on takes the highlight colour for its caption.
    if (control->GetFlag(YControlFlag::ActiveMark)) {
        const uint8_t alpha = colour.A;
        GetStdColor(colour, int(YStdColor::Highlight), control, flags);
        colour.A = alpha;
    }
    colour.A = ScaleByState(colour.A, flags);

    YContentDataRef content;
    if (control->GetCaptionCache(content)) {
        // Drawn from a copy in the caption's font, colour and alignment; the cache keeps its own.
        YContentData& record = content.Edit();
        record.font = q->captionFont;
        record.colorIndex = -1;
        record.ownColor = colour;
        record.alignment = 1;  // left, centred vertically
        if (q->centerText != 0) {
            int32_t width = 0, height = 0;
            record.GetSize(content, drawer, width, height);
            text = PlaceCaption(text, bar, width);
        }
        record.Paint(content, drawer, text);
        return;
    }

    YFont* font = GetStdFont(q->captionFont, control, flags);
    const YString caption = control->GetCaption();
    if (q->centerText != 0 && font)
        text = PlaceCaption(text, bar, font->GetTextWidth(caption));
    drawer.AlignedTextOut(font, text.left, text.top, text.right, text.bottom, caption,
                          kSingleLineText, colour, q->captionTextOp);
}

YContentDataRef YTexturedStyle::GetCaptionContent(YControl* control)
{
    YContentDataRef content;
    if (!control->GetCaptionCache(content))
        content = YContentDataRef(control->GetCaption(), kSingleLineText);
    return content;
}
