// The signal generator's settings in XML: round trips, what is left out, limits on hostile stored
// values, the custom sample's exact size; and its preset hooks with the name prompt and the lock.
#include "core/YException.h"
#include "editors/YSignalGenerator.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "ui/YControlContent.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/editors/YSignalGeneratorTestSupport.h"
#include "tests/support/YTestXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// A generator with every stage and operation set.
void SetEverything(YSignalGenerator& g)
{
    // A fractional position blends two neighbouring shape tables, here 7 and 8 with 0.3 of the way
    // towards 8, so a position rounded on its way through the XML would change the output.
    g.shapePosition = 7.3;
    g.smoothness = 0.25;
    g.envelopeDepth = 0.4;
    auto* p = new YEnvelopePoint(0.6, 0.3);
    p->c = 0.5;
    // This is the one point here that is given a type, and RoundTripOfEveryStage looks for it in
    // the written text under the name Stairs.
    p->Type = 7;
    p->SmoothingType = 1;
    p->flags = 0;
    p->SmoothX1 = 0.2;
    p->SmoothX2 = 0.7;
    AddPoint(g.envelope, p);
    g.envelope.DrawingMode = true;
    g.envelope.SnapToGridY = true;
    g.envelope.Normalize();
    g.stepItemCount = 5;
    // The items run -0.5, -0.3, -0.1, 0.1, 0.3. They stay inside -1 to 1 because Load limits items
    // to that range, and a limited value would not survive the round trip.
    for (int i = 0; i < 5; ++i)
        g.stepItems[i] = 0.2f * float(i) - 0.5f;
    g.stepDepth = 0.6;
    // The sine argument stops just short of 6 radians, less than a full turn, so the cycle does
    // not close on itself. The peak of 0.8 stays within the limits Load puts on decoded samples.
    for (int j = 0; j < kTableLength; ++j)
        g.customSample[j] = float(0.8 * std::sin(6.0 * j / kTableLength));
    g.hasCustomSample = true;
    g.customDepth = 0.3;
    YSignalGenerator::Operations& o = g.operations;
    o.Skew = 0.3;
    o.FullSkew = -0.2;
    o.Halve = 0.1;
    // Index n belongs to harmonic n + 2, so Harmonic[0] is stored as Harmonic2. The levels start
    // at -0.25 and rise by 0.1, which gives both signs; the phases start at 0.05 and stay
    // positive.
    for (int n = 0; n < YSignalGenerator::kOperationHarmonics; ++n) {
        o.Harmonic[n] = 0.1 * (n + 1) - 0.35;
        o.HarmonicPhase[n] = 0.05 * (n + 1);
    }
    o.TransformEnable = true;
    o.AmplitudeTransformEnable = true;
    AddPoint(o.Transform, new YEnvelopePoint(0.4, 0.6));
    AddPoint(o.AmplitudeTransform, new YEnvelopePoint(0.1, 0.5));
    g.GetPresets().SetCurrentPresetIndex(4);
    // The fields above are plain members, so the output follows them only after this call. The
    // round trip compares that output with what Load computes.
    g.Recompute();
}

// Comparing two generators through their saved text covers each stored setting at once, without a
// list of fields that must be kept up to date.
std::string Written(YSignalGenerator& g)
{
    YXMLItem item;
    // RoundTripOfEveryStage gives its own item the same name. The two texts are compared whole, so
    // the names have to agree.
    item.name = "value";
    g.Save(item);
    return YTestWrittenXml(item);
}

