#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/ConfigDatFormat.h"
#include "runtime/Refusal.h"
#include "runtime/Str.h"

class ZVFileManager;

// Entries of "config.dat" read by the runtime, by index. Every reader passes its own default.
enum ConfigEntry {
    kConfigEnablePrediction = 6,          // boolean, default false
    kConfigShowNavigationBar = 7,         // boolean, default true
    kConfigHwChoiceList = 11,             // boolean, default true
    kConfigSoundOn = 13,                  // boolean, default true: QuietMode is its negation
    kConfigAutoCorrection = 14,           // boolean, default false
    kConfigHapticFeedback = 15,           // boolean, default true
    kConfigSuggestNonMgd = 18,            // boolean, default false
    kConfigUsageReports = 19,             // boolean, default false
    kConfigTips = 20,                     // boolean, default true
    kConfigNavBarManager = 21,            // boolean, default false: the state machine makes one
    kConfigNavBarRowLimit = 22,           // boolean, default false: hide it above 4 rows
    kConfigNoKeyboardDisplayPrefix = 32,  // boolean, default false
    kConfigDisplayPrefix = 33,            // boolean, default false
    kConfigApplyActiveDisplay = 34,       // boolean, default false
    kConfigWordSuggestion = 41,           // boolean, default false
    kConfigPlainSuggestions = 43,         // boolean, default true: see ComputeSuggestionOptions
    kConfigActiveDisplay = 47,            // integer, default 0
    kConfigDisplayTrace = 49,             // integer, default 200
    kConfigQ7Operation = 50,              // integer, default 333
    kConfigHighlightColor = 52,           // integer, default 0xB2FFA200: colour id 14
    kConfigInitialLanguage = 55,          // string, default none
};

// Types of configuration entries; in the file any other value is unset too.
enum ConfigEntryType {
    kConfigInteger = zorvo::cfg::kTypeInteger,
    kConfigBoolean = zorvo::cfg::kTypeBoolean,
    kConfigText = zorvo::cfg::kTypeText,
    kConfigUnset = zorvo::cfg::kTypeUnset,
};

// The four suggestion-option bytes, in this order. The host services compute them from the
// settings and the current language (ComputeSuggestionOptions, runtime/EngineServices.h); until
// the first refresh they stay cleared.
struct SuggestionOptions {
    uint8_t suggestion = 0;      // byte 0: word suggestion
    uint8_t correction = 0;      // byte 1: correction
    uint8_t display = 0;         // byte 2: suggested-word display
    uint8_t dictionaryFlag = 0;  // byte 3: the language database has a second section
};

// The read-only product configuration: numbered entries (integers, booleans and texts) from
// "config.dat" in the data folder, and the file's identifier. A missing file or entry gives the
// reader's default.
class ZVCSettingsManager {
public:
    struct Entry {
        int type = kConfigUnset;
        int32_t value = 0;
        Str text;
    };

    ZVCSettingsManager();
    virtual ~ZVCSettingsManager();
    ZVCSettingsManager(const ZVCSettingsManager&) = delete;
    ZVCSettingsManager& operator=(const ZVCSettingsManager&) = delete;

    // Loads "config.dat" (needs the host services); a file that is missing, unreadable, has a
    // wrong checksum or a broken structure gives the unset entries instead.
    bool Load();
    // The same for another data-folder file (tools).
    bool LoadFile(const Str& name);
    // Checks the loaded image and builds the entries from it; false (with the refusal logged)
    // when the image does not hold what its header says.
    bool Parse();
    // 109 unset entries.
    bool LoadDefaults();

    // For an index outside the table, or before the entries are built: false and 0.
    bool GetBool(int index, bool defaultValue) const;
    int GetInt(int index, int defaultValue) const;
    bool GetValue(int index, int& out) const;
    bool GetString(int index, Str& out) const;
    bool GetIdentifier(Str& out) const;
    // Whether the entries are built, from the file or as defaults; before that every getter
    // answers false and 0 whatever the caller's default.
    bool HasEntries() const { return built; }
    // Whether the entries came from a file rather than from LoadDefaults.
    bool IsLoadedFromFile() const { return loadedFromFile; }

    // The suggestion options, read on every key by the tap search and the state machine.
    SuggestionOptions GetFlags() const { return suggestionOptions; }
    void SetSuggestionOptions(const SuggestionOptions& options) { suggestionOptions = options; }
    // Recomputes them (ComputeSuggestionOptions): after a language switch, and when the host
    // services ask. Returns 0.
    int RefreshSuggestionOptions();

    // Makes the entry at an index of the built table a boolean of that value, for tools that
    // run the engine on a variant of a data folder's configuration; false outside the table.
    bool SetBool(int index, bool value);

    int GetEntryCount() const { return entryCount; }
    // The entry at an index, null outside the table.
    const Entry* GetEntry(int index) const;

    // The identifier's 16 bytes as 8-4-4-4-12 lower-case hexadecimal digits.
    static Str FormatIdentifier(const uint8_t bytes[zorvo::cfg::kIdentifierBytes]);
    // The text of the string record at a 16-bit unit index of the pool, or false when the record
    // does not lie inside the pool's units.
    static bool ReadPoolString(const uint8_t* pool, uint32_t poolBytes, uint32_t unit, Str& out);

    // The "config.dat" image of the entries (one per index, unset ones as kConfigUnset), with
    // the identifier and the checksum. Texts hold characters up to U+FFFF and at most
    // zorvo::cfg::kTextMaxChars of them; the image is empty when one does not.
    static std::vector<uint8_t> BuildImage(const std::vector<Entry>& entries,
                                           const uint8_t identifier[zorvo::cfg::kIdentifierBytes]);

private:
    bool Refuse(const zorvo::Refusal& refusal);

    std::unique_ptr<ZVFileManager> fileManager;
    std::vector<Entry> entries;
    bool built = false;
    bool loadedFromFile = false;
    int entryCount = 0;
    Str identifier;
    SuggestionOptions suggestionOptions;
};
