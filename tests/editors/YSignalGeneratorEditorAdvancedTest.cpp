// The advanced settings window, headless: its parts, every slider bound to its generator field,
// the "Enabled" switches of the two curves, and loading a custom sample from a file chosen in
// the file dialog (a WAVE written here, an MP3 made by lame), rejected or cancelled.
#include "controls/YControlValue.h"
#include "controls/YStatic.h"
#include "editors/YEnvelopeEditor.h"
#include "editors/YSignalGenerator.h"
#include "editors/YSignalGeneratorEditor.h"
#include "editors/YSignalGeneratorEditorAdvanced.h"
#include "editors/audio/YAudioSamples.h"
#include "io/values/YValueUnits.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/editors/YSignalGeneratorTestSupport.h"
#include "tests/editors/audio/YAudioFixtures.h"
#include "tests/editors/audio/YMpegFixtures.h"
#include "tests/support/YTestSandbox.h"
#include "styles/YTexturedStyle.h"
#include "ui/YCaptionButton.h"
#include "ui/YLayoutGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The control of that name in root's tree; null when there is none.
YControl* Find(YControl* root, const std::string& name) { return YHeadlessFixture::Find(root, Y(name)); }

// Makes an independent copy of the kTableLength entries behind the pointer, so a table noted
// before a change can still be compared after the generator has rewritten its own.
std::vector<float> TableOf(const float* table)
{
    return std::vector<float>(table, table + kTableLength);
}