TEST(YSignalGeneratorStorage, RoundTripOfEveryStage)
{
    YSignalGenerator a;
    SetEverything(a);
    YXMLItem saved;
    saved.name = "value";
    a.Save(saved);
    const std::string first = YTestWrittenXml(saved);
    // The search text stops after 0.3 with no closing quote, so further digits written for the
    // double do not matter.
    EXPECT_NE(first.find("<CustomSample Depth=\"0.3"), std::string::npos) << first;
    EXPECT_NE(first.find("TransformEnable=\"1\""), std::string::npos);
    EXPECT_NE(first.find("CurrentPresetIndex=\"4\""), std::string::npos);
    EXPECT_NE(first.find("Type=\"Stairs\""), std::string::npos);

    // This generator loads the item tree just as Save left it. The harmonics part further down
    // goes through written text and the parser instead.
    YSignalGenerator b;
    b.Load(saved);
    EXPECT_EQ(Written(b), first);
    EXPECT_EQ(b.stepItemCount, 5);
    EXPECT_TRUE(b.hasCustomSample);
    EXPECT_EQ(b.GetPresets().GetCurrentPresetIndex(), 4);
    // The sample is stored as its float bytes and must come back bit for bit. The output is
    // computed again from the loaded settings, so the next loop allows a small difference and also
    // takes in the wrap sample at kTableLength.
    for (int j = 0; j < kTableLength; ++j)
        ASSERT_EQ(b.customSample[j], a.customSample[j]) << j;
    for (int j = 0; j <= kTableLength; ++j)
        ASSERT_NEAR(b.output[j], a.output[j], 1e-4) << j;

    // Harmonics mode stores its own child.
    a.ConvertToHarmonics();
    a.harmonicCount = 9;
    a.Recompute();
    const std::string harmonic = Written(a);
    // Levels are numbered from 0, so nine harmonics give X0 to X8. X9 must be missing even though
    // the array behind it is longer.
    EXPECT_NE(harmonic.find("Mode=\"Harmonics\""), std::string::npos);
    EXPECT_NE(harmonic.find("X8="), std::string::npos);
    EXPECT_EQ(harmonic.find("X9="), std::string::npos);
    auto parsed = YTestParseXml(harmonic);
    YSignalGenerator c;
    c.Load(*parsed);
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.harmonicCount, 9);
    EXPECT_EQ(Written(c), harmonic);
    for (int j = 0; j <= kTableLength; ++j)
        ASSERT_NEAR(c.output[j], a.output[j], 1e-4) << j;
}

TEST(YSignalGeneratorStorage, AbsentThingsAreNotWritten)
{
    YSignalGenerator g;
    YXMLItem item;
    item.name = "value";
    g.Save(item);
    EXPECT_EQ(item.FindSubItem("CustomSample"), nullptr);
    YXMLItem* ops = item.FindSubItem("Operations");
    ASSERT_NE(ops, nullptr);
    // Operations at zero or switched off leave no attribute behind, while the Transform curve is
    // written even when it still has its default points.
    for (const char* name : {"Skew", "FullSkew", "Halve", "Harmonic2", "HarmonicPhase8",
                             "TransformEnable", "AmplitudeTransformEnable"})
        EXPECT_FALSE(ops->HasAttribute(name)) << name;
    EXPECT_NE(ops->FindSubItem("Transform"), nullptr);

    // Saving again over an item that held a sample and operations leaves none of them behind.
    YSignalGenerator full;
    SetEverything(full);
    YXMLItem reused;
    full.Save(reused);
    g.Save(reused);
    EXPECT_EQ(reused.FindSubItem("CustomSample"), nullptr);
    EXPECT_FALSE(reused.FindSubItem("Operations")->HasAttribute("Skew"));
    // The full generator has one added point in each of these curves, five and three in all.
    // Saving the default one must replace the children: appending would give 9 and 5 instead of 4
    // and 2.
    EXPECT_EQ(reused.FindSubItem("Envelope")->GetChildCount(), 4);
    EXPECT_EQ(reused.FindSubItem("Operations")->FindSubItem("Transform")->GetChildCount(), 2);
    // Filled before loading, so that a missing attribute has to reset its field. With a new
    // generator the zeros below would hold even if Load skipped absent settings.
    YSignalGenerator back;
    SetEverything(back);
    back.Load(reused);
    EXPECT_FALSE(back.hasCustomSample);
    EXPECT_EQ(back.customDepth, 0);
    EXPECT_EQ(back.operations.Skew, 0);
    EXPECT_FALSE(back.operations.TransformEnable);
}

