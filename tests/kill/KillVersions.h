#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpe/LM.h"
#include "cpe/ModelFormat.h"
#include "dbm/UdbConversion.h"
#include "dbm/UserDbFormat.h"
#include "runtime/ByteView.h"
#include "runtime/FileManager.h"
#include "runtime/SettingsStore.h"
#include "search/TypingStatistics.h"
#include "search/TypingStatisticsFormat.h"
#include "support/OldUserDatabase.h"

// The versions that the kill writer (KillWriter.cpp) writes through the engine, one after the
// other, and that the kill tests (KillTest.cpp) expect to find after a kill: version v of each
// file is a function of v alone, and v can be read back from the file.
namespace zorvo::kill {

// The writers, as the writer's first argument names them.
constexpr char kUserDatabase[] = "user-database";
constexpr char kSettings[] = "settings-ini";
constexpr char kInstalledLanguages[] = "languages-lst";
constexpr char kInactiveLanguages[] = "inactivelang-txt";
constexpr char kDynamicModel[] = "cpe-dynamic-bin";
constexpr char kUiConfig[] = "ui-config";
constexpr char kUdbConversion[] = "udb-conversion";
constexpr char kTypingStatistics[] = "saved-data-bin";
constexpr char kStatsRecords[] = "trial-data-bin";
// The word search closing typing-statistics periods: a record appended to both copies of
// "Zorvo_Trial_Data.bin", then the state "Zorvo_Saved_Data.bin" saved.
constexpr char kStatsPeriods[] = "statistics-periods";
// An installed language added and the one before it removed: "languages.lst", then
// "helplanguages.lst", at each edit.
constexpr char kLanguageEdits[] = "language-edits";
// Test only: settings.ini truncated and rewritten in place, which a kill can leave cut short.
constexpr char kSettingsInPlace[] = "settings-ini-in-place";

// --- user database: version v changes u32 fields spread over the image ---

constexpr size_t kUdbFields[] = {
    16, 1000, 40000, offsetof(UdbImage, wordArea), 100000, zorvo::udb::kImageSize - 4};
constexpr size_t kUdbVersionField = 16;

inline uint32_t UdbFieldValue(size_t field, uint32_t version) {
    return version ^ uint32_t(field * 2654435761u);
}

// Version v of the database that the engine created as base (lanes set as a commit sets them).
inline std::vector<uint8_t> UdbVersion(std::vector<uint8_t> base, uint32_t version) {
    for (size_t field : kUdbFields) {
        zorvo::WriteU32(base.data() + field, UdbFieldValue(field, version));
    }
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(base.data(), uint32_t(base.size()), lanes);
    for (int i = 0; i < kChecksumLanes; ++i) {
        base[size_t(i)] = lanes[i];
    }
    return base;
}

inline uint32_t UdbVersionOf(const std::vector<uint8_t>& file) {
    return file.size() < kUdbVersionField + 4 ? 0
                                              : zorvo::ReadU32(file.data() + kUdbVersionField) ^
                                                    UdbFieldValue(kUdbVersionField, 0);
}

// --- settings.ini: version v sets two keys ---

inline int SettingsDisplayTrace(uint32_t version) {
    return int(version);
}
inline int SettingsShowWcw(uint32_t version) {
    return int(version % 1000) - 500;
}

// The whole file of version v as the settings store saves it, every other key at its default.
inline std::string SettingsText(uint32_t version, const int defaults[kSettingCount]) {
    std::string text;
    for (int i = 0; i < kSettingCount; ++i) {
        int value = defaults[i];
        if (i == kSettingDisplayTrace) {
            value = SettingsDisplayTrace(version);
        } else if (i == kSettingShowWCW) {
            value = SettingsShowWcw(version);
        }
        for (const wchar_t* c = SettingsStore::GetKeyName(i); *c != 0; ++c) {
            text += char(*c);
        }
        text += " = " + std::to_string(value) + "\n";
    }
    return text;
}

inline uint32_t SettingsVersionOf(const std::string& text) {
    const std::string key = "\nDisplayTrace = ";
    const size_t at = text.find(key);
    return at == std::string::npos
               ? 0
               : uint32_t(std::strtoul(text.c_str() + at + key.size(), nullptr, 10));
}

// --- the language lists: version v names many languages, so that each write takes a while ---

constexpr int kListItems = 300;

inline std::vector<std::string> ListItems(uint32_t version) {
    std::vector<std::string> items = {"V" + std::to_string(version)};
    for (int i = 1; i < kListItems; ++i) {
        items.push_back("Lang" + std::to_string(i) + "_" + std::to_string(version));
    }
    return items;
}

inline std::string ListText(uint32_t version) {
    std::string text;
    for (const std::string& item : ListItems(version)) {
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

inline uint32_t ListVersionOf(const std::string& text) {
    return text.size() < 2 || text[0] != 'V'
               ? 0
               : uint32_t(std::strtoul(text.c_str() + 1, nullptr, 10));
}

// --- language edits: version v adds "Edit<v>" to both lists and removes "Edit<v-1>" ---

inline std::string EditedLanguage(uint32_t version) {
    return "Edit" + std::to_string(version);
}

// The version of the last edit a list holds: its highest "Edit<n>"; 0 for none.
inline uint32_t EditVersionOf(const std::vector<std::string>& items) {
    uint32_t version = 0;
    for (const std::string& item : items) {
        if (item.rfind("Edit", 0) == 0) {
            version = std::max(version, uint32_t(std::strtoul(item.c_str() + 4, nullptr, 10)));
        }
    }
    return version;
}

// --- the learned prediction model: version v is a model of many bigrams, its version in the
// unigram counts of words 5 and 6 ---
constexpr char kDynamicModelFile[] = "EnglishUS.cpe.dynamic.bin";
constexpr uint8_t kModelIdentity[33] = "kill-test-model-identity-0123456";
inline void FillModelVersion(CPE::LM& model, uint32_t version) {
    model.AddNgram(1, 1, 5, true, uint16_t((version & 0x7FFF) + 1));
    model.AddNgram(1, 1, 6, true, uint16_t((version >> 15) + 1));
    for (uint32_t i = 0; i < 3000; ++i) {
        model.AddNgram(1, 10 + i % 7, 100 + i, true, uint16_t(1 + (version + i) % 50));
    }
}
// The version of a model file; 0 when it holds none.
inline uint32_t ModelVersionOf(const std::vector<uint8_t>& file) {
    uint32_t low = 0;
    uint32_t high = 0;
    for (size_t at = zorvo::cpe::kHeaderSize; at + zorvo::cpe::kRecordSize <= file.size();
         at += zorvo::cpe::kRecordSize) {
        if (zorvo::ReadU32(file.data() + at) == 1 && zorvo::ReadU32(file.data() + at + 4) == 1) {
            const uint32_t w = zorvo::ReadU32(file.data() + at + 8);
            const uint32_t count = zorvo::ReadU32(file.data() + at + 12);
            if (w == 5) {
                low = count - 1;
            } else if (w == 6) {
                high = count - 1;
            }
        }
    }
    return (high << 15) | low;
}

// --- the UI configuration: version v in one key and in the values of many others ---

constexpr char kUiConfigFile[] = "ZorvoConfig.ini";
constexpr char kUiConfigVersionKey[] = "kill.version";
constexpr int kUiConfigKeys = 1500;

inline std::string UiConfigKey(int i) {
    char key[32];
    std::snprintf(key, sizeof key, "kill.fill.%04d", i);
    return key;
}
inline std::string UiConfigValue(int i, uint32_t version) {
    return "value" + std::to_string(i) + "_" + std::to_string(version);
}

// The whole file of version v as the store saves it: "key=value" lines in key order.
inline std::string UiConfigText(uint32_t version) {
    std::string text;
    for (int i = 0; i < kUiConfigKeys; ++i) {
        text += UiConfigKey(i) + "=" + UiConfigValue(i, version) + "\n";
    }
    return text + kUiConfigVersionKey + "=" + std::to_string(version) + "\n";
}

inline uint32_t UiConfigVersionOf(const std::string& text) {
    const std::string key = std::string("\n") + kUiConfigVersionKey + "=";
    const size_t at = text.find(key);
    return at == std::string::npos
               ? 0
               : uint32_t(std::strtoul(text.c_str() + at + key.size(), nullptr, 10));
}

// --- the conversion of an older user database: version v of the old file holds a word that
// names v; its converted form is what the engine's conversion makes of it ---

inline std::vector<uint8_t> OldUdbVersion(uint32_t version) {
    OldUdbContent content;
    content.version = zorvo::udb::kVersion3F;
    content.words = {{"kill" + std::to_string(version), 5}, {"keep", 9}, {"words", 3}};
    const std::string image = BuildOldUserDatabase(content);
    return std::vector<uint8_t>(image.begin(), image.end());
}

// The converted image with its checksum lanes set, as the conversion writes it; empty when the
// conversion refuses it.
inline std::vector<uint8_t> ConvertedUdbVersion(uint32_t version) {
    const std::vector<uint8_t> old = OldUdbVersion(version);
    std::vector<uint8_t> image(zorvo::udb::kImageSize);
    if (zorvo::udb::ConvertOlderImage(zorvo::udb::kVersion3F,
                                      zorvo::ByteView(old.data(), old.size()), image.data())) {
        return {};
    }
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(image.data(), uint32_t(image.size()), lanes);
    std::memcpy(image.data(), lanes, kChecksumLanes);
    return image;
}

// --- the typing statistics: the state of version v, and v period records ---

constexpr char kStatsFile[] = "Zorvo_Saved_Data.bin";
constexpr char kRecordFile[] = "Zorvo_Trial_Data.bin";

// The state of version v, with v in its period number and spread over its other fields.
inline zorvo::search::TypingStatistics StatsState(uint32_t version) {
    zorvo::search::TypingStatistics s;
    s.magic = zorvo::search::kStatsMagic;
    s.periodNumber = version;
    s.periodLevel = int16_t(version % 8);
    s.typingTimeTotal = version * 2654435761u;
    s.countedWordsTotal = version ^ 0x5A5A5A5Au;
    s.elapsedTotal = double(version) * 1.5;
    s.trackingActive = s.trackingEnabled = uint8_t(version & 1);
    s.firstChoiceHistogram[version % 31] = version;
    s.normalGaps.mean = double(version) / 3;
    s.formatWordB = uint16_t(version);
    return s;
}

inline std::vector<uint8_t> StatsVersion(uint32_t version) {
    std::vector<uint8_t> block(zorvo::search::kTypingStatisticsSize);
    zorvo::search::EncodeState(StatsState(version), block.data());
    return block;
}

inline uint32_t StatsVersionOf(const std::vector<uint8_t>& file) {
    return file.size() < 0x24 ? 0 : zorvo::ReadU32(file.data() + 0x20);
}

// Record v of the record file, and version v of the file: records 1 to v.
inline std::vector<uint8_t> StatsRecord(uint32_t period) {
    zorvo::search::TypingStatisticsRecord r;
    r.periodNumber = period;
    r.typingTime = period * 40503u;
    r.elapsedTotal = double(period) * 0.25;
    r.endMarker = zorvo::search::kRecordEndMarker;
    std::vector<uint8_t> bytes(zorvo::search::kTypingStatisticsRecordSize);
    zorvo::search::EncodeRecord(r, bytes.data());
    return bytes;
}

inline std::vector<uint8_t> RecordsVersion(uint32_t version) {
    std::vector<uint8_t> file;
    for (uint32_t i = 1; i <= version; ++i) {
        const std::vector<uint8_t> record = StatsRecord(i);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

inline uint32_t RecordsVersionOf(const std::vector<uint8_t>& file) {
    return uint32_t(file.size() / zorvo::search::kTypingStatisticsRecordSize);
}

}  // namespace zorvo::kill