// Holds the generator under test and plays the user for the dialogs that the window opens. A test
// sets what to choose, clicks, and OnShown() answers each dialog as it appears, leaving captions,
// filters and error texts in the lists below. The gui is declared first, so it is destroyed after
// the other members.
class AdvancedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 200, 100);
        // The callback keeps a pointer to this fixture, which is why TearDown() takes it out again
        // before the fixture goes away.
        g.gui.backend->SetOnWindowShown([this](YControl* shown) { OnShown(shown); });
    }
    void TearDown() override { g.gui.backend->SetOnWindowShown(nullptr); }

    // The window, shown modeless as the tests drive it; its notifications counted.
    std::unique_ptr<YSignalGeneratorEditorAdvanced> Open()
    {
        auto window = std::make_unique<YSignalGeneratorEditorAdvanced>(&generator);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->Show();
        g.Pump();
        // Counting starts after the window has been shown and its events pumped. Notifications
        // from opening therefore don't enter the counts, and tests can expect exact numbers such
        // as 1 after one load.
        notes.Watch(window.get());
        return window;
    }
    YControlValue* Slider(YControl* window, const std::string& name)
    {
        // The cast gives null both for a missing control and for one of another type. The failure
        // is recorded but the test goes on, so the caller receives that null.
        auto* slider = dynamic_cast<YControlValue*>(Find(window, name));
        EXPECT_NE(slider, nullptr) << name;
        return slider;
    }
    // The style's button made for the descriptor, at any depth below root.
    static YControl* ButtonOf(YControl* root, YCaptionButton* descriptor)
    {
        // Caption buttons are described by a YCaptionButton, while the control that can be clicked
        // is made by the style. The search goes depth first and matches the descriptor pointer
        // kept in the control's tagged slot. Root itself is not considered.
        for (YControl* child : root->GetChildren()) {
            auto& slots = child->GetTaggedSlots();
            const int at = slots.Find(YTexturedStyle::kCaptionButtonInfoTag);
            // A negative index means that the control carries no such tag, so it has to be tested
            // before the slot is read.
            if (at >= 0 && slots[at].slot.Get() == descriptor)
                return child;
            if (YControl* found = ButtonOf(child, descriptor))
                return found;
        }
        return nullptr;
    }
    // Clicks the caption button in the window as the user would.
    void Click(YControl* window, YCaptionButton* descriptor)
    {
        YControl* button = ButtonOf(window, descriptor);
        // A failed assertion leaves only this helper, not the test that called it. The test then
        // goes on to its own checks.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetFlag(YControlFlag::Visible));
        const YBackendWindow native = g.gui.Native(window);
        // The clock is moved one millisecond beyond the input block of a newly shown window,
        // because a click inside that period would not count. Time is faked, so nothing really
        // waits.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        g.gui.backend->InjectFocus(native);
        YHeadlessFixture::ClickMiddle(*g.gui.backend, native, button);
        g.Pump();
    }

    // Runs whenever the backend shows a window, also in the middle of a click that opened a
    // dialog. File dialogs and message boxes are answered at once so that the click can return;
    // other windows, such as the settings window itself, match neither cast and are left alone.
    void OnShown(YControl* shown)
    {
        if (auto* dialog = dynamic_cast<YFileDialog*>(shown)) {
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            dialogs.push_back(YText(dialog->GetCaption()));
            // A dialog without a filter button adds an empty string, so the filters stay parallel
            // to the captions, one entry per dialog.
            filters.push_back(dialog->GetFilterButton() ? YText(dialog->GetFilterCaption(0)) : "");
            if (chosen.empty()) {
                g.gui.PressButton(dialog, "cancel");
                return;
            }
            // The test's file name is relative to the sandbox, so the dialog is pointed to that
            // directory as well as given the name.
            dialog->SetRelativeDirectory(Y(box.Path()), false);
            dialog->SetFileName(Y(chosen), false);
            g.gui.PressButton(dialog, "ok");
            return;
        }
        if (auto* message = dynamic_cast<YMessageDialogWindow*>(shown)) {
            // The text is copied before the button is pressed, since the press ends the message
            // box.
            errors.push_back(YText(message->GetInfo()->GetContent().GetText()));
            g.gui.PressAfterInputBlock(message, "Button0");
        }
    }
    // The presented pixels of the left half of the custom sample panel's caption bar, where
    // its caption text stands.
    std::vector<uint32_t> CaptionPixels(YSignalGeneratorEditorAdvanced* window)
    {
        // Pending events are processed first, so the frame read below shows the current state of
        // the mark and not an earlier picture.
        g.Pump();
        const YBackendWindow native = g.gui.Native(window);
        const auto frame = g.gui.backend->GetFrame(native);
        YControl* panel = window->GetCustomSamplePanel();
        const YPoint o = panel->GetOrigin();
        const YSize size = panel->GetSize();
        // The content area starts right under the caption bar, so its top edge is the height of
        // the bar.
        const int bar = panel->GetContentRect().top;
        std::vector<uint32_t> pixels;
        for (int y = o.y; y < o.y + bar; ++y)
            for (int x = o.x; x < o.x + size.width / 2; ++x)
                pixels.push_back(frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]);
        // Guards the comparison made by the caller: a bar that collapsed to almost nothing would
        // give no meaningful picture to compare.
        EXPECT_GT(pixels.size(), 100u);
        return pixels;
    }
    // Chooses name (in the sandbox; empty: Cancel) in the next file dialog and loads it.
    void Load(YSignalGeneratorEditorAdvanced& window, const std::string& name)
    {
        // The name has to be set before the click, because the dialog is opened and answered while
        // Click() is still running.
        chosen = name;
        Click(&window, window.GetLoadButton());
    }

    YEditorsGui g;
    YTestSandbox box;
    YSignalGenerator generator;
    YNotifyCounter notes;
    std::string chosen;
    std::vector<std::string> dialogs, filters, errors;
};

