/*
 * Looks up languages in a constant table and converts between their English names, native names,
 * short codes, character sets and Windows language ids. Table searches by text pass through
 * FindRow, which turns the text into UTF-8 once and walks the rows from the top to the first exact
 * match. The search by Windows id walks the same rows itself. Row order therefore decides the
 * result wherever rows share a name or an id. The one piece of changeable state is the default
 * language name, which NativeNameFromLcid falls back to.
 */
#include "runtime/LanguageTable.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/Charset.h"

namespace {

// The id is or-ed in without a mask, so it has to fit 16 bits; a larger one would spill into the
// character set. Packed(255, 0xFFFF), the pair of a row with neither, gives 0x00FFFFFF.
constexpr uint32_t Packed(int charset, uint32_t lcid) {
    return static_cast<uint32_t>(charset) << 16 | lcid;
}

}  // namespace

// Native names: the Unicode CLDR names of the languages in their own language, as ICU 72 ships
// them (with the region or script for the regional rows). Windows ids: Microsoft's language ids
// as Python's locale.windows_locale lists them, the primary id for English, Chinese, Arabic and
// Serbian; 0xFFFF where Windows has none.
const LanguageRow LanguageTable[kLanguageCount] = {
    {"Abkhaz", "", "ab", Packed(kCharsetNone, 0xFFFF)},
    {"Afar", "", "aa", Packed(kCharsetNone, 0xFFFF)},
    {"Afrikaans", "Afrikaans", "af", Packed(kCharsetLatin1, 0x0436)},
    {"Albanian", "shqip", "sq", Packed(kCharsetLatin2, 0x041C)},
    {"Amharic", "አማርኛ", "am", Packed(kCharsetNone, 0x045E)},
    {"Arabic", "العربية", "ar", Packed(kCharsetArabic, 0x0001)},
    {"Armenian", "հայերեն", "hy", Packed(kCharsetArmenian, 0x042B)},
    {"Assamese", "অসমীয়া", "as", Packed(kCharsetBengali, 0x044D)},
    {"Avestan", "", "ae", Packed(kCharsetNone, 0xFFFF)},
    {"Aymara", "", "ay", Packed(kCharsetNone, 0xFFFF)},
    {"Azerbaijani", "azərbaycan", "az", Packed(kCharsetTurkish, 0x042C)},
    {"Bambara", "bamanakan", "bm", Packed(kCharsetNone, 0xFFFF)},
    {"Bashkir", "", "ba", Packed(kCharsetCyrillic, 0x046D)},
    {"Basque", "euskara", "eu", Packed(kCharsetLatin1, 0x042D)},
    {"Belarusian", "беларуская", "be", Packed(kCharsetCyrillic, 0x0423)},
    {"Bengali", "বাংলা", "bn", Packed(kCharsetBengali, 0x0445)},
    {"Bihari", "", "bh", Packed(kCharsetNone, 0xFFFF)},
    {"Bislama", "", "bi", Packed(kCharsetNone, 0xFFFF)},
    {"Bosnian", "bosanski", "bs", Packed(kCharsetLatin2, 0x141A)},
    {"Bulgarian", "български", "bg", Packed(kCharsetCyrillic, 0x0402)},
    {"Burmese", "မြန်မာ", "my", Packed(kCharsetNone, 0xFFFF)},
    {"Catalan", "català", "ca", Packed(kCharsetLatin1, 0x0403)},
    {"Chamorro", "", "ch", Packed(kCharsetNone, 0xFFFF)},
    {"Chechen", "нохчийн", "ce", Packed(kCharsetNone, 0xFFFF)},
    {"Chinese", "中文", "zh", Packed(kCharsetLatin1, 0x0004)},
    {"ChineseCN", "中文（中国）", "zh-CN", Packed(kCharsetLatin1, 0x0804)},
    {"ChineseHK", "中文（中國香港特別行政區）", "zh-HK", Packed(kCharsetBopomofo, 0x0C04)},
    {"ChineseSG", "中文（新加坡）", "zh-SG", Packed(kCharsetLatin1, 0x1004)},
    {"ChineseTW", "中文（台灣）", "zh-TW", Packed(kCharsetBopomofo, 0x0404)},
    {"Chuvash", "чӑваш", "cv", Packed(kCharsetNone, 0xFFFF)},
    {"Cornish", "kernewek", "kw", Packed(kCharsetNone, 0xFFFF)},
    {"Corsican", "", "co", Packed(kCharsetLatin1, 0x0483)},
    {"Croatian", "hrvatski", "hr", Packed(kCharsetLatin2, 0x041A)},
    {"Czech", "čeština", "cs", Packed(kCharsetLatin2, 0x0405)},
    {"Danish", "dansk", "da", Packed(kCharsetLatin1, 0x0406)},
    {"Default", "", "xx-XX", Packed(kCharsetLatin1, 0xFFFF)},
    {"Divehi", "", "dv", Packed(kCharsetNone, 0xFFFF)},
    {"Dutch", "Nederlands", "nl", Packed(kCharsetLatin1, 0x0413)},
    {"DutchBE", "Nederlands (België)", "nl-BE", Packed(kCharsetLatin1, 0x0813)},
    {"Dzongkha", "རྫོང་ཁ", "dz", Packed(kCharsetNone, 0xFFFF)},
    {"English", "English", "en", Packed(kCharsetLatin1, 0x0009)},
    {"EnglishAU", "English (Australia)", "en-AU", Packed(kCharsetLatin1, 0x0C09)},
    {"EnglishUK", "English (United Kingdom)", "en-GB", Packed(kCharsetLatin1, 0x0809)},
    {"EnglishUS", "English (United States)", "en-US", Packed(kCharsetLatin1, 0x0409)},
    {"Esperanto", "esperanto", "eo", Packed(kCharsetNone, 0xFFFF)},
    {"Estonian", "eesti", "et", Packed(kCharsetLatin4, 0x0425)},
    {"Ewe", "Eʋegbe", "ee", Packed(kCharsetNone, 0xFFFF)},
    {"Faroese", "føroyskt", "fo", Packed(kCharsetLatin1, 0x0438)},
    {"Fiji", "", "fj", Packed(kCharsetNone, 0xFFFF)},
    {"Filipino", "Filipino", "fl", Packed(kCharsetLatin1, 0x0000)},
    {"Finnish", "suomi", "fi", Packed(kCharsetLatin1, 0x040B)},
    {"FinnishFI", "suomi (Suomi)", "fi-FI", Packed(kCharsetLatin1, 0xF40B)},
    {"French", "français", "fr", Packed(kCharsetLatin1, 0x040C)},
    {"FrenchCA", "français (Canada)", "fr-CA", Packed(kCharsetLatin1, 0x0C0C)},
    {"FrenchCH", "français (Suisse)", "fr-CH", Packed(kCharsetLatin1, 0x100C)},
    {"Frisian", "Frysk", "fy", Packed(kCharsetLatin1, 0x0462)},
    {"Fulah", "Pulaar", "ff", Packed(kCharsetNone, 0xFFFF)},
    {"Gaelic", "Gàidhlig", "gd", Packed(kCharsetNone, 0xFFFF)},
    {"Galician", "galego", "gl", Packed(kCharsetLatin1, 0x0456)},
    {"Georgian", "ქართული", "ka", Packed(kCharsetGeorgian, 0x0437)},
    {"German", "Deutsch", "de", Packed(kCharsetLatin1, 0x0407)},
    {"GermanCH", "Deutsch (Schweiz)", "de-CH", Packed(kCharsetLatin1, 0x0807)},
    {"Greek", "Ελληνικά", "el", Packed(kCharsetGreek, 0x0408)},
    {"Greenlandic", "kalaallisut", "kl", Packed(kCharsetLatin1, 0x046F)},
    {"Guarani", "", "gn", Packed(kCharsetNone, 0xFFFF)},
    {"Gujarati", "ગુજરાતી", "gu", Packed(kCharsetGujarati, 0x0447)},
    {"Haitian Creole", "", "ht", Packed(kCharsetNone, 0xFFFF)},
    {"Hausa", "Hausa", "ha", Packed(kCharsetLatin1, 0x0468)},
    {"Hebrew", "עברית", "he", Packed(kCharsetHebrew, 0x040D)},
    {"Herero", "", "hz", Packed(kCharsetNone, 0xFFFF)},
    {"Hindi", "हिन्दी", "hi", Packed(kCharsetDevanagari, 0x0439)},
    {"Hinglish", "हिन्दी", "hi-EN", Packed(kCharsetLatin1, 0xF439)},
    {"Hiri Motu", "", "ho", Packed(kCharsetNone, 0xFFFF)},
    {"Hungarian", "magyar", "hu", Packed(kCharsetLatin2, 0x040E)},
    {"Icelandic", "íslenska", "is", Packed(kCharsetLatin1, 0x040F)},
    {"Igbo", "Igbo", "ig", Packed(kCharsetNone, 0xFFFF)},
    {"Indonesian", "Indonesia", "id", Packed(kCharsetLatin1, 0x0421)},
    {"Interlingua", "interlingua", "ia", Packed(kCharsetNone, 0xFFFF)},
    {"Interlingue", "", "ie", Packed(kCharsetNone, 0xFFFF)},
    {"Inuktitut", "", "iu", Packed(kCharsetNone, 0x045D)},
    {"Inupiaq", "", "ik", Packed(kCharsetNone, 0xFFFF)},
    {"Irish", "Gaeilge", "ga", Packed(kCharsetLatin1, 0x083C)},
    {"Italian", "italiano", "it", Packed(kCharsetLatin1, 0x0410)},
    {"ItalianCH", "italiano (Svizzera)", "it-CH", Packed(kCharsetLatin1, 0x0810)},
    {"Japanese", "日本語", "ja", Packed(kCharsetLatin1, 0x0411)},
    {"JapaneseEN", "日本語", "ja-EN", Packed(kCharsetLatin1, 0xFFFF)},
    {"JapaneseIH", "日本語", "ja-IH", Packed(kCharsetLatin1, 0xFFFF)},
    {"JapaneseIK", "日本語", "ja-IK", Packed(kCharsetLatin1, 0xFFFF)},
    {"JapaneseKA", "日本語", "ja-KA", Packed(kCharsetKana, 0xF411)},
    {"JapaneseST", "日本語", "ja-ST", Packed(kCharsetLatin1, 0xE411)},
    {"Javanese", "Jawa", "jv", Packed(kCharsetNone, 0xFFFF)},
    {"Kannada", "ಕನ್ನಡ", "kn", Packed(kCharsetKannada, 0x044B)},
    {"Kashmiri", "کٲشُر", "ks", Packed(kCharsetNone, 0xFFFF)},
    {"Kazakh", "қазақ тілі", "kk", Packed(kCharsetCyrillic2, 0x043F)},
    {"Khmer", "ខ្មែរ", "km", Packed(kCharsetNone, 0xFFFF)},
    {"Kikuyu", "Gikuyu", "ki", Packed(kCharsetNone, 0xFFFF)},
    {"Kinyarwanda", "Kinyarwanda", "rw", Packed(kCharsetLatin1, 0x0487)},
    {"Kirghiz", "кыргызча", "ky", Packed(kCharsetCyrillic, 0x0440)},
    {"Komi", "", "kv", Packed(kCharsetNone, 0xFFFF)},
    {"Korean", "한국어", "ko", Packed(kCharsetHangul, 0x0412)},
    {"Kurdish", "kurdî", "ku", Packed(kCharsetNone, 0xFFFF)},
    {"Lao", "ລາວ", "lo", Packed(kCharsetNone, 0x0454)},
    {"Latin", "", "la", Packed(kCharsetNone, 0xFFFF)},
    {"Latvian", "latviešu", "lv", Packed(kCharsetLatin4, 0x0426)},
    {"Lingala", "lingála", "ln", Packed(kCharsetNone, 0xFFFF)},
    {"Lithuanian", "lietuvių", "lt", Packed(kCharsetLatin4, 0x0427)},
    {"Luxemburgish", "Lëtzebuergesch", "lb", Packed(kCharsetLatin1, 0x046E)},
    {"Macedonian", "македонски", "mk", Packed(kCharsetCyrillic, 0x042F)},
    {"Malagasy", "Malagasy", "mg", Packed(kCharsetNone, 0xFFFF)},
    {"Malay", "Melayu", "ms", Packed(kCharsetLatin1, 0x043E)},
    {"Malayalam", "മലയാളം", "ml", Packed(kCharsetMalayalam, 0x044C)},
    {"Maltese", "Malti", "mt", Packed(kCharsetNone, 0x043A)},
    {"Manx", "Gaelg", "gv", Packed(kCharsetNone, 0xFFFF)},
    {"Maori", "Māori", "mi", Packed(kCharsetLatin1, 0x0481)},
    {"Marathi", "मराठी", "mr", Packed(kCharsetDevanagari, 0x044E)},
    {"Marshallese", "", "mh", Packed(kCharsetNone, 0xFFFF)},
    {"Mongolian", "монгол", "mn", Packed(kCharsetCyrillic, 0x0450)},
    {"Nauru", "", "na", Packed(kCharsetNone, 0xFFFF)},
    {"Navajo", "", "nv", Packed(kCharsetNone, 0xFFFF)},
    {"Ndonga", "", "ng", Packed(kCharsetNone, 0xFFFF)},
    {"Nepali", "नेपाली", "ne", Packed(kCharsetDevanagari, 0x0461)},
    {"North Ndebele", "isiNdebele", "nd", Packed(kCharsetNone, 0xFFFF)},
    {"Norwegian", "norsk", "no", Packed(kCharsetLatin1, 0x0414)},
    {"NorwegianNN", "norsk nynorsk", "nn", Packed(kCharsetLatin1, 0x0814)},
    {"Nyanja", "", "ny", Packed(kCharsetNone, 0xFFFF)},
    {"Occitan", "", "oc", Packed(kCharsetLatin1, 0x0482)},
    {"Oriya", "ଓଡ଼ିଆ", "or", Packed(kCharsetOriya, 0x0448)},
    {"Oromo", "Oromoo", "om", Packed(kCharsetNone, 0xFFFF)},
    {"Ossetian", "ирон", "os", Packed(kCharsetNone, 0xFFFF)},
    {"Pali", "", "pi", Packed(kCharsetNone, 0xFFFF)},
    {"Pashto", "پښتو", "ps", Packed(kCharsetNone, 0x0463)},
    {"Persian", "فارسی", "fa", Packed(kCharsetArabic, 0x0429)},
    {"Polish", "polski", "pl", Packed(kCharsetLatin2, 0x0415)},
    {"Portuguese", "português", "pt", Packed(kCharsetLatin1, 0x0416)},
    {"PortugueseBR", "português (Brasil)", "pt-BR", Packed(kCharsetLatin1, 0x0416)},
    {"PortuguesePT", "português (Portugal)", "pt-PT", Packed(kCharsetLatin1, 0x0816)},
    {"Punjabi", "ਪੰਜਾਬੀ", "pa", Packed(kCharsetGurmukhi, 0x0446)},
    {"Quechua", "Runasimi", "qu", Packed(kCharsetNone, 0xFFFF)},
    {"Romanian", "română", "ro", Packed(kCharsetLatin2, 0x0418)},
    {"Romansch", "rumantsch", "rm", Packed(kCharsetLatin1, 0x0417)},
    {"Rundi", "Ikirundi", "rn", Packed(kCharsetNone, 0xFFFF)},
    {"Russian", "русский", "ru", Packed(kCharsetCyrillic, 0x0419)},
    {"Samoan", "", "sm", Packed(kCharsetNone, 0xFFFF)},
    {"Sango", "Sängö", "sg", Packed(kCharsetNone, 0xFFFF)},
    {"Sanskrit", "संस्कृत भाषा", "sa", Packed(kCharsetDevanagari, 0x044F)},
    {"Sardinian", "sardu", "sc", Packed(kCharsetNone, 0xFFFF)},
    {"SerbianCY", "српски (ћирилица)", "sr-CY", Packed(kCharsetCyrillic, 0x001A)},
    {"SerbianLA", "srpski (latinica)", "sr-LA", Packed(kCharsetLatin2, 0x001A)},
    {"Shona", "chiShona", "sn", Packed(kCharsetNone, 0xFFFF)},
    {"Sindhi", "سنڌي", "sd", Packed(kCharsetNone, 0xFFFF)},
    {"Sinhala", "සිංහල", "si", Packed(kCharsetSinhala, 0x045B)},
    {"Slovak", "slovenčina", "sk", Packed(kCharsetLatin2, 0x041B)},
    {"Slovenian", "slovenščina", "sl", Packed(kCharsetLatin2, 0x0424)},
    {"Somali", "Soomaali", "so", Packed(kCharsetNone, 0xFFFF)},
    {"South Ndebele", "", "nr", Packed(kCharsetNone, 0xFFFF)},
    {"Spanish", "español", "es", Packed(kCharsetLatin1, 0x040A)},
    {"Swahili", "Kiswahili", "sw", Packed(kCharsetLatin1, 0x0441)},
    {"Swati", "", "ss", Packed(kCharsetNone, 0xFFFF)},
    {"Swedish", "svenska", "sv", Packed(kCharsetLatin1, 0x041D)},
    {"SwedishSV", "svenska (Sverige)", "sv-SE", Packed(kCharsetLatin1, 0xF01D)},
    {"Tahitian", "", "ty", Packed(kCharsetNone, 0xFFFF)},
    {"Tajik", "тоҷикӣ", "tg", Packed(kCharsetCyrillic, 0x0428)},
    {"Tamil", "தமிழ்", "ta", Packed(kCharsetTamil, 0x0449)},
    {"Tatar", "татар", "tt", Packed(kCharsetCyrillic, 0x0444)},
    {"Telugu", "తెలుగు", "te", Packed(kCharsetTelugu, 0x044A)},
    {"Thai", "ไทย", "th", Packed(kCharsetThai, 0x041E)},
    {"Tibetan", "བོད་སྐད་", "bo", Packed(kCharsetNone, 0x0451)},
    {"Tigrinya", "ትግርኛ", "ti", Packed(kCharsetNone, 0xFFFF)},
    {"Tonga", "lea fakatonga", "to", Packed(kCharsetNone, 0xFFFF)},
    {"Tsonga", "", "ts", Packed(kCharsetNone, 0xFFFF)},
    {"Turkish", "Türkçe", "tr", Packed(kCharsetTurkish, 0x041F)},
    {"TurkishTR", "Türkçe (Türkiye)", "tr-TR", Packed(kCharsetTurkish, 0xF41F)},
    {"Turkmen", "türkmen dili", "tk", Packed(kCharsetLatin2, 0x0442)},
    {"Twi", "", "tw", Packed(kCharsetNone, 0xFFFF)},
    {"Uighur", "ئۇيغۇرچە", "ut", Packed(kCharsetNone, 0xFFFF)},
    {"Ukrainian", "українська", "uk", Packed(kCharsetCyrillic, 0x0422)},
    {"Urdu", "اردو", "ur", Packed(kCharsetArabic, 0x0420)},
    {"Uzbek", "o‘zbek", "uz", Packed(kCharsetTurkish, 0x0443)},
    {"Vietnamese", "Tiếng Việt", "vi", Packed(kCharsetVietnamese, 0x042A)},
    {"Volapuk", "", "vo", Packed(kCharsetNone, 0xFFFF)},
    {"Welsh", "Cymraeg", "cy", Packed(kCharsetLatin1, 0x0452)},
    {"Wolof", "Wolof", "wo", Packed(kCharsetLatin1, 0x0488)},
    {"Xhosa", "IsiXhosa", "xh", Packed(kCharsetLatin1, 0x0434)},
    {"Yiddish", "ייִדיש", "yi", Packed(kCharsetNone, 0xFFFF)},
    {"Yoruba", "Èdè Yorùbá", "yo", Packed(kCharsetLatin1, 0x046A)},
    {"Zhuang", "", "za", Packed(kCharsetNone, 0xFFFF)},
    {"Zulu", "isiZulu", "zu", Packed(kCharsetLatin1, 0x0435)},
};

