#pragma once
// The enumerated values of the control framework's enumerations, made once in this library.
#include "io/values/YValueEnum.h"
#include "ui/YControlEnums.h"

extern template class YValueEnum<YControlType>;
extern template class YValueEnum<YCaptionType>;
extern template class YValueEnum<YCheckBoxState>;
extern template class YValueEnum<YStdCursor>;
extern template class YValueEnum<YModalValue>;
