/*
 * Keeps the settings as atomic integers, backed by a key table, an array of defaults and a bit
 * mask of the keys that may be written. The defaults are built from the table and then the
 * configuration, copied into the values, and overlaid with the text file; the order matters
 * because each step overwrites the one before. Load marks the keys it reads, Set marks the key it
 * changes, and Save writes the marked keys. Set and Save share the mutex, while Get reads without
 * it.
 */
#include "runtime/SettingsStore.h"

#include "runtime/Bridge.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"

namespace {

struct KeyRow {
    const wchar_t* name;
    // Stands unless ApplyConfigDefaults replaces it.
    int32_t builtInDefault;
};

// A row's position is its SettingKey value, so rows must stay in the order of that enum. The names
// are matched against the saved file: after a rename, an old saved value is no longer found.
constexpr KeyRow kKeys[kSettingCount] = {
    {L"LegalDataFlags", -1},
    {L"AutoSpaceFlag", 1},
    {L"InflectionFlag", 0},
    {L"FreqRangeRatio", 11000},
    {L"Q7OperationDefault", 333},
    {L"Q7Operation", 333},
    {L"ShowWCW", 600},
    {L"TrackInputSpeed", 0},
    {L"QuietMode", 0},
    {L"DisplayTrace", 200},
    {L"DefaultWordTimeout", 10},
    {L"TutorialViewed", 0},
    {L"CaseNumber", -1},
    {L"EnableRubbing", 0},
    {L"EnableTipIndicator", 1},
    {L"EnableWordSuggestion", 0},
    {L"AutoCorrection", 0},
    {L"ShowBlueChars", 2},
    {L"WordCounts", 0},
    {L"WordCompletion", 0},
    {L"UseAltTapEntry", 0},
    {L"EnableAutoCaps", 1},
    {L"CPUSpeedTestTime", 0},
    {L"EnableHapticFeedback", 1},
    {L"CurrentActiveDisplay", 0},
    {L"ShowSuggestedWordNonMGD", 0},
    {L"ShowSuggestedWordMGD", 0},
    {L"CurrentKeyboardHPos", -1},
    {L"ShowToastTips", 1},
    {L"NextWordPrediction", 1},
    {L"ShowNavigationBar", 1},
};

constexpr wchar_t kLineBreak = L'\n';
constexpr wchar_t kAssign = L'=';
// Load splits at the sign and trims spaces, so "QuietMode=1" reads the same as "QuietMode = 1".
constexpr wchar_t kSavedAssign[] = L" = ";

// The next field of [cursor, end) up to a separator, runs of separators counting as one;
// false when only separators are left.
bool NextField(const wchar_t*& cursor, const wchar_t* end, wchar_t separator, Str& field) {
    while (cursor < end && *cursor == separator) {
        ++cursor;
    }
    if (cursor == end) {
        return false;
    }
    // The cursor stops on the separator, which the next call skips. From "QuietMode = 1" split at
    // '=' come "QuietMode " and then " 1", still with their spaces.
    const wchar_t* start = cursor;
    while (cursor < end && *cursor != separator) {
        ++cursor;
    }
    field = Str(start, static_cast<int>(cursor - start));
    return true;
}

void TrimSpaces(Str& text) {
    text.Trim(L" ");
}

// One bit per key, 0x7FFFFFFF for 31 keys. With 32 keys this shift would be undefined, so another
// key needs a wider mask.
constexpr uint32_t kAllKeys = (1u << kSettingCount) - 1;

uint32_t KeyBit(int index) {
    return 1u << index;
}

}  // namespace

SettingsStore::SettingsStore()
    : name(kSettingsFileName), directory(GetUserDirectory()), fileManager(new ZVFileManager()) {
    ApplyConfigDefaults(GetSettingsManager());
    ResetToDefaults();
    LoadFile();
}

SettingsStore::SettingsStore(const ZVCSettingsManager* settingsManager, ZVFileManager* manager)
    : fileManager(manager) {
    ApplyConfigDefaults(settingsManager);
    ResetToDefaults();
}

// Defined here because the header only declares ZVFileManager, and unique_ptr needs the complete
// type to delete it.
SettingsStore::~SettingsStore() = default;

// The lock keeps a change from landing in the middle of a Save. The index is not checked.
void SettingsStore::Set(int index, int value) {
    ZVMutexLocker lock(mutex);
    values[index].store(value, std::memory_order_relaxed);
    saveable.fetch_or(KeyBit(index), std::memory_order_relaxed);
}

int SettingsStore::FindKey(const Str& keyName) {
    for (int i = 0; i < kSettingCount; ++i) {
        if (keyName == kKeys[i].name) {
            return i;
        }
    }
    return kSettingCount;
}

const wchar_t* SettingsStore::GetKeyName(int index) {
    return kKeys[index].name;
}

void SettingsStore::ResetToDefaults() {
    for (int i = 0; i < kSettingCount; ++i) {
        values[i].store(defaults[i], std::memory_order_relaxed);
    }
    // With unsound defaults the mask is cleared, so keys read or set earlier are no longer saved
    // either.
    saveable.store(defaultsSound ? kAllKeys : 0, std::memory_order_relaxed);
}