TEST(YSignalGeneratorStorage, ModeNames)
{
    struct Case {
        const char* markup;
        int mode;
    };
    for (const Case& c : {Case{"<v Mode=\"Harmonics\"/>", 1}, Case{"<v Mode=\"HARMONICS\"/>", 1},
                          Case{"<v Mode=\"Normal\"/>", 0}, Case{"<v Mode=\"Sideways\"/>", 0},
                          Case{"<v Mode=\"\"/>", 0}, Case{"<v/>", 0}}) {
        YSignalGenerator g;
        // Starting from 1 makes the expected 0 meaningful: an unknown, empty or absent mode name
        // has to set Normal and not keep the old mode.
        g.mode = 1;
        auto item = YTestParseXml(c.markup);
        g.Load(*item);
        EXPECT_EQ(g.mode, c.mode) << c.markup;
    }
}

// The markup is a whole settings element, and check runs after it has been loaded. The generator
// is passed as const, so a check can't disturb the finiteness test that follows it.
struct HostileCase {
    const char* markup;
    std::function<void(const YSignalGenerator&)> check;
};

TEST(YSignalGeneratorStorage, HostileValuesAreLimited)
{
    const std::vector<HostileCase> cases = {
        {"<v value=\"nan\" Smoothness=\"7\" EnvelopeDepth=\"-3\">"
         "<Step StepItemCount=\"1000\" StepDepth=\"inf\" Item0=\"nan\" Item1=\"40\"/>"
         "<Operations Skew=\"50\" FullSkew=\"-8\" Halve=\"-9\" Harmonic2=\"nan\" "
         "Harmonic3=\"-4\" HarmonicPhase3=\"-3.7\" HarmonicPhase4=\"12.25\"/></v>",
         [](const YSignalGenerator& g) {
             // Three rules apply in this case. A value that is not finite becomes 0, even an
             // infinite StepDepth; a finite one outside its range moves to the nearest limit, as
             // 40 does to 1; a phase is wrapped and not clamped.
             EXPECT_EQ(g.shapePosition, 0);
             EXPECT_EQ(g.smoothness, 1);
             EXPECT_EQ(g.envelopeDepth, 0);
             EXPECT_EQ(g.stepItemCount, 32);
             EXPECT_EQ(g.stepDepth, 0);
             EXPECT_EQ(g.stepItems[0], 0.0f);
             EXPECT_EQ(g.stepItems[1], 1.0f);
             EXPECT_EQ(g.operations.Skew, 1);
             EXPECT_EQ(g.operations.FullSkew, -1);
             EXPECT_EQ(g.operations.Halve, -1);
             EXPECT_EQ(g.operations.Harmonic[0], 0);
             EXPECT_EQ(g.operations.Harmonic[1], -1);
             // Phases keep their fractional part, counted upwards from the whole number below:
             // -3.7 lies 0.3 above -4, and 12.25 lies 0.25 above 12.
             EXPECT_NEAR(g.operations.HarmonicPhase[1], 0.3, 1e-12);
             EXPECT_NEAR(g.operations.HarmonicPhase[2], 0.25, 1e-12);
         }},
        {"<v><Step StepItemCount=\"1\" StepDepth=\"1\"/></v>",
         [](const YSignalGenerator& g) { EXPECT_EQ(g.stepItemCount, 2); }},
        {"<v><Step StepItemCount=\"-99999999999999\" StepDepth=\"0.5\"/></v>",
         [](const YSignalGenerator& g) {
             // The stored number does not fit the 32-bit count, yet it ends at the lower limit of
             // 2 and the depth beside it is still read.
             EXPECT_EQ(g.stepItemCount, 2);
             EXPECT_EQ(g.stepDepth, 0.5);
         }},
        {"<v Mode=\"Harmonics\"><Harmonics Count=\"-5\" X0=\"nan\" Y0=\"-3.7\"/></v>",
         [](const YSignalGenerator& g) {
             EXPECT_EQ(g.harmonicCount, 1);
             EXPECT_EQ(g.harmonicLevels[0], 0.0f);
             EXPECT_NEAR(g.harmonicPhases[0], 0.3f, 1e-6);
         }},
        {"<v Mode=\"Harmonics\"><Harmonics Count=\"1000\" X63=\"3\" Y63=\"inf\"/></v>",
         [](const YSignalGenerator& g) {
             // The count ends at 64, so index 63 is the last slot. Its level of 3 is clamped to 1,
             // while its infinite phase becomes 0.
             EXPECT_EQ(g.harmonicCount, 64);
             EXPECT_EQ(g.harmonicLevels[63], 1.0f);
             EXPECT_EQ(g.harmonicPhases[63], 0.0f);
         }},
        {"<v><Envelope><Point x=\"nan\" y=\"1e999\" c=\"9\" Type=\"Nonsense\" Flags=\"4097\"/>"
         "<Point x=\"1\" y=\"-0.5\" fixed=\"3\"/></Envelope></v>",
         [](const YSignalGenerator& g) {
             ASSERT_EQ(g.envelope.points.GetCount(), 2);
             EXPECT_EQ(g.envelope.points[0]->x, 0);
             EXPECT_EQ(g.envelope.points[0]->y, 0);
             EXPECT_EQ(g.envelope.points[0]->c, 1);
             // An unknown type name gives 0, whereas the second point, which has no Type at all,
             // gets 1. Of Flags 4097, which is 4096 + 1, just the 1 is kept.
             EXPECT_EQ(g.envelope.points[0]->Type, 0);
             EXPECT_EQ(g.envelope.points[0]->flags, 1);
             EXPECT_EQ(g.envelope.points[1]->flags, 15);
             EXPECT_EQ(g.envelope.points[1]->Type, 1);
         }},
    };
    for (const HostileCase& c : cases) {
        YSignalGenerator g;
        auto item = YTestParseXml(c.markup);
        g.Load(*item);
        c.check(g);
        // Load has already recomputed the cycle, so limited settings must also give a finite
        // output, up to and including the wrap sample.
        for (int j = 0; j <= kTableLength; ++j)
            ASSERT_TRUE(std::isfinite(g.output[j])) << c.markup << " at " << j;
    }
}