TEST_F(AdvancedWindowTest, PartsNamesAndPlaces)
{
    auto window = Open();
    EXPECT_EQ(YText(window->GetName()), "AdvancedShapeEditor");
    EXPECT_EQ(YText(window->GetCaption()), "Advanced settings");
    EXPECT_EQ(window->GetCaptionType(), YCaptionType::Small);
    EXPECT_EQ(window->GetMinimalClientSizeField().width, 300);
    EXPECT_FALSE(window->GetFlag(YControlFlag::SaveSubControlState));
    EXPECT_NE(Find(window.get(), "okbutton"), nullptr);
    // The sliders write straight into the generator, so there is nothing a Cancel button could
    // take back.
    EXPECT_EQ(Find(window.get(), "cancelbutton"), nullptr) << "every change stays";

    // The three panels stacked in the container, in order.
    YControl* container = Find(window.get(), "Container");
    ASSERT_NE(container, nullptr);
    const struct {
        const char* name;
        const char* caption;
        const char* help;
    } panels[] = {
        {"CustomSample", "Custom sample", "<name>Custom sample panel</name> contains paramters"},
        {"Shape", "Shape", "<name>Shape panel</name> contains paramters modifying shape"},
        {"Harmonics", "Harmonics", "<name>Harmonics panel</name> lets you add separate"},
    };
    std::vector<std::string> order;
    for (YControl* child : container->GetChildren())
        order.push_back(YText(child->GetName()));
    // The whole list is compared, so an extra panel or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(order, (std::vector<std::string>{"CustomSample", "Shape", "Harmonics"}));
    for (const auto& p : panels) {
        YControl* panel = Find(container, p.name);
        ASSERT_NE(panel, nullptr) << p.name;
        EXPECT_EQ(YText(panel->GetCaption()), p.caption);
        EXPECT_EQ(panel->GetCaptionType(), YCaptionType::Normal);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and the rest of the help may change freely.
        EXPECT_EQ(YText(panel->GetHelp()).rfind(p.help, 0), 0u) << YText(panel->GetHelp());
    }
    EXPECT_EQ(window->GetCustomSamplePanel(), Find(container, "CustomSample"));
    EXPECT_EQ(Find(window.get(), "Depth")->GetParent(), window->GetCustomSamplePanel());
    EXPECT_EQ(Find(window.get(), "Halve")->GetParent(), Find(container, "Shape"));

    // Harmonics: a row per copy, its label, its level and its phase.
    auto* grid = dynamic_cast<YLayoutGrid*>(Find(container, "Harmonics")->GetLayouts()[0]);
    // The grid is used directly below, so a missing or different layout has to stop the test here.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 3);
    ASSERT_EQ(grid->GetRowCount(), 7);
    // The copies are numbered from 2, so copy n stands in row n - 2: copy 2 in row 0 and copy 8 in
    // row 6, which fills the seven rows. Cells are addressed by column first.
    for (int n = 2; n <= 8; ++n) {
        const std::string number = std::to_string(n);
        EXPECT_EQ(YText(grid->GetCell(0, n - 2)->GetName()), number + "Label");
        EXPECT_EQ(grid->GetCell(1, n - 2), Find(window.get(), number));
        EXPECT_EQ(grid->GetCell(2, n - 2), Find(window.get(), number + "phase"));
    }

    // The curves: captions, helps, and the "Enabled" switches; "Load" only presses.
    const struct {
        YEnvelopeEditorControl* control;
        YCaptionButton* enabled;
        const char* name;
        const char* caption;
        YEnvelopeData* data;
    } curves[] = {
        {window->GetTransform(), window->GetTransformEnabled(), "Transform", "Shape transformation",
         &generator.operations.Transform},
        {window->GetAmplitudeTransform(), window->GetAmplitudeTransformEnabled(),
         "AmplitudeTransform", "Amplitude transformation",
         &generator.operations.AmplitudeTransform},
    };
    for (const auto& c : curves) {
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(YText(c.control->GetName()), c.name);
        EXPECT_EQ(YText(c.control->GetCaption()), c.caption);
        EXPECT_EQ(c.control->GetCaptionType(), YCaptionType::Small);
        // The addresses are compared, not the contents: an editor working on an equal copy would
        // pass a comparison of values, but its edits would never reach the generator.
        EXPECT_EQ(c.control->GetGraph().GetData(), c.data) << "edits the generator's own curve";
        EXPECT_NE(YText(c.control->GetHelp()).find("graph</name> lets you perform"), std::string::npos);
        ASSERT_NE(c.enabled, nullptr);
        EXPECT_EQ(YText(c.enabled->GetStateKey()), "Enabled");
        EXPECT_TRUE(c.enabled->GetFlag(YCaptionButton::Switchable));
        EXPECT_EQ(c.enabled->GetContent().Get().GetIconIndex(), int(YStdIcon::Enable));
        bool found = false;
        // The descriptor must also be registered with this very curve, otherwise the switch could
        // exist without standing in the right caption.
        for (YCaptionButton* b : c.control->GetCaptionButtons())
            found = found || b == c.enabled;
        EXPECT_TRUE(found);
    }
    YCaptionButton* load = window->GetLoadButton();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(YText(load->GetStateKey()), "Load");
    EXPECT_FALSE(load->GetFlag(YCaptionButton::Switchable));
    EXPECT_EQ(YText(load->GetContent().GetText()), "Load sample");

    // For people to look at: the whole window as laid out.
    EXPECT_GT(YSaveFrame(*g.gui.backend, g.gui.Native(window.get()), "signal-generator-advanced"), 8u);
}

