/*
 * Instantiates the enumeration value for each type listed, so other sources can use these without
 * including the bodies.
 */
#include "io/values/YValueEnumBody.h"

#include "core/YThread.h"

template class YValueEnum<YStdIcon>;
template class YValueEnum<YStdBitmap>;
template class YValueEnum<YStdFont>;
template class YValueEnum<YStdColor>;
template class YValueEnum<YHorizontalObjectLayout>;
template class YValueEnum<YVerticalObjectLayout>;
template class YValueEnum<YLocale::Language>;
template class YValueEnum<YLocale::Country>;
template class YValueEnum<YThread::Priority>;
