// The value family configured and loaded from hostile elements (the first element of the
// document describes, its attributes load), then shown, typed, stepped, positioned and offered
// as menus.
#include "io/values/YValueEnum.h"
#include "io/values/YValueNumber.h"
#include "io/values/YValueUnits.h"
#include "tests/fuzz/YFuzzSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One value of each kind, made anew on each call, so nothing that one input did to a value carries
// over to the next run. The order decides which kind a given first byte picks.
std::vector<std::unique_ptr<YValue>> AllValues()
{
    std::vector<std::unique_ptr<YValue>> values;
    const auto own = YValueBinding<double>::Own(0);
    values.push_back(std::make_unique<YValueDouble>(own, 0, 100));
    values.push_back(std::make_unique<YValueLogDouble>(own, 1, 100));
    values.push_back(std::make_unique<YValueInt32>());
    values.push_back(std::make_unique<YValueInt64>(YValueBinding<long long>::Own(0), 0, 100));
    values.push_back(std::make_unique<YValueInt16>(YValueBinding<short>::Own(0), 0, 100));
    values.push_back(std::make_unique<YValueFloat>(YValueBinding<float>::Own(0), 0, 100));
    values.push_back(std::make_unique<YValueStepDouble>());
    values.push_back(std::make_unique<YValueStepPercents>());
    values.push_back(std::make_unique<YValuePercents>(own, 0, 1));
    values.push_back(std::make_unique<YValueDegreesFrom01>(own, 0, 1));
    values.push_back(std::make_unique<YValueFrequency>(own, 20, 20000));
    values.push_back(std::make_unique<YValueFrequencyLog>(own, 0, 1));
    values.push_back(std::make_unique<YValueFrequencyLinear>(own, 0, 1));
    values.push_back(std::make_unique<YValueVolume>(own, 0, 2));
    values.push_back(std::make_unique<YValuePan>(own, -1, 1));
    values.push_back(std::make_unique<YValuePitch>(own, -12, 12));
    values.push_back(std::make_unique<YValueTimeMS>(own, 0, 10));
    values.push_back(std::make_unique<YValueSignalGeneratorShape>(own, 0, 15));
    values.push_back(std::make_unique<YValueEnum<YStdColor>>(YValueBinding<int32_t>::Own(0)));
    values.push_back(std::make_unique<YValueEnum<YStdFont>>(YValueBinding<int32_t>::Own(0)));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t pick = input.Byte();
    // Read as signed, so steps runs from -128 to 127 and goes both ways: byte 0xFF is -1.
    const int steps = int(int8_t(input.Byte()));
    const YString typed = YFuzzText(input.Piece());
    std::unique_ptr<YXMLItem> document = YFuzzDocument(input.Rest());
    if (!document)
        return 0;
    std::vector<std::unique_ptr<YValue>> values = AllValues();
    // The list holds 20 values and the remainder makes every byte pick one: 23 gives index 3, the
    // YValueInt64.
    YValue& value = *values[pick % values.size()];
    try {
        value.Configure(*document);
        value.Load(*document);
    } catch (const YException&) {
        // A refused description or load ends the run, so the calls below work on a value that
        // accepted both.
        return 0;
    }
    try {
        value.GetDisplayText();
        value.SetDisplayText(typed);
        value.Clamp();
        value.Step(steps);
        value.StepAccelerated(steps, pick % 4);
        const double position = value.GetNormalized();
        // A position that is not finite is replaced by the middle here; the loop below passes such
        // positions on purpose.
        value.GetTextAt(std::isfinite(position) ? position : 0.5);
        // Dividing by 64 gives -2.0 to about 1.98, so positions below 0 and above 1 are set as
        // well.
        value.SetNormalized(double(steps) / 64);
        const int count = value.GetCount();
        if (count > 0) {
            value.GetTextForIndex(count - 1);
            // The remainder keeps the sign of steps: -5 with a count of 3 asks for index -2. The
            // check on count also keeps this from dividing by zero.
            value.SetIndex(steps % count);
        }
        for (double at : {0.0, 0.5, 1.0, -1.0, 2.0, double(NAN), double(INFINITY), 1e300})
            value.GetTextAt(at);
        YXMLItem saved;
        value.Save(saved);
        value.Load(saved);
        value.SetDefault();
    } catch (const YException&) {
    }
    return 0;
}
