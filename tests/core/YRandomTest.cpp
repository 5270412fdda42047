#include "core/YRandom.h"

#include <gtest/gtest.h>
#include <vector>

TEST(YRandom, DrawsDependOnlyOnTheSeed)
{
    YRandomSeed(0);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(YRandomNext());
    // The third and fifth draws have bit 15 set: the full 16 bits are handed out.
    EXPECT_EQ(draws, (std::vector<int>{38, 7719, 54006, 2437, 41623}));
    YRandomSeed(0);
    EXPECT_EQ(YRandomNext(), 38);
}

TEST(YRandom, InRangeTakesFifteenBitsOfTheSharedState)
{
    YRandomInRange(0, 1);  // the first call reseeds from the timer; get it out of the way
    YRandomSeed(0);
    // A span of 32767 hands out r itself: the fifteen-bit values of the same sequence.
    EXPECT_EQ(YRandomInRange(0, 32767), 38);
    EXPECT_EQ(YRandomInRange(0, 32767), 7719);
    EXPECT_EQ(YRandomInRange(0, 32767), 21238);
    EXPECT_EQ(YRandomInRange(-5, 0), -5);
}

TEST(YRandom, InRangeStaysBetweenLowAndLowPlusSpan)
{
    for (int i = 0; i < 1000; ++i) {
        int32_t value = YRandomInRange(100, 1000);
        ASSERT_GE(value, 100);
        ASSERT_LE(value, 1100);
    }
}

TEST(YRandom, InRangeSumWrapsAroundModuloTwoToThe32)
{
    YRandomInRange(0, 1);
    YRandomSeed(0xF01BF641u);  // the next state is 0x7FFF0000: r = 32767
    EXPECT_EQ(YRandomInRange(2, 0xFFFFFFFFu), 1);
    YRandomSeed(0);  // r = 38
    EXPECT_EQ(uint32_t(YRandomInRange(2, 0xFFFFFFFFu)), 2u + uint32_t(38.0 * 4294967295.0 / 32767.0));
}

TEST(YRandom, SystemBytesFillTheBuffer)
{
    unsigned char a[32] = {}, b[32] = {};
    YRandomSystemBytes(a, sizeof a);
    YRandomSystemBytes(b, sizeof b);
    EXPECT_NE(std::vector<unsigned char>(a, a + 32), std::vector<unsigned char>(b, b + 32));
}
