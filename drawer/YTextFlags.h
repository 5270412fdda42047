#pragma once
// The text flags most labels and rows give their texts: YTextLayout's bits as they combine them.
#include "drawer/YTextLayout.h"

#include <cstdint>

inline constexpr uint8_t kMultiLineText = YTextLayout::kVerticalCenter;
inline constexpr uint8_t kSingleLineText = YTextLayout::kVerticalCenter | YTextLayout::kSingleLine;
inline constexpr uint8_t kNoWrap = YTextLayout::kSingleLine;
