#include "core/YFormatter.h"

#include "core/YException.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

constexpr uint8_t kHexadecimal = 1;
constexpr uint8_t kPlus = 2;

struct Record {
    int32_t position = -1;  // index in the text where the argument goes; -1: number not used
    uint8_t flags = 0;
    uint8_t width = 0;      // minimum digits of an integer
    char pad = ' ';
    uint8_t precision = 4;  // decimals of a double
    int8_t order = 0;       // placeholders parsed before this one at the same position
};

[[noreturn]] void ThrowUnfinishedPlaceholder()
{
    throw YException("Formatting string ends in an argument specification.");
}

} // namespace

struct YFormatter::Block {
    std::atomic<int32_t> references{1};
    Record placeholders[kMaxPlaceholders];
    YString text;
    int32_t numberCount = 0;   // highest placeholder number seen + 1
    int32_t nextArgument = 0;  // the placeholder the next argument fills
};

namespace {

// One pass over the template. Literal characters are gathered in a small buffer and appended to
// the text in pieces.
template <class Char> class Parser {
public:
    Parser(const Char* chars, int length, YString& text, Record* records, int32_t& numberCount)
        : m_chars(chars), m_length(length), m_text(text), m_records(records),
          m_numberCount(numberCount)
    {
    }

    void Run()
    {
        int i = 0;
        while (i < m_length) {
            int run = i;
            while (run < m_length && m_chars[run] != u'{' && m_chars[run] != u'}')
                ++run;
            PutRun(i, run);
            i = run;
            if (i == m_length)
                break;
            if (m_chars[i] == u'{') {
                if (i + 1 < m_length && m_chars[i + 1] == u'{') {
                    Put(u'{');
                    i += 2;
                } else {
                    i = ParsePlaceholder(i);
                }
            } else if (i + 1 < m_length) {  // '}' gives the character after it
                Put(YChar(m_chars[i + 1]));
                i += 2;
            } else {
                Put(u'}');  // a '}' that ends the template stays
                ++i;
            }
        }
        Flush();
    }

private:
    static constexpr int kBufferSize = 255;

    void Put(YChar c)
    {
        if (m_fill == kBufferSize)
            Flush();
        m_buffer[m_fill++] = c;
    }

    // Copies the characters from start to end, a buffer's worth at a time.
    void PutRun(int start, int end)
    {
        while (start < end) {
            if (m_fill == kBufferSize)
                Flush();
            int count = std::min(end - start, kBufferSize - m_fill);
            for (int k = 0; k < count; ++k)
                m_buffer[m_fill + k] = YChar(m_chars[start + k]);
            m_fill += count;
            start += count;
        }
    }

    void Flush()
    {
        if (m_fill > 0)
            m_text.AppendUnits(m_buffer, m_fill);
        m_fill = 0;
    }

    // The number at index read as YString::ToInt64 reads base 10 (an optional '-', then digits),
    // from at most count characters; used gets the characters consumed.
    int64_t Number(int index, int count, int& used) const
    {
        int end = std::min(index + count, m_length), i = index;
        bool negative = i < end && m_chars[i] == u'-';
        if (negative)
            ++i;
        int64_t value = 0;
        for (; i < end && m_chars[i] >= u'0' && m_chars[i] <= u'9'; ++i)
            value = value * 10 + (m_chars[i] - u'0');
        used = i - index;
        return negative ? -value : value;
    }

    static uint8_t OptionNumber(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, 99)); }

    // Parses the placeholder whose '{' is at start; returns the index after its '}'.
    int ParsePlaceholder(int start)
    {
        int used = 0;
        int64_t number = Number(start + 1, 3, used);
        int i = start + 1 + used;

        // A number the records cannot hold touches none of them: the placeholder stays as text.
        Record scratch;
        bool valid = number >= 0 && number < YFormatter::kMaxPlaceholders;
        Record& record = valid ? m_records[number] : scratch;
        if (valid) {
            int n = int(number);
            m_numberCount = std::max(m_numberCount, n + 1);
            int position = m_text.GetLength() + m_fill;
            int order = 0;
            for (int j = 0; j < m_numberCount; ++j)
                if (j != n && m_records[j].position == position)
                    ++order;
            record.position = position;
            record.order = int8_t(order);
        }

        for (;;) {
            if (i >= m_length)
                ThrowUnfinishedPlaceholder();
            YChar c = m_chars[i++];
            if (c == u'}')
                break;
            if (c == u' ' || c == u'0' || c == u'.') {
                int64_t value = Number(i, 2, used);
                i += used;
                if (c == u'.') {
                    record.precision = OptionNumber(value);
                } else {
                    record.pad = char(c);
                    record.width = OptionNumber(value);
                }
            } else if (c == u'+') {
                record.flags |= kPlus;
            } else if (c == u'x') {
                record.flags |= kHexadecimal;
            }
        }

        if (!valid)
            for (int k = start; k < i; ++k)
                Put(YChar(m_chars[k]));
        return i;
    }

    const Char* m_chars;
    int m_length;
    YString& m_text;
    Record* m_records;
    int32_t& m_numberCount;
    YChar m_buffer[kBufferSize];
    int m_fill = 0;
};

} // namespace

