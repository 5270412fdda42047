// Streams cut at their blocks and decoded piece by piece give exactly what the system's bzip2
// gives, false cuts included; damaged streams never join.
#include "io/streams/YBZIPBlocks.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BlockBytes = std::vector<uint8_t>;

// Text-like lines mixed with stretches of noise, from a seed.
BlockBytes Mixed(size_t size, uint64_t seed)
{
    // A xorshift state of zero would stay zero for ever, so the added 7 keeps seed 0 from giving
    // only zeros. The same seed gives the same bytes on each run.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 7;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    BlockBytes bytes;
    while (bytes.size() < size) {
        // About one round in three adds 64 noise bytes, the others a text line of 23 to 26 bytes,
        // so the data compresses only in part and the streams stay long enough to hold several
        // blocks.
        if (next() % 3 == 0) {
            for (int i = 0; i < 64; ++i)
                bytes.push_back(uint8_t(next()));
        } else {
            std::string line = "entry " + std::to_string(next() % 5000) + " of the product\n";
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
    }
    // The last round may overshoot, so the surplus is cut off to give exactly the size asked for.
    bytes.resize(size);
    return bytes;
}

// Both magics, byte-aligned, many times over: the data itself looks like cuts.
BlockBytes Magics(size_t size)
{
    const uint8_t pattern[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59, 0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    BlockBytes bytes;
    for (size_t i = 0; bytes.size() < size; ++i) {
        bytes.insert(bytes.end(), std::begin(pattern), std::end(pattern));
        bytes.push_back(uint8_t(i * 131));  // breaks the runs a plain repetition would give
    }
    bytes.resize(size);
    return bytes;
}

// Runs the system's bzip2 with arguments on input; fails the test when it does not succeed.
BlockBytes Bzip2(const std::string& arguments, const BlockBytes& input)
{
    // The process id keeps test programs running side by side apart. Within one process each call
    // reuses the name, so calls must not overlap.
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("yblocks-" + std::to_string(getpid())))
                                 .string();
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes the
    // file before bzip2 opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    // Input comes from a file and only the output through a pipe. With pipes both ways, each side
    // could block on a full pipe while waiting for the other.
    FILE* pipe = popen(("bzip2 " + arguments + " < " + path).c_str(), "r");
    BlockBytes output;
    if (pipe) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.insert(output.end(), buffer, buffer + n);
        // The exit status is only known once the output has been read to its end. The check is an
        // EXPECT because gtest's ASSERT macros need a function returning void.
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "bzip2 " << arguments;
    } else {
        ADD_FAILURE() << "bzip2 could not be run";
    }
    std::filesystem::remove(path);
    return output;
}

YBZIPBlocks Planned(const BlockBytes& stream)
{
    // Feeds the stream in one call and plans from the cuts found. A failed plan is recorded as a
    // test failure, yet the blocks are still returned, so callers check the piece count before
    // they index pieces.
    YBZIPBlockScanner scanner;
    scanner.Feed(stream.data(), stream.size());
    YBZIPBlocks blocks;
    EXPECT_TRUE(blocks.Plan(scanner));
    return blocks;
}

struct BlockCase {
    const char* name;
    const char* level;
    BlockBytes input;
    // A floor, not an exact count: level 1 fills blocks of about 100,000 bytes, so 700,000 bytes
    // make around seven and the case asks for five. Empty input has no block at all, hence 0.
    int minimumPieces;
};

} // namespace

