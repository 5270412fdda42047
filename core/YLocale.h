/*
 * Generates two enumerations from two X-macro lists, so that a value and its name text come from
 * one entry and cannot drift apart. Each list applies the macro it is given to its names: the
 * class passes one that emits an enumerator, and core/YLocale.cpp passes one that emits a quoted
 * string for the tables of YEnumNames. Position in the list is the value, so an entry inserted in
 * the middle shifts those after it, while one added at the end leaves the others as they are. The
 * counts in the declarations at the end have to follow a change of either list.
 */
#pragma once
// YLocale: the languages and countries that settings and window descriptions hold by name. Value 0
// is "Default" in both; the names are single words in CamelCase, in the order of their values.
#include "core/YEnumNames.h"

// X(name) for each language in value order.
#define Y_LOCALE_LANGUAGES(X) \
    X(Default) X(C) X(Abkhazian) X(Afan) X(Afar) X(Afrikaans) X(Albanian) X(Amharic) X(Arabic) \
    X(Armenian) X(Assamese) X(Aymara) X(Azerbaijani) X(Bashkir) X(Basque) X(Bengali) X(Bhutani) \
    X(Bihari) X(Bislama) X(Breton) X(Bulgarian) X(Burmese) X(Byelorussian) X(Cambodian) \
    X(Catalan) X(Chinese) X(Corsican) X(Croatian) X(Czech) X(Danish) X(Dutch) X(English) \
    X(Esperanto) X(Estonian) X(Faroese) X(Fiji) X(Finnish) X(French) X(Frisian) X(Gaelic) \
    X(Galician) X(Georgian) X(German) X(Greek) X(Greenlandic) X(Guarani) X(Gujarati) X(Hausa) \
    X(Hebrew) X(Hindi) X(Hungarian) X(Icelandic) X(Indonesian) X(Interlingua) X(Interlingue) \
    X(Inuktitut) X(Inupiak) X(Irish) X(Italian) X(Japanese) X(Javanese) X(Kannada) X(Kashmiri) \
    X(Kazakh) X(Kinyarwanda) X(Kirghiz) X(Korean) X(Kurdish) X(Kurundi) X(Laothian) X(Latin) \
    X(Latvian) X(Lingala) X(Lithuanian) X(Macedonian) X(Malagasy) X(Malay) X(Malayalam) \
    X(Maltese) X(Maori) X(Marathi) X(Moldavian) X(Mongolian) X(Nauru) X(Nepali) X(Norwegian) \
    X(Occitan) X(Oriya) X(Pashto) X(Persian) X(Polish) X(Portuguese) X(Punjabi) X(Quechua) \
    X(RhaetoRomance) X(Romanian) X(Russian) X(Samoan) X(Sangho) X(Sanskrit) X(Serbian) \
    X(SerboCroatian) X(Sesotho) X(Setswana) X(Shona) X(Sindhi) X(Singhalese) X(Siswati) \
    X(Slovak) X(Slovenian) X(Somali) X(Spanish) X(Sundanese) X(Swahili) X(Swedish) X(Tagalog) \
    X(Tajik) X(Tamil) X(Tatar) X(Telugu) X(Thai) X(Tibetan) X(Tigrinya) X(Tonga) X(Tsonga) \
    X(Turkish) X(Turkmen) X(Twi) X(Uigur) X(Ukrainian) X(Urdu) X(Uzbek) X(Vietnamese) X(Volapuk) \
    X(Welsh) X(Wolof) X(Xhosa) X(Yiddish) X(Yoruba) X(Zhuang) X(Zulu) X(Nynorsk)

