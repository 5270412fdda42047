/*
 * Holds the fast run blenders to the answer of YPixelOp, the per-pixel blend, which serves as the
 * reference. Each test starts from two equal buffers, sends one through YBlendSourceRun or
 * YBlendColorRun and loops over the other pixel by pixel, then compares whole vectors. RunFixture
 * supplies the data from a fixed seed, so a failure repeats on the next run.
 */
#include "graphics/YBlendRuns.h"
#include "graphics/YPixelOp.h"
#include "tests/graphics/YGraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Blend = YPixelOp<YColorOp::Alphablend>;

const YColor kSentinel = RGB(0x5A, 0xA5, 0x3C, 0x77);

// Runs of every length up to two vectors and a tail, at every offset from an aligned start, over
// random pixels mixed with the edge values of the formula (0 and 255 in every byte).
struct RunFixture {
    explicit RunFixture(uint32_t seed) : random(seed) {}

    uint8_t Byte()
    {
        // Two of the eight picks force 0 or 255, so on average over a quarter of the bytes are
        // edge values, where a uniform draw would give 2 in 256.
        const int pick = int(random() % 8);
        return pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(random() % 256);
    }
    YColor Pixel() { return {Byte(), Byte(), Byte(), Byte()}; }
    // count pixels at offset, then sentinels that no run may touch.
    std::vector<YColor> Pixels(int offset, int count)
    {
        // The slots before offset hold sentinels too. Since the tests compare entire vectors, a
        // write on either side of the run shows up, even for a count of 0.
        std::vector<YColor> pixels(size_t(offset + count + 4), kSentinel);
        for (int i = 0; i < count; ++i)
            pixels[size_t(offset + i)] = Pixel();
        return pixels;
    }

    std::mt19937 random;
};

} // namespace

TEST(YBlendRuns, SourceRunsGiveThePerPixelBlend)
{
    RunFixture f(62);
    const uint8_t alphas[] = {0, 1, 127, 254, 255};
    for (int round = 0; round < 40; ++round)
        for (int count = 0; count <= 11; ++count)
            for (int offset = 0; offset < 4; ++offset) {
                const uint8_t alpha = round < 5 ? alphas[round] : f.Byte();
                std::vector<YColor> fast = f.Pixels(offset, count);
                std::vector<YColor> source = f.Pixels(offset, count);
                std::vector<YColor> plain = fast;
                YBlendSourceRun(fast.data() + offset, source.data() + offset, count, alpha);
                // Zeros fill the colour channels, since the colours to blend come from source and
                // only the strength is given here.
                const Blend blend{{0, 0, 0, alpha}};
                for (int i = 0; i < count; ++i)
                    blend.ApplyTo(plain[size_t(offset + i)], source[size_t(offset + i)]);
                ASSERT_EQ(fast, plain) << "alpha " << int(alpha) << ", " << count << " pixels at "
                                       << offset;
            }
}

TEST(YBlendRuns, SourceRunOntoItselfGivesThePerPixelBlend)
{
    RunFixture f(77);
    std::vector<YColor> fast = f.Pixels(1, 9);
    std::vector<YColor> plain = fast;
    // Source and destination are the same memory, so the run must read each pixel before it
    // overwrites it. The count of 9 from offset 1 gives both a long stretch and an odd remainder.
    YBlendSourceRun(fast.data() + 1, fast.data() + 1, 9, 200);
    for (int i = 1; i <= 9; ++i)
        Blend{{0, 0, 0, 200}}.ApplyTo(plain[size_t(i)], plain[size_t(i)]);
    EXPECT_EQ(fast, plain);
}

TEST(YBlendRuns, ColourRunsGiveThePerPixelBlend)
{
    RunFixture f(130);
    for (int round = 0; round < 40; ++round)
        for (int count = 0; count <= 11; ++count)
            for (int offset = 0; offset < 4; ++offset) {
                // Alpha 0 and 255 first, then random colours; coverage 0 blends too.
                YColor colour = f.Pixel();
                if (round < 2)
                    colour.A = round == 0 ? 0 : 255;
                std::vector<uint8_t> coverage(size_t(offset + count));
                for (uint8_t& c : coverage)
                    c = f.Byte();
                std::vector<YColor> fast = f.Pixels(offset, count);
                std::vector<YColor> plain = fast;
                YBlendColorRun(fast.data() + offset, coverage.data() + offset, count, colour);
                for (int i = 0; i < count; ++i)
                    Blend{colour}.ApplyTo(plain[size_t(offset + i)],
                                          coverage[size_t(offset + i)]);
                ASSERT_EQ(fast, plain) << "colour alpha " << int(colour.A) << ", " << count
                                       << " pixels at " << offset;
            }
}
