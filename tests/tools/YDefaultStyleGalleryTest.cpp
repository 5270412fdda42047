// The default style drawing a headless window: one control of every type, held in each draw state
// (data controls are fakes of the style's data interfaces), read back from the presented frame and
// checked against the colours the definition gives: body, outline, caption strip, no gradient,
// states that must look different, readable text and icons that are not the empty fallback.
#include "styles/YStyleControlData.h"
#include "tests/support/YStyleGallery.h"
#include "tests/tools/YDefaultStyleDefinition.h"
#include "ui/YControlContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ydefaultstyle;

namespace {

using T = YControlType;
// Short names for the draw bits that go into a control's drawState. There is no bit for disabled:
// it is the absence of kEnabled, so flags of 0 mean disabled.
constexpr int kEnabled = YControl::kDrawEnabled, kFocused = YControl::kDrawFocused,
              kHighlighted = YControl::kDrawHighlighted, kClicked = YControl::kDrawClicked;

// One way of holding the controls while a frame is painted. The name goes into failure messages,
// and the flags go both to the controls and to the lookup of the expected colours.
struct DrawState {
    const char* name;
    int flags;
};
// A press is made with the pointer over the control: clicked comes with highlighted.
const DrawState kDrawStates[] = {{"normal", kEnabled},
                                 {"focused", kEnabled | kFocused},
                                 {"highlighted", kEnabled | kHighlighted},
                                 {"focused highlighted", kEnabled | kFocused | kHighlighted},
                                 {"clicked", kEnabled | kHighlighted | kClicked},
                                 {"disabled", 0}};

// A check box whose state is set once in the constructor, so the style can be shown off, on and
// grayed without any input.
class FakeCheck : public YFixedStateControl<>, public YStyleCheckData {
public:
    FakeCheck(YControl* parent, int state)
        : YFixedStateControl<>(kEnabled, parent, YString("check")), checkState(state)
    {
    }
    int GetCheckState() const override { return checkState; }
    bool IsRadioButton() const override { return false; }
    // With no image supplied here, the marks that the tests look for have to come from the style.
    YBitmap* GetStateImage(uint8_t&) const override { return nullptr; }

    int checkState;
};

// Serves tracker, progress bar, rotator and knob alike: it reports one value and ignores the
// index. The gallery passes fractions such as 0.25, already scaled to the range 0 to 1.
class FakeValue : public YFixedStateControl<>, public YStyleValueData {
public:
    FakeValue(YControl* parent, long double value)
        : YFixedStateControl<>(kEnabled, parent, YString("value")), value(value)
    {
    }
    int GetValueCount() const override { return 1; }
    long double GetNormalizedValue(int) const override { return value; }

    long double value;
};

// A scroll bar resting at position 0 of 0 to 99 with a page of 10, so its thumb belongs at the
// start of the bar. The locator is the only thing that can change after construction.
class FakeScroll : public YFixedStateControl<>, public YStyleScrollData {
public:
    explicit FakeScroll(YControl* parent) : YFixedStateControl<>(kEnabled, parent, YString("scroll")) {}
    int GetScrollPosition() const override { return 0; }
    int GetPageSize() const override { return 10; }
    int GetMinimum() const override { return 0; }
    int GetMaximum() const override { return 99; }
    int GetSmallStep() const override { return 1; }
    int GetLocatorStart() const override { return start; }
    int GetLocatorEnd() const override { return end; }
    // Keeps the thumb's extent so that GetLocatorStart and GetLocatorEnd hand back what was last
    // set; every other setter of this fake stores nothing.
    void SetLocator(int s, int e) override
    {
        start = s;
        end = e;
    }
    int GetDragOffset() const override { return -1; }
    void SetDragOffset(int) override {}
    bool IsDragging() const override { return false; }
    void SetDragging(bool) override {}
    // Answers with the requested position but does not keep it: GetScrollPosition stays 0, which
    // the thumb checks at the start of the bar rely on.
    int SetScrollPosition(int position) override { return position; }
    void PageBackward() override {}
    void PageForward() override {}

