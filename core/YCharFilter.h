#pragma once
// Filters that decide which characters an edit field accepts; one global instance of each.
#include "core/YString.h"

#include <cstdint>

namespace YCharFilter {

class Interface {
public:
    virtual bool Accept(YChar unit) const = 0;
    // A fixed code of the filter's kind.
    virtual uint8_t GetKind() const = 0;

protected:
    ~Interface() = default;  // filters are global and never deleted
};

#define Y_CHAR_FILTER(Name)                                  \
    class Name final : public Interface {                    \
    public:                                                  \
        bool Accept(YChar unit) const override;              \
        uint8_t GetKind() const override;                    \
    };                                                       \
    extern const Name the##Name;

Y_CHAR_FILTER(AllFilter)          // every character
Y_CHAR_FILTER(LettersFilter)      // 'a'-'z', 'A'-'Z'
Y_CHAR_FILTER(AlphaFilter)        // letters, digits, ' ', '-', '.'
Y_CHAR_FILTER(AlphaStrictFilter)  // letters and digits
Y_CHAR_FILTER(IntegerHexaFilter)  // '0'-'9', 'a'-'f', 'A'-'F'
Y_CHAR_FILTER(IntegerFilter)      // '0'-'9', '-'
Y_CHAR_FILTER(FloatFilter)        // '0'-'9', '-', '.'

#undef Y_CHAR_FILTER

} // namespace YCharFilter
