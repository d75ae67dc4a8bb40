/*
 * Wraps the language lookups for Qt callers: the two name conversions turn the text into the
 * runtime's string type and back, while the locale query goes straight to ZvLanguageTable.
 */
#include "ui/util/Languages.h"

#include "runtime/LanguageTable.h"
#include "runtime/Str.h"
#include "ui/util/Strings.h"

using zorvo::FromStr;
using zorvo::ToStr;

QString LanguageCodeToEnglishName(const QString& code) {
    return FromStr(EnglishNameFromLanguageCode(ToStr(code)));
}

QString EnglishNameToLanguageCode(const QString& name) {
    return FromStr(LanguageCodeFromEnglishName(ToStr(name)));
}

QString LanguageCodeForLocale(const ZvLanguageTable::Locale& locale) {
    return ZvLanguageTable::CodeForLocale(locale);
}
