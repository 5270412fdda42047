/*
 * Stores a text either as a view of a zero-terminated byte literal, which is neither copied nor
 * freed, or as 16-bit units in a heap block that values share by reference count. Methods that
 * edit the text first call Reserve, which leaves the value with a block of its own, then write the
 * units and finish with SetLength. Insert and the Append overloads funnel through InsertWidened,
 * which turns bytes into units. Searching and comparing go through WithChars and leave a view
 * unconverted. The counts are atomic, but a single value has no lock.
 */
#include "core/YString.h"

#include "core/YCharFilter.h"
#include "core/YException.h"
#include "core/YFoldAccent.h"
#include "core/YList.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

namespace {

const char g_emptyLiteral[] = "";

// An owned text's block: this header, then the units and their terminator.
struct BlockHeader {
    int32_t capacity;    // the whole block, in bytes
    int32_t references;  // values sharing the block; changed atomically only
};
constexpr int kHeaderBytes = sizeof(BlockHeader);
constexpr int kMaxBlockBytes = 1 << 30;

// Steps back from the first unit to the header in front of it. Valid for owned texts only, as a
// literal has no header; callers test IsLiteral first.
BlockHeader* HeaderOf(const YChar* units)
{
    return reinterpret_cast<BlockHeader*>(
        reinterpret_cast<char*>(const_cast<YChar*>(units)) - kHeaderBytes);
}

YChar* UnitsOf(BlockHeader* header)
{
    return reinterpret_cast<YChar*>(reinterpret_cast<char*>(header) + kHeaderBytes);
}

std::atomic_ref<int32_t> References(const YChar* units)
{
    return std::atomic_ref<int32_t>(HeaderOf(units)->references);
}

[[noreturn]] void ThrowOutOfMemory()
{
    throw YException("Out of memory.");
}

// The block size for units units (terminator included): the smallest power of two >= 2 * units + 8.
int BlockBytes(int units)
{
    // Checked before the arithmetic, so 2 * units + 8 cannot overflow. 4 units need 16 bytes and
    // get 16; 5 need 18 and get 32, so a text growing unit by unit is seldom reallocated.
    if (units > (kMaxBlockBytes - kHeaderBytes) / 2)
        ThrowOutOfMemory();
    return int(std::bit_ceil(uint32_t(2 * std::max(units, 1) + kHeaderBytes)));
}

YChar* NewBlock(int units)
{
    int bytes = BlockBytes(units);
    auto* header = static_cast<BlockHeader*>(std::malloc(size_t(bytes)));
    if (!header)
        ThrowOutOfMemory();
    header->capacity = bytes;
    header->references = 1;
    return UnitsOf(header);
}

// Calls f with the characters of text as a pointer to unsigned bytes (a view) or to units.
template <class F> decltype(auto) WithChars(const YString& text, F&& f)
{
    // Bytes are read as unsigned so that 0xE9 becomes unit 0x00E9 and not a negative value.
    if (const char* bytes = text.GetLiteral())
        return f(reinterpret_cast<const unsigned char*>(bytes));
    return f(text.GetUnits());
}

bool IsUpperAscii(YChar c) { return c >= u'A' && c <= u'Z'; }
YChar LowerAscii(YChar c) { return IsUpperAscii(c) ? YChar(c + 32) : c; }

template <bool kLowerCase> YChar FoldForCompare(YChar c)
{
    if (c >= 0xC0)
        c = YFoldAccent(c);
    return kLowerCase ? LowerAscii(c) : c;
}

template <bool kLowerCase, class A, class B>
int CompareChars(const A* a, int lengthA, int startA, const B* b, int lengthB, int startB, int count)
{
    // Both texts read as zero-terminated: a position outside the text reads as the terminator.
    for (int64_t i = 0; i < count; ++i) {
        int64_t pa = startA + i, pb = startB + i;
        YChar ca = (pa >= 0 && pa < lengthA) ? YChar(a[pa]) : YChar(0);
        YChar cb = (pb >= 0 && pb < lengthB) ? YChar(b[pb]) : YChar(0);
        // Folding is done only where the raw units differ. "abc" against "ab" differs at the third
        // position, 'c' against the terminator, and gives 99 - 0 = 99, so a longer text sorts
        // after its own beginning.
        if (ca != cb) {
            ca = FoldForCompare<kLowerCase>(ca);
            cb = FoldForCompare<kLowerCase>(cb);
            if (ca != cb)
                return int(ca) - int(cb);
        }
        if (ca == 0)
            return 0;
    }
    return 0;
}

template <bool kLowerCase>
int Compare(const YString& text1, int start1, const YString& text2, int start2, int count)
{
    return WithChars(text1, [&](const auto* a) {
        return WithChars(text2, [&](const auto* b) {
            return CompareChars<kLowerCase>(a, text1.GetLength(), start1, b, text2.GetLength(),
                                            start2, count);
        });
    });
}

// printf into a bounded buffer, always in the "C" locale so the decimal point is '.'.
locale_t CLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

// ---------------------------------------------------------------- construction and release

YString::YString() noexcept : m_bytes(g_emptyLiteral), m_length(0), m_flags(kLiteral) {}

// Keeps the pointer and copies nothing, so the bytes have to outlive this value and the copies
// that share the view. FromBytes is the way to take a buffer that may change or go away.
YString::YString(const char* literal) noexcept
    : m_bytes(literal ? literal : g_emptyLiteral),
      m_length(literal ? int32_t(std::strlen(literal)) : 0),
      m_flags(kLiteral)
{
}

YString::YString(const YChar* units) : YString()
{
    if (units)
        *this = FromUnits(units, int(std::char_traits<YChar>::length(units)));
}

// m_bytes and m_units share storage, so copying m_bytes carries the pointer of an owned block as
// well. A relaxed increment is enough because other already holds a reference that keeps the block
// alive.
YString::YString(const YString& other) noexcept
    : m_bytes(other.m_bytes), m_length(other.m_length), m_flags(other.m_flags)
{
    if (!IsLiteral())
        References(m_units).fetch_add(1, std::memory_order_relaxed);
}

YString::YString(YString&& other) noexcept
    : m_bytes(other.m_bytes), m_length(other.m_length), m_flags(other.m_flags)
{
    // The reference moved along with the pointer, so other is overwritten with an empty view and
    // not released; a Release here would drop the reference this value now relies on.
    new (&other) YString();
}

YString& YString::operator=(const YString& other) noexcept
{
    if (this != &other) {
        if (!other.IsLiteral())
            References(other.m_units).fetch_add(1, std::memory_order_relaxed);
        Release();
        m_bytes = other.m_bytes;
        m_length = other.m_length;
        m_flags = other.m_flags;
    }
    return *this;
}

YString& YString::operator=(YString&& other) noexcept
{
    if (this != &other) {
        Release();
        m_bytes = other.m_bytes;
        m_length = other.m_length;
        m_flags = other.m_flags;
        new (&other) YString();
    }
    return *this;
}

YString& YString::operator=(const char* literal) noexcept
{
    Release();
    return *new (this) YString(literal);
}

void YString::Release() noexcept
{
    if (IsLiteral())
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // ordering makes the other holders' accesses finish before the block is freed. The members
    // still point at the block afterwards, so a caller that goes on using the value has to
    // overwrite them.
    if (References(m_units).fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(HeaderOf(m_units));
}

void YString::Clear() noexcept
{
    Release();
    new (this) YString();
}

YString YString::FromBytes(const char* bytes)
{
    return bytes ? FromBytes(bytes, int(std::strlen(bytes))) : YString();
}

YString YString::FromBytes(const char* bytes, int count)
{
    if (!bytes)
        return YString();
    YString text;
    // The result owns a block even when it is empty, so emptiness is told by the length and not by
    // IsLiteral.
    text.InsertWidened(0, reinterpret_cast<const unsigned char*>(bytes), std::max(count, 0));
    return text;
}

YString YString::FromUnits(const YChar* units, int count)
{
    if (!units)
        return YString();
    YString text;
    text.InsertWidened(0, units, std::max(count, 0));
    return text;
}

YString YString::FromChar(YChar unit)
{
    return FromUnits(&unit, unit ? 1 : 0);
}

YString* YString::CopyTo(void* target) const
{
    // target has to be raw storage: a YString already there would be overwritten without giving up
    // its reference.
    return new (target) YString(*this);
}

YString* YMakeEmptyString(void* place) noexcept
{
    return new (place) YString();
}

// ---------------------------------------------------------------- reading

int YString::GetBlockCapacity() const noexcept
{
    return IsLiteral() ? 0 : HeaderOf(m_units)->capacity;
}

int YString::GetShareCount() const noexcept
{
    return IsLiteral() ? 0 : References(m_units).load(std::memory_order_relaxed);
}

bool YString::operator==(const YString& other) const noexcept
{
    if (m_length != other.m_length)
        return false;
    // Two holders of one block need no scan. Otherwise units have to match exactly: case and
    // accents count here.
    if (!IsLiteral() && !other.IsLiteral() && m_units == other.m_units)
        return true;
    return WithChars(*this, [&](const auto* a) {
        return WithChars(other, [&](const auto* b) { return std::equal(a, a + m_length, b); });
    });
}

// ---------------------------------------------------------------- making the value writable

void YString::Reserve(int units)
{
    // Gives this value an unshared block with room for units units, terminator included. A view or
    // a shared text is copied and cut to units - 1 if longer; a block held alone keeps its whole
    // text. The editing methods pass at least m_length + 1, so nothing is cut.
    units = std::max(units, 1);
    if (IsLiteral()) {
        // Writing m_units overwrites m_bytes, hence the saved pointer. The flag is cleared only
        // after NewBlock, so if that throws the value is still a valid view.
        const char* bytes = m_bytes;
        int length = std::min(m_length, units - 1);
        m_units = NewBlock(units);
        m_flags &= uint8_t(~kLiteral);
        for (int i = 0; i < length; ++i)
            m_units[i] = YChar(static_cast<unsigned char>(bytes[i]));
        SetLength(length);
        return;
    }
    // Below 2 this value is the only holder and may write in place. The acquire load pairs with
    // the release in fetch_sub, so the writes start after a former holder's last reads.
    if (References(m_units).load(std::memory_order_acquire) < 2) {
        BlockHeader* header = HeaderOf(m_units);
        int bytes = BlockBytes(units);
        if (header->capacity < bytes) {  // a block only grows
            // If realloc fails the old block stays allocated and m_units still points at it, so
            // the text survives the throw.
            header = static_cast<BlockHeader*>(std::realloc(header, size_t(bytes)));
            if (!header)
                ThrowOutOfMemory();
            header->capacity = bytes;
            m_units = UnitsOf(header);
        }
        return;
    }
    YChar* shared = m_units;
    int length = std::min(m_length, units - 1);
    m_units = NewBlock(units);
    // The reference to the old block is kept until the copy is done; dropped earlier, another
    // holder could free the block meanwhile.
    std::copy(shared, shared + length, m_units);
    SetLength(length);
    if (References(shared).fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(HeaderOf(shared));  // the other holders let go meanwhile
}

void YString::SetLength(int length) noexcept
{
    // Needs an unshared block with room for length + 1 units, so Reserve comes first.
    m_length = length;
    m_units[length] = 0;
}

// ---------------------------------------------------------------- appending and inserting

template <class Unit> void YString::InsertWidened(int index, const Unit* units, int count)
{
    if constexpr (sizeof(Unit) == sizeof(YChar)) {
        // Units out of this value's own block would move when the block grows: copy them first.
        if (!IsLiteral() && count > 0) {
            const char* from = reinterpret_cast<const char*>(units);
            const char* block = reinterpret_cast<const char*>(HeaderOf(m_units));
            if (from >= block && from < block + HeaderOf(m_units)->capacity) {
                YString copy = FromUnits(units, count);
                InsertWidened(index, copy.m_units, count);
                return;
            }
        }
    }
    int length = m_length;
    count = std::max(count, 0);  // a negative count would cut the text and write before the block
    if (count > 0x7FFFFFFF - 1 - length)
        ThrowOutOfMemory();
    index = std::clamp(index, 0, length);
    Reserve(length + count + 1);
    // Opens the gap before filling it: inserting 2 units at index 1 of "abcd" moves "bcd" from 1
    // to 3. The ranges may overlap, hence memmove; SetLength writes the terminator anew.
    std::memmove(m_units + index + count, m_units + index, size_t(length - index) * sizeof(YChar));
    for (int i = 0; i < count; ++i)
        m_units[index + i] = YChar(units[i]);
    SetLength(length + count);
}

YString& YString::Append(const char* bytes)
{
    if (bytes)
        InsertWidened(m_length, reinterpret_cast<const unsigned char*>(bytes), int(std::strlen(bytes)));
    return *this;
}

YString& YString::Append(const YString& text)
{
    Insert(m_length, text);
    return *this;
}

YString& YString::AppendNewLine()
{
    YChar lineFeed = u'\n';
    InsertWidened(m_length, &lineFeed, 1);
    return *this;
}

YString& YString::AppendFill(YChar unit, int count)
{
    if (count > 0) {
        int length = m_length;
        if (count > 0x7FFFFFFF - 1 - length)
            ThrowOutOfMemory();
        Reserve(length + count + 1);
        std::fill(m_units + length, m_units + length + count, unit);
        SetLength(length + count);
    }
    return *this;
}

YString& YString::AppendUnits(const YChar* units, int count)
{
    if (units)
        InsertWidened(m_length, units, count);
    return *this;
}

void YString::InsertChar(int index, YChar unit)
{
    InsertWidened(index, &unit, 1);
}

void YString::Insert(int index, const YString& text)
{
    // Pointer and length are passed by value, so a text can be inserted into itself: a view's
    // bytes stay where they are, and InsertWidened copies units out of an own block first.
    if (text.IsLiteral())
        InsertWidened(index, reinterpret_cast<const unsigned char*>(text.m_bytes), text.m_length);
    else
        InsertWidened(index, text.m_units, text.m_length);
}

YString operator+(const YString& a, const YString& b)
{
    YString result;
    result.Reserve(a.GetLength() + b.GetLength() + 1);
    result.Append(a);
    result.Append(b);
    return result;
}

YString operator+(const char* a, const YString& b)
{
    return YString(a) + b;
}

// ---------------------------------------------------------------- removing and cleaning

void YString::Delete(int index, int count)
{
    if (index < 0 || index >= m_length)
        return;
    // A count past the end takes the rest. Delete(1, 2) on "abcdef" moves 3 units from index 3 to
    // index 1 and leaves "adef". A count below 1 returns before Reserve, so the text stays shared
    // or a view.
    count = std::min(count, m_length - index);
    if (count < 1)
        return;
    Reserve(m_length + 1);
    std::memmove(m_units + index, m_units + index + count,
                 size_t(m_length - index - count) * sizeof(YChar));
    SetLength(m_length - count);
}

template <class Remove> void YString::RemoveWhere(Remove remove)
{
    int first = 0;
    while (first < m_length && !remove((*this)[first]))
        ++first;
    if (first == m_length)
        return;  // nothing to remove: stay as shared or as a view
    Reserve(m_length + 1);
    // The unit at first is to go, so writing starts on it and reading one further. Removing ';'
    // from "a;b;c" puts b at 1 and c at 2 and ends with length 3; kept stays below i, so no unread
    // unit is overwritten.
    int kept = first;
    for (int i = first + 1; i < m_length; ++i)
        if (!remove(m_units[i]))
            m_units[kept++] = m_units[i];
    SetLength(kept);
}

void YString::TrimLeft()
{
    int first = 0;
    // Blanks are all units up to 32, so tabs and line breaks go too, while a no-break space (160)
    // stays.
    while (first < m_length && (*this)[first] <= 32)
        ++first;
    Delete(0, first);
}

void YString::TrimRight()
{
    int end = m_length;
    while (end > 0 && (*this)[end - 1] <= 32)
        --end;
    Delete(end, m_length - end);
}

void YString::Trim()
{
    TrimLeft();
    TrimRight();
}

int YString::ControlsToSpaces()
{
    for (int i = 0; i < m_length; ++i) {
        // Only a control found here causes a Reserve. Tabs and line breaks become spaces too, one
        // for one, so the returned length is the old one.
        if ((*this)[i] < 32) {
            Reserve(m_length + 1);
            for (int j = i; j < m_length; ++j)
                if (m_units[j] < 32)
                    m_units[j] = u' ';
            break;
        }
    }
    return m_length;
}

void YString::RemoveControls()
{
    // Tab (9) and line feed (10) stay and carriage return (13) goes, so CR LF line ends turn into
    // single line feeds.
    RemoveWhere([](YChar c) { return (c >= 1 && c <= 8) || (c >= 11 && c <= 31); });
}

int YString::RemoveLineFeeds()
{
    RemoveWhere([](YChar c) { return c == u'\n'; });
    return m_length;
}

void YString::Filter(const YCharFilter::Interface& filter)
{
    RemoveWhere([&](YChar c) { return !filter.Accept(c); });
}

YString YString::ToLower() const
{
    int first = 0;
    while (first < m_length && !IsUpperAscii((*this)[first]))
        ++first;
    if (first == m_length)
        return *this;
    // Shares the block only until the Reserve below, which keeps the writes out of this value.
    YString lower = *this;
    lower.Reserve(m_length + 1);
    for (int i = first; i < m_length; ++i)
        lower.m_units[i] = LowerAscii(lower.m_units[i]);
    return lower;
}

// ---------------------------------------------------------------- parts and searching

YString YString::Substring(int index, int count) const
{
    if (index < 0 || index >= m_length)
        return YString();
    count = std::min(count, m_length - index);
    if (count <= 0)
        return YString();
    if (index == 0 && count == m_length)
        return *this;
    if (IsLiteral())
        return FromBytes(m_bytes + index, count);
    return FromUnits(m_units + index, count);
}

int YString::Find(YChar unit, int start) const noexcept
{
    start = std::max(start, 0);
    return WithChars(*this, [&](const auto* chars) {
        for (int i = start; i < m_length; ++i)
            if (chars[i] == unit)
                return i;
        return -1;
    });
}

int YString::FindLast(YChar unit, int start) const noexcept
{
    if (start < 0)
        return -1;
    // A start past the end begins at the last character; for an empty text it becomes -1 and the
    // loop does not run.
    start = std::min(start, m_length - 1);
    return WithChars(*this, [&](const auto* chars) {
        for (int i = start; i >= 0; --i)
            if (chars[i] == unit)
                return i;
        return -1;
    });
}

int YString::FindNoCase(const YString& text, int start) const
{
    start = std::max(start, 0);
    if (start > m_length || text.IsEmpty())
        return -1;
    // Lowers the search text once and this text as it goes. Only A to Z are folded; accents are
    // not, unlike in CompareNoCase.
    YString lower = text.ToLower();
    int count = lower.GetLength();
    return WithChars(*this, [&](const auto* chars) {
        return WithChars(lower, [&](const auto* search) {
            for (int i = start; i <= m_length - count; ++i) {
                int j = 0;
                while (j < count && LowerAscii(chars[i + j]) == search[j])
                    ++j;
                if (j == count)
                    return i;
            }
            return -1;
        });
    });
}

int YString::ReplaceChar(YChar unit, const YString& text)
{
    const YString replacement = text;  // text may be this value itself
    int count = 0;
    // Goes on behind the inserted text, so a replacement that holds unit itself comes to an end:
    // ',' to ",," in "a,b" gives "a,,b" and resumes at 1 + 2 = 3.
    for (int p = Find(unit, 0); p != -1; p = Find(unit, p + replacement.GetLength())) {
        Delete(p, 1);
        Insert(p, replacement);
        ++count;
    }
    return count;
}

int YString::ReplaceNoCase(const YString& search, const YString& replacement)
{
    const YString what = search, with = replacement;  // either may be this value itself
    int count = 0;
    for (int p = FindNoCase(what, 0); p != -1; p = FindNoCase(what, p + with.GetLength())) {
        Delete(p, std::min(what.GetLength(), m_length - p));
        Insert(p, with);
        ++count;
    }
    return count;
}

int YString::ReplaceAllNoCase(const YStringList& searches, const YStringList& replacements)
{
    // Extra entries of the longer list are ignored. With the single pair "a" to "b", "aa" takes
    // one pass with 2 replacements and a second with none, and the result is 2.
    int pairs = std::min(searches.GetCount(), replacements.GetCount());
    int total = 0;
    // A chain of replacements that bring in other search texts is at most as long as the list;
    // a pass beyond that which still replaces is a cycle and would never end.
    for (int pass = 0; pass <= pairs; ++pass) {
        int replaced = 0;
        for (int i = 0; i < pairs; ++i)
            replaced += ReplaceNoCase(searches[i], replacements[i]);
        total += replaced;
        if (replaced == 0)
            break;
    }
    return total;
}

void YString::Split(YChar separator, YStringList& list) const
{
    // Leading separators are skipped, inner runs give empty entries and a separator at the end
    // adds none: ",,a,,b," splits into "a", an empty text and "b".
    int p = 0;
    while (p < m_length && (*this)[p] == separator)
        ++p;
    while (p < m_length) {
        int f = Find(separator, p);
        if (f == -1) {
            list.Add(Substring(p, m_length - p));
            return;
        }
        list.Add(f > p ? Substring(p, f - p) : YString());
        p = f + 1;
    }
}

// ---------------------------------------------------------------- numbers and derived values

namespace {

YString NumberText(uint64_t magnitude, bool negative, int base, int width, YChar pad)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (base < 2 || base > 16)
        base = 10;
    width = std::clamp(width, 0, 62);
    YChar work[72];  // 64 binary digits and a sign fit
    int end = int(std::size(work)), p = end;
    // Digits are written backwards from the end of work; the test at the bottom of the loop gives
    // 0 its one digit.
    do {
        work[--p] = YChar(kDigits[magnitude % unsigned(base)]);
        magnitude /= unsigned(base);
    } while (magnitude != 0);
    while (end - p < width)
        work[--p] = pad;
    // The sign goes in front of the padding and outside width: -5 with width 3 and pad '0' gives
    // "-005".
    if (negative)
        work[--p] = u'-';
    return YString::FromUnits(work + p, end - p);
}

} // namespace

YString YString::FromInt64(int64_t value, int base, int width, YChar pad)
{
    // Negated as unsigned, since the smallest int64_t has no positive counterpart; its magnitude
    // is 2^63.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    return NumberText(magnitude, value < 0, base, width, pad);
}

YString YString::FromInt(int32_t value, int base, int width, YChar pad)
{
    return FromInt64(value, base, width, pad);
}

YString YString::FromUInt64(uint64_t value, int base, int width, YChar pad)
{
    return NumberText(value, false, base, width, pad);
}

YString YString::FromHex32(uint32_t value)
{
    return FromInt64(int32_t(value), 16, 8, u'0');
}

YString YString::FromDouble(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 99);
    // Below 10, decimals counts places after the point; from 10 on, %g takes it as significant
    // digits. One third gives "0.33" with 2 and "0.333333333333" with 12.
    return decimals < 10 ? Format("%.*f", decimals, value) : Format("%.*g", decimals, value);
}

YString YString::Format(const char* format, ...)
{
    char buffer[8192];
    va_list arguments;
    va_start(arguments, format);
    // uselocale switches the calling thread only, so other threads keep their locale.
    locale_t previous = uselocale(CLocale());
    int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    uselocale(previous);
    va_end(arguments);
    if (written < 0)
        written = 0;
    // vsnprintf returns the length the full text would have had, so longer output is cut to 8191
    // bytes.
    return FromBytes(buffer, std::min(written, int(sizeof buffer) - 1));
}

int64_t YString::ToInt64(int base, int* used) const noexcept
{
    int i = 0;
    bool negative = m_length > 0 && (*this)[0] == u'-';
    if (negative)
        ++i;
    uint64_t value = 0;
    for (; i < m_length; ++i) {
        YChar c = (*this)[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base != 10 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (base != 10 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        // Rejects digits too large for the base, such as '9' in base 8. Parsing ends at the first
        // character that does not fit: "-12x" gives -12 and sets used to 3, and a text without
        // digits gives 0.
        if (digit >= base)
            break;
        value = value * uint64_t(base) + uint64_t(digit);  // wraps, as the format allows
    }
    if (used)
        *used = i;
    return negative ? int64_t(0 - value) : int64_t(value);
}

uint32_t YString::HashNoCase() const noexcept
{
    // Letters that differ only in ASCII case give the same term: "Ab" and "aB" both hash to 0x61 ^
    // (0x62 << 1) = 0xA5.
    auto term = [this](int index) {
        auto low = int8_t(LowerAscii((*this)[index]) & 0xFF);  // a byte from 0x80 counts negative
        return uint32_t(int32_t(low)) << (index % 32);
    };
    uint32_t hash = 0;
    if (m_length < 16) {
        for (int i = 0; i < m_length; ++i)
            hash ^= term(i);
    } else {
        int sampled = std::min(m_length / 4, 8);
        for (int i = 0; i < sampled; i += 4)
            hash ^= term(i);
    }
    return hash;
}

uint32_t YString::ToFourCharCode() const noexcept
{
    uint32_t code = 0;
    // The first character goes into the lowest byte: "AB" gives 0x41 | 0x42 << 8 = 0x4241.
    // Characters a short text lacks leave zero bytes.
    for (int i = 0; i < 4 && i < m_length; ++i)
        code |= uint32_t((*this)[i] & 0xFF) << (8 * i);
    return code;
}

// ---------------------------------------------------------------- comparison

int YString::CompareNoAccent(const YString& text1, int start1, const YString& text2, int start2,
                             int count)
{
    // Case still counts in this variant: 'a' against 'A' gives 97 - 65 = 32, where CompareNoCase
    // gives 0. A count of 0 or less compares nothing and returns 0.
    return Compare<false>(text1, start1, text2, start2, count);
}

int YString::CompareNoCase(const YString& text1, int start1, const YString& text2, int start2,
                           int count)
{
    return Compare<true>(text1, start1, text2, start2, count);
}