TEST_F(AdvancedWindowTest, EverySliderWritesItsFieldAndEveryPartNotifiesOnce)
{
    YSignalGenerator::Operations& o = generator.operations;
    // Ties a slider's name to the generator field it must write, with the values at its two ends
    // and whether it shows degrees or percent.
    struct Binding {
        std::string name;
        double* field;
        double minimum, maximum;
        bool degrees;
    };
    std::vector<Binding> bindings = {
        {"Depth", &generator.customDepth, 0, 1, false},
        {"Skew", &o.Skew, -1, 1, false},
        {"FullSkew", &o.FullSkew, -1, 1, false},
        {"Halve", &o.Halve, -1, 1, false},
    };
    // Level and phase of copy n live at index n - 2. The level runs from -1 to 1, so a copy can be
    // subtracted, while the phase is a part of a cycle from 0 to 1.
    for (int n = 2; n <= 8; ++n) {
        bindings.push_back({std::to_string(n), &o.Harmonic[n - 2], -1, 1, false});
        bindings.push_back({std::to_string(n) + "phase", &o.HarmonicPhase[n - 2], 0, 1, true});
    }
    auto window = Open();
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        YControlValue* slider = Slider(window.get(), b.name);
        ASSERT_NE(slider, nullptr);
        auto* value = dynamic_cast<YValueDouble*>(slider->GetValue());
        ASSERT_NE(value, nullptr);
        // Together with the next check this makes the two kinds exclusive: a phase slider holds
        // degrees and no percents, the others the reverse.
        EXPECT_EQ(b.degrees, dynamic_cast<YValueDegreesFrom01*>(value) != nullptr);
        EXPECT_EQ(!b.degrees, dynamic_cast<YValuePercents*>(value) != nullptr);
        EXPECT_EQ(value->defaultValue, 0);
        // Each position differs from the one before, so every step is a real change that has to
        // notify. The last one leaves the sliders in the middle, which the phase check after the
        // loops relies on.
        for (const double at : {1.0, 0.0, 0.5}) {
            const int before = notes.count;
            slider->SetNormalized(at, false);
            g.Pump();
            // For a range of -1 to 1 the three positions give 1, -1 and 0; for 0 to 1 they give 1,
            // 0 and 0.5.
            EXPECT_DOUBLE_EQ(*b.field, b.minimum + (b.maximum - b.minimum) * at) << at;
            EXPECT_EQ(notes.count, before + 1) << at;
        }
    }
    // So do the curves' own notifications (an edited point).
    for (YControl* curve : {static_cast<YControl*>(window->GetTransform()),
                            static_cast<YControl*>(window->GetAmplitudeTransform())}) {
        // Only the difference is checked, since the counter already holds everything the sliders
        // sent.
        const int before = notes.count;
        curve->FireNotify();
        g.Pump();
        EXPECT_EQ(notes.count, before + 1) << YText(curve->GetName());
    }
    // What they show: a phase of half a cycle is 180 degrees, a level of -1 is -100 percent.
    EXPECT_EQ(o.HarmonicPhase[0], 0.5);
    EXPECT_EQ(YText(Slider(window.get(), "2phase")->GetValue()->FormatValue()).rfind("180", 0), 0u);
    // Position 0 is the lower end of -1 to 1, shown as -100. Only the beginning of the text is
    // compared, so whatever follows the number doesn't matter.
    Slider(window.get(), "Skew")->SetNormalized(0, false);
    EXPECT_EQ(YText(Slider(window.get(), "Skew")->GetValue()->FormatValue()).rfind("-100", 0), 0u);
}

