#include "runtime/SettingsManager.h"

#include <cstring>
#include <string>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"

namespace {

constexpr wchar_t kLogSource[] = L"SettingsManager";
constexpr wchar_t kHexDigits[] = L"0123456789abcdef";
// Bytes of the identifier per dash-separated group.
constexpr int kIdentifierGroups[] = {4, 2, 2, 2, 6};

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t ReadU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void PutU32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void AppendU16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

ZVCSettingsManager::ZVCSettingsManager() : fileManager(::NewFileManager()) {}

ZVCSettingsManager::~ZVCSettingsManager() {
    if (fileManager) {
        fileManager->Close();
    }
}

bool ZVCSettingsManager::Load() {
    if (GetOS() == nullptr) {
        return false;
    }
    return LoadFile(Str(kConfigFileName));
}

bool ZVCSettingsManager::LoadFile(const Str& name) {
    if (!fileManager) {
        return LoadDefaults();
    }
    fileManager->Close();
    if (!fileManager->OpenDataFile(name, kDataFileConfiguration, 0, true)) {
        return LoadDefaults();
    }
    if (Parse()) {
        loadedFromFile = true;
        return true;
    }
    fileManager->Close();
    LoadDefaults();
    return false;
}

bool ZVCSettingsManager::Refuse(const wchar_t* reason) {
    WriteEngineLog(kEngineLogWarning, kLogSource, L"%s refused: %s\n",
                   fileManager->GetPath().GetBufferPointer(), reason);
    entries.clear();
    entryCount = 0;
    built = false;
    return false;
}

bool ZVCSettingsManager::Parse() {
    const uint8_t* image = fileManager ? fileManager->GetData() : nullptr;
    uint32_t length = fileManager ? fileManager->GetLength() : 0;
    if (image == nullptr) {
        return false;
    }
    if (length < kConfigHeaderBytes) {
        return Refuse(L"shorter than its header");
    }
    uint32_t poolOffset = ReadU32(image + kConfigPoolOffsetAt);
    uint32_t count = ReadU32(image + kConfigCountAt);
    uint32_t tableOffset = ReadU32(image + kConfigTableOffsetAt);
    if (tableOffset > length || count > (length - tableOffset) / kConfigEntryBytes) {
        return Refuse(L"the entry table lies outside the file");
    }
    identifier = FormatIdentifier(image + kConfigIdentifierAt);
    loadedFromFile = false;
    entries.assign(count, Entry());
    entryCount = static_cast<int>(count);
    built = true;
    const uint8_t* pool = poolOffset <= length ? image + poolOffset : nullptr;
    uint32_t poolBytes = poolOffset <= length ? length - poolOffset : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = image + tableOffset + i * kConfigEntryBytes;
        uint32_t index = ReadU32(record);
        uint32_t value = ReadU32(record + 4);
        int32_t type = static_cast<int32_t>(ReadU32(record + 8));
        if (index >= count) {
            continue;
        }
        Entry& entry = entries[index];
        entry.type = type;
        entry.text = Str();
        switch (type) {
            case kConfigBoolean:
                entry.value = value != 0 ? 1 : 0;
                break;
            case kConfigText:
                entry.value = static_cast<int32_t>(value);
                if (pool == nullptr || !ReadPoolString(pool, poolBytes, value / 2, entry.text)) {
                    return Refuse(L"a text lies outside the string pool");
                }
                break;
            default:
                entry.value = static_cast<int32_t>(value);
                break;
        }
    }
    return true;
}

bool ZVCSettingsManager::LoadDefaults() {
    entries.assign(kConfigEntryCount, Entry());
    entryCount = kConfigEntryCount;
    built = true;
    loadedFromFile = false;
    return true;
}

const ZVCSettingsManager::Entry* ZVCSettingsManager::GetEntry(int index) const {
    if (!built || index < 0 || index >= entryCount) {
        return nullptr;
    }
    return &entries[static_cast<size_t>(index)];
}

bool ZVCSettingsManager::GetBool(int index, bool defaultValue) const {
    const Entry* entry = GetEntry(index);
    if (entry == nullptr) {
        return false;
    }
    return entry->type == kConfigBoolean ? entry->value != 0 : defaultValue;
}

