// The randomiser: which pool is bred, how many parents, the mixture the target receives, the
// crossover's guarantees and frequencies, and the "Random" caption button.
#include "core/YRandom.h"
#include "core/YSystemText.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetRandomizer.h"
#include "tests/presets/YPresetTestSupport.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YCaptionButton.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Manager = YPresetManagerT<YTestPresetTarget>;

// n presets, each carrying a unique attribute u<tag><i> and a unique child own<tag><i>.
std::string Presets(const std::string& tag, int n)
{
    // An n of 0 gives an empty string. The unique names matter: no two presets share an attribute
    // or child, so a crossover can neither pair nor overwrite them, and each trace in a mixture
    // points to one source.
    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string id = tag + std::to_string(i);
        text += "<preset name=\"" + id + "\" u" + id + "=\"1\"><own" + id + "/></preset>";
    }
    return text;
}

// The name and contents go in unescaped, so contents must already be well-formed elements; calls
// can be nested to build subfolders.
std::string Folder(const std::string& name, const std::string& contents)
{
    return "<Directory Name=\"" + name + "\">" + contents + "</Directory>";
}

// The tags (first letters after "u") of the unique attributes in a mixture.
std::set<std::string> Sources(YXMLItem& mixture)
{
    // A set, because a preset that gave both its attribute and its child must count once: "ud0"
    // and "ownd0" both become "d0".
    std::set<std::string> sources;
    for (const YAttribute* attribute : mixture.GetAttributes()) {
        const std::string name = YToSystemText(attribute->name);
        if (name.size() > 1 && name[0] == 'u')
            sources.insert(name.substr(1));
    }
    for (const YXMLItem* child : mixture.GetChildren()) {
        const std::string name = YToSystemText(child->name);
        // Other children, such as the ActivePreset marker that the manager adds, do not begin with
        // "own" and so are left out.
        if (name.rfind("own", 0) == 0)
            sources.insert(name.substr(3));
    }
    return sources;
}

// Each test writes a preset file into the sandbox, calls Randomize and reads what the recording
// target was handed. The id "ytest" must match the file and root element names in WriteFile.
class RandomizerTest : public ::testing::Test {
protected:
    RandomizerTest()
    {
        manager.SetId("ytest");
        manager.SetTarget(&target);
        box.MakeDirectory("home/.local");
        box.MakeDirectory("home/.local/share");
    }
    void WriteFile(const std::string& contents)
    {
        box.WriteFile("home/.local/share/ytestpresets.xml", "<ytestpresetspresets>" + contents +
                                                                "</ytestpresetspresets>");
    }
    // Parses a new copy at each call, so pointers into it last only as long as the returned owner.
    // At least one preset must have been recorded, since back() on an empty vector is undefined.
    std::unique_ptr<YXMLItem> LastMixture() { return ParseXML(target.loaded.back()); }

    YHeadlessFixture gui;
    YTestSandbox box;
    YTestPresetTarget target;
    // Declared last and so destroyed first, while the target it points to still exists.
    Manager manager;
};

} // namespace