TEST(YBZIPBlocksTest, JoinedPiecesEqualWhatTheSystemsBzip2Decodes)
{
    const BlockCase cases[] = {
        {"level 1, many blocks", "-1", Mixed(700000, 1), 5},
        {"level 9, three blocks", "-9", Mixed(2300000, 2), 3},
        {"magics inside the data", "-1", Magics(450000), 2},
        {"one block", "-9", Mixed(20000, 3), 1},
        {"one byte", "-9", BlockBytes{'x'}, 1},
        {"empty", "-9", BlockBytes{}, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BlockBytes stream = Bzip2(std::string(c.level) + " -c", c.input);
        const BlockBytes expected = Bzip2("-d -c", stream);
        // The reference itself must round-trip first, otherwise a mismatch further down would say
        // nothing about the block decoder.
        ASSERT_EQ(expected, c.input);
        EXPECT_GE(Planned(stream).GetPieceCount(), c.minimumPieces);
        BlockBytes out;
        ASSERT_TRUE(YBZIPDecodeByBlocks(stream.data(), stream.size(), out));
        EXPECT_TRUE(out == expected);
    }
}

TEST(YBZIPBlocksTest, FalseCutsInsideBlocksAreMergedAway)
{
    const BlockBytes input = Mixed(500000, 4);
    const BlockBytes stream = Bzip2("-1 -c", input);
    const YBZIPBlocks blocks = Planned(stream);
    ASSERT_GE(blocks.GetPieceCount(), 4);
    // One false cut in the middle of the first block, two in the second, one a bit before the end
    // of the last, at odd bit offsets.
    const int last = blocks.GetPieceCount() - 1;
    // Gives a bit position the given fraction of the way through a piece, plus 3 bits. For a piece
    // from bit 32 to bit 1032, part 1 of 2 gives 32 + 500 + 3 = 535.
    auto inside = [&](int piece, int part, int parts) {
        const int64_t start = blocks.GetStartBit(piece), end = blocks.GetEndBit(piece, 1);
        return start + (end - start) * part / parts + 3;
    };
    // The sets cover one false cut, two in the same block, cuts in several blocks at once, and
    // cuts close to true borders: one bit after the second block starts and 81 bits before the
    // last one ends.
    const std::vector<std::vector<int64_t>> cutSets = {
        {inside(0, 1, 2)},
        {inside(1, 1, 3), inside(1, 2, 3)},
        {inside(0, 1, 2), inside(1, 1, 2), inside(last, 9, 10)},
        {blocks.GetStartBit(1) + 1, blocks.GetEndBit(last, 1) - 81},
    };
    for (const std::vector<int64_t>& cuts : cutSets) {
        BlockBytes out;
        ASSERT_TRUE(YBZIPDecodeByBlocks(stream.data(), stream.size(), out, cuts));
        EXPECT_TRUE(out == input);
    }
}

TEST(YBZIPBlocksTest, ScanningInPiecesFindsTheSameCutsAsAtOnce)
{
    const BlockBytes stream = Bzip2("-1 -c", Mixed(400000, 5));
    YBZIPBlockScanner whole;
    whole.Feed(stream.data(), stream.size());
    // A 48-bit magic that starts inside a byte touches seven bytes. Steps of one byte split every
    // magic across calls, so the scanner has to carry its bits from one Feed to the next.
    for (size_t step : {size_t(1), size_t(7), size_t(4096)}) {
        YBZIPBlockScanner pieces;
        for (size_t at = 0; at < stream.size(); at += step)
            pieces.Feed(stream.data() + at, std::min(step, stream.size() - at));
        EXPECT_EQ(pieces.GetBlockStarts(), whole.GetBlockStarts());
        EXPECT_EQ(pieces.GetEnds(), whole.GetEnds());
        // The two start out different, so the comparison below cannot pass if neither call stores
        // a CRC.
        uint32_t a = 0, b = 1;
        ASSERT_TRUE(whole.GetStoredCRC(whole.GetEnds().back(), a));
        ASSERT_TRUE(pieces.GetStoredCRC(pieces.GetEnds().back(), b));
        EXPECT_EQ(a, b);
    }
}

TEST(YBZIPBlocksTest, DamagedStreamsDoNotJoin)
{
    const BlockBytes stream = Bzip2("-1 -c", Mixed(500000, 6));
    const YBZIPBlocks blocks = Planned(stream);
    ASSERT_GE(blocks.GetPieceCount(), 3);
    // The middle byte of the second piece. At least three pieces are required above so that this
    // one is neither first nor last.
    const size_t middle = size_t(blocks.GetFirstByte(1) + blocks.GetEndByte(1, 1)) / 2;
    struct Damage {
        const char* name;
        BlockBytes stream;
    };
    BlockBytes flipped = stream;
    flipped[middle] ^= 0x10;
    // The combined CRC sits in the last ten bytes, after the end magic.
    BlockBytes wrongCRC = stream;
    // The final byte may hold up to seven padding bits, while the byte before it consists of CRC
    // bits only, so this flip is sure to hit the CRC.
    wrongCRC[wrongCRC.size() - 2] ^= 0x01;
    // Dropping 200 bytes removes the end magic and the combined CRC together with some block data
    // before them.
    BlockBytes truncated(stream.begin(), stream.end() - 200);
    BlockBytes notBzip2 = stream;
    // A bzip2 stream begins with the letters BZh; this replaces the h.
    notBzip2[2] = 'x';
    const Damage damages[] = {{"flipped byte in a middle block", flipped},
                              {"wrong stream CRC", wrongCRC},
                              {"truncated last block", truncated},
                              {"no header", notBzip2}};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        BlockBytes out;
        EXPECT_FALSE(YBZIPDecodeByBlocks(damage.stream.data(), damage.stream.size(), out));
    }
}