    int start = 0, end = 0;
};

// One control of the gallery and where its look is written in the definition.
struct Piece {
    std::string name;
    // Not owned by the piece: the control is created with the gallery window as its parent, and
    // nothing in this fixture deletes it.
    YFixedStateControl<>* control;
    std::string set;     // its body's image set ("button/image"); empty when bitmaps draw it
    // 0 means no caption; 1 to 3 pick the small, normal and large caption, in the order of the
    // names listed in the caption test.
    int captionType = 0;
};

// The state element the style chooses for draw flags, by the definition's own states.
std::string ChosenState(const Definition& d, const std::string& set, int flags)
{
    // A state counts as present when its element exists under the set, even if it carries no
    // colours.
    auto present = [&](const char* state) { return d.At(set + "/" + state) != nullptr; };
    const bool highlighted = flags & kHighlighted;
    // Disabled is settled first, so any other flags are ignored without kEnabled. "normal" is
    // returned without a check; if it is absent too, the attribute lookups come back empty.
    if (!(flags & kEnabled))
        return present("disabled") ? "disabled" : "normal";
    // Clicked outranks focused, and focused outranks plain highlight. A set with none of the
    // clicked elements falls through: for the "clicked" draw state, which is enabled, highlighted
    // and clicked, the answer is then "hl" if present, else "normal".
    if (flags & kClicked) {
        if (highlighted && present("clickedhl"))
            return "clickedhl";
        if (present("clicked"))
            return "clicked";
    }
    // A set that has "focused" but no "focusedhl" stays "focused" under the pointer, even when it
    // has an "hl" state.
    if (flags & kFocused) {
        if (highlighted && present("focusedhl"))
            return "focusedhl";
        if (present("focused"))
            return "focused";
    }
    return highlighted && present("hl") ? "hl" : "normal";
}

// The attribute as text, from the state itself or else from the image set that holds it, the same
// order that Rendered uses. A missing state gives an empty string and is not looked up in its set.
std::string Written(const Definition& d, const std::string& statePath, const char* which)
{
    YXMLItem* state = d.At(statePath);
    std::string value = Attribute(state, which);
    return value.empty() && state ? Attribute(state->parent, which) : value;
}

// The fallback covers only a missing or empty attribute; text that does not start with a number
// makes std::stoi throw, which fails the test.
int IntOf(const Definition& d, const std::string& statePath, const char* which, int fallback)
{
    std::string value = Written(d, statePath, which);
    return value.empty() ? fallback : std::stoi(value);
}

// colour drawn at the set's state alpha over background.
YColor Over(YColor colour, YColor background, int alpha)
{
    // The sum is computed in int, so it cannot overflow, and the division rounds down: 200 over
    // 100 at alpha 128 is (25600 + 12700) / 255 = 150. Alpha 255 returns the drawn colour
    // unchanged, alpha 0 the background.
    auto mix = [&](uint8_t c, uint8_t b) { return uint8_t((c * alpha + b * (255 - alpha)) / 255); };
    // The initialiser takes blue first and red third, so the order of these three calls matters.
    // The result is opaque, ready to serve as the background of the next layer.
    return {mix(colour.B, background.B), mix(colour.G, background.G), mix(colour.R, background.R), 255};
}

// The colour a state's fill or outline shows at a point it covers; the background when the state
// has none.
YColor Expected(const Definition& d, const std::string& set, int flags, const char* which,
                YColor background)
{
    const std::string statePath = set + "/" + ChosenState(d, set, flags);
    // A colour written with zero alpha counts as none. Leaving early also keeps Rendered from
    // being called without the attribute, which it would record as a test failure.
    if (Written(d, statePath, which).empty() || Hex(Y(Written(d, statePath, which))).A == 0)
        return background;
    // The disabled fade is read from the "normal" state or its set, even when the set has a
    // "disabled" element. Without the attribute a disabled control is expected at full strength.
    const int alpha = flags & kEnabled ? 255 : IntOf(d, set + "/normal", "Disabledalpha", 255);
    return Over(Rendered(d, statePath, which), background, alpha);
}

// Red, green, blue as six hex digits for failure messages; alpha is left out.
std::string Describe(YColor c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.R, c.G, c.B);
    return text;
}

