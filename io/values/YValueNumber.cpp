/*
 * Keeps a number in a variable, the caller's or its own, and turns steps, 0-to-1 positions, list
 * indexes, typed text and XML attributes into writes to it. Steps, positions and parsed text go
 * through WriteStep or WriteSet, which raise the changed flag and call the virtual Clamp, so a
 * subclass's clamping applies to them. SetText, Load and Configure store a number they have read
 * directly, so the variable may lie outside the range until the next Clamp.
 */
#include "io/values/YValueNumber.h"

#include "core/YFormatScanner.h"
#include "core/YFormatter.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A wide integer as T: beyond T's range it stays at T's nearest end, so that clamping still
// sees which side it went out on.
template <class T> T Narrow(__int128 v)
{
    // 40000 as a short gives 32767 here, where a plain cast would wrap to -25536 and be clamped at
    // the wrong end.
    constexpr auto low = __int128(std::numeric_limits<T>::min());
    constexpr auto high = __int128(std::numeric_limits<T>::max());
    return T(std::clamp(v, low, high));
}

template <class T> T Narrow(double v)
{
    return T(v);
}

// A real count or offset as a wide integer; far beyond every integer type it saturates, and a
// position that is not a number counts as 0 (casting it would be undefined).
__int128 WideInteger(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 1e30;
    return __int128(std::clamp(v, -kLimit, kLimit));
}

// Rounds half up, as the menus and positions of integers do: trunc(x + 0.5).
double RoundedOffset(double range, double position)
{
    return std::trunc(range * position + 0.5);
}

} // namespace