TEST_F(AdvancedWindowTest, AHarmonicLevelOfMinusOneSubtractsTheCopy)
{
    auto window = Open();
    for (const double at : {0.0, 1.0}) {
        // The slider takes a position, not a level: 0 stands for -1 and 1 for +1. The second round
        // replaces the level of the first.
        Slider(window.get(), "2")->SetNormalized(at, false);
        g.Pump();
        // No editor listens to the window in this test, so the output table is brought up to date
        // by hand before it is read.
        generator.Recompute();
        // The sine plus or minus its second harmonic, scaled to a peak of 1.
        const double sign = at == 0 ? -1 : 1;
        std::vector<double> w(kTableLength);
        double peak = 0;
        for (int j = 0; j < kTableLength; ++j) {
            const float* sine = YSignalGenerator::GetShapeTable(5);
            // The second harmonic reads the sine at double speed. The mask wraps the index and
            // works because the length is a power of two: j = 5000 gives 10000, which becomes
            // 1808.
            w[size_t(j)] = double(sine[j]) + sign * sine[(2 * j) & (kTableLength - 1)];
            // The sum has no fixed peak, so it is measured here and divided out below, as the
            // generator's output is scaled to 1.
            peak = std::max(peak, std::fabs(w[size_t(j)]));
        }
        for (int j = 0; j < kTableLength; j += 31)
            EXPECT_NEAR(generator.GetTable()[j], w[size_t(j)] / peak, 1e-5) << sign << " at " << j;
    }
}

TEST_F(AdvancedWindowTest, EnabledSwitchesTheFlagsAndTheActiveMarks)
{
    auto window = Open();
    YSignalGenerator::Operations& o = generator.operations;
    YEnvelopeEditorControl* transform = window->GetTransform();
    YEnvelopeEditorControl* amplitude = window->GetAmplitudeTransform();
    EXPECT_FALSE(transform->GetFlag(YControlFlag::ActiveMark));
    EXPECT_FALSE(amplitude->GetFlag(YControlFlag::ActiveMark));

    // The reference is taken while both curves are off, and every step below is compared with it.
    const std::vector<float> plain = TableOf(generator.GetTable());
    // Each step is one click, and the states build on each other: first curve on, both on, only
    // the second on, both off. Every click changes one switch, so a button that also touched the
    // other curve would be noticed.
    const struct {
        YCaptionButton* button;
        bool transform, amplitude;
    } steps[] = {
        {window->GetTransformEnabled(), true, false},
        {window->GetAmplitudeTransformEnabled(), true, true},
        {window->GetTransformEnabled(), false, true},
        {window->GetAmplitudeTransformEnabled(), false, false},
    };
    for (const auto& s : steps) {
        const int before = notes.count;
        Click(window.get(), s.button);
        EXPECT_EQ(o.TransformEnable, s.transform);
        EXPECT_EQ(o.AmplitudeTransformEnable, s.amplitude);
        EXPECT_EQ(transform->GetFlag(YControlFlag::ActiveMark), s.transform);
        EXPECT_EQ(amplitude->GetFlag(YControlFlag::ActiveMark), s.amplitude);
        // One click gives one notification, although it changes both the flag and the mark.
        EXPECT_EQ(notes.count, before + 1);
        // The curves start as identities: switched on they leave the cycle as it was.
        generator.Recompute();
        // The tolerance leaves room for reading the cycle through a curve instead of copying it.
        // The assertion ends the test at the first bad entry instead of reporting thousands.
        for (int j = 0; j < kTableLength; ++j)
            ASSERT_NEAR(generator.GetTable()[j], plain[size_t(j)], 2e-3) << j;
    }

    // A window opened on switched-on curves shows them so.
    window.reset();
    // The flag is written directly, without a click, so the new window can know it only by reading
    // the generator when it opens. The last step left both curves off, which is why the amplitude
    // switch must show 0.
    o.TransformEnable = true;
    window = Open();
    EXPECT_EQ(window->GetTransformEnabled()->GetState(), 1);
    EXPECT_EQ(window->GetAmplitudeTransformEnabled()->GetState(), 0);
    EXPECT_TRUE(window->GetTransform()->GetFlag(YControlFlag::ActiveMark));
    EXPECT_FALSE(window->GetAmplitudeTransform()->GetFlag(YControlFlag::ActiveMark));
}