// googletest builds a new fixture for each test, so every test starts with its own window, its own
// controls and all of them enabled. Tests may therefore change drawState or add controls without
// affecting one another.
class YDefaultStyleGallery : public testing::Test {
protected:
    YDefaultStyleGallery()
    {
        YControl& window = gallery.Window();
        // Makes a plain control, places it in the window and records it with the image set its
        // colours are expected from. The type and caption are set before Place, and the returned
        // pointer allows further changes.
        auto add = [&](const std::string& name, T type, int w, int h, std::string set,
                       int captionType = 0) {
            auto* control = new YFixedStateControl<>(kEnabled, &window, YString::FromBytes(name.c_str()));
            control->SetControlType(type);
            control->SetCaptionType(YCaptionType(captionType));
            if (captionType)
                control->SetCaption("Gallery", YCaptionType(captionType));
            gallery.Place(*control, w, h);
            pieces.push_back({name, control, std::move(set), captionType});
            return control;
        };
        for (int caption = 0; caption <= 3; ++caption)
            add("window caption " + std::to_string(caption), T::Window, 130, 90, "window/image", caption);
        // The same size and caption type as "window caption 3", so that the caption test can
        // compare the two content rectangles and see the effect of the header flag alone.
        YControl* header = add("window with header", T::Window, 130, 90, "window/image", 3);
        header->SetFlag(YControlFlag::HasHeader, true);
        // The flag is set after add has already placed the control, so the layout has to be
        // computed again.
        header->ComputeLayout();
        add("panel", T::Panel, 110, 70, "panel/image");
        add("panel with caption", T::Panel, 110, 70, "panel/image", 2);
        add("control", T::Control, 110, 70, "control/image");
        // Some types share an image set: list box and tree control are checked against the colours
        // of "control", and the switcher further down against those of "edit".
        add("listbox", T::ListBox, 110, 70, "control/image");
        add("treecontrol", T::TreeControl, 110, 70, "control/image", 1);
        add("menu", T::Menu, 110, 70, "menu/image");
        add("edit", T::Edit, 120, 24, "edit/image");
        add("switcher", T::Switcher, 100, 24, "edit/image");
        add("button", T::Button, 80, 26, "button/image");
        add("captionbutton", T::CaptionButton, 24, 18, "captionbutton/image");
        add("tabset", T::TabSet, 120, 26, "tabset/image");
        add("menubar", T::MenuBar, 100, 24, "menubar/image");

        // The counterpart of add for controls that already exist, because each fake has its own
        // class and constructor. These pieces have no caption.
        auto data = [&](YFixedStateControl<>* control, const std::string& name, T type, int w,
                        int h, std::string set) {
            control->SetControlType(type);
            gallery.Place(*control, w, h);
            pieces.push_back({name, control, std::move(set), 0});
        };
        const char* const checks[] = {"checkbox off", "checkbox on", "checkbox grayed"};
        // The loop index is both the check state and the index of its name: 0 off, 1 on, 2 grayed.
        for (int state = 0; state < 3; ++state)
            data(new FakeCheck(&window, state), checks[state], T::CheckBox, 100, 20, "checkbox/image");
        data(new FakeValue(&window, 0.25), "tracker", T::Tracker, 120, 20, "tracker/image");
        data(new FakeValue(&window, 0.25), "progressbar", T::ProgressBar, 160, 20, "progressbar/image");
        // The empty set takes the rotator and the knob out of the body colour test, as there is no
        // fill to compare them with; the test of differing states uses "knob/image" for both.
        data(new FakeValue(&window, 0.3), "rotator", T::Rotator, 32, 32, "");
        data(new FakeValue(&window, 0.7), "knob", T::Knob, 120, 40, "");
        data(new FakeScroll(&window), "hscrollbar", T::HScrollBar, 160, 12, "hscrollbar/image");
        data(new FakeScroll(&window), "vscrollbar", T::VScrollBar, 12, 120, "vscrollbar/image");
    }

