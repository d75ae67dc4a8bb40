// Choosing the language of a platform locale among the installed and the help languages.

#include <gtest/gtest.h>

#include <string>

#include "engine/statemachine/LanguageFixture.h"
#include "statemachine/EngineLanguages.h"

namespace zorvo::test {
namespace {

// The rows run from the closest match to none. For "IE" with "EnglishAU,English,EnglishUS" no
// entry has that country, so "English" wins over "EnglishAU" although it stands later in the list.
// Only when no such plain entry exists does list order decide, as in the row after it.
TEST_F(LanguageTest, TheLocaleFindsTheInstalledLanguageOfItsLanguageAndCountry) {
    const struct {
        const char* name;
        const char* installed;
        const char* load;  // "" loads nothing
        const char* language;
        const char* country;
        const char* found;
    } rows[] = {
        {"the country's entry", "EnglishUS,EnglishUK", "EnglishUS", "en", "GB", "EnglishUK"},
        {"another country's entry", "EnglishUS", "EnglishUS", "en", "GB", "EnglishUS"},
        {"without a country the entry without one", "EnglishUS,English", "EnglishUS", "en", "",
         "English"},
        {"an entry without a country before the first of the language",
         "EnglishAU,English,EnglishUS", "EnglishUS", "en", "IE", "English"},
        {"the first entry of the language", "EnglishAU,EnglishUS", "EnglishUS", "en", "IE",
         "EnglishAU"},
        {"no match while a language is loaded", "EnglishUS,German", "EnglishUS", "fr", "FR", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartOn(row.installed, row.load);
        EXPECT_EQ(Utf8Of(FindLanguageForLocale(Wide(row.language), Wide(row.country))), row.found);
        // Each row needs its own installed list, so the engine is stopped and the user folder
        // emptied before the next start.
        Stop();
    }
}

TEST_F(LanguageTest, WithoutALoadedLanguageTheLocaleFallsBackToTheDefault) {
    // A listed language without a database: the engine starts with none loaded.
    StartOn("French,German", "", {"French", "German"});
    ASSERT_EQ(Loaded(), "");
    // Italian matches neither entry, and the answer is "French", here the first one listed. With a
    // language loaded, the same kind of miss gives an empty name, as the last row of the test
    // above shows.
    EXPECT_EQ(Utf8Of(FindLanguageForLocale(Str(L"it"), Str(L"IT"))), "French");
}

TEST_F(LanguageTest, TheHelpLanguageListIsSearchedTheSameWay) {
    // Written before the engine starts, and different from the installed list: only "EnglishUS" is
    // installed, so a hit on "EnglishUK" or "French" can come from the help list alone.
    WriteDataFile("helplanguages.lst", "English,EnglishUK,French");
    StartOn("EnglishUS", "EnglishUS");
    const struct {
        const char* language;
        const char* country;
        const char* found;
    } rows[] = {
        {"en", "GB", "EnglishUK"},
        {"en", "US", "English"},
        {"fr", "", "French"},
        {"de", "DE", ""},
    };
    // One engine serves all rows, because the lookup only answers and switches nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language) + "-" + row.country);
        EXPECT_EQ(Utf8Of(FindLanguageByPrefix(Wide(row.language), Wide(row.country))), row.found);
    }
}

TEST_F(LanguageTest, ALocaleWithoutAnInstalledLanguageOnlyRecordsAHelpLanguage) {
    const struct {
        const char* language;
        const char* country;
        const char* helpCode;
        const char* currentCode;  // GetCurrentLanguageCode: the help language's English name
    } rows[] = {
        {"fr", "CA", "fr", "French"},
        {"it", "IT", "en-US", "EnglishUS"},  // no help page either: the default language
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        WriteDataFile("helplanguages.lst", "English,French");
        ZVDbm& dbm = StartOn("EnglishUS,German", "EnglishUS");
        // Starts from a value that neither row expects, so both rows prove that the help language
        // was written.
        dbm.SetHelpLanguageName(L"de");
        SetLanguageForLocale(Wide(row.language), Wide(row.country));
        EXPECT_EQ(Loaded(), "EnglishUS");
        EXPECT_EQ(CountOf("OnLanguageChanged"), 0);
        EXPECT_EQ(Utf8Of(dbm.GetHelpLanguageName()), row.helpCode);
        // The two getters part ways here: the code follows the recorded help language, while the
        // name below still follows the loaded language.
        EXPECT_EQ(Utf8Of(GetCurrentLanguageCode()), row.currentCode);
        EXPECT_EQ(Utf8Of(GetCurrentLanguageName()), "EnglishUS");
        Stop();
    }
}

TEST_F(LanguageTest, ALocaleSwitchesToItsLanguageAndMakesItActive) {
    // The target language starts out inactive. Switching to it has to take "EnglishUK" out of the
    // middle of the list and leave the other two in their order.
    WriteUserFile("inactivelang.txt", "German,EnglishUK,French");
    ZVDbm& dbm = StartOn("EnglishUS,EnglishUK,German", "EnglishUS");
    SetLanguageForLocale(Str(L"en"), Str(L"GB"));
    EXPECT_EQ(Loaded(), "EnglishUK");
    EXPECT_EQ(CountOf("OnLanguageChanged"), 1);
    // The switch is recorded twice, as the help language and as the user database's current
    // language, both as the code "en-GB" and not as the English name.
    EXPECT_EQ(Utf8Of(dbm.GetHelpLanguageName()), "en-GB");
    EXPECT_EQ(Utf8Of(dbm.GetCurrentLanguageName()), "en-GB");
    EXPECT_EQ(ReadInactiveList(), "German,French");
    // At least one refresh is required; the exact number is left open.
    EXPECT_GE(CountOf("RefreshInputWindow"), 1);
}

TEST_F(LanguageTest, WithoutAStartedEngineTheLocaleIsNotLookedAt) {
    // Both lists exist and would match "en", so the empty answers below come from the engine not
    // running and not from missing data.
    WriteDataFile("languages.lst", "EnglishUS");
    WriteDataFile("helplanguages.lst", "English");
    EXPECT_TRUE(FindLanguageForLocale(Str(L"en"), Str(L"US")).IsEmpty());
    EXPECT_TRUE(FindLanguageByPrefix(Str(L"en"), Str(L"")).IsEmpty());
    SetLanguageForLocale(Str(L"en"), Str(L"US"));
    EXPECT_TRUE(GetCurrentLanguageName().IsEmpty());
    EXPECT_TRUE(GetCurrentLanguageCode().IsEmpty());
}

}  // namespace
}  // namespace zorvo::test