TEST_F(AdvancedWindowTest, PassedOnNotificationsKeepTheirSendersAndOrder)
{
    auto window = Open();
    // A second counter beside the fixture's own, started empty, so its list of senders holds just
    // what this test causes.
    YNotifyCounter log;
    log.Watch(window.get());
    YControl* skew = Find(window.get(), "Skew");
    YControl* halve = Find(window.get(), "Halve");
    ASSERT_NE(skew, nullptr);
    ASSERT_NE(halve, nullptr);

    Slider(window.get(), "Skew")->SetNormalized(1.0, false);
    g.Pump();
    Click(window.get(), window->GetTransformEnabled());  // the switch names the window itself
    window->GetAmplitudeTransform()->FireNotify();
    g.Pump();
    // The order matters as much as the senders: a slider and a curve arrive under their own names,
    // so a listener can tell which part changed.
    EXPECT_EQ(log.senders, (std::vector<YObject*>{skew, window.get(), window->GetAmplitudeTransform()}));

    // A notification called at once, without a processor, is passed on at once.
    log.senders.clear();
    // An object unrelated to the window serves as the sender. If the window put itself or the
    // slider in its place, the comparison below would show it.
    YObject marker;
    halve->GetNotifyEvent().Call(YOnNotifyParams{nullptr, &marker});
    // Checked before any pumping, so a notification that was merely queued would still be absent
    // here.
    EXPECT_EQ(log.senders, (std::vector<YObject*>{&marker}));
    g.Pump();
    // The count stays at 1 after pumping, so the immediate call was not delivered a second time
    // through the queue.
    EXPECT_EQ(log.senders.size(), 1u) << "nothing left queued";
}

TEST_F(AdvancedWindowTest, CustomSamplePanelMarkFollowsTheGenerator)
{
    for (const bool has : {false, true}) {
        // The flag is set before the window opens, because this test is about the mark a new
        // window starts with. The window of each round is destroyed before the next round begins.
        generator.hasCustomSample = has;
        auto window = Open();
        EXPECT_EQ(window->GetCustomSamplePanel()->GetFlag(YControlFlag::ActiveMark), has);
    }
}

// ---------------------------------------------------------------- loading a sample

// A 16-bit mono WAVE of frames samples, sample k = value(k).
std::string Wave(int frames, const std::function<double(int)>& value)
{
    // Values are expected within -1 to 1. A negative sample passes through an unsigned number,
    // whose low 16 bits are still its two's complement form: -1 becomes 0xFFFF.
    std::string data;
    for (int k = 0; k < frames; ++k)
        data += audiofixture::LE16(uint32_t(int(std::lround(value(k) * 32767))));
    return audiofixture::SimpleWave(1, 1, 44100, 16, data);
}