template <class T, class C, int IsInt, int IsLog>
YValueNumber<T, C, IsInt, IsLog>::YValueNumber(const YValueBinding<T>& binding, T minimum,
                                               T maximum)
    : minimum(minimum), maximum(maximum)
{
    changed = binding.given;
    // An outside variable must outlive this object. With own storage m_bound points into the
    // object itself, so a memberwise copy would go on using the original's number.
    if (binding.variable) {
        m_bound = binding.variable;
    } else {
        m_own = binding.value;
        m_bound = &m_own;
    }
    // The minimum is tested last and wins when the bounds are crossed: 7 with minimum 10 and
    // maximum 5 goes to 5, then to 10. Clamp keeps the same order.
    if (maximum < *m_bound) {
        *m_bound = maximum;
        changed = true;
    }
    if (minimum > *m_bound) {
        *m_bound = minimum;
        changed = true;
    }
    defaultValue = *m_bound;

    // Subtracting as doubles keeps a full 64-bit range from overflowing. For integers, 0 to 5500
    // gives 5.5, cut to steps of 5 and 50, while 0 to 100 gives 0.1 and falls back to 1 and 10.
    double step = (double(maximum) - double(minimum)) * 0.001;
    if constexpr (IsInt != 0) {
        step = std::trunc(step);
        smallStep = step < 1 ? T(1) : T(step);
    } else {
        smallStep = step <= 0 ? T(1) : T(step);
    }
    bigStep = T(10 * smallStep);
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::Read(const YString& text, T& number)
{
    if constexpr (IsInt != 0) {
        number = T(text.ToInt64(10));
        return true;
    } else {
        T read = T(text.ToDouble());
        // Tested after the conversion to T: 1e39 is finite as a double but infinite as a float.
        if (!std::isfinite(read))
            return false;
        number = read;
        return true;
    }
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::WriteStep(Wide v)
{
    // Kept for the comparison after clamping: a step up from the maximum is clamped back and
    // returns false, though changed is still set.
    T old = *m_bound;
    changed = true;
    *m_bound = Narrow<T>(v);
    Clamp();
    return *m_bound != old;
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::WriteSet(Wide v)
{
    changed = true;
    T value = Narrow<T>(v);
    // Compared before Clamp: with 100 held in a range up to 100, writing 120 stores 100 again and
    // still returns true.
    bool differs = value != *m_bound;
    *m_bound = value;
    Clamp();
    return differs;
}

template <class T, class C, int IsInt, int IsLog>
YString YValueNumber<T, C, IsInt, IsLog>::GetText()
{
    if constexpr (IsInt != 0)
        return YString::FromInt64(int64_t(*m_bound));
    else
        return YString::FromDouble(double(*m_bound), 6);
}

template <class T, class C, int IsInt, int IsLog>
void YValueNumber<T, C, IsInt, IsLog>::SetText(const YString& text)
{
    T number;
    if (Read(text, number))
        *m_bound = number;
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::SetDefault()
{
    return WriteSet(Wide(defaultValue));
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::Save(YXMLItem& item)
{
    // The test for double has to come before the one for size, because a double also takes 8
    // bytes.
    if constexpr (std::is_same_v<T, double>)
        item.SetAttributeDouble(name, *m_bound);
    else if constexpr (std::is_same_v<T, float>)
        item.SetAttributeFloat(name, *m_bound);
    else if constexpr (sizeof(T) == 8)
        item.SetInt64Attribute(name, *m_bound);
    else
        item.SetIntAttribute(name, int32_t(*m_bound));
    return true;
}

template <class T, class C, int IsInt, int IsLog>
void YValueNumber<T, C, IsInt, IsLog>::Load(YXMLItem& item)
{
    if (!item.HasAttribute(name)) {
        SetDefault();
        return;
    }
    YFormatScanner scanner("{0}", item.GetCachedAttribute());
    T number;
    if (scanner.GetCount() == 1 && Read(scanner.GetField(0), number)) {
        *m_bound = number;
        changed = true;
    }
}

template <class T, class C, int IsInt, int IsLog>
void YValueNumber<T, C, IsInt, IsLog>::Configure(YXMLItem& item)
{
    T number;
    auto read = [&](const char* attribute) {
        return item.HasAttribute(attribute) && Read(item.GetCachedAttribute(), number);
    };
    if (item.HasAttribute("id"))
        name = item.GetCachedAttribute();
    if (read("min"))
        minimum = number;
    if (read("max"))
        maximum = number;
    // Asked by presence, so even an unreadable default keeps "value" from replacing it. With
    // default 5 and value 8 the variable ends at 8 and the default at 5; with value 8 alone both
    // are 8.
    bool hasDefault = item.HasAttribute("default");
    if (read("default")) {
        defaultValue = number;
        *m_bound = defaultValue;
        changed = true;
    }
    if (read("value")) {
        *m_bound = number;
        if (!hasDefault)
            defaultValue = *m_bound;
    }
    if (read("inc"))
        smallStep = number;
    if (item.HasAttribute("maxinc")) {
        if (read("maxinc"))
            bigStep = number;
    } else {
        // Without "maxinc" the big step is only raised to reach the small one: "inc" 50 with a big
        // step of 10 makes both 50.
        bigStep = std::max(smallStep, bigStep);
    }
    if (item.HasAttribute("format"))
        format = item.GetCachedAttribute();
}

template <class T, class C, int IsInt, int IsLog>
YString YValueNumber<T, C, IsInt, IsLog>::FormatValue()
{
    YFormatter formatter(format);
    if constexpr (IsInt != 0)
        formatter.Arg(*m_bound);
    else
        formatter.Arg(double(*m_bound));
    return formatter.GetText();
}

template <class T, class C, int IsInt, int IsLog>
YString YValueNumber<T, C, IsInt, IsLog>::GetTextAt(double position)
{
    YFormatter formatter(format);
    double range = double(maximum) - double(minimum);
    if constexpr (IsInt != 0)
        formatter.Arg(Narrow<T>(__int128(minimum) + WideInteger(RoundedOffset(range, position))));
    else
        formatter.Arg(double(T(double(minimum) + range * position)));
    return formatter.GetText();
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::ParseText(const YString& text)
{
    YFormatScanner scanner(format, text);
    if (scanner.GetCount() != 1)
        return false;
    if constexpr (IsInt != 0) {
        int64_t number = 0;
        scanner.ExtractInt64(number);  // hexadecimal for an 'x' placeholder
        return WriteStep(Wide(T(number)));
    } else {
        double number = scanner.GetField(0).ToDouble();
        if (!std::isfinite(number))
            return false;
        return WriteStep(number);
    }
}

template <class T, class C, int IsInt, int IsLog>
void YValueNumber<T, C, IsInt, IsLog>::Clamp()
{
    // Both comparisons are false for nan, which would stay in the variable; Read, ParseText and
    // SetNormalized turn it away before a write.
    if (maximum < *m_bound) {
        *m_bound = maximum;
        changed = true;
    }
    if (minimum > *m_bound) {
        *m_bound = minimum;
        changed = true;
    }
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::Step(int count)
{
    if constexpr (IsLog != 0) {
        // One count is a thousandth of the scale. GetNormalized and SetNormalized are virtual, so
        // a subclass decides what the scale is.
        double position = std::clamp(GetNormalized() + count * 0.001, 0.0, 1.0);
        return SetNormalized(position);
    } else if constexpr (IsInt != 0) {
        int sign = (count > 0) - (count < 0);
        return WriteStep(Wide(*m_bound) + sign * Wide(smallStep));
    } else {
        return WriteStep(double(*m_bound) + count * double(smallStep));
    }
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::StepAccelerated(int count, int level)
{
    double factor = std::pow(2.0, level);
    if constexpr (IsInt != 0)
        factor = std::trunc(factor);
    // The cap applies to the step of one count, not to the whole move: with steps 1 and 10, level
    // 3 gives 8, level 4 gives 16 cut to 10, and a count of 2 then moves 20.
    double step = std::min(factor * double(smallStep), double(bigStep));
    if constexpr (IsInt != 0)
        return WriteStep(Wide(*m_bound) + Wide(count) * WideInteger(step));
    else
        return WriteStep(double(*m_bound) + count * step);
}

template <class T, class C, int IsInt, int IsLog>
double YValueNumber<T, C, IsInt, IsLog>::GetNormalized()
{
    if (minimum == maximum)
        return 0;
    double position =
        (double(*m_bound) - double(minimum)) / (double(maximum) - double(minimum));
    if (!std::isfinite(position))
        return 0;  // a control is never handed nan
    return std::clamp(position, 0.0, 1.0);
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::SetNormalized(double position)
{
    if (!std::isfinite(position))
        return false;
    double range = double(maximum) - double(minimum);
    if constexpr (IsInt != 0)
        return WriteSet(Wide(minimum) + WideInteger(RoundedOffset(range, position)));
    else
        return WriteSet(double(minimum) + range * position);
}

template <class T, class C, int IsInt, int IsLog>
int YValueNumber<T, C, IsInt, IsLog>::GetCount()
{
    if constexpr (IsInt != 0) {
        // The low 32 bits; unsigned, so a range wider than 63 bits wraps instead of overflowing.
        return int(uint32_t(uint64_t(int64_t(maximum)) - uint64_t(int64_t(minimum)) + 1));
    } else {
        // Counts the whole numbers inside the range: 0.5 to 3.2 gives 3 - 1 + 1 = 3.
        double count = std::floor(double(maximum)) - std::ceil(double(minimum)) + 1;
        // Negated so that nan lands here too, since converting nan or an out-of-range double to
        // int is undefined.
        if (!(count > std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(std::min(count, double(std::numeric_limits<int>::max())));
    }
}

template <class T, class C, int IsInt, int IsLog>
YString YValueNumber<T, C, IsInt, IsLog>::GetTextForIndex(int index)
{
    int count = GetCount();
    // The first index maps to position 0 and the last to 1: 0 to 100 counts 101, so index 25 is
    // 0.25. The test avoids a division by zero for a single entry.
    return GetTextAt(count > 1 ? double(index) / (count - 1) : 0.0);
}

template <class T, class C, int IsInt, int IsLog>
bool YValueNumber<T, C, IsInt, IsLog>::SetIndex(int index)
{
    int count = GetCount();
    return SetNormalized(count > 1 ? double(index) / (count - 1) : 0.0);
}

// The member definitions are in this source file only, so another combination of arguments needs a
// line here and an extern one in the header.
template class YValueNumber<double, double, 0, 0>;
template class YValueNumber<double, double, 0, 1>;
template class YValueNumber<int, int, 1, 0>;
template class YValueNumber<long long, long long, 1, 0>;
template class YValueNumber<short, int, 1, 0>;
template class YValueNumber<float, double, 0, 0>;
