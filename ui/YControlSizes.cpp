// YControl: placing a control in its layout cell and the two size passes over the layouts.
#include "ui/YControl.h"

#include "ui/YLayout.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>

// Working state of one size pass. The client size is W + CW by H + CH, where CW and CH are the
// free area that AddOwnNeeds enlarges. empty stays true until an overlay or a free child claims
// that area.
struct YControl::SizePass {
    YLayout::SizeRecord sizes;
    bool empty = true;
};

namespace {

// The second value is 64 bits wide so that a sum of position and size cannot overflow before it is
// clamped.
int32_t Max(int32_t a, int64_t b)
{
    return YClampInt32(std::max<int64_t>(a, b));
}

} // namespace

void YControl::PlaceInRect(const YRect& cell)
{
    auto guard = WriteLock();
    int width = GetEffectiveWidth();
    // Bits 1 and 2 of m_layoutPlacement steer the horizontal axis, bits 4 and 8 the vertical one.
    int x = PlaceOnAxis(m_layoutRatio.x, m_layoutBorder.x, cell.left, cell.right,
                        m_layoutPlacement & 1, m_layoutPlacement & 2, width);
    m_position.x = x;
    m_size.width = width;
    // Asked only after the new width is stored, so a height that depends on the width follows the
    // placed one.
    int height = GetEffectiveHeight();
    int y = PlaceOnAxis(m_layoutRatio.y, m_layoutBorder.y, cell.top, cell.bottom,
                        m_layoutPlacement & 4, m_layoutPlacement & 8, height);
    m_position.y = y;
    // A collapsed control keeps its stored height, so that the full height is still there when it
    // is expanded.
    if (!GetFlag(YControlFlag::Collapsed))
        m_size.height = height;
    ComputeOrigin();
}

// The part both size passes share, run after the layouts have filled the record. minimal chooses
// between the overlay's minimal and its effective size; a plastic overlay is handled the same way
// in both.
void YControl::AddOwnNeeds(SizePass& pass, bool minimal)
{
    YLayout::SizeRecord& r = pass.sizes;
    // Zero means no minimum is set on that axis. Such a minimum enlarges the free area but does
    // not count as content, so empty stays true.
    if (m_minimalClientSize.width != 0)
        r.CW = std::max(r.CW, ScaleX(m_minimalClientSize.width));
    if (m_minimalClientSize.height != 0)
        r.CH = std::max(r.CH, ScaleY(m_minimalClientSize.height));

    if (YControl* overlay = m_overlayControl; overlay && overlay->GetFlag(YControlFlag::Visible)) {
        if (overlay->GetFlag(YControlFlag::Plastic)) {
            // Driven by height (A) or by width (B): the one that grows the free area less wins,
            // the width-driven one on a tie.
            int32_t hA = std::max(overlay->m_minimalSize.height, r.CH);
            int32_t wA = std::max(overlay->PlasticOtherExtent(1, hA), r.CW);
            int32_t wB = std::max(overlay->m_minimalSize.width, r.CW);
            int32_t hB = std::max(overlay->PlasticOtherExtent(0, wB), r.CH);
            // Adds the extra width to the extra height. With a free area of 100 x 50, a candidate
            // of 100 x 80 costs 30 and one of 120 x 50 costs 20, so the second wins.
            auto growth = [&](int64_t w, int64_t h) {
                return std::max<int64_t>(0, w - r.CW) + std::max<int64_t>(0, h - r.CH);
            };
            if (growth(wA, hA) < growth(wB, hB)) {
                r.CW = wA;
                r.CH = hA;
            } else {
                r.CW = wB;
                r.CH = hB;
            }
        } else if (minimal) {
            r.CW = std::max(r.CW, overlay->m_minimalSize.width);
            r.CH = std::max(r.CH, overlay->m_minimalSize.height);
        } else {
            r.CW = std::max(r.CW, overlay->GetEffectiveWidth());
            r.CH = std::max(r.CH, overlay->GetEffectiveHeight());
        }
        // The border lies on both sides: 100 with a border of 5 becomes 110.
        r.CW = YClampInt32(r.CW + 2 * int64_t(overlay->m_layoutBorder.x));
        r.CH = YClampInt32(r.CH + 2 * int64_t(overlay->m_layoutBorder.y));
        pass.empty = false;
    }

    if (GetFlag(YControlFlag::FreeChildrenSized)) {
        for (YControl* child : m_children) {
            // Layout-managed children are measured by their layouts and the overlay was counted
            // above, so only the freely placed visible ones remain. Each needs room up to its far
            // edge: x 40 and width 60 ask for 100.
            if (!child->GetFlag(YControlFlag::Visible) ||
                child->GetFlag(YControlFlag::LayoutManaged) ||
                child->GetFlag(YControlFlag::OverlayControl))
                continue;
            r.CW = Max(r.CW, int64_t(child->m_position.x) + child->GetEffectiveWidth());
            r.CH = Max(r.CH, int64_t(child->m_position.y) + child->GetEffectiveHeight());
            pass.empty = false;
        }
    }

    if (GetFlag(YControlFlag::PlasticAdaptSize)) {
        int x = r.CW, y = r.CH;
        FitPlasticToWorkArea(x, y);
        r.CW = std::max(r.CW, x);
        r.CH = std::max(r.CH, y);
    }

    // Spacing kept for a free area that holds nothing is given back.
    if (pass.empty) {
        // With W 20, pL 4 and pR 4, W drops to 12.
        r.W = YClampInt32(r.W - (int64_t(r.pL) + r.pR));
        r.H = YClampInt32(r.H - (int64_t(r.pT) + r.pB));
    }
}

