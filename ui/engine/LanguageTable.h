#pragma once

#include <QString>

// The engine's language codes ("en-US", "DE") and the Qt locales they stand for, both ways. Fixed,
// built on first use and read-only afterwards: any thread may read it.
class ZvLanguageTable {
public:
    static constexpr int kRowCount = 142;

    // A QLocale::Language and a QLocale::Country value; country 0 is any country.
    struct Locale {
        int language;
        int country;
    };

    // The row of the code (compared ignoring case), valid for the life of the program; null when
    // no row has it.
    static const Locale* FindByCode(const QString& code);
    // The code of the row with the locale's key; empty when no row has it. Where rows share a key
    // (Serbian in its two scripts and without one) the last of them in code order answers.
    static QString CodeForLocale(const Locale& locale);
    // Qt's name of the language, then of the country or "AnyCountry", lower-cased.
    static QString LocaleKey(int language, int country);
};