TEST(YPresetRandomizer, ParentsGrowWithThePool)
{
    struct Case {
        int count;
        bool multi;
        int parents;
    };
    // The single pool steps just after the cubes 8, 27, 64 and 125: 27 presets give 2 parents, 28
    // give 3, and 5 is the cap. The multi pool gives half the count rounded down, capped at 8: 5
    // gives 2, and 20 gives 8.
    const Case cases[] = {
        {2, false, 1},  {8, false, 1},  {9, false, 2},  {27, false, 2},  {28, false, 3},
        {64, false, 3}, {65, false, 4}, {125, false, 4}, {126, false, 5}, {5000, false, 5},
        {2, true, 1},   {5, true, 2},   {16, true, 8},   {20, true, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YRandomizerParents(c.count, c.multi), c.parents)
            << c.count << (c.multi ? " multi" : "");
}

TEST_F(RandomizerTest, ThePoolIsChosenByTheTopLevelFolders)
{
    // No folder of its own: every preset, subfolders included, and the first draw picks the
    // first parent.
    WriteFile(Presets("d", 2) + Folder("Other", Folder("Randomizer", Presets("n", 2))));
    // The test draws the first number itself, then seeds again so that Randomize starts from the
    // same number. In document order the pool is d0 d1 n0 n1, so a draw of 3 means n1.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        YRandomSeed(seed);
        const int first = YRandomNext() % 4;
        YRandomSeed(seed);
        // All four presets count, because the "Randomizer" folder lies inside "Other" and only a
        // top-level one makes a pool.
        EXPECT_EQ(manager.Randomize(), 4);
        const std::string expected = first < 2 ? "d" + std::to_string(first)
                                               : "n" + std::to_string(first - 2);
        // This holds for each seed, not just on average: the first parent's unique attribute has
        // no counterpart in the other parent, so the crossover leaves it in place.
        EXPECT_TRUE(Sources(*LastMixture()).count(expected)) << "seed " << seed;
    }

    // Only "Randomizer Multi": always that pool, the count squared.
    WriteFile(Presets("d", 3) + Folder("randomizer multi", Presets("m", 4)));
    // The folder is written in lower case here, so its name has to be matched without regard to
    // case. The d presets in the root must never show up in a mixture.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        YRandomSeed(seed);
        EXPECT_EQ(manager.Randomize(), 16);
        for (const std::string& source : Sources(*LastMixture()))
            EXPECT_EQ(source[0], 'm');
    }

    // Both: the coin decides, heads for the multi pool.
    WriteFile(Presets("d", 2) + Folder("Randomizer", Presets("r", 3)) +
              Folder("Randomizer Multi", Presets("m", 4)));
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        YRandomSeed(seed);
        // The coin is the low bit of the first draw after seeding, so a further draw placed before
        // it in Randomize would break this prediction.
        const bool heads = (YRandomNext() & 1) != 0;
        YRandomSeed(seed);
        const int result = manager.Randomize();
        // The multi pool reports 4 squared, 16, and the plain pool its count, 3, so the result
        // alone tells which pool was used.
        EXPECT_EQ(result, heads ? 16 : 3) << "seed " << seed;
        seen.insert(result);
        for (const std::string& source : Sources(*LastMixture()))
            EXPECT_EQ(source[0], heads ? 'm' : 'r');
    }
    // Makes sure that the 40 seeds reached both pools; otherwise one branch could go untested.
    EXPECT_EQ(seen, (std::set<int>{3, 16}));
}

TEST_F(RandomizerTest, PoolsOfFewerThanTwoApplyNothing)
{
    for (const std::string& contents :
         {Folder("Randomizer Multi", ""), Folder("Randomizer Multi", Presets("m", 1)),
          Presets("d", 1), std::string()}) {
        WriteFile(contents);
        EXPECT_EQ(manager.Randomize(), 0);
    }
    // The target records a preset before it refuses one, so an empty list means that it was not
    // given any.
    EXPECT_TRUE(target.loaded.empty());
}

TEST_F(RandomizerTest, TheTargetGetsTheMixtureMarkedAndEachPresetOnce)
{
    WriteFile(Presets("d", 2));
    int bothUsed = 0;
    const int runs = 400;
    for (uint32_t seed = 1; seed <= runs; ++seed) {
        YRandomSeed(seed);
        ASSERT_EQ(manager.Randomize(), 2);
        // Held in a variable because marker points into this document.
        auto mixture = LastMixture();
        EXPECT_EQ(mixture->name, YString("preset"));
        YXMLItem* marker = mixture->FindSubItem("ActivePreset");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetAttribute("Edit", ""), YString("1"));
        // Adds 1 when traces of both presets are present. The second parent's attribute and child
        // each arrive with odds of one half, so at least one does in 1 - 1/4 = 3/4 of the runs.
        bothUsed += Sources(*mixture).size() == 2;
    }
    // The second parent is the other preset: its attribute or its child arrives in 3 of 4 runs.
    // Drawing a preset twice would halve that.
    EXPECT_GT(bothUsed, runs * 65 / 100);
    // With 400 runs about 300 are expected and the bounds are 260 and 340. The seeds are fixed, so
    // the count is the same at each execution.
    EXPECT_LT(bothUsed, runs * 85 / 100);
}

