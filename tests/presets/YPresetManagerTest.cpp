// The preset manager over a recording target: the file's name and place, applying, stepping and
// random choice, and what a refused or failing preset leaves behind.
#include "core/YRandom.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetsFile.h"
#include "tests/presets/YPresetTestSupport.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

namespace {

using Manager = YPresetManagerT<YTestPresetTarget>;

// A sandboxed user with a "ytest" manager over a recording target, the GUI singleton on the
// headless backend, and a created window as the owner control when a test sets it.
class PresetManagerTest : public ::testing::Test {
protected:
    PresetManagerTest() : window(nullptr, "owner")
    {
        // The id decides the file name: "ytest" leads to ytestpresets.xml, the name FileRelative()
        // uses.
        manager.SetId("ytest");
        manager.SetTarget(&target);
        manager.GetChangeEvent().Connect(&changes, &YPresetChangeCounter::OnChange);
        gui.MakeNative(&window, 0, 0, 60, 40);
        window.SetFlag(YControlFlag::WindowCreated, true);
    }

    // Relative to the sandbox. It has to match the path the manager works out for itself, which
    // the first test checks.
    std::string FileRelative() const { return "home/.local/share/ytestpresets.xml"; }
    void WriteFile(const std::string& contents)
    {
        box.MakeDirectory("home/.local");
        box.MakeDirectory("home/.local/share");
        box.WriteFile(FileRelative(), contents);
    }
    // A file of count presets named p0, p1, ... (the last two in a folder).
    void WritePresets(int count)
    {
        std::string text = "<ytestpresetspresets>";
        for (int i = 0; i < count; ++i) {
            // With count 3, p0 is at the top and p1 and p2 are in F. With count 1 the test value
            // is -1, which i never reaches, so no folder is opened, in step with the closing tag
            // below.
            if (i == count - 2)
                text += "<Directory Name=\"F\">";
            text += "<preset name=\"p" + std::to_string(i) + "\"/>";
        }
        if (count >= 2)
            text += "</Directory>";
        WriteFile(text + "</ytestpresetspresets>");
    }
    // The name of the preset the target received last.
    std::string LastApplied() const
    {
        // back() on an empty vector is undefined, so "nothing applied yet" is answered with an
        // empty name.
        if (target.loaded.empty())
            return "";
        return YToSystemText(ParseXML(target.loaded.back())->GetAttribute("name", ""));
    }
    // Change events are queued and reach the counter only when the loop runs. The count is a
    // running total that is not reset here, so later checks in a test include the earlier events.
    int Deliver()
    {
        gui.windows->ProcessEvents();
        return changes.count;
    }

    YHeadlessFixture gui;
    YTestSandbox box;  // after the fixture, whose application keeps a sandbox of its own
    YControl window;
    YTestPresetTarget target;
    YPresetChangeCounter changes;
    // Declared last and so destroyed first, while the target, the counter and the window it was
    // given pointers to still exist.
    Manager manager;
};

} // namespace

TEST_F(PresetManagerTest, FileNameAndPathFollowTheId)
{
    EXPECT_EQ(manager.GetPresetsFileName(), YString("ytestpresets.xml"));
    EXPECT_EQ(YToSystemText(manager.GetPresetsPath()), box.Path(FileRelative()));
    // These values hold before any setter for them was called, so they are the defaults.
    EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
    EXPECT_EQ(manager.GetExchangeInterval(), 7);
    EXPECT_TRUE(manager.GetExchangeURL().IsEmpty());
}

TEST_F(PresetManagerTest, StepPresetWrapsAroundTheCollectedPresets)
{
    struct Case {
        int count;
        int index;
        int delta;
        int expected;
    };
    // The result is the index plus the delta, wrapped into 0 to count-1, also from a start outside
    // that range. For 3 presets, -1-1 = -2 wraps to 1, where a plain C++ remainder would give -2;
    // 7+1 = 8 gives 2. For 4 presets, -1000 is a multiple of 4 and ends at 0.
    const Case cases[] = {
        {5, 0, -1, 4},     {5, 4, 1, 0},  {3, -1, -1, 1}, {3, 7, 1, 2},
        {4, 0, -1000, 0},  {4, 2, 1, 3},  {1, 0, 1, 0},   {1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " presets, index " << c.index << ", delta "
                                        << c.delta);
        // The same manager gets a file of another size in each case, so a step has to work with
        // the current file and not with presets kept from an earlier one.
        WritePresets(c.count);
        manager.SetCurrentPresetIndex(c.index);
        EXPECT_TRUE(manager.StepPreset(nullptr, c.delta));
        EXPECT_EQ(manager.GetCurrentPresetIndex(), c.expected);
        // Presets are counted in document order straight through folders: of five, index 4 is p4,
        // the second one inside F.
        EXPECT_EQ(LastApplied(), "p" + std::to_string(c.expected));
    }
}

TEST_F(PresetManagerTest, NextPreviousAndRandomReapplyALonePreset)
{
    WritePresets(1);
    YOnItemParams<YCaptionButton*> click{nullptr, &window, nullptr};
    Manager::OnNextPreset(&manager, &click);
    Manager::OnPreviousPreset(&manager, &click);
    YRandomSeed(99);
    EXPECT_TRUE(manager.RandomPreset(&window));
    // Stepping by one either way in a list of one comes back to index 0, and the preset is still
    // loaded again each time.
    EXPECT_EQ(target.loaded.size(), 3u);
    EXPECT_EQ(LastApplied(), "p0");
    EXPECT_EQ(target.controls, (std::vector<YControl*>{&window, &window, &window}));
    EXPECT_EQ(Deliver(), 3);
}

