#pragma once
// YValueNumber<T, C, IsInt, IsLog>: a number of type T bound to a variable, with a range, a small
// and a big step, a default and a "{0}" display format. C is the type positions and steps are
// computed in, IsInt selects the integer rules and IsLog steps by position.
#include "io/values/YValue.h"

#include <cstdint>
#include <type_traits>

template <class T, class C, int IsInt, int IsLog> class YValueNumber : public YValue {
public:
    // Binds the variable, clamps it into the range and takes it as the default; the steps are
    // a thousandth of the range (at least 1 for integers) and ten of them.
    YValueNumber(const YValueBinding<T>& binding, T minimum, T maximum);
    // The colour editor keeps arrays of 32-bit values: own storage, start 0, range 0 to 100.
    YValueNumber()
        requires(std::is_same_v<T, int>)
        : YValueNumber(YValueBinding<T>::Own(0), 0, 100) {}

    // Real numbers with 6 decimals, integers in decimal.
    YString GetText() override;
    // Reads a number into the variable, without clamping and without marking it changed.
    void SetText(const YString& text) override;
    bool SetDefault() override;
    bool Save(YXMLItem& item) override;
    // The attribute read as one number, without clamping; the default when it is absent.
    void Load(YXMLItem& item) override;
    // "id", "min", "max", "default", "value", "inc", "maxinc", "format".
    void Configure(YXMLItem& item) override;

    YString FormatValue() override;
    YString GetTextAt(double position) override;
    // Reads one number through the format; false unless exactly one field matches.
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool StepAccelerated(int count, int level) override;
    bool Step(int count) override;
    double GetNormalized() override;
    bool SetNormalized(double position) override;
    int GetCount() override;
    YString GetTextForIndex(int index) override;
    bool SetIndex(int index) override;

    T GetValue() const noexcept { return *m_bound; }

    bool changed = false;  // set by every write; the owner may test and clear it
    T minimum;
    T maximum;
    T smallStep;
    T bigStep;          // the largest accelerated step
    T defaultValue;
    YString format = "{0}";

protected:
    // Integers are computed wide enough that no step or position overflows before clamping.
    using Wide = std::conditional_t<IsInt != 0, __int128, double>;

    // Writes v (step form): the result says whether the variable ended different.
    bool WriteStep(Wide v);
    // Writes v (set form): the result says whether v differed from the old value before clamping.
    bool WriteSet(Wide v);
    // A number read from text as T; false for a real that T cannot hold (nan, inf, overflow),
    // which never reaches the variable.
    static bool Read(const YString& text, T& number);

    T m_own{};
    T* m_bound;
};

using YValueDouble = YValueNumber<double, double, 0, 0>;
using YValueLogDouble = YValueNumber<double, double, 0, 1>;
using YValueInt32 = YValueNumber<int, int, 1, 0>;
using YValueInt64 = YValueNumber<long long, long long, 1, 0>;
using YValueInt16 = YValueNumber<short, int, 1, 0>;
using YValueFloat = YValueNumber<float, double, 0, 0>;

extern template class YValueNumber<double, double, 0, 0>;
extern template class YValueNumber<double, double, 0, 1>;
extern template class YValueNumber<int, int, 1, 0>;
extern template class YValueNumber<long long, long long, 1, 0>;
extern template class YValueNumber<short, int, 1, 0>;
extern template class YValueNumber<float, double, 0, 0>;

