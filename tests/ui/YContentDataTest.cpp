/*
 * Checks how a content record measures, places and paints its text, icon, document or custom
 * object, how holders share one record and split when one changes, and how a record is filled from
 * XML. Edit gives a holder a record of its own before a change if the record is shared; the arrow
 * operator reads it. Measuring and painting go to a recording drawer that answers with preset
 * metrics and colours and keeps what it was asked to draw. The drawer belongs to the fixture
 * object, so its settings and recordings add up within one test and are gone in the next.
 */
#include "tests/support/YTestException.h"
#include "tests/support/YTestWindows.h"
#include "tests/ui/YContentTestSupport.h"
#include "ui/YControlContent.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace {

// Joins the edges without spaces, the format of the literals the tests compare with. Right and
// bottom are inclusive: 0,0,99,49 covers 100 x 50 pixels.
std::string Str(const YRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

class YContentDataTest : public testing::Test {
protected:
    // The fake document has to be registered before a holder is given rich text: the tests cast
    // what GetDocument returns to YFakeDocument without a check.
    YContentDataTest() : icon(16, 16, false), wide(40, 20, false) { YRegisterFakeDocument(); }

    // Text "abcd" (40 x 12) with a 16 x 16 icon at position, spacing 4 and borders 2, 2.
    YContentDataRef TextAndIcon(int position)
    {
        YContentDataRef holder("abcd", &icon, position);
        YContentData& data = holder.Edit();
        data.textFlags = 0;
        data.spacing = 4;
        data.SetBorders(2, 2);
        return holder;
    }
    YSize Size(const YContentDataRef& holder)
    {
        // Starts at -1 because 0 is a valid result in these tests, so a size that was never
        // written stands out.
        int32_t w = -1, h = -1;
        holder->GetSize(holder, drawer, w, h);
        return {w, h};
    }

    YContentTestDrawer drawer;
    YBitmap icon;
    YBitmap wide;
};

TEST_F(YContentDataTest, MeasuresOfTextAndIcon)
{
    // The icon lies right, left, below or above the text for positions 0 to 3. Side by side the
    // widths add up, 40 + 4 + 16 + 2 x 2 = 64, and the larger height counts, 16 + 2 x 2 = 20.
    // Stacked, the width is 40 + 4 = 44 and the height 12 + 4 + 16 + 4 = 36.
    struct Case {
        int position;
        YSize size;
    } cases[] = {{0, {64, 20}}, {1, {64, 20}}, {2, {44, 36}}, {3, {44, 36}}};
    for (const Case& c : cases) {
        YContentDataRef holder = TextAndIcon(c.position);
        YSize size = Size(holder);
        EXPECT_EQ(size.width, c.size.width) << c.position;
        EXPECT_EQ(size.height, c.size.height) << c.position;
        // Measuring back from the size gives the size again.
        EXPECT_EQ(holder->GetHeightForWidth(holder, drawer, size.width, nullptr), size.height)
            << c.position;
        EXPECT_EQ(holder->GetWidthForHeight(holder, drawer, size.height), size.width)
            << c.position;
    }
    // Icon above: minimal sizes stack the icon and the text.
    YContentDataRef above = TextAndIcon(3);
    int32_t used = 0;
    EXPECT_EQ(above->GetHeightForWidth(above, drawer, 44, &used), 36);
    EXPECT_EQ(used, 44);
    EXPECT_EQ(above->GetMinimalHeight(above, drawer), 36);
    EXPECT_EQ(above->GetMinimalWidth(above, drawer), 44);
    YContentDataRef left = TextAndIcon(1);
    EXPECT_EQ(left->GetMinimalWidth(left, drawer), 64);
    EXPECT_EQ(left->GetMinimalHeight(left, drawer), 20);
}

TEST_F(YContentDataTest, EmptyTextHasTheLineHeightAndNoWidth)
{
    YContentDataRef own("", 0);
    own.Edit().SetBorders(3, 5);
    // Empty text counts no horizontal border either, so the 3 on each side is missing from the
    // width, while the height keeps one line and both vertical borders.
    EXPECT_EQ(Size(own).width, 0);
    EXPECT_EQ(Size(own).height, 12 + 10);

    // Without own borders the style's metrics apply.
    drawer.metrics[size_t(YStdMetric::XBorderInYContent)] = 4;
    drawer.metrics[size_t(YStdMetric::YBorderInYContent)] = 1;
    YContentDataRef styled("", 0);
    EXPECT_EQ(Size(styled).width, 0);
    EXPECT_EQ(Size(styled).height, 14);
    // A default holder has no text at all, so even the line height drops out and the two borders
    // of 1 remain.
    YContentDataRef nothing;
    EXPECT_EQ(Size(nothing).width, 0);
    EXPECT_EQ(Size(nothing).height, 2);
}

TEST_F(YContentDataTest, SpacingIsTheLargerOfMetricAndField)
{
    YContentDataRef holder = TextAndIcon(1);
    drawer.metrics[size_t(YStdMetric::XSpaceInYContent)] = 9;
    EXPECT_EQ(Size(holder).width, 16 + 9 + 40 + 4);
    drawer.metrics[size_t(YStdMetric::XSpaceInYContent)] = 1;
    EXPECT_EQ(Size(holder).width, 64);
    // The vertical arrangements ask the other metric.
    YContentDataRef above = TextAndIcon(3);
    drawer.metrics[size_t(YStdMetric::YSpaceInYContent)] = 10;
    EXPECT_EQ(Size(above).height, 16 + 10 + 12 + 4);
}

TEST_F(YContentDataTest, MinimalWidthOfSingleLineAndWrappingText)
{
    // Bit 0x10 keeps the text on one line, so its minimal width is all seven characters of 10 px.
    // Without it the longest word sets the limit: cdef needs 40 px.
    YContentDataRef single("ab cdef", 0x10);
    single.Edit().SetBorders(1, 1);
    EXPECT_EQ(single->GetMinimalWidth(single, drawer), 70 + 2);
    EXPECT_FALSE(single->CanWrap(single));
    YContentDataRef wrapping("ab cdef", 0);
    wrapping.Edit().SetBorders(1, 1);
    EXPECT_EQ(wrapping->GetMinimalWidth(wrapping, drawer), 40 + 2);
    EXPECT_TRUE(wrapping->CanWrap(wrapping));
    // Wrapped into 50 px the text takes two lines.
    int32_t used = 0;
    // The borders come off first, 52 - 2 = 50. The full 70 px do not fit, so ab and cdef get a
    // line of 12 each, and the used width is that of the longer line plus borders, not the 52
    // offered.
    EXPECT_EQ(wrapping->GetHeightForWidth(wrapping, drawer, 52, &used), 24 + 2);
    EXPECT_EQ(used, 40 + 2);
}

TEST_F(YContentDataTest, CustomContentWithDrawCallbackHasNoSizeOfItsOwn)
{
    YContentDataRef holder;
    int drawn = 0;
    holder.Edit().SetDrawCallback([&drawn](const YContentDataRef&, YDrawer&, const YRect&) {
        ++drawn;
    });
    holder.Edit().SetBorders(3, 2);
    EXPECT_EQ(Size(holder).width, 0);
    // Here GetSize adds the vertical borders, 2 x 2, while the other measures return a plain 0
    // with the borders left out.
    EXPECT_EQ(Size(holder).height, 4);
    EXPECT_EQ(holder->GetWidthForHeight(holder, drawer, 50), 0);
    EXPECT_EQ(holder->GetHeightForWidth(holder, drawer, 50, nullptr), 0);
    EXPECT_EQ(holder->GetMinimalWidth(holder, drawer), 0);
    EXPECT_EQ(holder->GetMinimalHeight(holder, drawer), 0);
    EXPECT_FALSE(holder->CanWrap(holder));
    holder->Paint(holder, drawer, {0, 0, 9, 9});
    EXPECT_EQ(drawn, 1);
}

TEST_F(YContentDataTest, RichTextMeasuresAddTheBorders)
{
    YContentDataRef holder(std::make_unique<YFakeDocument>());
    holder.Edit().SetBorders(3, 2);
    EXPECT_EQ(Size(holder).width, 76);
    EXPECT_EQ(Size(holder).height, 19);
    int32_t used = 0;
    // Borders of 3 and 2 add 6 to each width and 4 to each height, the used width included: the
    // document's own 50 comes back as 56 and its 30 as 34.
    EXPECT_EQ(holder->GetHeightForWidth(holder, drawer, 100, &used), 34);
    EXPECT_EQ(used, 56);
    EXPECT_EQ(holder->GetMinimalWidth(holder, drawer), 26);
    EXPECT_EQ(holder->GetMinimalHeight(holder, drawer), 19);
}

TEST_F(YContentDataTest, LargeBordersAndUnknownIconKindsAreSafe)
{
    YContentDataRef holder("abcd", &icon, 1);
    holder.Edit().textFlags = 0;
    // These are the ends of the 16-bit range the borders are stored in. Doubling them must happen
    // in a wider type: the width comes to 65590, and the height to -65520, which is returned
    // negative and not clamped to 0.
    holder.Edit().SetBorders(32767, -32768);
    EXPECT_EQ(Size(holder).width, 16 + 40 + 2 * 32767);
    EXPECT_EQ(Size(holder).height, 16 - 2 * 32768);

    // An icon of no known kind is no icon: measured and drawn as the text alone.
    YContentDataRef strange("abcd", &icon, 1);
    strange.Edit().iconKind = 9;
    strange.Edit().SetBorders(0, 0);
    EXPECT_EQ(Size(strange).width, 40);
    EXPECT_EQ(strange.GetIcon(drawer), nullptr);
    strange->Paint(strange, drawer, {0, 0, 99, 49});
    EXPECT_TRUE(drawer.icons.empty());
    ASSERT_EQ(drawer.texts.size(), 1u);
}

TEST_F(YContentDataTest, AlignRect)
{
    // Bits 1, 2, 4 and 8 mean left, right, top and bottom; a direction with no bit is centred, so
    // 40 in 100 starts at 30 and ends at 69. Left and top keep the far edge as it is, which is why
    // 1 spans the full width and 5 the whole rectangle. Right and bottom cut the rectangle to the
    // content's size.
    struct Case {
        uint8_t alignment;
        YRect expected;
    } cases[] = {
        {0, {30, 15, 69, 34}},  {1, {0, 15, 99, 34}},  {2, {60, 15, 99, 34}},
        {4, {30, 0, 69, 49}},   {5, {0, 0, 99, 49}},   {8, {30, 30, 69, 49}},
        {10, {60, 30, 99, 49}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(YAlignRect(c.alignment, {0, 0, 99, 49}, {40, 20})), Str(c.expected))
            << int(c.alignment);
}

TEST_F(YContentDataTest, PaintPlacesTheContentByAlignment)
{
    YContentDataRef holder(&wide, 0);
    holder.Edit().SetBorders(0, 0);
    holder.Edit().alignment = 0;
    holder->Paint(holder, drawer, {0, 0, 99, 49});
    ASSERT_EQ(drawer.icons.size(), 1u);
    EXPECT_EQ(Str(drawer.icons[0].rect), "30,15,69,34");

    holder.Edit().alignment = 1;  // left, centre: the full width stays
    holder->Paint(holder, drawer, {0, 0, 99, 49});
    EXPECT_EQ(Str(drawer.icons[1].rect), "0,15,99,34");

    // The borders come off after the placement; the clip is the given rect and is restored.
    holder.Edit().alignment = 0;
    holder.Edit().SetBorders(2, 3);
    drawer.clip = {-5, -5, 60, 60};
    holder->Paint(holder, drawer, {0, 0, 99, 49});
    // With borders the placed size is 44 x 26, so it lands at 28,12,71,37; taking 2 and 3 off each
    // side gives the same icon rectangle as before.
    EXPECT_EQ(Str(drawer.icons[2].rect), "30,15,69,34");
    // The clip while drawing is the overlap of the old clip and the given rectangle, so painting
    // does not widen a clip set outside.
    EXPECT_EQ(Str(drawer.clipsWhileDrawing[2]), "0,0,60,49");
    EXPECT_EQ(Str(drawer.clip), "-5,-5,60,60");
}

TEST_F(YContentDataTest, PaintSplitsTextAndIconByPosition)
{
    // The icon takes its 16 px at its own edge, the spacing of 4 follows and the text gets what is
    // left. For position 0 over 10 to 106 the icon has 91 to 106, the gap 87 to 90 and the text 10
    // to 86. The other direction is not shrunk: both parts get the full height or width.
    struct Case {
        int position;
        const char* text;
        const char* icon;
    } cases[] = {
        {0, "10,20,86,59", "91,20,106,59"},
        {1, "30,20,106,59", "10,20,25,59"},
        {2, "10,20,106,39", "10,44,106,59"},
        {3, "10,40,106,59", "10,20,106,35"},
    };
    for (const Case& c : cases) {
        YContentDataRef holder = TextAndIcon(c.position);
        holder.Edit().SetBorders(0, 0);
        drawer.texts.clear();
        drawer.icons.clear();
        holder->Paint(holder, drawer, {10, 20, 106, 59});
        ASSERT_EQ(drawer.texts.size(), 1u) << c.position;
        ASSERT_EQ(drawer.icons.size(), 1u) << c.position;
        EXPECT_EQ(Str(drawer.texts[0].rect), c.text) << c.position;
        EXPECT_EQ(Str(drawer.icons[0].rect), c.icon) << c.position;
        EXPECT_EQ(drawer.texts[0].text, "abcd");
    }
    // A position outside 0 to 3 draws neither.
    YContentDataRef odd = TextAndIcon(7);
    drawer.texts.clear();
    drawer.icons.clear();
    odd->Paint(odd, drawer, {10, 20, 106, 59});
    EXPECT_TRUE(drawer.texts.empty());
    EXPECT_TRUE(drawer.icons.empty());
}

TEST_F(YContentDataTest, ColoursAndAlphas)
{
    drawer.colours[0] = {1, 2, 3, 255};
    drawer.colours[5] = {0, 0, 255, 200};
    drawer.stateAlpha = 127;

    YContentDataRef own("x", 0);
    YContentData& data = own.Edit();
    data.colorIndex = -1;
    data.ownColor = {9, 8, 7, 255};
    data.textAlpha = 128;
    own->Paint(own, drawer, {0, 0, 49, 19});
    ASSERT_EQ(drawer.texts.size(), 1u);
    // Text takes the text alpha only; the state alpha of 127 set above does not reach it.
    EXPECT_TRUE((drawer.texts[0].colour == YColor{9, 8, 7, 128}));

    YContentDataRef standard("x", 0);
    standard->Paint(standard, drawer, {0, 0, 49, 19});
    EXPECT_TRUE((drawer.texts[1].colour == YColor{1, 2, 3, 255}));

    // The document gets the own colour, or colour 0 that it replaces by the standard colour.
    YContentDataRef document(std::make_unique<YFakeDocument>());
    document.Edit().colorIndex = -1;
    document.Edit().ownColor = {4, 5, 6, 77};
    document->Paint(document, drawer, {0, 0, 49, 19});
    auto* fake = static_cast<YFakeDocument*>(document->GetDocument());
    EXPECT_TRUE((fake->drawnColour == YColor{4, 5, 6, 77}));
    EXPECT_EQ(fake->drawnFont, -1);
    document.Edit().colorIndex = 2;
    fake = static_cast<YFakeDocument*>(document->GetDocument());
    document->Paint(document, drawer, {0, 0, 49, 19});
    EXPECT_TRUE((fake->drawnColour == YColor{0, 0, 0, 0}));

    // An alpha mask is drawn as a bitmap in its colour, the state alpha folded in.
    YAlphaMask mask;
    mask.Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask.SetCoverage(x, y, 255);
    YContentDataRef masked(&mask, YStdColor::Red, 0);
    masked->Paint(masked, drawer, {0, 0, 9, 9});
    ASSERT_EQ(drawer.icons.size(), 1u);
    // The alpha already sits in the pixels, so the bitmap goes out at 255; passing the state alpha
    // here too would apply it twice.
    EXPECT_EQ(drawer.icons[0].alpha, 255);
    YColor pixel = drawer.icons[0].firstPixel;
    EXPECT_EQ(pixel.R, 255);
    EXPECT_EQ(pixel.B, 0);
    // 255 x (127 + 1) >> 8 = 127 for the icon, then x (200 + 1) >> 8 for the colour, then the
    // mask's full coverage.
    int colourAlpha = (127 * 201) >> 8;
    EXPECT_EQ(pixel.A, (255 * (colourAlpha + 1)) >> 8);

    // A plain bitmap icon gets the icon alpha times the state alpha.
    YContentDataRef plain(&icon, 0);
    plain.Edit().iconAlpha = 200;
    plain->Paint(plain, drawer, {0, 0, 19, 19});
    EXPECT_EQ(drawer.icons[1].alpha, (200 * 128) >> 8);
}

TEST_F(YContentDataTest, TextCallbackIsAskedAtEveryPaint)
{
    int asked = 0;
    YContentDataRef holder("stored", 0);
    holder.Edit().SetTextCallback([&asked](const YContentDataRef&) {
        ++asked;
        return YString("live");
    });
    holder->Paint(holder, drawer, {0, 0, 99, 19});
    holder->Paint(holder, drawer, {0, 0, 99, 19});
    ASSERT_EQ(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[1].text, "live");
    EXPECT_GE(asked, 2);
    EXPECT_EQ(Narrow(holder.GetText()), "live");
    // SetText drops the callback.
    holder.Edit().SetText("plain");
    EXPECT_EQ(Narrow(holder.GetText()), "plain");
}

// ---- sharing ----

struct Counted : YObject {
    static inline int deleted = 0;
    ~Counted() override { ++deleted; }
};

struct CountedContent : YContentObject {
    static inline int live = 0;
    CountedContent() { ++live; }
    // The copy must count itself too: the destructor subtracts one for each object, and with an
    // implicit copy constructor a clone would leave the balance at -1.
    CountedContent(const CountedContent&) : YContentObject() { ++live; }
    ~CountedContent() override { --live; }
    std::unique_ptr<YContentObject> Clone() const override
    {
        return std::make_unique<CountedContent>(*this);
    }
    void Draw(const YContentDataRef&, YDrawer&, const YRect&) override {}
    void GetSize(const YContentDataRef&, YDrawer&, int32_t& w, int32_t& h) override
    {
        w = 7;
        h = 5;
    }
    bool CanWrap(const YContentDataRef&) override { return true; }
    int32_t GetWidthForHeight(const YContentDataRef&, YDrawer&, int32_t) override { return 7; }
    int32_t GetHeightForWidth(const YContentDataRef&, YDrawer&, int32_t, int32_t* used) override
    {
        if (used)
            *used = 7;
        return 5;
    }
    int32_t GetMinimalWidth(const YContentDataRef&, YDrawer&) override { return 3; }
    int32_t GetMinimalHeight(const YContentDataRef&, YDrawer&) override { return 4; }
};

TEST_F(YContentDataTest, HoldersShareUntilOneChanges)
{
    YContentDataRef a("old", 0);
    YContentDataRef b = a;
    EXPECT_TRUE(a.SharesWith(b));
    EXPECT_EQ(a.GetRefCount(), 2);

    auto element = YTestParseXml("<c text=\"new\" font=\"bold\"/>");
    b.LoadFromXml(*element);
    EXPECT_FALSE(a.SharesWith(b));
    EXPECT_EQ(Narrow(a.GetText()), "old");
    EXPECT_EQ(a->font, -1);
    EXPECT_EQ(Narrow(b.GetText()), "new");
    EXPECT_EQ(b->font, int(YStdFont::Bold));
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);

    // Assign shares; releasing the last holder frees the record.
    YContentDataRef c;
    c.Assign(a);
    EXPECT_EQ(a.GetRefCount(), 2);
    // Assigning a holder to itself must not drop its share, or the block could be freed while
    // still in use.
    c.Assign(c);
    EXPECT_EQ(a.GetRefCount(), 2);
    // Release returns the number of holders that remain, here a alone, and leaves c without a
    // block; a second call has nothing to drop and returns 0.
    EXPECT_EQ(c.Release(), 1);
    EXPECT_TRUE(c.IsNull());
    EXPECT_EQ(c.Release(), 0);
    // A holder without a block gets an empty record of its own when it changes.
    c.Edit().SetText("fresh");
    EXPECT_EQ(Narrow(c.GetText()), "fresh");
}

TEST_F(YContentDataTest, CopiesCloneOwnedObjectsAndDocuments)
{
    int documentsBefore = YFakeDocument::live;
    {
        YContentDataRef a;
        a.Edit().SetCustomObject(std::make_unique<CountedContent>());
        YContentDataRef b = a;
        b.MakeUnique();
        EXPECT_EQ(CountedContent::live, 2);
        EXPECT_NE(a->GetCustomObject(), b->GetCustomObject());

        YContentDataRef d(std::make_unique<YFakeDocument>());
        YContentDataRef e = d;
        e.Edit().textAlpha = 1;
        EXPECT_NE(d->GetDocument(), e->GetDocument());
        EXPECT_EQ(YFakeDocument::live, documentsBefore + 2);

        // A borrowed object is shared by the copies and deleted by none.
        CountedContent borrowed;
        YContentDataRef f;
        f.Edit().SetCustomObject(&borrowed, false);
        YContentDataRef g = f;
        g.MakeUnique();
        EXPECT_EQ(g->GetCustomObject(), &borrowed);
    }
    EXPECT_EQ(CountedContent::live, 0);
    EXPECT_EQ(YFakeDocument::live, documentsBefore);
}

TEST_F(YContentDataTest, OwnedAttachmentIsFreedOnceWhateverTheOrder)
{
    // Starts sorted because next_permutation stops after the last order in sequence; only from
    // here does it cover all six.
    std::vector<int> order = {0, 1, 2};
    do {
        Counted::deleted = 0;
        std::vector<std::unique_ptr<YContentDataRef>> holders;
        holders.push_back(std::make_unique<YContentDataRef>("a", 0));
        holders[0]->Edit().SetAttachment(2, new Counted);
        holders.push_back(std::make_unique<YContentDataRef>(*holders[0]));
        holders[1]->Edit().textAlpha = 3;  // a copy of its own
        holders.push_back(std::make_unique<YContentDataRef>(*holders[1]));
        holders[2]->Edit().font = 2;  // and another
        // Unlike documents and owned custom objects, the attachment is not cloned: the three
        // separate records point to one object, which has to live until the last of them goes.
        EXPECT_EQ(holders[0]->Get().GetAttachment(), holders[2]->Get().GetAttachment());
        for (size_t i = 0; i < order.size(); ++i) {
            holders[size_t(order[i])].reset();
            EXPECT_EQ(Counted::deleted, i + 1 == order.size() ? 1 : 0);
        }
    } while (std::next_permutation(order.begin(), order.end()));

    // Clear lets go of the record's share.
    Counted::deleted = 0;
    YContentDataRef lone("a", 0);
    lone.Edit().SetAttachment(2, new Counted);
    lone.Edit().Clear();
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_EQ(lone->GetAttachment(), nullptr);
}

TEST_F(YContentDataTest, ReplaceContentLeavesOtherHoldersAsTheyWere)
{
    YTestWindows windows;
    YControl window(nullptr, "window");
    auto* control = new YControlContent(&window, "c", YContentDataRef("one", 0x18));
    int changed = 0;
    struct Watch : YControlContent {
        using YControlContent::YControlContent;
        // OnContentChanged writes through this pointer, so it has to be set before the content is
        // changed.
        int* changed = nullptr;
        void OnContentChanged(YContentDataRef*) override { ++*changed; }
    };
    auto* watched = new Watch(&window, "w", YContentDataRef());
    watched->changed = &changed;

    YContentDataRef shared("two", 0x18);
    YContentDataRef other = shared;
    control->ReplaceContent(shared);
    EXPECT_EQ(other->textFlags, 0x18);
    EXPECT_EQ(shared->textFlags, 0x18);
    YContentDataRef shown = control->GetContent();
    // ReplaceContent clears 0x10 in the control's own copy, 0x18 becoming 0x08, while the caller's
    // block, still held by shared and other, keeps both bits.
    EXPECT_EQ(shown->textFlags, 0x08);
    EXPECT_EQ(Narrow(shown.GetText()), "two");

    // SetContent shares the block as it is and tells the control.
    watched->SetContent(shared);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(watched->GetContent().SharesWith(shared));
    EXPECT_EQ(watched->GetContentRefPtr()->GetRefCount(), shared.GetRefCount());

    // A holder without a block leaves the control an empty record, never none.
    YContentDataRef none;
    none.Release();
    watched->SetContent(none);
    EXPECT_FALSE(watched->GetContent().IsNull());
    EXPECT_TRUE(watched->GetContent()->IsEmpty(watched->GetContent()));
}

TEST_F(YContentDataTest, HoldersAreCopiedAndReleasedOnManyThreads)
{
    YContentDataRef shared("shared", 0);
    std::vector<std::thread> threads;
    // t is captured by value because it changes while the threads run; shared is captured by
    // reference and has to outlive them, which the joins ensure.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 2000; ++i) {
                YContentDataRef copy = shared;
                YContentDataRef other;
                other.Assign(copy);
                if (i % 100 == t)
                    other.Edit().font = t;  // a copy of its own, the shared block unchanged
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // A lost increment or decrement would leave another count here, or would have freed the block
    // early.
    EXPECT_EQ(shared.GetRefCount(), 1);
    EXPECT_EQ(shared->font, -1);
}

// ---- XML ----

TEST_F(YContentDataTest, XmlAttributes)
{
    YContentDataRef holder("keep", 0x18);
    auto alignmentMissing = YTestParseXml("<c font=\"italic\"/>");
    holder.LoadFromXml(*alignmentMissing);
    EXPECT_EQ(Narrow(holder.GetText()), "keep");
    EXPECT_EQ(holder->font, int(YStdFont::Italic));
    // A missing attribute leaves the value alone, here the 5 the holder was built with; an empty
    // one, as below, sets 0, which is centred.
    EXPECT_EQ(holder->alignment, 5);

    auto empty = YTestParseXml("<c alignment=\"\"/>");
    holder.LoadFromXml(*empty);
    EXPECT_EQ(holder->alignment, 0);
    // Names are matched without regard to case and their bits joined, 2 + 8 = 10. The number is
    // read up to the first character that is no digit, so 7x gives 7.
    auto named = YTestParseXml("<c alignment=\"RIGHT,bottom\" spacebetweentextandbitmap=\"7x\"/>");
    holder.LoadFromXml(*named);
    EXPECT_EQ(holder->alignment, 10);
    EXPECT_EQ(holder->spacing, 7);

    // An unknown name throws; what was read before it stays, what follows is not read.
    auto bad = YTestParseXml("<c text=\"t\" alignment=\"middle\" borderx=\"9\"/>");
    EXPECT_YEXCEPTION(holder.LoadFromXml(*bad), "Invalid YAlignment identifier to parse (middle).",
                      0);
    // Text is read before the alignment and borderx after it, so the record is left half filled
    // when the exception leaves.
    EXPECT_EQ(Narrow(holder.GetText()), "t");
    EXPECT_EQ(holder->borderX, 0);

    // Icon and bitmap names; an unknown name is index 0.
    auto icon = YTestParseXml("<c icon=\"help\" bitmap=\"notice\"/>");
    holder.LoadFromXml(*icon);
    EXPECT_EQ(holder->iconKind, YContentData::kIconStdIcon);
    EXPECT_EQ(holder->GetIconIndex(), int(YStdIcon::Help));
    auto bitmap = YTestParseXml("<c bitmap=\"Notice\"/>");
    holder.LoadFromXml(*bitmap);
    EXPECT_EQ(holder->iconKind, YContentData::kIconStdBitmap);
    EXPECT_EQ(holder->GetIconIndex(), int(YStdBitmap::Notice));
    auto unknown = YTestParseXml("<c icon=\"nosuchicon\"/>");
    holder.LoadFromXml(*unknown);
    EXPECT_EQ(holder->GetIconIndex(), 0);
    EXPECT_TRUE(holder->flags & YContentData::kIcon);
}

TEST_F(YContentDataTest, BordersFromXmlNeedOwnBorders)
{
    YContentDataRef holder("abcd", 0);
    drawer.metrics[size_t(YStdMetric::XBorderInYContent)] = 1;
    YSize before = Size(holder);
    auto element = YTestParseXml("<c borderx=\"10\" bordery=\"70000\"/>");
    holder.LoadFromXml(*element);
    EXPECT_EQ(Size(holder).width, before.width);
    EXPECT_EQ(Size(holder).height, before.height);
    // Stored in 16 bits; they apply once the record has own borders.
    EXPECT_EQ(holder->borderY, int16_t(70000));
    holder.Edit().flags |= YContentData::kOwnBorders;
    // The own border of 10 per side now replaces the metric of 1: 40 + 20 = 60 instead of 42.
    EXPECT_EQ(Size(holder).width, 40 + 20);
}

TEST_F(YContentDataTest, StmlKeepsTheSingleLineBit)
{
    YContentDataRef holder("plain", 0x18);
    auto element = YTestParseXml("<c stml=\"&lt;b&gt;rich\" text=\"ignored\" font=\"small\"/>");
    holder.LoadFromXml(*element);
    auto* document = static_cast<YFakeDocument*>(holder->GetDocument());
    ASSERT_NE(document, nullptr);
    // The single line bit has moved from the text flags into the document: 0x18 loses 0x10 and
    // leaves 8.
    EXPECT_TRUE(document->singleLine);
    EXPECT_EQ(document->parsed, "<b>rich");
    EXPECT_EQ(holder->textFlags, 8);
    // The flags equal kDocument alone, so neither the former text nor the text attribute is kept,
    // while the font attribute is still read.
    EXPECT_EQ(holder->flags, YContentData::kDocument);
    EXPECT_EQ(holder->font, int(YStdFont::Small));
    EXPECT_FALSE(holder->CanWrap(holder));
    EXPECT_FALSE(holder->IsEmpty(holder));

    YContentDataRef wrapping("plain", 0);
    wrapping.Edit().SetSTML("x");
    EXPECT_FALSE(static_cast<YFakeDocument*>(wrapping->GetDocument())->singleLine);
}

} // namespace
