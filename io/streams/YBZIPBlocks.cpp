#include "io/streams/YBZIPBlocks.h"

#include "io/streams/YStream.h"

#include <algorithm>
#include <array>
#include <bzlib.h>
#include <cstring>

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359ull;
constexpr uint64_t kEndMagic = 0x177245385090ull;
constexpr uint64_t kMask48 = (uint64_t(1) << 48) - 1;
constexpr int kHeaderBits = 32;
// Far above what one block stores (about 2.3 MB at most): a longer piece is no block of a sound
// stream, and merging on past it would only multiply the work on a damaged one.
constexpr int64_t kMaxPieceBytes = int64_t(16) << 20;

// The four whole bytes a 48-bit magic covers after its first byte, for each of the eight bit
// offsets it may start at: a cheap filter before the exact comparison.
uint32_t InnerBytes(uint64_t magic, int shift)
{
    // The magic placed at bit shift of a 64-bit window's second byte (from the top).
    const uint64_t placed = magic << (8 - shift);
    return uint32_t(placed >> 16);
}

struct Filter {
    std::array<uint64_t, 1024> bits{};  // 65536 bits

    static unsigned Slot(uint32_t key) { return (key * 0x9E3779B1u) >> 16; }
    Filter()
    {
        for (int shift = 0; shift < 8; ++shift) {
            for (uint64_t magic : {kBlockMagic, kEndMagic}) {
                const unsigned slot = Slot(InnerBytes(magic, shift));
                bits[slot >> 6] |= uint64_t(1) << (slot & 63);
            }
        }
    }
    bool MayHold(uint32_t key) const
    {
        const unsigned slot = Slot(key);
        return (bits[slot >> 6] >> (slot & 63)) & 1;
    }
};

const Filter& TheFilter()
{
    static const Filter filter;
    return filter;
}

// Writes bits, most significant first, into bytes.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    void Put(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_current = uint8_t((m_current << 1) | ((value >> i) & 1));
            if (++m_used == 8) {
                m_bytes.push_back(m_current);
                m_current = 0;
                m_used = 0;
            }
        }
    }
    void Pad()
    {
        if (m_used > 0)
            Put(0, 8 - m_used);
    }

private:
    std::vector<uint8_t>& m_bytes;
    uint8_t m_current = 0;
    int m_used = 0;
};

// count bits (at most 64) of bytes from bit offset bit, most significant first.
uint64_t Bits(const uint8_t* bytes, int64_t bit, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++bit)
        value = (value << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
    return value;
}

} // namespace

// ---------------------------------------------------------------- YBZIPBlockScanner

void YBZIPBlockScanner::Feed(const uint8_t* bytes, size_t count)
{
    const Filter& filter = TheFilter();
    for (size_t i = 0; i < count; ++i) {
        m_window = (m_window << 8) | bytes[i];
        const int64_t index = m_bytes++;
        if (index < 4) {
            m_header[index] = bytes[i];
            if (index == 3) {
                const bool header = m_header[0] == 'B' && m_header[1] == 'Z' && m_header[2] == 'h'
                                    && m_header[3] >= '1' && m_header[3] <= '9';
                m_level = header ? m_header[3] - '0' : 0;
            }
        }
        if (!m_pending.empty())
            Match(index);  // a pending CRC may have arrived
        // The window's bytes p-1..p+6 hold any magic that starts in byte p.
        else if (index >= 7 && filter.MayHold(uint32_t(m_window >> 16)))
            Match(index);
    }
}

