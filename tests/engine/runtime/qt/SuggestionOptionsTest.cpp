/*
 * Switches the engine to one language per table row and reads back the options the switch left in
 * the settings manager. Each row restarts the engine with its own language file and its own value
 * of boolean 43, then stores the same five settings. A difference between rows therefore comes
 * from the language, the file or the boolean.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "engine/dbm/QdbFixtures.h"
#include "runtime/EngineServices.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"

namespace {

// The suggestion options follow every language switch: from the plain settings, from the
// settings of two-section languages when "config.dat" boolean 43 is off, and none for Chinese
// and Japanese.
class SuggestionOptionsTest : public DbmLanguageFixture {
protected:
    void WriteTwoSectionLanguage(const std::string& language) const {
        std::vector<uint8_t> image = qdbtest::TwoSections(1).Build();
        WriteDataFile(language + ".qdb.le", std::string(image.begin(), image.end()));
    }

    static std::vector<int> Options() {
        const SuggestionOptions options = GetSettingsManager()->GetFlags();
        // Fixes the order of the expected values in the table: {1, 1, 0, 0} means suggestion and
        // correction on, display and dictionaryFlag off.
        return {options.suggestion, options.correction, options.display, options.dictionaryFlag};
    }

    // These values tell the two sources apart: the plain settings give {1, 1, 0} for the first
    // three options, the two-section settings {0, 0, 1}.
    static void SetSettings() {
        SettingsStore& store = *GetSettingsStore();
        store.Set(kSettingEnableWordSuggestion, 1);
        store.Set(kSettingAutoCorrection, 1);
        store.Set(kSettingShowSuggestedWordNonMGD, 0);
        store.Set(kSettingWordCompletion, 0);
        store.Set(kSettingShowSuggestedWordMGD, 1);
    }
};

TEST_F(SuggestionOptionsTest, TheLanguageSwitchRecomputesThem) {
    const struct {
        const char* name;
        const char* language;
        bool twoSections;
        bool plainSuggestions;  // "config.dat" boolean 43
        std::vector<int> options;
    } rows[] = {
        {"one section", "English", false, false, {1, 1, 0, 0}},
        {"two sections, boolean 43 on", "German", true, true, {1, 1, 0, 1}},
        {"two sections, boolean 43 off", "German", true, false, {0, 0, 1, 1}},
        {"Chinese", "ChineseSimplified", true, true, {0, 0, 0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StopEngine();
        if (row.twoSections) {
            WriteTwoSectionLanguage(row.language);
        } else {
            WriteLanguage(row.language);
        }
        ZVDbm& dbm = Start(row.language, {{43, Bool(row.plainSuggestions)}});
        // Has to come before SetLanguage, since the switch computes the options from what the
        // store holds then.
        SetSettings();
        ASSERT_EQ(dbm.SetLanguage(Str(row.language), false), 0);
        EXPECT_EQ(Options(), row.options);
    }
}

}  // namespace