TEST(YSignalGeneratorStorage, CustomSampleMustBeExactlyOneCycle)
{
    YSignalGenerator source;
    for (int j = 0; j < kTableLength; ++j)
        source.customSample[j] = float(j % 100) / 100.0f;
    source.hasCustomSample = true;
    YXMLItem saved;
    source.Save(saved);
    const YString good = saved.FindSubItem("CustomSample")->text;

    // Encodes floats as the text of a stored sample. Cases built with it fail on their size alone,
    // since the encoding itself is one that Load accepts further down.
    auto packed = [](std::vector<float> values) {
        YXMLItem item;
        item.SetBinaryData(values.data(), int(values.size() * sizeof(float)), true);
        return item.text;
    };
    struct Case {
        const char* what;
        YString text;
    };
    const std::vector<Case> bad = {
        {"truncated text", good.Substring(0, good.GetLength() / 2)},
        {"one float short", packed(std::vector<float>(kTableLength - 1, 0.5f))},
        {"one float more", packed(std::vector<float>(kTableLength + 1, 0.5f))},
        {"far too long", packed(std::vector<float>(4 * kTableLength, 0.0f))},
        {"no hexadecimal", YString("not a sample at all")},
        {"empty", YString()},
    };
    for (const Case& c : bad) {
        YSignalGenerator g;
        // The marker -0.25 occurs in none of the bad samples, so a single value written before the
        // size is refused would show. The flag and depth are cleared for the same reason: the item
        // carries a Depth of 0.5 that must not be taken over.
        for (int j = 0; j < kTableLength; ++j)
            g.customSample[j] = -0.25f;
        g.hasCustomSample = false;
        g.customDepth = 0;
        YXMLItem item;
        item.AddSubItem("CustomSample")->text = c.text;
        item.FindSubItem("CustomSample")->SetAttribute("Depth", "0.5");
        try {
            g.Load(item);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const YException& e) {
            EXPECT_EQ(std::string(YText(e.message)), "Value doesn't have correct format.")
                << c.what;
        }
        EXPECT_FALSE(g.hasCustomSample) << c.what;
        EXPECT_EQ(g.customDepth, 0) << c.what;
        for (int j = 0; j < kTableLength; ++j)
            ASSERT_EQ(g.customSample[j], -0.25f) << c.what << " at " << j;
    }

    YSignalGenerator g;
    g.Load(saved);
    EXPECT_TRUE(g.hasCustomSample);
    // The source repeats 0 to 0.99 in steps of 0.01, and 199 % 100 is 99.
    EXPECT_FLOAT_EQ(g.customSample[199], 0.99f);
    // Decoded floats outside a normalised cycle are brought into it.
    std::vector<float> wild(kTableLength, 0.5f);
    wild[3] = NAN;
    wild[4] = 1e30f;
    YXMLItem item;
    item.AddSubItem("CustomSample")->text = packed(wild);
    g.Load(item);
    EXPECT_EQ(g.customSample[3], 0.0f);
    EXPECT_EQ(g.customSample[4], 1.0f);
}

