#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbm/UserDbFormat.h"
#include "runtime/ByteView.h"
#include "runtime/FileManager.h"
#include "runtime/SettingsStore.h"

// The versions that the kill writer (KillWriter.cpp) writes through the engine, one after the
// other, and that the kill tests (KillTest.cpp) expect to find after a kill: version v of each
// file is a function of v alone, and v can be read back from the file.
namespace zorvo::kill {

// The writers, as the writer's first argument names them.
constexpr char kUserDatabase[] = "user-database";
constexpr char kSettings[] = "settings-ini";
constexpr char kInstalledLanguages[] = "languages-lst";
constexpr char kInactiveLanguages[] = "inactivelang-txt";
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

}  // namespace zorvo::kill
