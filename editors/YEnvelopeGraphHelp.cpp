// The envelope graph's usage help and the preview icons of envelope presets.
#include "core/YSynchronizer.h"
#include "core/YTranslationTable.h"
#include "editors/YEnvelopeGraph.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"

#include <cmath>
#include <memory>

void YEnvelopeGraph::WriteHelp(YXMLItem& item)
{
    // Each string becomes one help entry and goes to YTranslate whole, so the English wording is
    // also the translation input: rewording a text here changes what is asked for.
    static const char* const kTexts[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a "
        "<i>point</i>, you can move it (or the entire selection) by dragging it. If there is a "
        "<i>curvature circle</i>, you can setup tension by dragging it. If there is a "
        "<i>line</i>, you can drag both edge points of it. If there is a <i>smoothing "
        "controller</i>, you can drag its size. Hold <control>Shift</control> to drag more "
        "accurately. Hold <control>Ctrl</control> to create a new point and remove any points "
        "above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If "
        "there is a <i>point</i>, it will be removed instead. If there is a <i>curvature "
        "circle</i>, zero tension will be set. If there is a <i>smoothing controller</i>, zero "
        "size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to object under the "
        "cursor or the entire selection. Hold <control>Ctrl</control> to create or remove any "
        "points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points "
        "above or below. It is equal to holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the "
        "point is selected, the entire selection is modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all "
        "selected points.",
    };
    for (const char* text : kTexts)
        item.AddSubItem("controlitem")->text = YTranslate(text);
}

namespace {

// Serves both as the tolerance for equal ranges and as the smallest extent that may be drawn. For
// values of ordinary size it amounts to exact equality: neighbouring doubles near 1 lie about
// 2e-16 apart, far more than this.
constexpr double kTiny = 1e-50;
constexpr int kPreviewSize = 48;

// A missing attribute stands for the current value itself: going through a 6-decimal text would
// refuse every preset whose ranges that text cannot hold exactly.
double ReadRange(YXMLItem& preset, const char* name, double current)
{
    // GetCachedAttribute takes no name, so it has to follow the HasAttribute call for the same
    // attribute directly.
    return preset.HasAttribute(name) ? preset.GetCachedAttribute().ToDouble() : current;
}

bool SameRange(double stored, double current)
{
    // An infinite or NaN value counts as a mismatch.
    return std::isfinite(stored) && std::abs(stored - current) < kTiny;
}

} // namespace

// Works on a scratch envelope and edits content only after the bitmap is finished, so each false
// return leaves content as it was.
bool YEnvelopePresetBase::DrawPresetPreview(YXMLItem* preset, YContentDataRef& content,
                                            YControl* control)
{
    YEnvelopeData* data = GetEnvelopeData();
    if (!preset || !data)
        return false;
    YEnvelopeData shown;
    {
        // The lock covers just the reading of the owner's ranges; parsing the preset and drawing
        // then use the local copy.
        YSynchronizerGuard guard(GetLock());
        const double minx = ReadRange(*preset, "minx", data->minx);
        const double maxx = ReadRange(*preset, "maxx", data->maxx);
        const double miny = ReadRange(*preset, "miny", data->miny);
        const double maxy = ReadRange(*preset, "maxy", data->maxy);
        if (!SameRange(minx, data->minx) || !SameRange(maxx, data->maxx) ||
            !SameRange(miny, data->miny) || !SameRange(maxy, data->maxy))
            return false;
        // Ranges without extent would divide by zero when the curve is scaled.
        if (!(std::abs(maxx - minx) >= kTiny) || !(std::abs(maxy - miny) >= kTiny))
            return false;
        // Set before the points are loaded, because loading normalises the envelope.
        shown.minx = minx;
        shown.maxx = maxx;
        shown.miny = miny;
        shown.maxy = maxy;
    }
    YSerializeEnvelope(shown, *preset, false);

    YDrawerUsingStyle<YDrawerToYBitmap> drawer(control, control ? control->GetStyle() : nullptr);
    const int width = drawer.ScaleX(kPreviewSize), height = drawer.ScaleY(kPreviewSize);
    if (width <= 0 || height <= 0)
        return false;
    auto bitmap = std::make_unique<YBitmap>(width, height, true);
    YColor colour = drawer.GetStdColor(YStdColor::Blue);
    YColor frame = colour;
    // About an eighth of the colour's alpha: 255 gives (256 * 32) >> 8 = 32. It is worked out
    // before colour.A is cleared for the transparent background.
    frame.A = uint8_t(((colour.A + 1) * 32) >> 8);
    colour.A = 0;
    bitmap->Fill(colour);
    // These four one-pixel lines occupy the margin that DrawEnvelopeCurve leaves free on each
    // side.
    bitmap->FillSolid(0, 0, width - 1, 0, frame);
    bitmap->FillSolid(0, height - 1, width - 1, height - 1, frame);
    bitmap->FillSolid(0, 0, 0, height - 1, frame);
    bitmap->FillSolid(width - 1, 0, width - 1, height - 1, frame);
    drawer.SetTarget(bitmap.get());
    DrawEnvelopeCurve(shown, drawer, YColorOp::Overlay);

    YContentData& entry = content.Edit();
    // The icon takes the raw pointer first, because release() empties the unique_ptr. Until that
    // release, an exception while drawing would still free the bitmap.
    entry.SetIconObject(bitmap.get());
    entry.SetAttachment(2, bitmap.release());
    return true;
}
