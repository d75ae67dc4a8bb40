#pragma once

#include <QString>

#include "ui/engine/LanguageTable.h"

// The engine's conversions between language codes and English language names; an unknown text
// comes back unchanged.
QString LanguageCodeToEnglishName(const QString& code);
QString EnglishNameToLanguageCode(const QString& name);
// The language code of a Qt locale's language and country; empty when the table has none.
QString LanguageCodeForLocale(const ZvLanguageTable::Locale& locale);
