#include "io/values/YValueEnumImpl.h"

#include "core/YThread.h"

template class YValueEnum<YStdIcon>;
template class YValueEnum<YStdBitmap>;
template class YValueEnum<YStdCursor>;
template class YValueEnum<YStdFont>;
template class YValueEnum<YStdColor>;
template class YValueEnum<YHorizontalObjectLayout>;
template class YValueEnum<YVerticalObjectLayout>;
template class YValueEnum<YLocale::Language>;
template class YValueEnum<YLocale::Country>;
template class YValueEnum<YThread::Priority>;
template class YValueEnum<YControlType>;
template class YValueEnum<YCaptionType>;
template class YValueEnum<YModalValue>;
template class YValueEnum<YCheckBoxState>;