TEST_F(AdvancedWindowTest, LoadingAWaveTakesItsCycleAndRecomputes)
{
    // A sawtooth of exactly one cycle: copied sample for sample, then scaled to a peak of 1.
    box.WriteFile("saw.wav",
                  Wave(kTableLength, [](int k) { return 0.5 * (double(k) / kTableLength - 0.5); }));
    generator.customDepth = 1;  // heard fully once there is a sample
    auto window = Open();
    // The picture is taken before loading, while the panel has no mark yet, to be compared with
    // the one after it.
    const std::vector<uint32_t> unmarked = CaptionPixels(window.get());
    Load(*window, "saw.wav");

    // Comparing the whole list also proves that one click opened exactly one dialog.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Load custom sample"}));
    EXPECT_EQ(filters, (std::vector<std::string>{"Audio files (flac;mp3;wav)"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(generator.hasCustomSample);
    // -0.25 × 32767 = -8191.75 rounds to -8192, and divided by 32768 that is exactly -0.25. Since
    // the saw ends just below 0.25, this first sample has the largest magnitude and sets the
    // scale.
    const int16_t first = int16_t(std::lround(0.5 * -0.5 * 32767));
    EXPECT_FLOAT_EQ(generator.customSample[0], -1.0f) << "the most negative sample comes first";
    const double peak = std::fabs(first / 32768.0);
    for (int i = 0; i < kTableLength; i += 61) {
        // The expected value goes through the same rounding as the file: written with 32767, read
        // back with 32768. For i = 6144 that is 4096 / 32768 = 0.125, and divided by the peak 0.25
        // it gives 0.5.
        const double sample = std::lround(0.5 * (double(i) / kTableLength - 0.5) * 32767) / 32768.0;
        EXPECT_NEAR(generator.customSample[i], sample / peak, 1e-6) << i;
    }
    // Recomputed: at full depth the output is the sample.
    for (int i = 0; i < kTableLength; i += 61)
        EXPECT_FLOAT_EQ(generator.GetTable()[i], generator.customSample[i]) << i;
    EXPECT_TRUE(window->GetCustomSamplePanel()->GetFlag(YControlFlag::ActiveMark));
    EXPECT_NE(CaptionPixels(window.get()), unmarked) << "the marked caption looks different";
    // Storing the sample, recomputing and marking the panel together are announced once.
    EXPECT_EQ(notes.count, 1);
}

TEST_F(AdvancedWindowTest, LoadingAnMp3DecodesItWhole)
{
    const mpegfixture::Kind kind{"advanced-window-sine", 44100, 2, 0.25, "-b 128"};
    const std::string& mp3 = mpegfixture::Encoded(kind);
    // Without an encoded file there is nothing to load, so the test stops here and not with a
    // misleading decoder error.
    ASSERT_FALSE(mp3.empty());
    box.WriteFile("sine.mp3", mp3);
    auto window = Open();
    Load(*window, "sine.mp3");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(generator.hasCustomSample);
    EXPECT_TRUE(window->GetCustomSamplePanel()->GetFlag(YControlFlag::ActiveMark));
    EXPECT_EQ(notes.count, 1);

    // The same as the file's left channel taken directly.
    YAudioSamples samples;
    // The file is decoded a second time without the window. Both ways start from the same bytes,
    // so the tables can be compared exactly instead of with a tolerance for the MP3 losses.
    samples.LoadFile(Y(box.Path("sine.mp3")));
    // Two channels are required for the comparison to cover a stereo file, of which only channel 0
    // is used.
    ASSERT_EQ(samples.channels, 2);
    YSignalGenerator direct;
    direct.SetCustomSample(samples);
    EXPECT_EQ(TableOf(generator.customSample), TableOf(direct.customSample));
    float peak = 0;
    for (float v : TableOf(generator.customSample))
        peak = std::max(peak, std::fabs(v));
    // The gain is rounded to float before it is multiplied in, so the peak may miss 1 by a tiny
    // amount.
    EXPECT_NEAR(peak, 1.0f, 1e-6f);
}

TEST_F(AdvancedWindowTest, ARejectedFileIsReportedAndTheSampleStays)
{
    box.WriteFile("saw.wav",
                  Wave(kTableLength, [](int k) { return double(k) / kTableLength - 0.5; }));
    // Begins like a WAVE file and has the right extension, but no valid structure follows, so the
    // refusal must come from reading the contents.
    box.WriteFile("noise.wav", "RIFF this is no audio at all, whatever its name says");
    // The opposite case: a proper header with no sample data behind it.
    box.WriteFile("empty.wav", audiofixture::SimpleWave(1, 1, 44100, 16, ""));
    auto window = Open();
    Load(*window, "saw.wav");
    ASSERT_TRUE(generator.hasCustomSample);
    // A good sample is loaded first, so there is something that a failed load could damage. Both
    // the stored cycle and the output are noted.
    const std::vector<float> before = TableOf(generator.customSample);
    const std::vector<float> output = TableOf(generator.GetTable());

    for (const char* name : {"noise.wav", "empty.wav"}) {
        SCOPED_TRACE(name);
        // The loader's own message.
        std::string expected;
        // The expected text is obtained by letting the loader fail on the same file, so the test
        // doesn't repeat its wording. If nothing is thrown, the text stays empty and the assertion
        // below stops the test.
        try {
            YAudioSamples samples;
            samples.LoadFile(Y(box.Path(name)));
        } catch (const YException& e) {
            expected = YText(e.message);
        }
        ASSERT_FALSE(expected.empty());
        // Emptied for each file, so the comparison below proves that this load alone showed
        // exactly one message.
        errors.clear();
        const int notified = notes.count;
        Load(*window, name);
        EXPECT_EQ(errors, (std::vector<std::string>{expected}));
        EXPECT_TRUE(generator.hasCustomSample);
        EXPECT_EQ(TableOf(generator.customSample), before);
        EXPECT_EQ(TableOf(generator.GetTable()), output);
        // Listeners hear nothing of a failed load, since neither the sample nor the output has
        // changed.
        EXPECT_EQ(notes.count, notified);
    }
}

TEST_F(AdvancedWindowTest, CancelChangesNothing)
{
    // The table gets a pattern while the generator still has no custom sample, so even unused
    // entries are seen to stay as they were.
    for (int i = 0; i < kTableLength; ++i)
        generator.customSample[i] = float(i % 13) * 0.05f;
    const std::vector<float> before = TableOf(generator.customSample);
    const std::vector<float> output = TableOf(generator.GetTable());
    auto window = Open();
    Load(*window, "");
    // Proves that the dialog really opened. Without this, a click that missed the button would
    // pass all the other checks.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(generator.hasCustomSample);
    EXPECT_EQ(TableOf(generator.customSample), before);
    EXPECT_EQ(TableOf(generator.GetTable()), output);
    EXPECT_FALSE(window->GetCustomSamplePanel()->GetFlag(YControlFlag::ActiveMark));
    EXPECT_EQ(notes.count, 0);
}

// ---------------------------------------------------------------- from the editor

TEST(AdvancedWindowFromTheEditor, SlidersAreHeardAtOnceAndOkKeepsThem)
{
    YEditorsGui g;
    YSignalGenerator generator;
    auto* editor = g.Host<YSignalGeneratorEditor>([&](YControl* window) {
        return new YSignalGeneratorEditor(window, "SignalGenerator",
                                          YSignalGeneratorHolder(&generator), false);
    }, 700, 500);
    YNotifyCounter editorNotes;
    editorNotes.Watch(editor);
    // Taken once the editor is in place, so anything its creation did to the table is already
    // included.
    const std::vector<float> original = TableOf(generator.GetTable());

    std::vector<float> whileOpen;
    int heardWhileOpen = 0;
    bool shownOnce = false;
    // The settings window is run from inside the click below, so everything the user does in it
    // has to happen in this callback. The results go into variables outside it, to be checked
    // after the window has closed.
    g.gui.backend->SetOnWindowShown([&](YControl* shown) {
        auto* window = dynamic_cast<YSignalGeneratorEditorAdvanced*>(shown);
        // Other windows are ignored, and the flag keeps the steps from running twice.
        if (!window || shownOnce)
            return;
        shownOnce = true;
        g.Pump();
        auto* skew = dynamic_cast<YControlValue*>(Find(window, "Skew"));
        ASSERT_NE(skew, nullptr);
        skew->SetNormalized(1.0, false);
        g.Pump();
        // Copied before Ok is pressed. The test never calls Recompute() itself, so a changed table
        // here means that the editor reacted while the window was still open.
        whileOpen = TableOf(generator.GetTable());
        heardWhileOpen = editorNotes.count;
        g.gui.PressAfterInputBlock(window, "okbutton");
    });
    g.Click(YEditorsGui::Centre(Find(editor, "Advanced")));
    g.Pump();
    // The callback refers to local variables of this test, so it is removed as soon as the click
    // has returned.
    g.gui.backend->SetOnWindowShown(nullptr);

    // If the window never appeared, the notes above would still be empty and the comparisons below
    // would mean nothing.
    ASSERT_TRUE(shownOnce);
    EXPECT_EQ(generator.operations.Skew, 1.0);
    EXPECT_NE(whileOpen, original) << "the editor recomputed while the window was open";
    // One slider movement reaches the editor's own listeners as one notification.
    EXPECT_EQ(heardWhileOpen, 1);
    EXPECT_EQ(TableOf(generator.GetTable()), whileOpen) << "Ok keeps the change";
}

} // namespace
