/*
 * Defines the name tables, indexed by enum value; the assertions stop the build when a list and
 * its count disagree.
 */
#include "core/YLocale.h"

#define Y_LOCALE_NAME(name) #name,
const char* const YEnumNames<YLocale::Language>::kNames[142] = {Y_LOCALE_LANGUAGES(Y_LOCALE_NAME)};
const char* const YEnumNames<YLocale::Country>::kNames[241] = {Y_LOCALE_COUNTRIES(Y_LOCALE_NAME)};
#undef Y_LOCALE_NAME

static_assert(int(YLocale::Language::Nynorsk) == 141);
static_assert(int(YLocale::Country::Zimbabwe) == 240);
