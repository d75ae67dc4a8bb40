#include "runtime/SettingsManager.h"

#include <cstring>
#include <string>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"

using namespace zorvo::cfg;

namespace {

constexpr wchar_t kLogSource[] = L"SettingsManager";
constexpr wchar_t kHexDigits[] = L"0123456789abcdef";
// Bytes of the identifier per dash-separated group.
constexpr int kIdentifierGroups[] = {4, 2, 2, 2, 6};

void PutU32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
    zorvo::WriteU32(image.data() + at, value);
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
    return LoadFile(Str(kFileName));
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

bool ZVCSettingsManager::Refuse(const zorvo::Refusal& refusal) {
    zorvo::LogRefusal(kLogSource, fileManager->GetPath(), refusal);
    entries.clear();
    entryCount = 0;
    built = false;
    return false;
}

bool ZVCSettingsManager::Parse() {
    const uint8_t* data = fileManager ? fileManager->GetData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    const zorvo::ByteView image(data, fileManager->GetLength());
    const zorvo::Refusal refusal = CheckImage(image);
    if (refusal) {
        return Refuse(refusal);
    }
    const uint32_t poolOffset = image.U32(kPoolOffsetAt);
    const uint32_t count = image.U32(kCountAt);
    const uint32_t tableOffset = image.U32(kTableOffsetAt);
    identifier = FormatIdentifier(data + kIdentifierAt);
    loadedFromFile = false;
    entries.assign(count, Entry());
    entryCount = static_cast<int>(count);
    built = true;
    const zorvo::ByteView pool = image.Slice(poolOffset, image.Size() - poolOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = tableOffset + i * kEntryBytes;
        uint32_t index = image.U32(record + kEntryIndexAt);
        uint32_t value = image.U32(record + kEntryValueAt);
        int32_t type = static_cast<int32_t>(image.U32(record + kEntryTypeAt));
        if (index >= count) {
            continue;
        }
        Entry& entry = entries[index];
        entry.type = type;
        entry.text = Str();
        entry.value = type == kConfigBoolean ? (value != 0 ? 1 : 0) : static_cast<int32_t>(value);
        if (type == kConfigText) {
            // Checked with the image: the record lies inside the pool.
            ReadPoolString(pool.Data(), static_cast<uint32_t>(pool.Size()), value / 2, entry.text);
        }
    }
    return true;
}

int ZVCSettingsManager::RefreshSuggestionOptions() {
    ComputeSuggestionOptions(suggestionOptions);
    return 0;
}

bool ZVCSettingsManager::LoadDefaults() {
    entries.assign(kEntryCount, Entry());
    entryCount = kEntryCount;
    built = true;
    loadedFromFile = false;
    return true;
}

bool ZVCSettingsManager::SetBool(int index, bool value) {
    if (!built || index < 0 || index >= entryCount) {
        return false;
    }
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.type = kConfigBoolean;
    entry.value = value ? 1 : 0;
    entry.text = Str();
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

Str ZVCSettingsManager::FormatIdentifier(const uint8_t bytes[kIdentifierBytes]) {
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
    const zorvo::ByteView units(pool, poolBytes);
    if (!PoolStringFits(units, unit)) {
        return false;
    }
    const uint32_t recordLength = units.U16(size_t{unit} * 2);
    const uint32_t characters = recordLength <= 2 ? 0 : (recordLength - 1) / 2;
    const size_t first = size_t{unit} + kStringTextUnit;
    std::wstring text;
    text.reserve(characters);
    for (uint32_t i = 0; i < characters; ++i) {
        text += static_cast<wchar_t>(units.U16((first + i) * 2));
    }
    out = Str(text.c_str(), static_cast<int>(text.size()));
    return true;
}

std::vector<uint8_t> ZVCSettingsManager::BuildImage(const std::vector<Entry>& entries,
                                                    const uint8_t identifier[kIdentifierBytes]) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t tableOffset = kHeaderBytes;
    const uint32_t poolOffset = tableOffset + count * kEntryBytes;
    std::vector<uint8_t> image(poolOffset, 0);
    std::vector<uint8_t> pool;
    for (uint32_t index = 0; index < count; ++index) {
        const Entry& entry = entries[index];
        uint32_t value = static_cast<uint32_t>(entry.value);
        if (entry.type == kConfigText) {
            int characters = entry.text.GetLength();
            if (characters > kTextMaxChars) {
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
        uint32_t at = tableOffset + index * kEntryBytes;
        PutU32(image, at + kEntryIndexAt, index);
        PutU32(image, at + kEntryValueAt, value);
        PutU32(image, at + kEntryTypeAt, static_cast<uint32_t>(entry.type));
    }
    PutU32(image, kPoolOffsetAt, poolOffset);
    PutU32(image, kCountAt, count);
    PutU32(image, kTableOffsetAt, tableOffset);
    std::memcpy(image.data() + kIdentifierAt, identifier, kIdentifierBytes);
    image.insert(image.end(), pool.begin(), pool.end());
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(image.data(), static_cast<uint32_t>(image.size()), lanes);
    std::memcpy(image.data(), lanes, kChecksumLanes);
    return image;
}