// Changes the defaults alone; the current values follow at the next ResetToDefaults. Starting
// again from the table keeps nothing of a configuration applied earlier.
void SettingsStore::ApplyConfigDefaults(const ZVCSettingsManager* config) {
    for (int i = 0; i < kSettingCount; ++i) {
        defaults[i] = kKeys[i].builtInDefault;
    }
    // Getters of an unbuilt configuration answer false and 0, which would make QuietMode 1 and
    // DisplayTrace 0 below. Such values may be used but must not reach the file as if they were
    // chosen.
    defaultsSound = config == nullptr || config->HasEntries();
    if (config != nullptr) {
        defaults[kSettingQuietMode] = config->GetBool(kConfigSoundOn, true) ? 0 : 1;
        defaults[kSettingEnableHapticFeedback] = config->GetBool(kConfigHapticFeedback, true);
        defaults[kSettingDisplayTrace] = config->GetInt(kConfigDisplayTrace, 200);
        defaults[kSettingQ7Operation] = config->GetInt(kConfigQ7Operation, 333);
        defaults[kSettingEnableTipIndicator] = config->GetBool(kConfigTips, true);
        defaults[kSettingShowToastTips] = config->GetBool(kConfigTips, true);
        defaults[kSettingNextWordPrediction] = 1;
        defaults[kSettingEnableWordSuggestion] = config->GetBool(kConfigWordSuggestion, false);
        defaults[kSettingShowSuggestedWordNonMGD] = config->GetBool(kConfigSuggestNonMgd, false);
        defaults[kSettingShowSuggestedWordMGD] = config->GetBool(kConfigAutoCorrection, false);
        defaults[kSettingCurrentActiveDisplay] = config->GetInt(kConfigActiveDisplay, 0);
        defaults[kSettingAutoCorrection] = config->GetBool(kConfigAutoCorrection, false);
        defaults[kSettingShowNavigationBar] = config->GetBool(kConfigShowNavigationBar, true);
    }
    // Comes after the overrides because it depends on the final AutoCorrection default: a
    // configuration with kConfigSuggestNonMgd true and kConfigAutoCorrection false still gives 0.
    if (defaults[kSettingAutoCorrection] == 0) {
        defaults[kSettingShowSuggestedWordNonMGD] = 0;
    }
}

void SettingsStore::Load(const Str& path) {
    if (!fileManager || !fileManager->OpenStream(path, kEngineFileRead, false, false)) {
        return;
    }
    Str text;
    if (fileManager->ReadText(text, true)) {
        const wchar_t* cursor = text.GetBufferPointer();
        const wchar_t* end = cursor + text.GetLength();
        Str line;
        while (NextField(cursor, end, kLineBreak, line)) {
            const wchar_t* field = line.GetBufferPointer();
            const wchar_t* lineEnd = field + line.GetLength();
            Str keyName;
            Str value;
            if (!NextField(field, lineEnd, kAssign, keyName)) {
                continue;
            }
            // The result is ignored on purpose: a line with a name alone leaves the value empty,
            // which counts as 0 below.
            NextField(field, lineEnd, kAssign, value);
            TrimSpaces(keyName);
            TrimSpaces(value);
            int index = FindKey(keyName);
            // Unknown names are dropped here, and the next Save, which writes names from the
            // table, does not bring them back.
            if (index == kSettingCount) {
                continue;
            }
            bool failed = false;
            int number = value.IsEmpty() ? 0 : value.ToInt(&failed);
            // Text that is not a number leaves both the value and its save mark as they were.
            if (!failed) {
                values[index].store(number, std::memory_order_relaxed);
                saveable.fetch_or(KeyBit(index), std::memory_order_relaxed);
            }
        }
    }
    fileManager->CloseStream();
}

void SettingsStore::LoadFile() {
    Load(directory + name);
}

void SettingsStore::Save() {
    ZVMutexLocker lock(mutex);
    const uint32_t keys = saveable.load(std::memory_order_relaxed);
    if (!fileManager || keys == 0) {
        return;
    }
    // Opened without truncating: the old settings stay until the new text is complete.
    if (!fileManager->OpenStream(directory + name, kEngineFileReadWrite, true, false)) {
        // The fallback name is kept, so later saves go straight to it.
        if (name != Str(kSettingsFileName)) {
            name = kSettingsFileName;
        }
        if (!fileManager->OpenStream(directory + name, kEngineFileReadWrite, true, false)) {
            WriteEngineLog(kEngineLogWarning, L"settings", L"cannot open %s for writing",
                           (directory + name).GetBufferPointer());
            return;
        }
    }
    Str text;
    for (int i = 0; i < kSettingCount; ++i) {
        if ((keys & KeyBit(i)) == 0) {
            continue;
        }
        text += kKeys[i].name;
        text += kSavedAssign;
        text.AppendInt(Get(i));
        text += kLineBreak;
    }
    if (!fileManager->ReplaceStreamText(text)) {
        WriteEngineLog(kEngineLogWarning, L"settings", L"cannot write %s",
                       (directory + name).GetBufferPointer());
    }
    fileManager->CloseStream();
}

// Saves once however many values were set, and also when none was. A null store turns the editor
// into a no-op.
SettingsStore::Editor::~Editor() {
    if (store != nullptr) {
        store->Save();
    }
}

void SettingsStore::Editor::Set(int index, int value) {
    if (store != nullptr) {
        store->Set(index, value);
    }
}