TEST_F(PresetManagerTest, RandomPresetTakesOneDrawModuloTheCount)
{
    WritePresets(7);
    for (uint32_t seed : {1u, 2u, 3u, 40u, 500u}) {
        YRandomSeed(seed);
        const int expected = YRandomNext() % 7;
        // The same seed is set twice, so the draw made by the test and the one made by the manager
        // are the same number. An extra draw before the choice inside RandomPreset would shift the
        // sequence and break the match.
        YRandomSeed(seed);
        EXPECT_TRUE(manager.RandomPreset(nullptr));
        EXPECT_EQ(manager.GetCurrentPresetIndex(), expected);
        EXPECT_EQ(LastApplied(), "p" + std::to_string(expected));
    }
}

TEST_F(PresetManagerTest, WithoutUsablePresetsNothingChanges)
{
    struct Case {
        const char* what;
        const char* contents;  // null: no file
    };
    // The case without a file has to come first, because the others leave their file behind for
    // the next one.
    const Case cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"not XML", "\x01\x02 this is not markup"},
        {"no presets", "<ytestpresetspresets><Directory Name=\"empty\"/></ytestpresetspresets>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.contents)
            WriteFile(c.contents);
        // An index other than 0 is used so that a reset to the start would be noticed.
        manager.SetCurrentPresetIndex(2);
        EXPECT_FALSE(manager.StepPreset(nullptr, 1));
        EXPECT_FALSE(manager.RandomPreset(nullptr));
        EXPECT_EQ(manager.Randomize(), 0);
        EXPECT_EQ(manager.GetCurrentPresetIndex(), 2);
    }
    // A folder where the file should be cannot be read either.
    box.MakeDirectory(FileRelative() + ".d");
    std::filesystem::remove(box.Path(FileRelative()));
    // The folder is made under another name and then renamed, because the last case's file held
    // the real name until it was removed.
    std::filesystem::rename(box.Path(FileRelative() + ".d"), box.Path(FileRelative()));
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
    EXPECT_TRUE(target.loaded.empty());
    // One delivery at the end covers all the attempts above: none of them may have queued an
    // event.
    EXPECT_EQ(Deliver(), 0);
}

TEST_F(PresetManagerTest, AnAppliedPresetRaisesTheEventThroughTheGUIAndRelaysTheOwner)
{
    WritePresets(3);
    manager.SetOwnerControl(&window);
    // Cleared first, so that finding it set after the step shows that applying the preset reached
    // the owner control.
    window.SetFlag(YControlFlag::Arranged, false);
    EXPECT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_TRUE(window.GetFlag(YControlFlag::Arranged));
    // Queued on the GUI singleton, delivered by its loop.
    EXPECT_EQ(manager.GetChangeEvent().GetQueuedCount(), 1);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(Deliver(), 1);
    EXPECT_EQ(changes.sender, &target);

    // Without an owner control only the event.
    manager.SetOwnerControl(nullptr);
    window.SetFlag(YControlFlag::Arranged, false);
    EXPECT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_FALSE(window.GetFlag(YControlFlag::Arranged));
    // Two is the running total: one event from the step with an owner and one from the step
    // without.
    EXPECT_EQ(Deliver(), 2);
}

TEST_F(PresetManagerTest, ARefusedPresetStillMovesTheIndexButRaisesNothing)
{
    WritePresets(3);
    manager.SetOwnerControl(&window);
    target.refuses = true;
    window.SetFlag(YControlFlag::Arranged, false);
    // True even though the target refuses: a step reports that it found a preset to try.
    // ApplyPreset, called directly below, is the one that returns false for a refusal.
    EXPECT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(manager.GetCurrentPresetIndex(), 1);
    EXPECT_FALSE(window.GetFlag(YControlFlag::Arranged));
    EXPECT_EQ(Deliver(), 0);

    YXMLItem preset;
    preset.name = "preset";
    EXPECT_FALSE(manager.ApplyPreset(&preset, nullptr));
    EXPECT_EQ(Deliver(), 0);
}

TEST_F(PresetManagerTest, APackedPresetIsAppliedPlainAndFailuresReachTheCaller)
{
    auto document = ParseXML(R"(<d><preset name="packed" value="12"><Point x="3"/></preset></d>)");
    // Taken before the packing, which changes the document in place.
    const std::string plain = ToText(*document->GetChild(0));
    YCompressPresets(document.get());
    YXMLItem* packed = document->GetChild(0);
    // The preset is still unpacked with the attribute at "0", so its value does not decide whether
    // unpacking happens.
    packed->SetAttribute("compressed", "0");
    EXPECT_TRUE(manager.ApplyPreset(packed, nullptr));
    EXPECT_EQ(target.loaded.back(), plain);

    // A text that cannot be unpacked leaves ApplyPreset as an exception, not as a false result.
    packed->text = "78DA00";
    EXPECT_THROW(manager.ApplyPreset(packed, nullptr), YException);

    WritePresets(2);
    target.throws = true;
    EXPECT_THROW(manager.StepPreset(nullptr, 1), YException);
    // When the target throws, the index stays at 0, unlike after a refusal, where it moves on.
    EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
    // The one event belongs to the successful ApplyPreset at the start; neither exception raised
    // another.
    EXPECT_EQ(Deliver(), 1);
}