class SignalGeneratorPresetsTest : public ::testing::Test {
protected:
    SignalGeneratorPresetsTest()
    {
        g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 200, 100);
    }
    // Answers the name prompt with text (Cancel when null) and records the proposed name.
    void AnswerPrompt(const char16_t* text, const std::function<void()>& before = nullptr)
    {
        // AnswerPrompt just installs this handler; it runs later, while SavePreset has its prompt
        // open. It keeps the text pointer and not a copy, so the text must live until then, as
        // string literals do.
        g.gui.backend->SetOnWindowShown([this, text, before](YControl* shown) {
            auto* prompt = dynamic_cast<YEditTextDialog*>(shown);
            if (!prompt)
                return;
            proposed = YText(prompt->GetEdit()->GetText());
            if (before)
                before();
            // Moves the fake clock one millisecond past the input block period, so that the typing
            // and the button press below are not dropped as coming too early.
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            if (text) {
                // The field holds the proposed name at this point. Emptying it leaves the typed
                // characters as the whole answer.
                prompt->GetEdit()->SetText(YString());
                g.gui.backend->InjectCharacters(g.gui.Native(prompt), text);
                g.gui.PressButton(prompt, "Ok");
            } else {
                g.gui.PressButton(prompt, "Cancel");
            }
        });
    }

    YEditorsGui g;
    std::string proposed;
};

TEST_F(SignalGeneratorPresetsTest, SavingAsksForTheNameThenWritesTheSettings)
{
    YSignalGenerator generator;
    generator.shapePosition = 11;
    generator.GetPresets().SetCurrentPresetIndex(6);
    AnswerPrompt(u"Square");
    YXMLItem preset;
    preset.name = "preset";
    ASSERT_TRUE(generator.SavePreset(&preset, 3, g.window.get(), false));
    // The preset index counts from 0 and the proposed name from 1, so index 3 proposes "Preset 4".
    EXPECT_EQ(proposed, "Preset 4");
    EXPECT_EQ(YText(preset.GetAttribute("name", YString())), "Square");
    EXPECT_EQ(YText(preset.GetAttribute("Mode", YString())), "Normal");
    EXPECT_EQ(preset.GetAttribute("value", YString()).ToDouble(), 11);
    EXPECT_EQ(YText(preset.GetAttribute("CurrentPresetIndex", YString())), "6");

    // Cancelled: nothing written.
    AnswerPrompt(nullptr);
    YXMLItem other;
    EXPECT_FALSE(generator.SavePreset(&other, 0, g.window.get(), false));
    EXPECT_FALSE(other.HasAttribute("Mode"));
    // Replacing keeps the name and asks nothing.
    g.gui.backend->SetOnWindowShown(nullptr);
    generator.shapePosition = 2;
    ASSERT_TRUE(generator.SavePreset(&preset, 3, g.window.get(), true));
    EXPECT_EQ(YText(preset.GetAttribute("name", YString())), "Square");
    EXPECT_EQ(preset.GetAttribute("value", YString()).ToDouble(), 2);
}

