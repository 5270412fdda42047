/*
 * Checks how a system event turns wheel movement into steps, which event kinds count as mouse
 * events and what a new record holds.
 */
#include "core/YSystemEvent.h"

#include <climits>
#include <gtest/gtest.h>

TEST(YSystemEvent, WheelStepsCountWholeNotchesAndAtLeastOne)
{
    struct Case { int32_t delta; int steps; };
    // A notch is 120 units and the division cuts towards zero, so -359 gives -2. A smaller
    // movement other than 0 still counts as one step in its direction.
    const Case cases[] = {
        {0, 0},      {1, 1},      {-1, -1},    {119, 1},    {-119, -1},  {120, 1},
        {-120, -1},  {239, 1},    {240, 2},    {-359, -2},  {360, 3},
        {INT32_MAX, INT32_MAX / 120}, {INT32_MIN, INT32_MIN / 120},
    };
    for (const Case& c : cases) {
        YSystemEvent event;
        event.kind = YSystemEvent::MouseWheel;
        event.wheelDelta = c.delta;
        EXPECT_EQ(event.GetWheelSteps(), c.steps) << c.delta;
    }
}

TEST(YSystemEvent, KindsAndTheRecordsFirstState)
{
    // The numbers are fixed because the mouse kinds end at 12.
    EXPECT_EQ(int(YSystemEvent::MouseLeave), 12);
    EXPECT_EQ(int(YSystemEvent::KeyDown), 13);
    EXPECT_EQ(int(YSystemEvent::Hidden), 20);
    YSystemEvent event;
    EXPECT_TRUE(event.IsMouse());
    event.kind = YSystemEvent::KeyDown;
    EXPECT_FALSE(event.IsMouse());
    event.kind = YSystemEvent::MouseLeave;
    EXPECT_TRUE(event.IsMouse());
    YSystemEvent blank;
    EXPECT_EQ(blank.otherControl, nullptr);
    EXPECT_FALSE(blank.focusGained);
    EXPECT_EQ(blank.character, 0);
}