YFormatter::YFormatter(const YString& format)
{
    auto block = std::make_unique<Block>();
    // The literal text is never longer than the template: one block, no regrowth while parsing.
    block->text.Reserve(format.GetLength() + 1);
    if (const char* bytes = format.GetLiteral()) {
        Parser<unsigned char>(reinterpret_cast<const unsigned char*>(bytes), format.GetLength(),
                              block->text, block->placeholders, block->numberCount)
            .Run();
    } else {
        Parser<YChar>(format.GetUnits(), format.GetLength(), block->text, block->placeholders,
                      block->numberCount)
            .Run();
    }
    m_block = block.release();
}

YFormatter::YFormatter(const YFormatter& other) noexcept : m_block(other.m_block)
{
    m_block->references.fetch_add(1, std::memory_order_relaxed);
}

YFormatter& YFormatter::operator=(const YFormatter& other) noexcept
{
    other.m_block->references.fetch_add(1, std::memory_order_relaxed);  // first: other may be this
    Release();
    m_block = other.m_block;
    return *this;
}

void YFormatter::Release() noexcept
{
    if (m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_block;
}

YString YFormatter::GetText() const
{
    return m_block->text;
}

void YFormatter::Insert(YString text)
{
    Block& block = *m_block;
    int k = block.nextArgument;
    if (k >= block.numberCount)
        return;  // no placeholder left for this argument
    block.nextArgument = k + 1;
    const Record& filled = block.placeholders[k];
    int position = filled.position;
    if (position < 0)
        return;  // the number does not occur in the template
    block.text.Insert(position, text);
    int length = text.GetLength();
    for (int j = k + 1; j < block.numberCount; ++j) {
        Record& later = block.placeholders[j];
        if (later.position > position || (later.position == position && later.order > filled.order))
            later.position += length;
    }
}

YFormatter& YFormatter::Arg(const YString& text)
{
    Insert(text);
    return *this;
}

YFormatter& YFormatter::ArgSigned(int64_t value)
{
    if (m_block->nextArgument < m_block->numberCount) {
        const Record& p = m_block->placeholders[m_block->nextArgument];
        YString text = YString::FromInt64(value, (p.flags & kHexadecimal) ? 16 : 10, p.width,
                                          YChar(p.pad));
        if ((p.flags & kPlus) && value > 0)
            text.InsertChar(0, u'+');
        Insert(std::move(text));
    }
    return *this;
}

YFormatter& YFormatter::ArgUnsigned(uint64_t value)
{
    if (m_block->nextArgument < m_block->numberCount) {
        const Record& p = m_block->placeholders[m_block->nextArgument];
        YString text = YString::FromUInt64(value, (p.flags & kHexadecimal) ? 16 : 10, p.width,
                                           YChar(p.pad));
        if ((p.flags & kPlus) && value != 0)
            text.InsertChar(0, u'+');
        Insert(std::move(text));
    }
    return *this;
}

YFormatter& YFormatter::Arg(double value)
{
    if (m_block->nextArgument < m_block->numberCount) {
        const Record& p = m_block->placeholders[m_block->nextArgument];
        YString text = YString::FromDouble(value, p.precision);
        if ((p.flags & kPlus) && value - 1e-20 > 0)
            text.InsertChar(0, u'+');
        Insert(std::move(text));
    }
    return *this;
}
