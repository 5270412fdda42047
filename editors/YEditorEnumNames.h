#pragma once
// The enumerations of the envelopes and the signal generator that settings and presets store by
// name: envelope point and smoothing types, and the generator's mode.
#include "core/YEnumNames.h"

#include <cstdint>

enum class YEnvelopePointType : int32_t {
    Mode1, Mode2, Mode3, Free1, Double1, Smooth1, Smooth2, Stairs, Pulses
};
enum class YEnvelopeSmoothingType : int32_t { Mode1, Mode2 };
enum class YSignalGeneratorMode : int32_t { Normal, Harmonics };

Y_DECLARE_ENUM_NAMES(YEnvelopePointType, 9);
Y_DECLARE_ENUM_NAMES(YEnvelopeSmoothingType, 2);
Y_DECLARE_ENUM_NAMES(YSignalGeneratorMode, 2);
