#pragma once
// The body of YParseIdentifier, for the libraries that instantiate it for their own enumerations.
#include "core/YEnumNameTable.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormatter.h"

// What the empty text and a text naming nothing give; a message means the latter throws.
template <class E> struct YEnumParseRules {
    static constexpr int kEmpty = 0;
    static constexpr const char* kInvalid = nullptr;
};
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
    if (text.IsEmpty())
        return static_cast<E>(YEnumParseRules<E>::kEmpty);
    // One table per enumeration, made at the first lookup that needs it.
    static YEnumNameTable<YEnumNames<E>::kCount> table(YEnumNames<E>::kNames);
    int value = table.IndexOf(text);
    if (value >= 0)
        return static_cast<E>(value);
    if constexpr (YEnumParseRules<E>::kInvalid != nullptr)
        throw YException(YFormatter(YEnumParseRules<E>::kInvalid).Arg(text).GetText());
    return static_cast<E>(0);
}