void YControl::ComputeMinimalSize()
{
    auto guard = WriteLock();
    SizePass pass;
    YLayout::SizeRecord& r = pass.sizes;
    // Children go first, because the sizes read from them below must already be those of this
    // pass.
    for (YControl* child : m_children)
        child->ComputeMinimalSize();
    if (GetFlag(YControlFlag::LayoutsSized))
        for (YLayout* layout : m_layouts)
            layout->GetMinimalSize(this, r);
    AddOwnNeeds(pass, true);
    // With PlasticAdaptSize the same query was already made inside FitPlasticToWorkArea.
    if (!GetFlag(YControlFlag::PlasticAdaptSize)) {
        int x = 0, y = 0;
        GetMinimalClientSize(x, y);
        r.CW = std::max(r.CW, x);
        r.CH = std::max(r.CH, y);
    }
    int width = YClampInt32(int64_t(r.W) + r.CW);
    int height = YClampInt32(int64_t(r.H) + r.CH);
    // Without a style there is no frame, and the outer size equals the client size.
    int mw = width, mh = height;
    if (YStyle* style = GetStyle()) {
        int x = 0, y = 0;
        // The style's minimum applies to the client area, so it must be merged before
        // GetFrameSizes turns the client size into the outer one.
        style->GetMinimalClientSize(this, x, y);
        width = std::max(width, x);
        height = std::max(height, y);
        style->GetFrameSizes(this, width, height, mw, mh, 0);
    }

    if (GetFlag(YControlFlag::AutoDetectMinimalSize)) {
        // A fixed minimum replaces the measured size for the steps below; otherwise the measured
        // size is stored as the new minimum.
        if (GetFlag(YControlFlag::FixedMinimalSize)) {
            mw = m_minimalSize.width;
            mh = m_minimalSize.height;
        } else {
            m_minimalSize = {mw, mh};
        }
    }
    // Comes after the minimum is settled, so the ratios follow this pass.
    if (GetFlag(YControlFlag::RatiosFromMinimalSize))
        m_layoutRatio = {m_minimalSize.width, m_minimalSize.height};

    if (GetFlag(YControlFlag::SizeFromStyle) && !GetFlag(YControlFlag::OverlayControl)) {
        // For a control of 200 x 50 that needs 120 x 80, ExactSize gives 120 x 80; otherwise it
        // only grows, to 200 x 80.
        YSize size = GetFlag(YControlFlag::ExactSize)
                         ? YSize{mw, mh}
                         : YSize{std::max(m_size.width, mw), std::max(m_size.height, mh)};
        // A window is exactly as big as it must be on an axis where it cannot stretch.
        if (IsTopWindow() && !GetFlag(YControlFlag::KeepWindowSize)) {
            int bits = 0;
            GetLayoutFlags(bits);
            if (!(bits & kStretchH))
                size.width = mw;
            if (!(bits & kStretchV))
                size.height = mh;
        }
        ApplySize(size);
    }
}

