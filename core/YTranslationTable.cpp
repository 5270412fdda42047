#include "core/YTranslationTable.h"

YString YTranslate(const YString& text, const YString& /*context*/)
{
    return text;
}