namespace {

// Has to agree with the 16 written out in Packed, or CharsetIdFromLanguageCode would unpack the
// wrong bits.
constexpr int kCharsetShift = 16;
constexpr uint32_t kLcidMask = 0xFFFF;

// Returns a pointer to one of the table's string literals, so nothing has to be freed. Any value
// other than the English and native columns yields the code, which is why ConvertLanguageName
// checks its columns first.
const char* Column(const LanguageRow& row, int column) {
    switch (column) {
        case kLanguageColumnEnglish:
            return row.englishName;
        case kLanguageColumnNative:
            return row.nativeName;
        default:
            return row.code;
    }
}

// Tests only the two ends, which works because the enum values run from 0 to 2 without a gap. A
// new column has to move the upper bound here and gain a case in Column.
bool ValidColumn(int column) {
    return column >= kLanguageColumnEnglish && column <= kLanguageColumnCode;
}

// Lets unique_ptr release the buffer from ToUtf8 with free, as PrintEngineLogV does; the default
// deleter would use delete, which does not match.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// The row whose column equals the text, or null; failed is set when the text has no UTF-8 form.
const LanguageRow* FindRow(const Str& text, int column, bool* failed = nullptr) {
    std::unique_ptr<char, FreeDeleter> utf8(text.ToUtf8(nullptr, -1));
    // A null result alone cannot tell a failed conversion from a text that no row has. Callers
    // that treat both alike leave the pointer out.
    if (failed != nullptr) {
        *failed = utf8 == nullptr;
    }
    if (utf8 == nullptr) {
        return nullptr;
    }
    // The first match wins, so among rows with the same text the upper one is found: the native
    // name 日本語 gives the Japanese row and not JapaneseEN. strcmp compares bytes, so case counts
    // and "PT-BR" does not match "pt-BR".
    for (const LanguageRow& row : LanguageTable) {
        if (std::strcmp(Column(row, column), utf8.get()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

uint32_t LcidOf(const LanguageRow& row) {
    return row.packedId & kLcidMask;
}

// 0 stands for no row, but the Filipino row carries id 0 itself, so 0 does not prove a miss. A row
// without a Windows id gives 65535, not 0.
int LcidOrZero(const LanguageRow* row) {
    return row != nullptr ? static_cast<int>(LcidOf(*row)) : 0;
}

bool StartsWith(const Str& text, const wchar_t* prefix) {
    return text.StartsWith(Str(prefix));
}

}  // namespace

// Finds the row by one column and reads another from it: "pt-BR" from the code to the English
// column gives "PortugueseBR". The six wrappers below only fix the two columns.
Str ConvertLanguageName(const Str& name, int fromColumn, int toColumn) {
    // Has to come before the search, since Column reads an unknown number as the code column and
    // would answer with a code instead of the name itself.
    if (!ValidColumn(fromColumn) || !ValidColumn(toColumn)) {
        return name;
    }
    bool failed = false;
    const LanguageRow* row = FindRow(name, fromColumn, &failed);
    // Text without a UTF-8 form gives an empty result, whereas text that merely matches no row
    // comes back unchanged below.
    if (failed) {
        return EmptyStr;
    }
    return row != nullptr ? Str(Column(*row, toColumn)) : name;
}

// "GermanCH" gives "de-CH". An unknown name comes back as it is, so the result is not certain to
// be a code.
Str LanguageCodeFromEnglishName(const Str& name) {
    return ConvertLanguageName(name, kLanguageColumnEnglish, kLanguageColumnCode);
}

// Codes have to match in full: "sr-LA" gives "SerbianLA", while plain "sr" has no row and comes
// back as "sr".
Str EnglishNameFromLanguageCode(const Str& code) {
    return ConvertLanguageName(code, kLanguageColumnCode, kLanguageColumnEnglish);
}

// A native name shared by several rows leads to the first one: "हिन्दी" gives "hi", not "hi-EN".
Str LanguageCodeFromNativeName(const Str& name) {
    return ConvertLanguageName(name, kLanguageColumnNative, kLanguageColumnCode);
}

// A row without a native name yields an empty string, not the code; only a code that has no row is
// returned itself.
Str NativeNameFromLanguageCode(const Str& code) {
    return ConvertLanguageName(code, kLanguageColumnCode, kLanguageColumnNative);
}

// Going to the native name and back can lose the variant: "JapaneseKA" becomes 日本語, which leads
// back to "Japanese".
Str EnglishNameFromNativeName(const Str& name) {
    return ConvertLanguageName(name, kLanguageColumnNative, kLanguageColumnEnglish);
}

Str NativeNameFromEnglishName(const Str& name) {
    return ConvertLanguageName(name, kLanguageColumnEnglish, kLanguageColumnNative);
}

// Rows with a primary id accept the regional ids of their language too, so row order matters:
// 0x041A finds the Croatian row by equality before it could reach SerbianCY, whose id 0x001A
// equals its low 10 bits. Moving a primary row up can thus take ids away from other rows.
Str NativeNameFromLcid(int lcid) {
    // A negative id turns into a large one: -1 becomes 0xFFFFFFFF, which is not kNoLcid but
    // matches no row either and ends in the default as well.
    const auto id = static_cast<uint32_t>(lcid);
    // Without these exclusions 0xFFFF would equal the id of the first row that has no Windows id,
    // and 0 and 1024, whose low 10 bits are zero, would match the Filipino row with its id 0.
    if (id != 0 && id != kLcidPrimaryLimit && id != kNoLcid) {
        for (const LanguageRow& row : LanguageTable) {
            const uint32_t rowId = LcidOf(row);
            // For 0x0809 the English row matches, since its low 10 bits are 9, and the EnglishUK
            // row further down is not reached. Other rows need the full id: 0x0C07 shares its low
            // bits with German, 0x0407, but finds no row.
            const bool match = rowId < kLcidPrimaryLimit
                                   ? (rowId & kLcidPrimaryMask) == (id & kLcidPrimaryMask)
                                   : rowId == id;
            if (match) {
                return Str(row.nativeName);
            }
        }
    }
    // The default is stored as an English name, so it takes one more lookup. While it is still
    // empty no row matches, and the empty name itself is returned.
    return NativeNameFromEnglishName(GetDefaultLanguageName());
}

// The packed id is unsigned, so the shift brings in zeros and leaves just the character set.
// kCharsetNone can also come from a known row, such as "am", so it does not prove the code
// unknown.
int CharsetIdFromLanguageCode(const Str& code) {
    const LanguageRow* row = FindRow(code, kLanguageColumnCode);
    return row != nullptr ? static_cast<int>(row->packedId >> kCharsetShift) : kCharsetNone;
}

// Returns the id as stored: "de-CH" gives 0x0807, "zh" only the primary id 0x0004, and "xx-XX"
// gives 0xFFFF.
int LcidFromLanguageCode(const Str& code) {
    return LcidOrZero(FindRow(code, kLanguageColumnCode));
}

int LcidFromEnglishName(const Str& name) {
    return LcidOrZero(FindRow(name, kLanguageColumnEnglish));
}

int LanguageIndexFromEnglishName(const Str& name) {
    const LanguageRow* row = FindRow(name, kLanguageColumnEnglish);
    // The distance from the start of the table is the row number: "Abkhaz" is 0 and "Afrikaans" 2.
    // Inserting or moving a row shifts the index of others, so an index holds only for one state
    // of the table.
    return row != nullptr ? static_cast<int>(row - LanguageTable) : -1;
}

Str EnglishNameFromLanguageIndex(int index) {
    // Keeps the read inside the array; 187 is the first index too large. The -1 that
    // LanguageIndexFromEnglishName returns for a miss also ends here.
    if (index < 0 || index >= kLanguageCount) {
        return EmptyStr;
    }
    return Str(LanguageTable[index].englishName);
}

// Tests the start of the name so that variants such as "ChineseTW" and "JapaneseKA" count as well.
// It expects English names: the code "zh" gives false, and so does "Korean".
bool IsCjkLanguage(const Str& englishName) {
    return StartsWith(englishName, L"Chinese") || StartsWith(englishName, L"Japanese");
}

bool IsHighlyInflectedLanguage(const Str& englishName) {
    // These names have to match in full, unlike the two prefixes tested after the loop.
    static const wchar_t* const kNames[] = {L"Finnish", L"Hungarian",  L"Korean", L"Estonian",
                                            L"Latvian", L"Lithuanian", L"Basque"};
    for (const wchar_t* name : kNames) {
        if (englishName == name) {
            return true;
        }
    }
    // The prefixes take in variants such as "TurkishTR"; "Turkmen" parts from "Turkish" at the
    // fifth letter and stays out.
    return StartsWith(englishName, L"Turkish") || StartsWith(englishName, L"Japanese");
}

// Returns a reference so that callers can store a new name through it, which changes the fallback
// of NativeNameFromLcid at once. The string is built on the first call, so it can be used whatever
// the order in which other globals are set up.
Str& GetDefaultLanguageName() {
    static Str defaultLanguageName;
    return defaultLanguageName;
}
