#pragma once
// The body of YParseIdentifier, for the library that declares an enumeration: it instantiates the
// parser for it beside its name array.
#include "core/YEnumNameTable.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormatter.h"

// What the empty text and a text naming nothing give; a message means the latter throws. The
// specialisations stay here, beside the parser: a source that sees the parser's body and parses one
// of these enumerations (a unity batch) must see its rules too.
template <class E> struct YEnumParseRules {
    static constexpr int kEmpty = 0;
    static constexpr const char* kInvalid = nullptr;
};

// The enumerations whose unknown names are errors, and the one whose empty name is not 0.
template <> struct YEnumParseRules<YBitmapFill> {
    static constexpr int kEmpty = 0;
    static constexpr const char* kInvalid = "Invalid YBitmapFill identifier to parse ({0}).";
};
template <> struct YEnumParseRules<YColorOp> {
    static constexpr int kEmpty = 1;  // Alphablend
    static constexpr const char* kInvalid = "Invalid YColorOp identifier to parse ({0}).";
};
template <> struct YEnumParseRules<YAlignment> {
    static constexpr int kEmpty = 0;
    static constexpr const char* kInvalid = "Invalid YAlignment identifier to parse ({0}).";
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
