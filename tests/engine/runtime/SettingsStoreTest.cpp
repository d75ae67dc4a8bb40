/*
 * Runs the settings store over a text file of name and value lines in the fake user directory and,
 * in some tests, over a config.dat. At engine start the defaults come from the configuration and
 * the lines of the file overlay them; an Editor saves when it goes out of scope. What a save
 * writes depends on whether the configuration was loaded. Files have to be in place before
 * StartEngine, and a second StartEngine serves to read back what was saved.
 */
#include "runtime/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "runtime/FileManager.h"
#include "runtime/SettingsManager.h"
#include "support/Utf8.h"
#include "support/engine/TestEngine.h"

namespace {

class SettingsStoreTest : public EngineTest {
protected:
    std::string SettingsPath() const { return FakeBridge::UserDir() + kSettingsFileName; }

    // Starts the engine over a settings file and returns the keys that differ from their
    // defaults with their values.
    std::map<int, int> LoadedOver(const std::string& content) {
        // Callers run this over one content after another, so StartEngine has to begin from the
        // defaults again; a value kept from an earlier start would appear in the map.
        WriteUserFile(kSettingsFileName, content);
        StartEngine();
        std::map<int, int> changed;
        SettingsStore* store = GetSettingsStore();
        for (int i = 0; i < kSettingCount; ++i) {
            if (store->Get(i) != store->GetDefault(i)) {
                changed[i] = store->Get(i);
            }
        }
        return changed;
    }
};

TEST_F(SettingsStoreTest, FileLinesOverlayTheDefaults) {
    struct Case {
        const char* label;
        const char* content;
        std::map<int, int> changed;
    };
    // An empty map means that no key left its default, so the refused lines carry values such as
    // QuietMode 1 that would show if they were read. A known name with no number behind it does
    // count, as 0: AutoSpaceFlag alone turns its default 1 into 0.
    const Case cases[] = {
        {"spaces around the equals sign and none",
         "FreqRangeRatio = 9000\nQuietMode=1\n",
         {{kSettingFreqRangeRatio, 9000}, {kSettingQuietMode, 1}}},
        {"any order, blank lines, runs of equals signs, a sign",
         "\n\n  ShowWCW  ==  -5  \n\nAutoSpaceFlag=0",
         {{kSettingShowWCW, -5}, {kSettingAutoSpaceFlag, 0}}},
        {"a name in other letter case", "quietmode = 1\n", {}},
        {"a value that is not a decimal number", "QuietMode = 0x1\nShowWCW = 12abc\n", {}},
        {"name and value without an equals sign", "QuietMode 1\n", {}},
        {"a carriage return before the line feed", "QuietMode = 1\r\n", {}},
        {"an unknown key among known ones", "Volume = 3\nShowWCW = 7\n", {{kSettingShowWCW, 7}}},
        {"a known name alone", "AutoSpaceFlag\n", {{kSettingAutoSpaceFlag, 0}}},
        {"a known name and an equals sign", "EnableAutoCaps=\n", {{kSettingEnableAutoCaps, 0}}},
        {"garbage", "\x01\xff\xfe=\x80\n==\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LoadedOver(c.content), c.changed);
    }
}

TEST_F(SettingsStoreTest, EditorSavesAllKeysInKeyOrder) {
    StartEngine();
    SettingsStore* store = GetSettingsStore();
    {
        // The editor's destructor writes the file, so the inner block has to close before the file
        // is read.
        SettingsStore::Editor editor(store);
        editor.Set(kSettingShowWCW, -12);
        editor.Set(kSettingQuietMode, 1);
    }
    std::ostringstream expected;
    for (int i = 0; i < kSettingCount; ++i) {
        expected << Utf8Of(Str(SettingsStore::GetKeyName(i))) << " = " << store->Get(i) << "\n";
    }
    std::string saved = ReadFile(SettingsPath());
    EXPECT_EQ(saved, expected.str());
    // rfind with start 0 can match at the beginning alone, so this tests how the file begins.
    EXPECT_EQ(saved.rfind("LegalDataFlags = -1\nAutoSpaceFlag = 1\n", 0), 0u);
    EXPECT_NE(saved.find("\nQuietMode = 1\n"), std::string::npos);
    EXPECT_NE(saved.find("\nShowWCW = -12\n"), std::string::npos);
    EXPECT_EQ(FileMode(SettingsPath()), 0600u);

    // A set without an editor stays in memory until the next save.
    store->Set(kSettingShowWCW, 3);
    EXPECT_EQ(ReadFile(SettingsPath()), saved);
    // The restart drops the 3 held in memory and reads -12 back from the file.
    StartEngine();
    EXPECT_EQ(GetSettingsStore()->Get(kSettingShowWCW), -12);
    EXPECT_EQ(GetSettingsStore()->Get(kSettingQuietMode), 1);
}

TEST_F(SettingsStoreTest, SaveReplacesTheWholeOldFile) {
    // An older, longer file: nothing of its tail may survive the save.
    std::string old(4096, '#');
    // The 4096 '#' have no line end, so they form one unknown line. QuietMode is read from the
    // line before it and has to survive in the new, shorter file.
    WriteUserFile(kSettingsFileName, "QuietMode = 1\n" + old);
    StartEngine();
    { SettingsStore::Editor editor(GetSettingsStore()); }
    const std::string saved = ReadFile(SettingsPath());
    EXPECT_EQ(saved.find('#'), std::string::npos);
    EXPECT_NE(saved.find("\nQuietMode = 1\n"), std::string::npos);
    EXPECT_EQ(saved.back(), '\n');
}

// kSettingCount, one past the last key, is the answer for a name that is not found. Letter case
// and a trailing space count, so the name has to be passed exactly as it is spelled in the key
// table.
TEST_F(SettingsStoreTest, FindKeyIsExact) {
    EXPECT_EQ(SettingsStore::FindKey(Str(L"LegalDataFlags")), kSettingLegalDataFlags);
    EXPECT_EQ(SettingsStore::FindKey(Str(L"ShowNavigationBar")), kSettingShowNavigationBar);
    EXPECT_EQ(SettingsStore::FindKey(Str(L"shownavigationbar")), kSettingCount);
    EXPECT_EQ(SettingsStore::FindKey(Str(L"ShowNavigationBar ")), kSettingCount);
}

TEST_F(SettingsStoreTest, ConfigurationReplacesDefaults) {
    struct Case {
        const char* label;
        std::vector<std::pair<int, ZVCSettingsManager::Entry>> config;
        std::map<int, int> defaults;
    };
    // Some defaults are not plain copies. QuietMode is the inverse of the sound entry, so
    // Bool(false) gives 1; the tips entry sets two keys; Q7OperationDefault stays 333 while
    // Q7Operation becomes 400. The non-MGD suggestions need both their own entry and
    // auto-correction.
    const Case cases[] = {
        {"no configuration file",
         {},
         {{kSettingQuietMode, 0},
          {kSettingEnableHapticFeedback, 1},
          {kSettingDisplayTrace, 200},
          {kSettingQ7Operation, 333},
          {kSettingEnableTipIndicator, 1},
          {kSettingShowToastTips, 1},
          {kSettingEnableWordSuggestion, 0},
          {kSettingShowSuggestedWordNonMGD, 0},
          {kSettingShowSuggestedWordMGD, 0},
          {kSettingCurrentActiveDisplay, 0},
          {kSettingAutoCorrection, 0},
          {kSettingShowNavigationBar, 1},
          {kSettingNextWordPrediction, 1}}},
        {"every replaced default",
         {{kConfigSoundOn, Bool(false)},
          {kConfigHapticFeedback, Bool(false)},
          {kConfigDisplayTrace, Int(1000)},
          {kConfigQ7Operation, Int(400)},
          {kConfigTips, Bool(false)},
          {kConfigWordSuggestion, Bool(true)},
          {kConfigSuggestNonMgd, Bool(true)},
          {kConfigAutoCorrection, Bool(true)},
          {kConfigActiveDisplay, Int(2)},
          {kConfigShowNavigationBar, Bool(false)}},
         {{kSettingQuietMode, 1},
          {kSettingEnableHapticFeedback, 0},
          {kSettingDisplayTrace, 1000},
          {kSettingQ7Operation, 400},
          {kSettingEnableTipIndicator, 0},
          {kSettingShowToastTips, 0},
          {kSettingEnableWordSuggestion, 1},
          {kSettingShowSuggestedWordNonMGD, 1},
          {kSettingShowSuggestedWordMGD, 1},
          {kSettingCurrentActiveDisplay, 2},
          {kSettingAutoCorrection, 1},
          {kSettingShowNavigationBar, 0},
          {kSettingQ7OperationDefault, 333}}},
        {"suggestions need auto-correction",
         {{kConfigSuggestNonMgd, Bool(true)}, {kConfigAutoCorrection, Bool(false)}},
         {{kSettingShowSuggestedWordNonMGD, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the files of the case before, so that a start sees its own configuration alone.
        FakeBridge::Reset();
        if (!c.config.empty()) {
            WriteConfig(c.config);
        }
        StartEngine();
        SettingsStore* store = GetSettingsStore();
        for (const auto& [index, value] : c.defaults) {
            SCOPED_TRACE(index);
            EXPECT_EQ(store->GetDefault(index), value);
            EXPECT_EQ(store->Get(index), value);
        }
    }
}

TEST_F(SettingsStoreTest, ConfigurationNeverLoadedSavesOnlyWhatWasReadOrSet) {
    // Without host services "config.dat" is never loaded: its getters answer 0 and the defaults
    // they give (DisplayTrace 0, QuietMode 1, ...) are not the product's.
    const struct {
        const char* name;
        const char* before;  // null: no file
        bool edit;
        const char* after;  // null: no file
    } rows[] = {
        {"keys read and set", "FreqRangeRatio = 9000\nVolume = 3\n", true,
         "FreqRangeRatio = 9000\nShowWCW = 7\n"},
        {"keys read, nothing set", "DisplayTrace = 150\nQuietMode = 0\n", false,
         "QuietMode = 0\nDisplayTrace = 150\n"},
        {"no file, one key set", nullptr, true, "ShowWCW = 7\n"},
        {"no file, nothing set", nullptr, false, nullptr},
    };
    // In the first row Volume is unknown and gets lost, the 9000 that was read is kept and the 7
    // set by the editor is added. In the second the lines come out in key order, not in the order
    // of the old file.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        // The file exists and holds 300, but without host services it is not loaded, so 300 must
        // not turn up in a save.
        WriteConfig({{kConfigDisplayTrace, Int(300)}});
        if (row.before != nullptr) {
            WriteUserFile(kSettingsFileName, row.before);
        }
        auto* factory = new TestFactory();
        factory->withOS = false;
        StartEngine(factory);
        SettingsStore* store = GetSettingsStore();
        // The expected files hold only while the manager has no entries; with a loaded
        // configuration a save writes the whole key set.
        ASSERT_FALSE(GetSettingsManager()->HasEntries());
        {
            SettingsStore::Editor editor(store);
            if (row.edit) {
                editor.Set(kSettingShowWCW, 7);
            }
        }
        if (row.after == nullptr) {
            // Nothing was read or set, so closing the editor must not even create the file.
            EXPECT_FALSE(DataFileExists(Str(SettingsPath().c_str())));
        } else {
            EXPECT_EQ(ReadFile(SettingsPath()), row.after);
        }
        // A reset brings back the unsound defaults: nothing to save again.
        store->ResetToDefaults();
        { SettingsStore::Editor editor(store); }
        // After the reset the old file stays as it was: the save neither adds defaults nor empties
        // it.
        if (row.after != nullptr) {
            EXPECT_EQ(ReadFile(SettingsPath()), row.after);
        }
    }

    // With the configuration loaded every key is saved, the defaults included.
    FakeBridge::Reset();
    WriteConfig({{kConfigDisplayTrace, Int(300)}});
    StartEngine();
    { SettingsStore::Editor editor(GetSettingsStore()); }
    const std::string saved = ReadFile(SettingsPath());
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), kSettingCount);
    EXPECT_NE(saved.find("\nDisplayTrace = 300\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, StoreOverGivenManagersReadsNoFile) {
    WriteUserFile(kSettingsFileName, "QuietMode = 1\n");
    // Made directly with a null first argument, the store uses its built-in defaults and ignores
    // the settings file on disk, where QuietMode is 1.
    SettingsStore store(nullptr, new ZVFileManager());
    EXPECT_EQ(store.Get(kSettingQuietMode), 0);
    EXPECT_EQ(store.Get(kSettingShowBlueChars), 2);
    store.Set(kSettingQuietMode, 1);
    store.ResetToDefaults();
    EXPECT_EQ(store.Get(kSettingQuietMode), 0);
}

}  // namespace
