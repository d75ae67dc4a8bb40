/*
 * Checks the fixed table that links language codes to pairs of Qt language and country numbers, in
 * both directions, and the conversions between codes and engine names. Lookup by code ignores
 * case, while lookup by locale goes through a text key built from Qt's own names. Country 0 stands
 * for any country. The Serbian rows share one key, so they are the exception that the round trip
 * over all codes has to step around.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

#include "ui/engine/LanguageTable.h"
#include "ui/util/Languages.h"

// Where the test's comparisons find it, beside the type.
static bool operator==(const ZvLanguageTable::Locale& a, const ZvLanguageTable::Locale& b) {
    return a.language == b.language && a.country == b.country;
}

namespace {

// The table's numbers are those of Qt's enumerations.
static_assert(QLocale::English == 31 && QLocale::German == 42 && QLocale::Chinese == 25);
// The rows below use bare numbers, so a Qt whose enumerations number these entries differently
// stops the build here instead of failing in scattered lookups.
static_assert(QLocale::Serbian == 100 && QLocale::Portuguese == 91 && QLocale::French == 37);
static_assert(QLocale::UnitedStates == 225 && QLocale::UnitedKingdom == 224 &&
              QLocale::China == 44 && QLocale::Taiwan == 208 && QLocale::Switzerland == 206);
static_assert(QLocale::Canada == 38 && QLocale::Brazil == 30 && QLocale::Portugal == 173 &&
              QLocale::Australia == 13);

TEST(LanguageTableTest, FindByCodeIgnoresCase) {
    const struct {
        const char* code;
        ZvLanguageTable::Locale locale;
    } rows[] = {
        {"en-US", {31, 225}}, {"EN-US", {31, 225}}, {"en-us", {31, 225}},
        {"en", {31, 0}},      {"AA", {4, 0}},       {"zu", {140, 0}},
        {"de-ch", {42, 206}}, {"sr-la", {100, 0}},  {"zh-TW", {25, 208}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const ZvLanguageTable::Locale* locale = ZvLanguageTable::FindByCode(row.code);
        ASSERT_NE(locale, nullptr);
        EXPECT_EQ(*locale, row.locale);
        // The pointer leads into the table itself. Two lookups of one code give the same address,
        // not two copies.
        EXPECT_EQ(ZvLanguageTable::FindByCode(row.code), locale) << "one row, one address";
    }
    // The whole code has to match. "en-" and "en-USA" do not fall back to "en", and a single
    // letter finds nothing.
    for (const char* code : {"xx", "", "en-", "en-USA", "a", "ZZ"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ZvLanguageTable::FindByCode(code), nullptr);
    }
}

TEST(LanguageTableTest, CodeForLocale) {
    // A pair without a row gives an empty text: English with Canada, {31, 38}, does not fall back
    // to "EN". The code comes back in the table's own spelling, upper case for a language alone
    // and "de-CH" for one with a country.
    const struct {
        ZvLanguageTable::Locale locale;
        const char* code;
    } rows[] = {
        {{31, 225}, "en-US"}, {{31, 0}, "EN"},      {{31, 38}, ""},   {{25, 208}, "zh-TW"},
        {{42, 206}, "de-CH"}, {{91, 173}, "pt-PT"}, {{140, 0}, "ZU"}, {{4, 0}, "AA"},
        {{0, 0}, ""},         {{1000, 0}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(ZvLanguageTable::CodeForLocale(row.locale), row.code);
        EXPECT_EQ(LanguageCodeForLocale(row.locale), row.code);
    }
}

TEST(LanguageTableTest, TheSerbianRowsTieAndTheLastInCodeOrderAnswers) {
    const QString key = ZvLanguageTable::LocaleKey(100, 0);
    EXPECT_EQ(key, "serbiananycountry");
    // SR, sr-CY and sr-LA all lead to this key. A change that stops at the first match would
    // answer with another of the three.
    EXPECT_EQ(ZvLanguageTable::CodeForLocale({100, 0}), "sr-LA");
}

TEST(LanguageTableTest, LocaleKeys) {
    EXPECT_EQ(ZvLanguageTable::LocaleKey(31, 0), "englishanycountry");
    // The key is Qt's language name and country name joined without a separator and put in lower
    // case. Spaces inside a name stay, as in "englishunited states".
    EXPECT_EQ(ZvLanguageTable::LocaleKey(25, 208), (QLocale::languageToString(QLocale::Chinese) +
                                                    QLocale::countryToString(QLocale::Taiwan))
                                                       .toLower());
    EXPECT_EQ(ZvLanguageTable::LocaleKey(31, 225), "englishunited states");
}

// Every code of the table, in its order: each row answers its own code both ways, and with Qt's
// names no two rows but the Serbian ones share a key.
const char kAllCodes[] =
    "AA AB AF AM AR AS AY AZ BA BG BH BI BN BO BS CA CO CS CY DA DE de-CH DV EE EL EN en-AU "
    "en-GB en-US EO ES ET EU FA FI FJ FR fr-CA FY GA GD GL GN GU GV HA HE HI HR HU HY IA ID "
    "IE IG IK IS IT IU JA JW KA KK KL KN KO KS KU KW KY LA LN LO LT LV MG MI MK ML MN MR MS "
    "MT MY NA NE NL NN NO OC OR PA PL PS PT pt-BR pt-PT QU RO RU RW SA SD SG SK SL SM SN SO "
    "SQ SR sr-CY sr-LA SS SV SW TE TG TH TI TK TM TO TR TS TT TW UG UK UR UZ VI VO WO XH YI "
    "YO ZA ZH zh-CN zh-TW ZU";

TEST(LanguageTableTest, EveryRowRoundTrips) {
    const QStringList codes = QString(kAllCodes).split(' ');
    // A row added to the table needs its code added to the text above, or this count fails.
    ASSERT_EQ(codes.size(), ZvLanguageTable::kRowCount);
    for (int i = 1; i < codes.size(); ++i) {
        // The comparison is strict, so it rules out duplicate codes as well as wrong order. A bare
        // code comes before its country forms, as DE does before de-CH.
        EXPECT_LT(codes[i - 1].compare(codes[i], Qt::CaseInsensitive), 0) << "code order";
    }
    QSet<QString> keys;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const ZvLanguageTable::Locale* locale = ZvLanguageTable::FindByCode(code);
        ASSERT_NE(locale, nullptr);
        const QString key = ZvLanguageTable::LocaleKey(locale->language, locale->country);
        // The Serbian rows are kept out of the key set, where their shared key would count as a
        // duplicate, and are checked against the one code they all answer.
        if (locale->language == 100) {
            EXPECT_EQ(ZvLanguageTable::CodeForLocale(*locale), "sr-LA");
            continue;
        }
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        // This comparison is case-sensitive, so it also fixes the spelling of each code.
        EXPECT_EQ(ZvLanguageTable::CodeForLocale(*locale), code);
    }
}

TEST(LanguagesTest, EngineNameConversions) {
    EXPECT_EQ(LanguageCodeToEnglishName("en-US"), "EnglishUS");
    EXPECT_EQ(EnglishNameToLanguageCode("EnglishUS"), "en-US");
    // Both conversions return an unknown input as it is, so a caller cannot tell from the result
    // alone whether the name was known.
    EXPECT_EQ(LanguageCodeToEnglishName("qq-QQ"), "qq-QQ") << "unknown codes come back unchanged";
    EXPECT_EQ(EnglishNameToLanguageCode("Klingon"), "Klingon");
    EXPECT_EQ(EnglishNameToLanguageCode(""), "");
}

}  // namespace