TEST_F(RandomizerTest, PackedPresetsAreUnpackedAndARefusalRaisesNothing)
{
    // The outer element only gives the parser a single root; its packed children are written out
    // one by one, and WriteFile wraps them in the real root.
    auto document = ParseXML("<p>" + Presets("d", 3) + "</p>");
    YCompressPresets(document.get());
    std::string packed;
    for (YXMLItem* preset : document->GetChildren())
        packed += ToText(*preset);
    WriteFile(packed);

    int events = 0;
    // A local class cannot use the function's local variables, so the counter reaches events
    // through a pointer, which must be set before the first event.
    struct Counter : YEventTarget {
        int* count;
        static void On(YEventTarget* t, const YOnNotifyParams*) { ++*static_cast<Counter*>(t)->count; }
    } counter;
    counter.count = &events;
    manager.GetChangeEvent().Connect(&counter, &Counter::On);

    YRandomSeed(5);
    EXPECT_EQ(manager.Randomize(), 3);
    EXPECT_FALSE(LastMixture()->HasAttribute("compressed"));
    EXPECT_FALSE(Sources(*LastMixture()).empty());
    const int index = manager.GetCurrentPresetIndex();

    target.refuses = true;
    EXPECT_EQ(manager.Randomize(), 0);
    // Pending events are delivered after both the accepted and the refused run, so the one event
    // expected is that of the accepted run.
    gui.windows->ProcessEvents();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(manager.GetCurrentPresetIndex(), index);

    target.refuses = false;
    target.throws = true;
    // An exception from the target has to pass through Randomize to the caller instead of turning
    // into a result of 0.
    EXPECT_THROW(manager.Randomize(), YException);
}

TEST(YPresetCrossover, KeepsAsOwnAndPairsSameNamedChildrenInOrder)
{
    // These are guarantees rather than odds, so they are checked for each of 200 seeds. Both
    // presets are parsed anew each time because the crossover changes both.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        YRandomSeed(seed);
        auto a = ParseXML(R"(<preset name="A" only="a"><Envelope><Point i="a0"/><Point i="a1"/>)"
                          R"(<Point i="a2"/><Point i="a3"/></Envelope><Solo/></preset>)");
        auto b = ParseXML(R"(<preset name="B" extra="b"><Envelope><Point i="b0"/><Point i="b1"/>)"
                          R"(<Point i="b2"/><Point i="b3"/><Point i="b4"/><Point i="b5"/></Envelope></preset>)");
        YCrossoverPreset(a.get(), b.get(), true);

        EXPECT_EQ(a->GetAttribute("only", ""), YString("a"));
        ASSERT_NE(a->FindSubItem("Solo"), nullptr);
        YXMLItem* envelope = a->FindSubItem("Envelope");
        ASSERT_NE(envelope, nullptr);
        const int points = envelope->GetChildCount();
        // The four points of A pair with b0 to b3 and always leave one each; b4 and b5 have no
        // partner and may each be added or not, which gives 4 to 6.
        ASSERT_GE(points, 4);
        ASSERT_LE(points, 6);
        for (int k = 0; k < points; ++k) {
            const std::string i = YToSystemText(envelope->GetChild(k)->GetAttribute("i", ""));
            // Point k comes from position k of either parent, so pairing goes by order. When b4 is
            // not taken, b5 can stand at position 4.
            if (k < 4)
                EXPECT_TRUE(i == "a" + std::to_string(k) || i == "b" + std::to_string(k)) << i;
            else
                EXPECT_TRUE(i == "b4" || i == "b5") << i;
        }
        const std::string name = YToSystemText(a->GetAttribute("name", ""));
        EXPECT_TRUE(name == "A" || name == "B");
        // B lost its matched child.
        EXPECT_EQ(b->FindSubItem("Envelope"), nullptr);
    }
}

