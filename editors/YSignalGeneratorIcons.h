#pragma once
// The pictures of the signal generator editor's mode buttons, carried as alpha-mask files
// (graphics/YAlphaMask.h reads them). Made by scripts/gen-signal-generator-icons.py.
#include <cstdint>

constexpr int kYSignalGeneratorIconBytes = 1064;

extern const uint8_t kYSignalGeneratorShapeIcon[kYSignalGeneratorIconBytes];
extern const uint8_t kYSignalGeneratorHarmonicsIcon[kYSignalGeneratorIconBytes];