    // Puts all recorded pieces into the same state and then paints one frame. Cuts taken
    // afterwards show that state; controls a test adds itself are not in the list and keep their
    // own.
    void PaintIn(int flags)
    {
        for (Piece& piece : pieces)
            piece.control->drawState = flags;
        gallery.Paint();
    }
    // Throws on an unknown name, so a misspelt one ends the test with a message instead of
    // returning a dangling reference.
    const Piece& Find(const std::string& name) const
    {
        for (const Piece& piece : pieces)
            if (piece.name == name)
                return piece;
        throw std::runtime_error("no piece " + name);
    }
    // The height of the caption strip the piece shows.
    int CaptionHeight(const Piece& piece)
    {
        const YStyleCaptionSet* caption =
            gallery.Style().FindCaptionSet(int(piece.control->GetControlType()), piece.captionType);
        // Without a caption set the height is 0, which lets callers use it as the top of the body
        // for every piece.
        return caption ? caption->captionImageHeight : 0;
    }

    Definition d;
    YStyleGallery gallery;
    std::vector<Piece> pieces;
};

}  // namespace

// For each draw state, samples the body's centre, two more rows of the same column and the left
// outline, and compares them with colours worked out from the definition.
TEST_F(YDefaultStyleGallery, EveryBodyShowsTheColoursOfItsStateWithoutGradient)
{
    for (const DrawState& state : kDrawStates) {
        SCOPED_TRACE(state.name);
        PaintIn(state.flags);
        const YColor background = gallery.Background();
        EXPECT_TRUE(YGalleryNear(background, Rendered(d, "window/image/normal"), 2))
            << Describe(background);
        for (const Piece& piece : pieces) {
            if (piece.set.empty())
                continue;
            SCOPED_TRACE(piece.name);
            const YGalleryImage image = gallery.Cut(*piece.control);
            const int top = CaptionHeight(piece);
            const std::string chosen = piece.set + "/" + ChosenState(d, piece.set, state.flags);
            // The outline may lie inside the edge of the control; the insets tell where to sample
            // it. Without the attributes it is expected on the outermost pixels.
            const int insetX = IntOf(d, chosen, "rectangleborderx", 0);
            const int insetY = IntOf(d, chosen, "rectanglebordery", 0);
            // The centre of the area below the caption: with a height of 90 and a strip of 20, the
            // row is 20 + 35 = 55.
            const int midX = image.width / 2, midY = top + (image.height - top) / 2;

            const YColor fill = Expected(d, piece.set, state.flags, "color", background);
            EXPECT_TRUE(YGalleryNear(image.At(midX, midY), fill, 4))
                << "body " << Describe(image.At(midX, midY)) << " expected " << Describe(fill);
            // A square fill is flat: a double gradient would change it from row to row. (Rows
            // off the ends, where a scroll bar has its thumb.)
            const int quarter = (image.height - top) / 4;
            // The limits keep both rows clear of the outline on low controls. For the 120 high
            // vertical scroll bar without inset the rows are 30 and 90, away from the thumb at the
            // start.
            const int firstRow = std::max(top + insetY + 2, midY - quarter);
            const int lastRow = std::min(image.height - insetY - 3, midY + quarter);
            EXPECT_TRUE(YGalleryNear(image.At(midX, firstRow), image.At(midX, midY), 1));
            EXPECT_TRUE(YGalleryNear(image.At(midX, lastRow), image.At(midX, midY), 1));
            // The outline lies on the fill, so the fill is its background here. A state without an
            // outline is thus expected to show the fill at that point.
            const YColor outline = Expected(d, piece.set, state.flags, "rectanglecolor", fill);
            EXPECT_TRUE(YGalleryNear(image.At(insetX, midY), outline, 4))
                << "outline " << Describe(image.At(insetX, midY)) << " expected " << Describe(outline);
        }
    }
}