// Measures from the layouts' current sizes and, unlike ComputeMinimalSize, does not descend into
// the children, whose sizes must be up to date beforehand.
void YControl::AdaptSize()
{
    auto guard = WriteLock();
    SizePass pass;
    YLayout::SizeRecord& r = pass.sizes;
    for (YLayout* layout : m_layouts)
        layout->GetCurrentSize(this, r);
    AddOwnNeeds(pass, false);
    if (!GetFlag(YControlFlag::PlasticAdaptSize)) {
        int x = 0, y = 0;
        GetMinimalSize(x, y);
        r.CW = std::max(r.CW, x);
        r.CH = std::max(r.CH, y);
    }
    int width = YClampInt32(int64_t(r.W) + r.CW);
    int height = YClampInt32(int64_t(r.H) + r.CH);
    int mw = width, mh = height;
    if (YStyle* style = GetStyle()) {
        int x = 0, y = 0;
        style->GetMinimalClientSize(this, x, y);
        width = std::max(width, x);
        height = std::max(height, y);
        style->GetFrameSizes(this, width, height, mw, mh, 0);
    }
    // Grows to hold what it contains, never shrinks here.
    ApplySize({std::max(m_size.width, mw), std::max(m_size.height, mh)});
    // Stored whatever the minimal-size flags say, so it also replaces a fixed minimum.
    m_minimalSize = {mw, mh};
}

// Until showing a window brings the search over the work area, the size stays as given.
void YControl::FitPlasticToWorkArea(int& width, int& height)
{
    auto guard = WriteLock();
    const bool wasPlastic = GetFlag(YControlFlag::Plastic);
    // The plastic computations below run with the flag on; Restore puts the old value back on
    // every way out, an exception included.
    SetFlag(YControlFlag::Plastic, true);
    struct Restore {
        YControl* control;
        bool plastic;
        ~Restore() { control->SetFlag(YControlFlag::Plastic, plastic); }
    } restore{this, wasPlastic};

    // The small candidate is as narrow as the content allows; the large one as wide as the
    // screen. Four rounds of bisection bring the better one towards the screen's proportion.
    int w0 = width, h0 = 0;
    GetMinimalClientSize(w0, h0);
    // Replaces the height just queried by the one that belongs to width w0.
    h0 = ComputePlasticSize(0, w0);
    const YRect area = GetWorkArea();
    // Edges are inclusive: 0 to 1919 is 1920 wide. The lower bound of 1 keeps the division below
    // away from zero.
    const int64_t areaWidth = std::max<int64_t>(int64_t(area.right) - area.left + 1, 1);
    const int64_t areaHeight = std::max<int64_t>(int64_t(area.bottom) - area.top + 1, 1);
    const double ratio = double(areaWidth) / double(areaHeight);
    int clientWidth = YClampInt32(areaWidth);
    if (YStyle* style = GetStyle())
        clientWidth = style->RemoveBorder(this, false, clientWidth);
    int h1 = ComputePlasticSize(0, clientWidth);
    // Takes the width back from that height, so the large candidate need not fill the whole work
    // area.
    int w1 = ComputePlasticSize(1, h1);
    // 1 is a perfect match, and larger is worse in either direction. With ratio 1.6, 400 x 300
    // gives 1.2, while 800 x 300 gives 0.6, turned into about 1.67.
    auto error = [ratio](int w, int h) {
        double e = ratio * h / std::max(w, 1);
        return e < 1 ? 1 / e : e;
    };
    for (int round = 0; round < 4; ++round) {
        // Half of t is the width that fits the screen's proportion at the mean height. Ratio 1.6
        // with heights 300 and 100 gives t = 640 and tries width 320.
        const int64_t t = YClampInt32(int64_t(std::floor(ratio * h0 + ratio * h1 + 0.5)));
        int hm = ComputePlasticSize(0, int(t / 2));
        int wm = ComputePlasticSize(1, hm);
        // Landing on a width already held would bring no progress, so the middle of the two widths
        // is tried instead.
        if (wm == w0 || wm == w1) {
            hm = ComputePlasticSize(0, int((int64_t(w0) + w1) / 2));
            wm = ComputePlasticSize(1, hm);
        }
        // The new candidate replaces the worse of the two; on a tie it replaces the large one.
        if (error(w1, h1) < error(w0, h0)) {
            w0 = wm;
            h0 = hm;
        } else {
            w1 = wm;
            h1 = hm;
        }
    }
    // The result is never smaller than the size passed in.
    width = std::max(width, w1);
    height = std::max(height, h1);
}
