#pragma once
// The enumerated values of the editors' enumerations, made once in this library.
#include "editors/YEditorEnumNames.h"
#include "io/values/YValueEnum.h"

extern template class YValueEnum<YEnvelopePointType>;
extern template class YValueEnum<YEnvelopeSmoothingType>;
extern template class YValueEnum<YSignalGeneratorMode>;
