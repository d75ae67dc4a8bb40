#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/Mutex.h"
#include "runtime/Str.h"

class ZVCSettingsManager;
class ZVFileManager;

// The engine's user settings by key index; the names are the keys of "settings.ini".
enum SettingKey {
    kSettingLegalDataFlags = 0,
    kSettingAutoSpaceFlag = 1,
    kSettingInflectionFlag = 2,
    kSettingFreqRangeRatio = 3,
    kSettingQ7OperationDefault = 4,
    kSettingQ7Operation = 5,
    kSettingShowWCW = 6,
    kSettingTrackInputSpeed = 7,
    kSettingQuietMode = 8,
    kSettingDisplayTrace = 9,
    kSettingDefaultWordTimeout = 10,
    kSettingTutorialViewed = 11,
    kSettingCaseNumber = 12,
    kSettingEnableRubbing = 13,
    kSettingEnableTipIndicator = 14,
    kSettingEnableWordSuggestion = 15,
    kSettingAutoCorrection = 16,
    kSettingShowBlueChars = 17,
    kSettingWordCounts = 18,
    kSettingWordCompletion = 19,
    kSettingUseAltTapEntry = 20,
    kSettingEnableAutoCaps = 21,
    kSettingCPUSpeedTestTime = 22,
    kSettingEnableHapticFeedback = 23,
    kSettingCurrentActiveDisplay = 24,
    kSettingShowSuggestedWordNonMGD = 25,
    kSettingShowSuggestedWordMGD = 26,
    kSettingCurrentKeyboardHPos = 27,
    kSettingShowToastTips = 28,
    kSettingNextWordPrediction = 29,
    kSettingShowNavigationBar = 30,
};
constexpr int kSettingCount = 31;

constexpr char kSettingsFileName[] = "settings.ini";

// The engine's 31 integer user settings, in memory and in "settings.ini" of the user folder:
// the built-in defaults, some replaced by "config.dat", overlaid with the file. Every change that
// is to last goes through an Editor, which saves the whole file when it goes out of scope.
class SettingsStore {
public:
    // Reads "settings.ini" of the user folder over the defaults of the factory's configuration.
    SettingsStore();
    // Over the given configuration's defaults, owning the file manager; reads no file.
    SettingsStore(const ZVCSettingsManager* settingsManager, ZVFileManager* fileManager);
    // Does not save.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Indexes are 0 to 30.
    int Get(int index) const { return values[index].load(std::memory_order_relaxed); }
    int GetDefault(int index) const { return defaults[index]; }
    // Not saved until the next Save.
    void Set(int index, int value);

    // The key's index (exact, case-sensitive), or kSettingCount when no key has that name.
    static int FindKey(const Str& name);
    static const wchar_t* GetKeyName(int index);

    void ResetToDefaults();
    // Replaces the defaults that the configuration provides (the manager may be null).
    void ApplyConfigDefaults(const ZVCSettingsManager* settingsManager);
    // Reads a settings file over the current values; what it does not understand is skipped.
    void Load(const Str& path);
    void LoadFile();
    // Writes all 31 keys in key order, "Name = value" a line. Over a configuration whose entries
    // were never built the defaults are not the product's: then only the keys read from the file
    // or set since are written, and nothing at all when there are none.
    void Save();

    class Editor {
    public:
        explicit Editor(SettingsStore* store) : store(store) {}
        ~Editor();
        Editor(const Editor&) = delete;
        Editor& operator=(const Editor&) = delete;
        void Set(int index, int value);

    private:
        SettingsStore* store;
    };

private:
    // Readers run on the word search's thread too, without the lock.
    std::atomic<int32_t> values[kSettingCount];
    int32_t defaults[kSettingCount];
    // Whether the defaults came from built configuration entries (or from no configuration).
    bool defaultsSound = true;
    // Bit i: key i holds a value that may be saved.
    std::atomic<uint32_t> saveable{0};
    Str name;
    Str directory;
    std::unique_ptr<ZVFileManager> fileManager;
    ZVMutex mutex;
};