void YBZIPBlockScanner::Match(int64_t index)
{
    const int64_t last = index;  // the window's lowest byte
    // CRCs of end magics that are now complete.
    for (size_t i = 0; i < m_pending.size();) {
        const int64_t end = m_pending[i];
        const int64_t crcEnd = end + 80;  // one past its last bit
        if (crcEnd <= (last + 1) * 8) {
            const int64_t shift = (last + 1) * 8 - crcEnd;
            m_crcs.emplace_back(end, uint32_t(m_window >> shift));
            m_pending.erase(m_pending.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (last < 7)
        return;
    const int64_t first = last - 6;  // the byte the magics checked here start in
    for (int shift = 0; shift < 8; ++shift) {
        const uint64_t value = (m_window >> (8 - shift)) & kMask48;
        const int64_t bit = first * 8 + shift;
        if (value == kBlockMagic)
            m_blocks.push_back(bit);
        else if (value == kEndMagic) {
            m_ends.push_back(bit);
            m_pending.push_back(bit);
        }
    }
}

bool YBZIPBlockScanner::GetStoredCRC(int64_t end, uint32_t& crc) const
{
    for (const auto& [at, value] : m_crcs) {
        if (at == end) {
            crc = value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- YBZIPBlocks

bool YBZIPBlocks::Plan(const YBZIPBlockScanner& scanner)
{
    m_cuts.clear();
    m_level = scanner.GetLevel();
    if (m_level == 0 || scanner.GetEnds().empty())
        return false;
    // The stream's end magic is the last one, and only padding may follow its CRC: stored bytes
    // that hold more than one stream are decoded whole.
    m_end = scanner.GetEnds().back();
    const int64_t after = scanner.GetBitCount() - (m_end + 80);
    if (m_end < kHeaderBits || after < 0 || after >= 8 || !scanner.GetStoredCRC(m_end, m_storedCRC))
        return false;
    for (int64_t cut : scanner.GetBlockStarts()) {
        if (cut >= kHeaderBits && cut + 80 <= m_end)
            m_cuts.push_back(cut);
    }
    if (m_cuts.empty())
        return m_end == kHeaderBits;  // the empty stream
    return m_cuts.front() == kHeaderBits;
}

void YBZIPBlocks::AddFalseCut(int64_t bit)
{
    if (m_cuts.empty() || bit <= m_cuts.front() || bit >= m_end)
        return;
    m_cuts.insert(std::upper_bound(m_cuts.begin(), m_cuts.end(), bit), bit);
}

int64_t YBZIPBlocks::GetEndBit(int first, int count) const
{
    const size_t next = size_t(first) + size_t(count);
    return next < m_cuts.size() ? m_cuts[next] : m_end;
}

bool YBZIPBlocks::Decode(const uint8_t* bytes, size_t size, int first, int count,
                         std::vector<uint8_t>& out, size_t limit, uint32_t& crc) const
{
    if (first < 0 || count <= 0 || size_t(first) + size_t(count) > m_cuts.size())
        return false;
    return DecodeBits(bytes, size, m_level, GetStartBit(first) % 8,
                      GetEndBit(first, count) - GetStartBit(first), out, limit, crc);
}

bool YBZIPBlocks::DecodeBits(const uint8_t* bytes, size_t size, int level, int64_t offset,
                             int64_t length, std::vector<uint8_t>& out, size_t limit,
                             uint32_t& crc)
{
    if (level < 1 || level > 9 || length < 80 || offset + length > int64_t(size) * 8
        || length / 8 > kMaxPieceBytes)
        return false;
    crc = uint32_t(Bits(bytes, offset + 48, 32));

    // A standalone stream: the header, the block's bits, an end magic and the block's CRC as
    // the combined CRC of a one-block stream.
    std::vector<uint8_t> stream;
    stream.reserve(size_t(length / 8) + 16);
    stream.insert(stream.end(), {'B', 'Z', 'h', uint8_t('0' + level)});
    const int64_t whole = length / 8;
    if (offset == 0) {
        stream.insert(stream.end(), bytes, bytes + whole);
    } else {
        for (int64_t i = 0; i < whole; ++i)
            stream.push_back(uint8_t((bytes[i] << offset) | (bytes[i + 1] >> (8 - offset))));
    }
    BitWriter writer(stream);
    const int rest = int(length % 8);
    if (rest > 0)
        writer.Put(Bits(bytes, offset + whole * 8, rest), rest);
    writer.Put(kEndMagic, 48);
    writer.Put(crc, 32);
    writer.Pad();

    bz_stream bz{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK)
        return false;
    const size_t before = out.size();
    bz.next_in = reinterpret_cast<char*>(stream.data());
    bz.avail_in = unsigned(stream.size());
    int result = BZ_OK;
    size_t produced = before;
    for (;;) {
        // Room for another piece of output: a block unpacks to about its level's size.
        const size_t room = std::max<size_t>(size_t(level) * 100000, 1 << 16);
        if (out.size() < produced + room)
            out.resize(produced + room);
        bz.next_out = reinterpret_cast<char*>(out.data() + produced);
        bz.avail_out = unsigned(room);
        result = BZ2_bzDecompress(&bz);
        produced += room - bz.avail_out;
        if (result != BZ_OK || produced > limit)
            break;
        if (bz.avail_out == room && bz.avail_in == 0)
            break;  // no progress and nothing left: cut short
    }
    const bool sound = result == BZ_STREAM_END && bz.avail_in == 0 && produced <= limit;
    BZ2_bzDecompressEnd(&bz);
    out.resize(sound ? produced : before);
    return sound;
}

bool YBZIPBlocks::Decode(YStream& source, int64_t origin, int first, int count,
                         std::vector<uint8_t>& out, size_t limit, uint32_t& crc) const
{
    if (first < 0 || count <= 0 || size_t(first) + size_t(count) > m_cuts.size())
        return false;
    return DecodeRange(source, origin, m_level, GetStartBit(first), GetEndBit(first, count), out,
                       limit, crc);
}

bool YBZIPBlocks::DecodeRange(YStream& source, int64_t origin, int level, int64_t startBit,
                              int64_t endBit, std::vector<uint8_t>& out, size_t limit,
                              uint32_t& crc)
{
    if (startBit < 0 || endBit - startBit < 80 || (endBit - startBit) / 8 > kMaxPieceBytes)
        return false;
    const int64_t begin = startBit / 8;
    const int64_t size = (endBit + 7) / 8 - begin;
    std::vector<uint8_t> bytes(size_t(size) + 1);  // one spare byte for the shifted copy
    source.Seek(origin + begin, Y_SEEK_BEGIN);
    int64_t got = 0;
    while (got < size) {
        const int step = int(std::min<int64_t>(size - got, 1 << 20));
        const int read = source.Read(bytes.data() + got, step);
        if (read <= 0)
            return false;
        got += read;
    }
    return DecodeBits(bytes.data(), size_t(size), level, startBit % 8, endBit - startBit, out,
                      limit, crc);
}

bool YBZIPDecodeByBlocks(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out,
                         const std::vector<int64_t>& falseCuts)
{
    YBZIPBlockScanner scanner;
    scanner.Feed(bytes, size);
    YBZIPBlocks blocks;
    if (!blocks.Plan(scanner))
        return false;
    for (int64_t cut : falseCuts)
        blocks.AddFalseCut(cut);
    std::vector<uint8_t> padded(bytes, bytes + size);
    padded.push_back(0);  // the shifted copy reads one byte past a piece's end
    uint32_t combined = 0;
    for (int first = 0; first < blocks.GetPieceCount();) {
        int count = 1;
        uint32_t crc = 0;
        const uint8_t* start = padded.data() + blocks.GetFirstByte(first);
        const size_t available = size - size_t(blocks.GetFirstByte(first));
        while (!blocks.Decode(start, available, first, count, out, SIZE_MAX, crc)) {
            if (first + ++count > blocks.GetPieceCount())
                return false;
        }
        combined = YBZIPCombineCRC(combined, crc);
        first += count;
    }
    return combined == blocks.GetStoredCRC();
}