TEST_F(SignalGeneratorPresetsTest, SavingWaitsForTheLock)
{
    // Another thread holds the lock and changes the shape once the name is given; the settings
    // written are the ones it leaves.
    YSignalGenerator generator;
    // The first promise tells this thread that the lock is taken; the second tells the holder that
    // the prompt has appeared.
    std::promise<void> held, named;
    std::thread holder([&] {
        YSynchronizerGuard guard(generator.GetLock());
        held.set_value();
        named.get_future().wait();
        generator.shapePosition = 12.5;
    });
    held.get_future().wait();
    // SavePreset must ask for the name before it takes the lock. If it locked first, it would wait
    // for the holder, which itself waits for this signal from inside the prompt, and the test
    // would hang.
    AnswerPrompt(u"Late", [&] { named.set_value(); });
    YXMLItem preset;
    const bool saved = generator.SavePreset(&preset, 0, g.window.get(), false);
    try {
        // In a good run the promise is already set, so this call throws std::future_error and the
        // failure line is skipped. It succeeds only when no prompt appeared, and then it frees the
        // holder so that join can return.
        named.set_value();  // the prompt never came: let the holder go
        ADD_FAILURE() << "no name prompt";
    } catch (const std::future_error&) {
    }
    // Joined before the assertion, because a failed ASSERT_TRUE returns at once and destroying a
    // joinable std::thread ends the program.
    holder.join();
    ASSERT_TRUE(saved);
    EXPECT_EQ(preset.GetAttribute("value", YString()).ToDouble(), 12.5);
}

TEST_F(SignalGeneratorPresetsTest, LoadingRecomputesAndReentersTheLock)
{
    YSignalGenerator generator;
    auto preset = YTestParseXml(
        "<preset name=\"Rect\" Mode=\"Normal\" value=\"11\" CurrentPresetIndex=\"7\"/>");
    {
        // Held by the caller too: the lock is re-entrant on its thread.
        YSynchronizerGuard guard(generator.GetLock());
        ASSERT_TRUE(generator.LoadPreset(preset.get(), nullptr));
    }
    EXPECT_EQ(generator.GetPresets().GetCurrentPresetIndex(), 7);
    for (int j = 0; j < kTableLength; ++j)
        ASSERT_EQ(generator.output[j], YSignalGenerator::GetShapeTable(11)[j]) << j;

    // Through the preset manager, as the preset window applies a preset.
    auto other = YTestParseXml("<preset name=\"Saw\" value=\"12\"/>");
    ASSERT_TRUE(generator.GetPresets().ApplyPreset(other.get(), nullptr));
    g.Pump();
    // The preset names no mode and so loads as Normal. Saw starts at 1 and falls evenly, so sample
    // 100 is 1 - 100 / 8192, about 0.988, with no scaling.
    EXPECT_EQ(generator.output[100], YSignalGenerator::GetShapeTable(12)[100]);

    YContentDataRef content;
    EXPECT_TRUE(generator.DrawPresetPreview(preset.get(), content, nullptr));
    // A preview needs a name: this preset has a valid value but no name attribute, and drawing
    // reports false.
    auto unnamed = YTestParseXml("<preset value=\"3\"/>");
    EXPECT_FALSE(generator.DrawPresetPreview(unnamed.get(), content, nullptr));
}

} // namespace
