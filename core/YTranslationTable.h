#pragma once
// Translation of user-visible texts, keyed by text and context.
#include "core/YString.h"

// The installed table's translation of (text, context), or the text itself when the table holds
// none or no table is installed. Throw sites pass the empty context.
YString YTranslate(const YString& text, const YString& context = YString());
