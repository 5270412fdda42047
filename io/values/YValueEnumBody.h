/*
 * Implements a value that is an index into an enumeration's names, held in an outside variable or
 * in the object and reached through one pointer either way. Steps, positions and the default go
 * through two write helpers that saturate to 32 bits and then clamp. Menu picks and parsed texts
 * are stored as they come, and Load and SetDisplayText clamp after them.
 */
#pragma once
// The bodies of YValueEnum, for the library that declares an enumeration: it instantiates the
// value for it beside its names.
#include "io/values/YValueEnum.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace YValueEnumDetail {

// A wide result as a 32-bit value: beyond the 32-bit range it stays at the nearer end, which
// clamping then brings to the nearer name.
inline int32_t Saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// trunc(position x (N - 1) + 0.5), far positions held far.
inline int64_t IndexAt(double position, int n)
{
    // With 5 names, 0.6 gives 0.6 x 4 + 0.5 = 2.9, so index 2. The limits keep the cast defined,
    // but nan would pass through them, so callers test for finite positions first.
    return int64_t(std::clamp(std::trunc(position * (n - 1) + 0.5), -1e15, 1e15));
}

} // namespace YValueEnumDetail

template <class E> YValueEnum<E>::YValueEnum(const YValueBinding<int32_t>& binding)
{
    changed = binding.given;
    if (binding.variable) {
        m_bound = binding.variable;
    } else {
        m_own = binding.value;
        // The pointer leads into this very object, so a copied value would edit the original's
        // storage; YStorable forbids copying.
        m_bound = &m_own;
    }
    *m_bound = std::clamp<int32_t>(*m_bound, 0, N - 1);
    changed = true;
    // Taken after the limiting, so the default is always a valid index here.
    defaultValue = *m_bound;
}

template <class E> YString YValueEnum<E>::NameOf(int64_t value)
{
    // Only a menu index or a value set from outside can lie beyond the names.
    return value >= 0 && value < N ? YIdentifierName(static_cast<E>(value)) : YString();
}

template <class E> bool YValueEnum<E>::WriteStep(int64_t value)
{
    // Compared after clamping: a step up from the last name returns false, though the changed flag
    // is set.
    int32_t old = *m_bound;
    changed = true;
    *m_bound = YValueEnumDetail::Saturate(value);
    Clamp();
    return *m_bound != old;
}

template <class E> bool YValueEnum<E>::WriteSet(int64_t value)
{
    changed = true;
    int32_t v = YValueEnumDetail::Saturate(value);
    // Compared before clamping: with 5 names and index 4, position 2 asks for index 8 and returns
    // true, yet the variable ends at 4 again.
    bool differs = v != *m_bound;
    *m_bound = v;
    Clamp();
    return differs;
}

template <class E> bool YValueEnum<E>::SetDefault()
{
    return WriteSet(defaultValue);
}

template <class E> void YValueEnum<E>::Load(YXMLItem& item)
{
    YStorable::Load(item);
    Clamp();
}

template <class E> void YValueEnum<E>::Configure(YXMLItem& item)
{
    if (item.HasAttribute("id"))
        name = item.GetCachedAttribute();
    bool hasDefault = item.HasAttribute("default");
    if (hasDefault) {
        defaultValue = static_cast<int32_t>(YParseIdentifier<E>(item.GetCachedAttribute()));
        *m_bound = defaultValue;
        changed = true;
    }
    if (item.HasAttribute("value")) {
        *m_bound = static_cast<int32_t>(YParseIdentifier<E>(item.GetCachedAttribute()));
        changed = true;
        // A "value" alone also becomes the default; beside a "default" it sets only the variable.
        if (!hasDefault)
            defaultValue = *m_bound;
    }
    Clamp();
}

template <class E> YString YValueEnum<E>::FormatValue()
{
    return NameOf(*m_bound);
}

template <class E> YString YValueEnum<E>::GetTextAt(double position)
{
    // Positions are not limited to the range here: one well above 1 gives an index beyond the
    // names and so the empty text.
    return std::isfinite(position) ? NameOf(YValueEnumDetail::IndexAt(position, N)) : YString();
}

template <class E> bool YValueEnum<E>::ParseText(const YString& text)
{
    auto value = static_cast<int32_t>(YParseIdentifier<E>(text));
    changed = true;
    if (value == *m_bound)
        return false;
    *m_bound = value;
    return true;
}

template <class E> void YValueEnum<E>::Clamp()
{
    // An outside variable can be altered without this object knowing, so the range is checked
    // anew; the flag is set only when the index had to move.
    int32_t limited = std::clamp<int32_t>(*m_bound, 0, N - 1);
    if (limited != *m_bound) {
        *m_bound = limited;
        changed = true;
    }
}

template <class E> bool YValueEnum<E>::StepAccelerated(int count, int)
{
    // The level is ignored. The sum is made in 64 bits, so a huge count ends at the first or last
    // name instead of overflowing.
    return WriteStep(int64_t(*m_bound) + count);
}

template <class E> bool YValueEnum<E>::Step(int count)
{
    return WriteStep(int64_t(*m_bound) + count);
}

template <class E> double YValueEnum<E>::GetNormalized()
{
    // The inverse of IndexAt: with 5 names, index 3 gives 0.75, which leads back to 3.
    return double(*m_bound) / (N - 1);
}

template <class E> bool YValueEnum<E>::SetNormalized(double position)
{
    // Refused before any write, so the changed flag stays as it was.
    if (!std::isfinite(position))
        return false;
    return WriteSet(YValueEnumDetail::IndexAt(position, N));
}

template <class E> YString YValueEnum<E>::GetTextForIndex(int index)
{
    return NameOf(index);
}

template <class E> bool YValueEnum<E>::SetIndex(int index)
{
    // An index beyond the names stays in the variable, shown as the empty text, until a later call
    // clamps it.
    changed = true;
    bool differs = index != *m_bound;
    *m_bound = index;
    return differs;
}