TEST_F(YDefaultStyleGallery, CaptionStripsHaveTheirHeightAndReadableText)
{
    // Indexed by captionType; entry 0 is only a filler, since pieces without a caption are
    // skipped.
    const std::string captions[] = {"", "smallcaption", "normalcaption", "largecaption"};
    for (const DrawState& state : kDrawStates) {
        SCOPED_TRACE(state.name);
        PaintIn(state.flags);
        for (const Piece& piece : pieces) {
            if (!piece.captionType)
                continue;
            SCOPED_TRACE(piece.name);
            const YGalleryImage image = gallery.Cut(*piece.control);
            const int height = CaptionHeight(piece);
            // An ASSERT, because the samples below are placed relative to this height and would
            // mean nothing with a missing strip.
            ASSERT_GT(height, 10);
            // Caption sets are siblings of the body's set: "window/image" with caption type 2
            // becomes "window/normalcaption".
            const std::string element = piece.set.substr(0, piece.set.find('/'));
            const std::string set = element + "/" + captions[piece.captionType];
            const YColor body = Expected(d, piece.set, state.flags, "color", gallery.Background());
            // The strip is blended over the body, not over the window, which matters once the
            // disabled alpha lets the body show through.
            const YColor strip = Expected(d, set, state.flags, "color", body);
            // Right of the text, inside the strip's own outline inset.
            const int x = image.width - 6;
            EXPECT_TRUE(YGalleryNear(image.At(x, height / 2), strip, 4)) << Describe(image.At(x, height / 2));
            // Together with the sample at height + 1 this pins the lower edge: for a strip of 20,
            // row 18 must still be strip and row 21 must be body.
            EXPECT_TRUE(YGalleryNear(image.At(x, height - 2), strip, 4)) << "strip ends early";
            // If strip and body had nearly the same colour, the two edge checks around this line
            // would pass at any height.
            EXPECT_FALSE(YGalleryNear(strip, body, 4));
            EXPECT_TRUE(YGalleryNear(image.At(x, height + 1), body, 4)) << "strip runs into the body";
            // The caption text: dark on the light strip while enabled, fainter when disabled.
            YGalleryImage bar = image;
            bar.height = height;
            // Cuts the copy down to its first rows, the strip, so that text or outline in the body
            // cannot supply the contrast.
            bar.pixels.resize(size_t(image.width) * size_t(height));
            const double contrast = bar.MaxContrast(strip);
            if (state.flags & kEnabled)
                EXPECT_GE(contrast, 7.0) << "caption text";
            else
                EXPECT_GT(contrast, 1.5) << "disabled caption text still shows";
        }
    }
    // A window with a header frames its client with the thin window border instead.
    YRect plain = Find("window caption 3").control->GetContentRectField();
    YRect header = Find("window with header").control->GetContentRectField();
    EXPECT_EQ(plain.left, 8);
    EXPECT_EQ(header.left, 1);
}

