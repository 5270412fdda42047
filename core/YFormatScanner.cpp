/*
 * Walks a template and an input side by side and stores the piece of input found at each
 * placeholder in a reference-counted block. All matching happens in the constructor; the
 * extraction calls afterwards read fields through a cursor in that block, which copies share, so a
 * read through one copy moves the others on. Fields are stored under the number in the placeholder
 * but read from 0 upwards, whatever their order in the template: "{1},{0}" on "a,b" gives "b"
 * first and then "a".
 */
#include "core/YFormatScanner.h"

#include "core/YException.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr uint8_t kScanHexadecimal = 1;
constexpr uint8_t kScanPlus = 2;

struct Field {
    YString text;
    uint8_t flags = 0;
};

// The character at index, or 0 past the end: both texts end where a C string would.
YChar At(const YString& text, int index)
{
    return index < text.GetLength() ? text[index] : YChar(0);
}

// The number at index read as the formatter reads placeholder numbers: an optional '-', then
// digits, from at most count characters; used gets the characters consumed.
int64_t Number(const YString& text, int index, int count, int& used)
{
    // The sign counts towards count: with count 3, "-123" gives -12 and used 3. Without digits the
    // result is 0, so "{}" means field 0.
    int end = std::min(index + count, text.GetLength()), i = index;
    bool negative = i < end && text[i] == u'-';
    if (negative)
        ++i;
    int64_t value = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    used = i - index;
    return negative ? -value : value;
}

} // namespace

// Shared by a scanner and its copies. Only references is atomic, so copies read from several
// threads need a lock around the reads.
struct YFormatScanner::Block {
    std::atomic<int32_t> references{1};
    Field fields[kMaxFields];
    YString input;
    int32_t count = 0;  // placeholders met while matching
    int32_t next = 0;   // the field the next read takes
};

YFormatScanner::YFormatScanner(const YString& format, const YString& input)
    : m_block(new Block)
{
    try {
        Match(format, input);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the block is
        // freed here.
        delete m_block;
        throw;
    }
}

YFormatScanner::YFormatScanner(const YFormatScanner& other) noexcept : m_block(other.m_block)
{
    m_block->references.fetch_add(1, std::memory_order_relaxed);
}

YFormatScanner& YFormatScanner::operator=(const YFormatScanner& other) noexcept
{
    other.m_block->references.fetch_add(1, std::memory_order_relaxed);  // first: other may be this
    Release();
    m_block = other.m_block;
    return *this;
}

void YFormatScanner::Release() noexcept
{
    // The last owner deletes the block; acquire-release ordering makes the other owners' earlier
    // writes visible to it first.
    if (m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_block;
}

void YFormatScanner::Match(const YString& format, const YString& input)
{
    Block& block = *m_block;
    block.input = input;
    block.count = 0;
    block.next = 0;
    const YString& in = block.input;

    int j = 0, i = 0;
    for (;;) {
        YChar p = At(format, j);
        // Either text running out ends the match, so placeholders after the input's end are not
        // counted: "{0},{1}" on "5" leaves count at 1.
        if (p == 0 || At(in, i) == 0)
            return;

        if (p == u'{' && At(format, j + 1) == u'{') {
            if (in[i] != u'{')
                return;
            j += 2;
            ++i;
            continue;
        }

        if (p == u'{') {
            int used = 0;
            int64_t number = Number(format, j + 1, 3, used);
            j += 1 + used;
            ++block.count;
            // Numbers outside the fields capture nothing; they still count as met.
            Field scratch;
            Field& field = number >= 0 && number < kMaxFields ? block.fields[number] : scratch;
            for (;;) {
                YChar c = At(format, j);
                if (c == 0)
                    throw YException("Formatting string ends in an argument specification.");
                ++j;
                if (c == u'}')
                    break;
                if (c == u' ' || c == u'0' || c == u'.') {
                    Number(format, j, 2, used);  // widths and precisions do not matter here
                    j += used;
                } else if (c == u'x') {
                    field.flags |= kScanHexadecimal;
                } else if (c == u'+') {
                    field.flags |= kScanPlus;
                }
            }
            YChar d = At(format, j);
            int start = i;
            // A visible character after the placeholder ends the capture, which may be empty, or
            // run to the end of the input when that character never comes.
            if (d > u' ') {
                while (i < in.GetLength() && in[i] != 0 && in[i] != d)
                    ++i;
            } else {
                while (i < in.GetLength() && in[i] > u' ')
                    ++i;
            }
            // A number met twice keeps the later text but gathers the flags of both, and counts
            // twice.
            field.text = in.Substring(start, i - start);
            continue;
        }

        int advance = 1;
        if (p == u'}' && At(format, j + 1) != 0) {  // "}c" stands for c; a final '}' for itself
            p = format[j + 1];
            advance = 2;
        }
        YChar c = in[i];
        if (p > u' ') {
            if (c != p)
                return;
            j += advance;
            ++i;
            continue;
        }
        // White space or a control character matches a run of them in the input.
        if (c > u' ')
            return;
        j += advance;
        while (At(format, j) != 0 && At(format, j) <= u' ')
            ++j;
        ++i;
        while (At(in, i) != 0 && in[i] <= u' ')
            ++i;
    }
}

int YFormatScanner::GetCount() const noexcept
{
    return m_block->count;
}

YString YFormatScanner::GetField(int index) const
{
    return index >= 0 && index < kMaxFields ? m_block->fields[index].text : YString();
}

bool YFormatScanner::IsHexField(int index) const noexcept
{
    return index >= 0 && index < kMaxFields && (m_block->fields[index].flags & kScanHexadecimal);
}

YString YFormatScanner::TakeField()
{
    Block& block = *m_block;
    if (block.next >= block.count)
        return YString();
    return GetField(block.next++);
}

YFormatScanner& YFormatScanner::ExtractInt64(int64_t& value)
{
    Block& block = *m_block;
    if (block.next < block.count) {
        int index = block.next++;
        // The cursor moves on even when the field has no digits, unlike in ReadNarrow.
        value = GetField(index).ToInt64(IsHexField(index) ? 16 : 10);
    }
    return *this;
}

bool YFormatScanner::ReadNarrow(int64_t& value)
{
    Block& block = *m_block;
    if (block.next >= block.count)
        return false;
    int used = 0;
    value = GetField(block.next).ToInt64(IsHexField(block.next) ? 16 : 10, &used);
    // Fields "12", "ab" and "7" read by three ExtractInt calls store 12, then 0, then nothing, and
    // GetCount drops from 3 to 1.
    if (used == 0)
        block.count = block.next;  // no number here: this and every later read stop
    else
        ++block.next;
    return true;
}

YFormatScanner& YFormatScanner::ExtractInt(int32_t& value)
{
    int64_t number;
    // number is set only when ReadNarrow returns true; otherwise value keeps what the caller had
    // in it.
    if (ReadNarrow(number))
        value = int32_t(number);
    return *this;
}

YFormatScanner& YFormatScanner::ExtractShort(int16_t& value)
{
    int64_t number;
    if (ReadNarrow(number))
        value = int16_t(number);
    return *this;
}

YFormatScanner& YFormatScanner::ExtractByte(uint8_t& value)
{
    int64_t number;
    if (ReadNarrow(number))
        value = uint8_t(number);
    // Only the low eight bits were kept: 300 is stored as 44 and -1 as 255.
    return *this;
}
