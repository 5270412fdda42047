/*
 * Tells which characters an edit field accepts, with one constant object per character set. Each
 * character is judged alone, without its position, so IntegerFilter lets every character of "5-3"
 * through.
 */
#include "core/YCharFilter.h"

namespace YCharFilter {
namespace {

bool IsLetter(YChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(YChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// The header's extern declarations give these objects external linkage; a const at namespace scope
// would otherwise be local to this source.
#define Y_CHAR_FILTER(Name, kind, accept)                                \
    bool Name::Accept(YChar c) const { return accept; }                  \
    uint8_t Name::GetKind() const { return kind; }                       \
    const Name the##Name;

Y_CHAR_FILTER(AllFilter, 23, ((void)c, true))
Y_CHAR_FILTER(LettersFilter, 1, IsLetter(c))
Y_CHAR_FILTER(AlphaFilter, 7, IsLetter(c) || IsDigit(c) || c == u' ' || c == u'-' || c == u'.')
Y_CHAR_FILTER(AlphaStrictFilter, 3, IsLetter(c) || IsDigit(c))
Y_CHAR_FILTER(IntegerHexaFilter, 10,
              IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
Y_CHAR_FILTER(IntegerFilter, 2, IsDigit(c) || c == u'-')
Y_CHAR_FILTER(FloatFilter, 6, IsDigit(c) || c == u'-' || c == u'.')

#undef Y_CHAR_FILTER

} // namespace YCharFilter