TEST_F(YDefaultStyleGallery, StatesWithDifferentLooksDrawDifferently)
{
    // The images of each piece are in the order of kDrawStates, so an index into that table is
    // also the index of the image.
    std::map<std::string, std::vector<YGalleryImage>> drawn;
    for (const DrawState& state : kDrawStates) {
        PaintIn(state.flags);
        for (const Piece& piece : pieces)
            drawn[piece.name].push_back(gallery.Cut(*piece.control));
    }
    // A key for what the definition promises in a state: the written colours plus the alpha. Two
    // states with equal colours still differ when disabling fades them, as "...255" and "...128"
    // do. Colours are compared as written, before any tint.
    auto look = [&](const Piece& piece, int flags) {
        const std::string set = piece.set.empty() ? "knob/image" : piece.set;
        const std::string state = set + "/" + ChosenState(d, set, flags);
        const std::string colours = Written(d, state, "color") + Written(d, state, "rectanglecolor");
        const int alpha = flags & kEnabled ? 255 : IntOf(d, set + "/normal", "Disabledalpha", 255);
        // An empty state draws nothing at any alpha.
        return colours.empty() && piece.set.size() ? colours : colours + std::to_string(alpha);
    };
    int compared = 0;
    for (const Piece& piece : pieces)
        for (size_t a = 0; a < std::size(kDrawStates); ++a)
            for (size_t b = a + 1; b < std::size(kDrawStates); ++b) {
                const int fa = kDrawStates[a].flags, fb = kDrawStates[b].flags;
                // The check runs one way only: different keys demand different images, but equal
                // keys demand nothing.
                const bool sameLook = look(piece, fa) == look(piece, fb);
                const bool sameImage = drawn[piece.name][a] == drawn[piece.name][b];
                if (!sameLook) {
                    ++compared;
                    EXPECT_FALSE(sameImage) << piece.name << ": " << kDrawStates[a].name << " / "
                                            << kDrawStates[b].name;
                }
            }
    // Guards against passing without having compared much. The 26 pieces have 15 pairs of states
    // each, 390 in all, and over 100 of them must have differing looks.
    EXPECT_GT(compared, 100);
    // Nothing is left blank in its normal state but the parts whose normal look is empty.
    const YColor background = gallery.Background();
    for (const Piece& piece : pieces) {
        const YGalleryImage& normal = drawn[piece.name][0];
        // Blank means a single colour that is exactly the window's background; a flat fill in
        // another colour is not blank.
        const bool blank = normal.CountColours() == 1 && YGalleryNear(normal.pixels[0], background, 0);
        const bool drawsNothing = piece.name == "tabset" || piece.name == "captionbutton";
        // Checked both ways: the two named parts must stay blank, and every other piece must draw
        // something.
        EXPECT_EQ(blank, drawsNothing) << piece.name;
    }
}

TEST_F(YDefaultStyleGallery, DataControlsShowMarksValuesAndThumbs)
{
    PaintIn(kEnabled);
    // The accent is taken from the outline of a focused button, so the checks follow the
    // definition if its colours change.
    const YColor accent = Rendered(d, "button/image/focused", "rectanglecolor");
    // Counts accent-like pixels in the columns left of the given limit, which is clipped to the
    // image: a limit of 40 covers all of the 32 wide rotator but only the left part of the knob.
    auto accentPixels = [&](const YGalleryImage& image, int right) {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < std::min(right, image.width); ++x)
                count += YGalleryNear(image.At(x, y), accent, 12);
        return count;
    };
    // The check mark sits in its column; only "on" is drawn in the accent.
    const int column = gallery.Style().GetMetric(int(YStdMetric::CheckBoxIconSize));
    EXPECT_GT(accentPixels(gallery.Cut(*Find("checkbox on").control), column), 40);
    EXPECT_EQ(accentPixels(gallery.Cut(*Find("checkbox off").control), 100), 0);
    EXPECT_FALSE(gallery.Cut(*Find("checkbox off").control) == gallery.Cut(*Find("checkbox grayed").control));
    const YGalleryImage off = gallery.Cut(*Find("checkbox off").control);
    EXPECT_GE(off.MaxContrast(gallery.Background()), 3.0) << "the empty box is visible";

    // The selector runs from the start to the value; the track shows beyond it.
    for (const char* name : {"tracker", "progressbar"}) {
        SCOPED_TRACE(name);
        const YGalleryImage image = gallery.Cut(*Find(name).control);
        const YColor background = gallery.Background();
        const YColor track = Expected(d, std::string(name) + "/image", kEnabled, "color", background);
        // The selector is blended over the track, so the track colour is its background.
        const YColor selector = Expected(d, std::string(name) + "/selector", kEnabled, "color", track);
        // Both fakes hold 0.25. On the 120 wide tracker the value ends near column 30, so column
        // 15 lies in the selector and column 90 in the bare track.
        EXPECT_TRUE(YGalleryNear(image.At(image.width / 8, image.height / 2), selector, 4))
            << Describe(image.At(image.width / 8, image.height / 2));
        EXPECT_TRUE(YGalleryNear(image.At(image.width * 3 / 4, image.height / 2), track, 4));
    }

    // Dials show the accent dot.
    EXPECT_GT(accentPixels(gallery.Cut(*Find("rotator").control), 40), 4);
    EXPECT_GT(accentPixels(gallery.Cut(*Find("knob").control), 40), 4);

    // Thumbs at least their minimal length at the start of the bar; none on a disabled bar.
    for (const char* name : {"hscrollbar", "vscrollbar"}) {
        SCOPED_TRACE(name);
        const bool horizontal = name[0] == 'h';
        const YColor thumb = Rendered(d, std::string(name) + "/locator/normal");
        // Counts thumb-coloured pixels along the middle line of the bar. It cuts the image anew on
        // each call, so the second call sees the frame painted after the bar was disabled.
        auto thumbLength = [&] {
            const YGalleryImage image = gallery.Cut(*Find(name).control);
            int length = 0;
            for (int i = 0; i < (horizontal ? image.width : image.height); ++i)
                length += YGalleryNear(horizontal ? image.At(i, image.height / 2)
                                                  : image.At(image.width / 2, i),
                                       thumb, 4);
            return length;
        };
        EXPECT_GE(thumbLength(), 20 - 2 - 2) << "20 less the rounded ends";
        // Only this bar is disabled, and the window must be painted again before the change can be
        // seen. The flag is put back afterwards for later frames.
        Find(name).control->drawState = 0;
        gallery.Paint();
        EXPECT_EQ(thumbLength(), 0);
        Find(name).control->drawState = kEnabled;
    }
}

