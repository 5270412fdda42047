/*
 * Checks how a key press is matched against shortcut records and delivered to their handlers.
 * RaiseForKey looks for a match and queues one event on the processor; the handlers run when
 * ProcessEvents is called, and the receiver keeps what they were given. HasShortcut and
 * HasPreShortcut answer from the same records without queuing anything, the first for phase 0 and
 * the second for phase 1.
 */
#include "core/YKeyboardShortcut.h"
#include "tests/support/YTestSync.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int32_t kKeyS = 'S';
constexpr uint8_t CTRL = Y_MODIFIER_CTRL, SHIFT = Y_MODIFIER_SHIFT, ALT = Y_MODIFIER_ALT;
constexpr uint8_t LEFT = Y_MODIFIER_LEFT_BUTTON, RIGHT = Y_MODIFIER_RIGHT_BUTTON;


struct Receiver : YEventTarget {
    std::vector<YOnKeyboardShortcutParams> presses;
    static void OnShortcut(YEventTarget* target, const YOnKeyboardShortcutParams* params)
    {
        // The cast relies on the record's target being a Receiver, which Shortcut() ensures by
        // setting target and handler together. The parameters are copied so that they can be
        // checked after delivery has ended.
        static_cast<Receiver*>(target)->presses.push_back(*params);
    }
};

YOnKeyboardShortcut::Handler Shortcut(Receiver& receiver, int32_t key, uint8_t mask, bool subset,
                                      uint8_t phase, uint32_t data1 = 0, uint32_t data2 = 0)
{
    // Starting from zeroed fields leaves no member undefined. The record keeps a plain pointer to
    // the receiver, so the receiver must still exist when events are processed.
    YOnKeyboardShortcut::Handler record{};
    record.key = key;
    record.mask = mask;
    // With 0 the modifiers must equal the mask; with 1 they must contain it. For a Ctrl mask,
    // Ctrl+Shift passes just the second kind and Shift alone passes neither.
    record.subset = subset ? 1 : 0;
    record.phase = phase;
    record.data1 = data1;
    record.data2 = data2;
    record.target = &receiver;
    record.handler = &Receiver::OnShortcut;
    record.thunk = &YEventHandlerThunk<YOnKeyboardShortcutParams>;
    return record;
}

} // namespace

TEST(YOnKeyboardShortcut, MatchesKeyPhaseAndModifiersIgnoringMouseButtons)
{
    struct Case {
        bool subset;
        int32_t key;
        uint8_t modifiers;
        uint8_t phase;
        bool matches;
    };
    // Every record is {key S, mask Ctrl, phase 0}.
    const Case cases[] = {
        {false, kKeyS, CTRL, 0, true},
        {false, kKeyS, CTRL | SHIFT, 0, false},
        {false, kKeyS, CTRL | LEFT, 0, true},
        {false, kKeyS, CTRL | LEFT | RIGHT | 0x02, 0, true},
        {false, kKeyS, CTRL, 1, false},
        {false, kKeyS, 0, 0, false},
        {false, 'T', CTRL, 0, false},
        {true, kKeyS, CTRL, 0, true},
        {true, kKeyS, CTRL | SHIFT, 0, true},
        {true, kKeyS, CTRL | ALT | SHIFT | RIGHT, 0, true},
        {true, kKeyS, SHIFT, 0, false},
        {true, kKeyS, 0, 0, false},
        {true, kKeyS, CTRL, 1, false},
    };
    for (const Case& c : cases) {
        // The bytes are cast to int because a stream would print a uint8_t as a character.
        SCOPED_TRACE(testing::Message() << "subset " << c.subset << " key " << c.key << " modifiers "
                                        << int(c.modifiers) << " phase " << int(c.phase));
        // A new processor, event and receiver for each case keep the counts from carrying over.
        TestProcessor processor;
        YOnKeyboardShortcut event;
        Receiver receiver;
        event.Connect(Shortcut(receiver, kKeyS, CTRL, c.subset, 0));
        YSystemEvent key;
        key.key = c.key;
        key.modifiers = c.modifiers;
        key.x = 12;
        key.y = -3;

        EXPECT_EQ(event.RaiseForKey(&processor, nullptr, c.phase, key), c.matches);
        // A match leaves an event pending at this point; the receiver gets it from ProcessEvents
        // below.
        EXPECT_EQ(processor.GetPendingCount(), c.matches ? 1 : 0);
        processor.ProcessEvents();
        // This must stop the test on failure, because the first press is read next.
        ASSERT_EQ(receiver.presses.size(), c.matches ? 1u : 0u);
        if (c.matches) {
            const YOnKeyboardShortcutParams& press = receiver.presses[0];
            EXPECT_EQ(press.processor, &processor);
            // 0xF8 clears the low three bits, so a press made with mouse buttons down reports the
            // same modifiers as one without.
            EXPECT_EQ(press.modifiers, c.modifiers & 0xF8) << "stored without button bits";
            EXPECT_EQ(press.x, 12);
            EXPECT_EQ(press.y, -3);
        }
    }
}