TEST(YPresetCrossover, OutcomesFollowTheirOdds)
{
    // With 10000 runs the standard deviation of a share is at most 0.005, so the tolerance of 0.02
    // is at least four deviations wide.
    const int runs = 10000;
    int kept = 0, replaced = 0, recursed = 0, childTaken = 0, attributeTaken = 0;
    YRandomSeed(2024);
    for (int run = 0; run < runs; ++run) {
        auto a = ParseXML(R"(<preset><x own="a"/></preset>)");
        std::string bx = "<x";
        for (int k = 0; k < 20; ++k)
            bx += " b" + std::to_string(k) + "=\"1\"";
        bx += "><g><gg/></g></x>";
        auto b = ParseXML("<preset battr=\"1\">" + bx + "<unmatched/></preset>");
        YCrossoverPreset(a.get(), b.get(), true);

        YXMLItem* x = a->FindSubItem("x");
        YXMLItem* g = x->FindSubItem("g");
        // If a recursion brought g together with gg at odds of one half, this share would rise
        // from 1/8 to 1/8 + 3/8 = 1/2.
        if (g && g->FindSubItem("gg"))
            ++replaced;  // only a deep copy brings the grandchild
        else if (x->GetAttributes().GetCount() == 1)
            ++kept;      // a recursion takes none of 20 attributes once in a million
        else
            ++recursed;
        childTaken += a->FindSubItem("unmatched") != nullptr;
        attributeTaken += a->HasAttribute("battr");
    }
    EXPECT_NEAR(double(kept) / runs, 1.0 / 8, 0.02);
    EXPECT_NEAR(double(replaced) / runs, 1.0 / 8, 0.02);
    EXPECT_NEAR(double(recursed) / runs, 6.0 / 8, 0.02);
    EXPECT_NEAR(double(childTaken) / runs, 0.5, 0.02);
    EXPECT_NEAR(double(attributeTaken) / runs, 0.5, 0.02);
}

TEST(YPresetCrossover, WithoutRecursionMatchedChildrenOnlyStayOrAreReplaced)
{
    YRandomSeed(7);
    for (int run = 0; run < 200; ++run) {
        auto a = ParseXML(R"(<preset><x own="a"/></preset>)");
        auto b = ParseXML(R"(<preset><x other="b"><g/></x></preset>)");
        YCrossoverPreset(a.get(), b.get(), false);
        YXMLItem* x = a->FindSubItem("x");
        // An x holding both "own" and "other" would be a blend made by recursion; it meets neither
        // condition and fails.
        const bool asBefore = x->GetAttributes().GetCount() == 1 && x->HasAttribute("own");
        const bool copied = x->HasAttribute("other") && x->FindSubItem("g") && !x->HasAttribute("own");
        EXPECT_TRUE(asBefore || copied);
    }
}

TEST_F(RandomizerTest, TheRandomButtonIsAddedAndConnected)
{
    YControl window(nullptr, "editor");
    manager.AddRandomButton(&window);
    YCaptionButton* button = manager.GetLastCaptionButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStateKey(), YString("Random"));
    EXPECT_EQ(button->GetContent().GetText(), YString("Random"));
    EXPECT_TRUE(button->GetFlag(YCaptionButton::Separated));
    EXPECT_EQ(button->GetHelp(),
              YString("<name>Random button</name> generates random settings using existing presets."));
    EXPECT_EQ(button->GetItemEvent().GetHandlerCount(), 1);

    // A press applies one mixture.
    WriteFile(Presets("d", 3));
    // Raises the event directly, so the window need not be shown. The connected handler alone must
    // lead to one mixture at the target.
    button->GetItemEvent().Call(YOnItemParams<YCaptionButton*>{nullptr, &window, button});
    EXPECT_EQ(target.loaded.size(), 1u);
}
