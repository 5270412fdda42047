#pragma once
// YBZIPBlockScanner and YBZIPBlocks: one bzip2 stream cut at its blocks, so that the blocks can be
// decoded apart (on several threads) and joined in order. Each piece is decoded as a standalone
// stream of its own; a piece that does not decode alone (a cut at a false match of the block
// magic inside the data) is merged with the pieces after it.
#include <cstddef>
#include <cstdint>
#include <vector>

class YStream;

// Finds the block starts of a bzip2 stream from its bytes, fed in order.
class YBZIPBlockScanner {
public:
    // The next bytes of the stream.
    void Feed(const uint8_t* bytes, size_t count);
    // Bit offsets of every match of the block magic seen so far, in order; the first is the
    // stream's first block when it lies at bit 32.
    const std::vector<int64_t>& GetBlockStarts() const noexcept { return m_blocks; }
    // Bit offsets of every match of the end-of-stream magic seen so far.
    const std::vector<int64_t>& GetEnds() const noexcept { return m_ends; }
    // The level digit of the header (1..9), or 0 when the bytes start no bzip2 stream.
    int GetLevel() const noexcept { return m_level; }
    int64_t GetBitCount() const noexcept { return m_bytes * 8; }
    // The 32 bits that follow the end magic at bit end (its combined CRC), when they were fed.
    bool GetStoredCRC(int64_t end, uint32_t& crc) const;

private:
    void Match(int64_t byte);

    uint64_t m_window = 0;  // the last eight bytes, the latest lowest
    int64_t m_bytes = 0;
    int m_level = 0;
    uint8_t m_header[4] = {};
    std::vector<int64_t> m_blocks;
    std::vector<int64_t> m_ends;
    // End magics whose CRC bits have not all arrived yet.
    std::vector<int64_t> m_pending;
    std::vector<std::pair<int64_t, uint32_t>> m_crcs;
};

// The pieces of one stream: cut at every block start, ending at the stream's end magic.
class YBZIPBlocks {
public:
    // The cuts of a scanner that saw the whole stored stream: false when it holds no complete
    // stream whose first block starts right after the header (it is then decoded whole).
    bool Plan(const YBZIPBlockScanner& scanner);
    // For tests: a false match the scanner would have found at bit (inside a block).
    void AddFalseCut(int64_t bit);

    int GetPieceCount() const noexcept { return int(m_cuts.size()); }
    int GetLevel() const noexcept { return m_level; }
    uint32_t GetStoredCRC() const noexcept { return m_storedCRC; }
    // The bits of pieces [first, first + count): start and end.
    int64_t GetStartBit(int first) const { return m_cuts[size_t(first)]; }
    int64_t GetEndBit(int first, int count) const;
    // Bytes of the stored stream that hold those bits: [first byte, end byte).
    int64_t GetFirstByte(int first) const { return GetStartBit(first) / 8; }
    int64_t GetEndByte(int first, int count) const { return (GetEndBit(first, count) + 7) / 8; }

    // Decodes pieces [first, first + count) as one block from bytes, which start at the stored
    // stream's byte GetFirstByte(first) and reach GetEndByte(first, count). Appends the output
    // to out, but never more than limit bytes in all; crc receives the block's stored CRC. False
    // when they are not one complete block that decodes alone (out is then as it was).
    bool Decode(const uint8_t* bytes, size_t size, int first, int count, std::vector<uint8_t>& out,
                size_t limit, uint32_t& crc) const;
    // The same, reading the bytes from a stored stream that starts at origin in source.
    bool Decode(YStream& source, int64_t origin, int first, int count, std::vector<uint8_t>& out,
                size_t limit, uint32_t& crc) const;
    // The same for bits [startBit, endBit) of a stream of the given level whose cuts are not all
    // known yet (a scan still going on).
    static bool DecodeRange(YStream& source, int64_t origin, int level, int64_t startBit,
                            int64_t endBit, std::vector<uint8_t>& out, size_t limit,
                            uint32_t& crc);

private:
    // bytes hold the bits from offset (0..7) on.
    static bool DecodeBits(const uint8_t* bytes, size_t size, int level, int64_t offset,
                           int64_t length, std::vector<uint8_t>& out, size_t limit,
                           uint32_t& crc);

    int m_level = 0;
    std::vector<int64_t> m_cuts;
    int64_t m_end = 0;
    uint32_t m_storedCRC = 0;
};

// The stream's combined CRC after one more block.
inline uint32_t YBZIPCombineCRC(uint32_t combined, uint32_t block)
{
    return ((combined << 1) | (combined >> 31)) ^ block;
}

// Decodes a whole stream held in memory by its pieces, merging pieces that do not decode alone,
// and checks the combined CRC. False when it cannot be split or does not join to a sound
// stream; then nothing is known about its output. For tests and callers without threads.
bool YBZIPDecodeByBlocks(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out,
                         const std::vector<int64_t>& falseCuts = {});