TEST(YOnKeyboardShortcut, OnePressIsQueuedOnceAndEachMatchingRecordGetsItsOwnData)
{
    TestProcessor processor;
    YOnKeyboardShortcut event;
    Receiver receiver;
    event.Connect(Shortcut(receiver, kKeyS, CTRL, false, 0, 1, 2));
    event.Connect(Shortcut(receiver, kKeyS, SHIFT, false, 0, 9, 9));  // does not match
    event.Connect(Shortcut(receiver, kKeyS, CTRL, true, 0, 3, 4));

    YSystemEvent key;
    key.key = kKeyS;
    key.modifiers = CTRL;
    EXPECT_TRUE(event.RaiseForKey(&processor, nullptr, 0, key));
    // Two records match, yet one event is queued. The records are gone through at delivery, in the
    // order they were connected, and each match adds its own data.
    EXPECT_EQ(event.GetQueuedCount(), 1);
    EXPECT_EQ(processor.GetPendingCount(), 1);
    processor.ProcessEvents();
    ASSERT_EQ(receiver.presses.size(), 2u);
    EXPECT_EQ(receiver.presses[0].data1, 1u);
    EXPECT_EQ(receiver.presses[0].data2, 2u);
    EXPECT_EQ(receiver.presses[1].data1, 3u);
    EXPECT_EQ(receiver.presses[1].data2, 4u);

    // With no records there is nothing to match, so the press is refused and no event is queued.
    YOnKeyboardShortcut empty;
    EXPECT_FALSE(empty.RaiseForKey(&processor, nullptr, 0, key));
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

TEST(YOnKeyboardShortcut, HasShortcutAndHasPreShortcutLookAtTheirOwnPhase)
{
    Receiver receiver;
    YOnKeyboardShortcut shortcuts;
    shortcuts.Connect(Shortcut(receiver, kKeyS, CTRL, false, 0));
    // The Alt record belongs to phase 1, so HasShortcut does not see it, just as HasPreShortcut
    // does not see the Ctrl record.
    shortcuts.Connect(Shortcut(receiver, kKeyS, ALT, true, 1));
    const struct {
        uint8_t modifiers;
        bool ordinary;
        bool pre;
    } cases[] = {
        {CTRL, true, false},
        {uint8_t(CTRL | SHIFT), false, false},  // exact match needed
        {ALT, false, true},
        {uint8_t(ALT | SHIFT), false, true},    // a subset entry allows more
        {uint8_t(CTRL | LEFT), false, false},   // the byte is compared as it comes
        {0, false, false},
    };
    for (const auto& c : cases) {
        // Unlike RaiseForKey, these queries do not drop mouse button bits, so Ctrl with the left
        // button fails the exact match here.
        EXPECT_EQ(shortcuts.HasShortcut(kKeyS, c.modifiers), c.ordinary) << int(c.modifiers);
        EXPECT_EQ(shortcuts.HasPreShortcut(kKeyS, c.modifiers), c.pre) << int(c.modifiers);
    }
    EXPECT_FALSE(shortcuts.HasShortcut('T', CTRL));
    EXPECT_TRUE(receiver.presses.empty()) << "asking raises nothing";
}
