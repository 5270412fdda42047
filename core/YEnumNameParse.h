#pragma once
// The body of YParseIdentifier, for the library that declares an enumeration: it instantiates the
// parser for it beside its name array.
#include "core/YEnumNameTable.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormatter.h"

// What the empty text and a text naming nothing give; a message means the latter throws. An
// enumeration with other rules specialises this before it instantiates the parser.
template <class E> struct YEnumParseRules {
    static constexpr int kEmpty = 0;
    static constexpr const char* kInvalid = nullptr;
};

template <class E> E YParseIdentifier(const YString& text)
{
    using Rules = YEnumParseRules<E>;
    if (text.IsEmpty())
        return static_cast<E>(Rules::kEmpty);
    // One table per enumeration, made at the first lookup that needs it.
    static YEnumNameTable<YEnumNames<E>::kCount> table(YEnumNames<E>::kNames);
    int value = table.IndexOf(text);
    if (value >= 0)
        return static_cast<E>(value);
    if constexpr (Rules::kInvalid != nullptr)
        throw YException(YFormatter(Rules::kInvalid).Arg(text).GetText());
    return static_cast<E>(0);
}