// X(name) for each country in value order.
#define Y_LOCALE_COUNTRIES(X) \
    X(Default) X(Afghanistan) X(Albania) X(Algeria) X(AmericanSamoa) X(Andorra) X(Angola) \
    X(Anguilla) X(Antarctica) X(AntiguaAndBarbuda) X(Argentina) X(Armenia) X(Aruba) X(Australia) \
    X(Austria) X(Azerbaijan) X(Bahamas) X(Bahrain) X(Bangladesh) X(Barbados) X(Belarus) \
    X(Belgium) X(Belize) X(Benin) X(Bermuda) X(Bhutan) X(Bolivia) X(BosniaAndHerzegowina) \
    X(Botswana) X(BouvetIsland) X(Brazil) X(BritishIndianOceanTerritory) X(BruneiDarussalam) \
    X(Bulgaria) X(BurkinaFaso) X(Burundi) X(Cambodia) X(Cameroon) X(Canada) X(CapeVerde) \
    X(CaymanIslands) X(CentralAfricanRepublic) X(Chad) X(Chile) X(China) X(ChristmasIsland) \
    X(CocosIslands) X(Colombia) X(Comoros) X(DemocraticRepublicOfCongo) \
    X(PeoplesRepublicOfCongo) X(CookIslands) X(CostaRica) X(IvoryCoast) X(Croatia) X(Cuba) \
    X(Cyprus) X(CzechRepublic) X(Denmark) X(Djibouti) X(Dominica) X(DominicanRepublic) \
    X(EastTimor) X(Ecuador) X(Egypt) X(ElSalvador) X(EquatorialGuinea) X(Eritrea) X(Estonia) \
    X(Ethiopia) X(FalklandIslands) X(FaroeIslands) X(Fiji) X(Finland) X(France) \
    X(MetropolitanFrance) X(FrenchGuiana) X(FrenchPolynesia) X(FrenchSouthernTerritories) \
    X(Gabon) X(Gambia) X(Georgia) X(Germany) X(Ghana) X(Gibraltar) X(Greece) X(Greenland) \
    X(Grenada) X(Guadeloupe) X(Guam) X(Guatemala) X(Guinea) X(GuineaBissau) X(Guyana) X(Haiti) \
    X(HeardAndMcDonaldIslands) X(Honduras) X(HongKong) X(Hungary) X(Iceland) X(India) \
    X(Indonesia) X(Iran) X(Iraq) X(Ireland) X(Israel) X(Italy) X(Jamaica) X(Japan) X(Jordan) \
    X(Kazakhstan) X(Kenya) X(Kiribati) X(DemocraticRepublicOfKorea) X(RepublicOfKorea) X(Kuwait) \
    X(Kyrgyzstan) X(Lao) X(Latvia) X(Lebanon) X(Lesotho) X(Liberia) X(LibyanArabJamahiriya) \
    X(Liechtenstein) X(Lithuania) X(Luxembourg) X(Macau) X(Macedonia) X(Madagascar) X(Malawi) \
    X(Malaysia) X(Maldives) X(Mali) X(Malta) X(MarshallIslands) X(Martinique) X(Mauritania) \
    X(Mauritius) X(Mayotte) X(Mexico) X(Micronesia) X(Moldova) X(Monaco) X(Mongolia) \
    X(Montserrat) X(Morocco) X(Mozambique) X(Myanmar) X(Namibia) X(Nauru) X(Nepal) \
    X(Netherlands) X(NetherlandsAntilles) X(NewCaledonia) X(NewZealand) X(Nicaragua) X(Niger) \
    X(Nigeria) X(Niue) X(NorfolkIsland) X(NorthernMarianaIslands) X(Norway) X(Oman) X(Pakistan) \
    X(Palau) X(PalestinianTerritory) X(Panama) X(PapuaNewGuinea) X(Paraguay) X(Peru) \
    X(Philippines) X(Pitcairn) X(Poland) X(Portugal) X(PuertoRico) X(Qatar) X(Reunion) \
    X(Romania) X(RussianFederation) X(Rwanda) X(SaintKittsAndNevis) X(StLucia) \
    X(StVincentAndTheGrenadines) X(Samoa) X(SanMarino) X(SaoTomeAndPrincipe) X(SaudiArabia) \
    X(Senegal) X(Seychelles) X(SierraLeone) X(Singapore) X(Slovakia) X(Slovenia) \
    X(SolomonIslands) X(Somalia) X(SouthAfrica) X(SouthGeorgiaAndTheSouthSandwichIslands) \
    X(Spain) X(SriLanka) X(StHelena) X(StPierreAndMiquelon) X(Sudan) X(Suriname) \
    X(SvalbardAndJanMayenIslands) X(Swaziland) X(Sweden) X(Switzerland) X(SyrianArabRepublic) \
    X(Taiwan) X(Tajikistan) X(Tanzania) X(Thailand) X(Togo) X(Tokelau) X(Tonga) \
    X(TrinidadAndTobago) X(Tunisia) X(Turkey) X(Turkmenistan) X(TurksAndCaicosIslands) X(Tuvalu) \
    X(Uganda) X(Ukraine) X(UnitedArabEmirates) X(UnitedKingdom) X(UnitedStates) \
    X(UnitedStatesMinorOutlyingIslands) X(Uruguay) X(Uzbekistan) X(Vanuatu) X(VaticanCityState) \
    X(Venezuela) X(VietNam) X(BritishVirginIslands) X(USVirginIslands) X(WallisAndFutunaIslands) \
    X(WesternSahara) X(Yemen) X(Yugoslavia) X(Zambia) X(Zimbabwe)

// Holds nothing but the two enumerations and serves as their scope, so no object of it is needed.
// Both are scoped, which lets names such as Default, Fiji, Nauru and Tonga stand in both lists
// without clashing: Language::Fiji and Country::Fiji are values of different types.
class YLocale {
public:
// Turns X(Afan) into the enumerator Afan and a comma; the comma after the last one is allowed in
// an enum. The macro is undefined right after use because class scope does not confine it.
#define Y_LOCALE_ENUMERATOR(name) name,
    // Without initializers the values count up from 0: Default is 0, C is 1, Abkhazian 2 and Afan
    // 3. Nynorsk stands after Zulu, out of the alphabet, and so takes the last value, 141.
    enum class Language : int32_t { Y_LOCALE_LANGUAGES(Y_LOCALE_ENUMERATOR) };
    // Counted the same way, from Default at 0, Afghanistan at 1 and Albania at 2 up to Zimbabwe at
    // 240.
    enum class Country : int32_t { Y_LOCALE_COUNTRIES(Y_LOCALE_ENUMERATOR) };
#undef Y_LOCALE_ENUMERATOR
};

// The number is the count of entries, one more than the last value: 141 + 1.
Y_DECLARE_ENUM_NAMES(YLocale::Language, 142);
// 240 + 1, Zimbabwe being the last. An entry added to the list needs this number, the array bound
// and the assertion in core/YLocale.cpp raised together.
Y_DECLARE_ENUM_NAMES(YLocale::Country, 241);
