#pragma once
// YValueEnum<E>: a choice among the names of an enumeration stored by name, shown, typed and saved
// as the name, stepped one name at a time and offered as a menu of all names. The range is always
// 0 to N - 1.
#include "core/YEnumNames.h"
#include "core/YLocale.h"
#include "io/values/YValue.h"

#include <cstdint>

template <class E> class YValueEnum : public YValue {
public:
    static constexpr int N = YEnumNames<E>::kCount;

    // Binds the variable, limits it to the names and takes it as the default; always changed.
    explicit YValueEnum(const YValueBinding<int32_t>& binding);

    // The display text (the name, or the text handler's text).
    YString GetText() override { return GetDisplayText(); }
    void SetText(const YString& text) override { SetDisplayText(text); }
    bool SetDefault() override;
    // As YStorable, then clamped.
    void Load(YXMLItem& item) override;
    // "id", "default" and "value", each a name.
    void Configure(YXMLItem& item) override;

    YString FormatValue() override;
    YString GetTextAt(double position) override;
    // A name that names nothing (or the empty text) gives 0; not clamped.
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool StepAccelerated(int count, int level) override;
    bool Step(int count) override;
    double GetNormalized() override;
    bool SetNormalized(double position) override;
    int GetCount() override { return N; }
    YString GetTextForIndex(int index) override;
    // Sets the index as it is, without clamping.
    bool SetIndex(int index) override;

    int32_t GetValue() const noexcept { return *m_bound; }

    bool changed = false;  // set by every write; the owner may test and clear it
    int32_t defaultValue = 0;

private:
    // The name of value, or the empty text outside 0 to N - 1.
    static YString NameOf(int64_t value);
    bool WriteStep(int64_t value);
    bool WriteSet(int64_t value);

    int32_t m_own = 0;
    int32_t* m_bound;
};

extern template class YValueEnum<YStdIcon>;
extern template class YValueEnum<YStdBitmap>;
extern template class YValueEnum<YStdFont>;
extern template class YValueEnum<YStdColor>;
extern template class YValueEnum<YHorizontalObjectLayout>;
extern template class YValueEnum<YVerticalObjectLayout>;
extern template class YValueEnum<YLocale::Language>;
extern template class YValueEnum<YLocale::Country>;