int ZVCSettingsManager::GetInt(int index, int defaultValue) const {
    const Entry* entry = GetEntry(index);
    if (entry == nullptr) {
        return 0;
    }
    return entry->type == kConfigInteger ? entry->value : defaultValue;
}

bool ZVCSettingsManager::GetValue(int index, int& out) const {
    const Entry* entry = GetEntry(index);
    if (entry == nullptr) {
        out = 0;
        return false;
    }
    if (entry->type != kConfigInteger && entry->type != kConfigBoolean) {
        return false;
    }
    out = entry->value;
    return true;
}

bool ZVCSettingsManager::GetString(int index, Str& out) const {
    const Entry* entry = GetEntry(index);
    if (entry == nullptr || entry->type != kConfigText) {
        return false;
    }
    out = entry->text;
    return true;
}

bool ZVCSettingsManager::GetIdentifier(Str& out) const {
    out = identifier;
    return true;
}

Str ZVCSettingsManager::FormatIdentifier(const uint8_t bytes[kConfigIdentifierBytes]) {
    Str text;
    int at = 0;
    for (int group : kIdentifierGroups) {
        if (at != 0) {
            text += L'-';
        }
        for (int i = 0; i < group; ++i, ++at) {
            text += kHexDigits[bytes[at] >> 4];
            text += kHexDigits[bytes[at] & 0xF];
        }
    }
    return text;
}

bool ZVCSettingsManager::ReadPoolString(const uint8_t* pool, uint32_t poolBytes, uint32_t unit,
                                        Str& out) {
    uint64_t units = poolBytes / 2;
    if (unit >= units) {
        return false;
    }
    uint32_t recordLength = ReadU16(pool + static_cast<uint64_t>(unit) * 2);
    uint32_t characters = recordLength <= 2 ? 0 : (recordLength - 1) / 2;
    uint64_t first = static_cast<uint64_t>(unit) + kConfigStringTextUnit;
    if (characters != 0 && first + characters > units) {
        return false;
    }
    std::wstring text;
    text.reserve(characters);
    for (uint32_t i = 0; i < characters; ++i) {
        text += static_cast<wchar_t>(ReadU16(pool + (first + i) * 2));
    }
    out = Str(text.c_str(), static_cast<int>(text.size()));
    return true;
}

std::vector<uint8_t> ZVCSettingsManager::BuildImage(
    const std::vector<Entry>& entries, const uint8_t identifier[kConfigIdentifierBytes]) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t tableOffset = kConfigHeaderBytes;
    const uint32_t poolOffset = tableOffset + count * kConfigEntryBytes;
    std::vector<uint8_t> image(poolOffset, 0);
    std::vector<uint8_t> pool;
    for (uint32_t index = 0; index < count; ++index) {
        const Entry& entry = entries[index];
        uint32_t value = static_cast<uint32_t>(entry.value);
        if (entry.type == kConfigText) {
            int characters = entry.text.GetLength();
            if (characters > kConfigTextMaxChars) {
                return {};
            }
            value = static_cast<uint32_t>(pool.size());
            // The record: its length, two units not read, the characters.
            AppendU16(pool, 2 * static_cast<uint32_t>(characters) + 2);
            AppendU16(pool, 0);
            AppendU16(pool, 0);
            for (int i = 0; i < characters; ++i) {
                uint32_t c = static_cast<uint32_t>(entry.text[i]);
                if (c > 0xFFFF) {
                    return {};
                }
                AppendU16(pool, c);
            }
        }
        uint32_t at = tableOffset + index * kConfigEntryBytes;
        PutU32(image, at, index);
        PutU32(image, at + 4, value);
        PutU32(image, at + 8, static_cast<uint32_t>(entry.type));
    }
    PutU32(image, kConfigPoolOffsetAt, poolOffset);
    PutU32(image, kConfigCountAt, count);
    PutU32(image, kConfigTableOffsetAt, tableOffset);
    std::memcpy(image.data() + kConfigIdentifierAt, identifier, kConfigIdentifierBytes);
    image.insert(image.end(), pool.begin(), pool.end());
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(image.data(), static_cast<uint32_t>(image.size()), lanes);
    std::memcpy(image.data(), lanes, kChecksumLanes);
    return image;
}