TEST_F(YDefaultStyleGallery, ContentTextAndIconsAreDrawnReadably)
{
    YControl& window = gallery.Window();
    // Adds a control with real content to the fixture's window. It is not recorded in pieces, so
    // PaintIn does not reach it and the test sets its drawState directly.
    auto content = [&](const char* name, T type, const YContentDataRef& record, int w, int h) {
        auto* control = new YFixedStateControl<YControlContent>(kEnabled, &window, YString(name), record);
        control->SetControlType(type);
        gallery.Place(*control, w, h);
        return control;
    };
    auto* button = content("labelled button", T::Button, YContentDataRef("Install", 0x18), 100, 26);
    auto* edit = content("edit text", T::Edit, YContentDataRef("C:/Program Files", 0x18), 140, 24);
    auto* label = content("label", T::Static, YContentDataRef("Destination", 0x18), 120, 20);
    auto* ok = content("ok button", T::Button, YContentDataRef(YStdIcon::Ok, 0x18), 40, 26);
    gallery.Paint();

    const YColor background = gallery.Background();
    const YColor buttonBody = Expected(d, "button/image", kEnabled, "color", background);
    const YColor editBody = Expected(d, "edit/image", kEnabled, "color", background);
    EXPECT_GE(gallery.Cut(*button).MaxContrast(buttonBody), 7.0);
    EXPECT_GE(gallery.Cut(*edit).MaxContrast(editBody), 7.0);
    // The label is measured against the window's background, whereas button and edit are measured
    // against their own fills.
    EXPECT_GE(gallery.Cut(*label).MaxContrast(background), 7.0);
    // The "ok" icon is the green check, not the empty fallback.
    const YGalleryImage icon = gallery.Cut(*ok);
    int green = 0;
    // Green has to lead red by more than 40 and blue by more than 20: (40, 160, 80) counts, while
    // a grey such as (120, 120, 120) does not.
    for (YColor c : icon.pixels)
        green += c.G > c.R + 40 && c.G > c.B + 20;
    EXPECT_GT(green, 10);

    // Disabled text is fainter but still there.
    button->drawState = 0;
    gallery.Paint();
    // Flags of 0 give the body colour of the disabled button, so the text is measured against the
    // body it is drawn on and not against the enabled one.
    const double disabled = gallery.Cut(*button).MaxContrast(
        Expected(d, "button/image", 0, "color", background));
    // The upper bound is the contrast that the enabled text had to reach, so the same button must
    // have become fainter.
    EXPECT_LT(disabled, 7.0);
    EXPECT_GT(disabled, 1.5);
}
