/*
 * Checks how the settings manager reads config.dat by building file images in memory, changing
 * chosen bytes and starting the engine over the result. Image lays out entries and texts, PutU32
 * overwrites a field, and WriteImage renews the checksum and puts the file where StartEngine finds
 * it. The file has to be written before StartEngine, and FakeBridge is reset between cases that
 * share a test so that files and log do not carry over. A refused file must still leave a usable
 * manager whose getters answer with the caller's defaults.
 */
#include "runtime/SettingsManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/FileManager.h"
#include "support/engine/TestEngine.h"

namespace {

class SettingsManagerTest : public EngineTest {
protected:
    ZVCSettingsManager& Manager() { return *GetSettingsManager(); }

    static std::vector<uint8_t> Image(
        const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& set) {
        // Starts with kEntryCount default entries, so an index the caller does not name is stored
        // as unset. A repeated index keeps the last entry given for it.
        std::vector<ZVCSettingsManager::Entry> entries(zorvo::cfg::kEntryCount);
        for (const auto& [index, entry] : set) {
            entries[static_cast<size_t>(index)] = entry;
        }
        const uint8_t identifier[zorvo::cfg::kIdentifierBytes] = {};
        return ZVCSettingsManager::BuildImage(entries, identifier);
    }

    // Writes the image with its checksum made right again after a change.
    void WriteImage(std::vector<uint8_t> image, bool fixChecksum = true) {
        // With fixChecksum false the bytes go out as they are, so a damaged image fails the
        // checksum test. With true the sum fits the damaged bytes, and the loader gets as far as
        // its checks of header, table and texts.
        if (fixChecksum) {
            uint8_t lanes[kChecksumLanes];
            ComputeLaneChecksum(image.data(), static_cast<uint32_t>(image.size()), lanes);
            std::memcpy(image.data(), lanes, kChecksumLanes);
        }
        WriteDataFile(zorvo::cfg::kFileName, std::string(image.begin(), image.end()));
    }

    static void PutU32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
        // Low byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F. There is no bounds check, so the
        // four bytes from at must lie inside the image.
        for (int i = 0; i < 4; ++i) {
            image[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    void ExpectReadersDefaults() {
        // After a missing or refused file the table has its full size with unset entries, so a
        // valid index answers with the default passed in. An index equal to kEntryCount is outside
        // the table and gives false and 0, whatever the caller passes, here true and 7.
        ZVCSettingsManager& manager = Manager();
        EXPECT_FALSE(manager.IsLoadedFromFile());
        EXPECT_EQ(manager.GetEntryCount(), zorvo::cfg::kEntryCount);
        EXPECT_TRUE(manager.GetBool(kConfigHwChoiceList, true));
        EXPECT_FALSE(manager.GetBool(kConfigEnablePrediction, false));
        EXPECT_EQ(manager.GetInt(kConfigDisplayTrace, 200), 200);
        EXPECT_FALSE(manager.GetBool(zorvo::cfg::kEntryCount, true));
        EXPECT_EQ(manager.GetInt(zorvo::cfg::kEntryCount, 7), 0);
    }
};

TEST_F(SettingsManagerTest, MissingShortOrCorruptFileGivesTheReadersDefaults) {
    std::vector<uint8_t> good = Image(
        {{kConfigHwChoiceList, Bool(false)}, {kConfigDisplayTrace, Int(90)}, {55, Text(L"Greek")}});
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        bool fixChecksum;
        const char* logged;
    };
    std::vector<uint8_t> wrongSum = good;
    wrongSum[2] ^= 0x40;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> header(good.begin(), good.begin() + 20);
    std::vector<uint8_t> tableOutside = good;
    PutU32(tableOutside, zorvo::cfg::kCountAt, 100000);
    std::vector<uint8_t> textOutside = good;
    PutU32(textOutside, zorvo::cfg::kHeaderBytes + 55 * zorvo::cfg::kEntryBytes + 4, 0x7FFFFFF0);
    std::vector<uint8_t> garbage(300, 0xA5);
    const Case cases[] = {
        {"missing", {}, false, nullptr},
        {"checksum wrong", wrongSum, false, "checksum mismatch"},
        {"truncated", truncated, false, "checksum mismatch"},
        {"header only, checksum right", header, true, "shorter than its header"},
        {"entry table beyond the end", tableOutside, true, "entry table"},
        {"text beyond the pool", textOutside, true, "string pool"},
        {"garbage, checksum right", garbage, true, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeBridge::Reset();
        if (!c.bytes.empty()) {
            WriteImage(c.bytes, c.fixChecksum);
        }
        StartEngine();
        ExpectReadersDefaults();
        if (c.logged != nullptr) {
            EXPECT_TRUE(FakeBridge::LogContains(c.logged));
        }
    }
    FakeBridge::Reset();
    // The same image undamaged, with the checksum BuildImage gave it, loads. This shows that the
    // refusals above come from the damage and not from the image itself.
    WriteImage(good, false);
    StartEngine();
    EXPECT_TRUE(Manager().IsLoadedFromFile());
    EXPECT_FALSE(Manager().GetBool(kConfigHwChoiceList, true));
    EXPECT_EQ(Manager().GetInt(kConfigDisplayTrace, 200), 90);
}

// Where a refusal says the fault lies: the header field or the entry's value field that points
// outside, or the size of a file shorter than its header.
TEST_F(SettingsManagerTest, RefusalNamesTheOffsetOfTheFault) {
    namespace cfg = zorvo::cfg;
    // Entries 3 and 55 hold the texts, so entry 3 is the first text to be checked. A bad pool
    // offset makes that text fail, and the refusal names the value field of entry 3, not the pool
    // offset field in the header.
    const std::vector<uint8_t> good = Image({{3, Text(L"abc")}, {55, Text(L"Greek")}});
    const uint32_t entry55 = cfg::kHeaderBytes + 55 * cfg::kEntryBytes;
    const struct {
        const char* name;
        void (*corrupt)(std::vector<uint8_t>&);
        const char* what;  // null: sound
        uint32_t offset;
    } rows[] = {
        {"header cut at 20 bytes", [](std::vector<uint8_t>& b) { b.resize(20); },
         "shorter than its header", 20},
        {"entry table offset past the end",
         [](std::vector<uint8_t>& b) { PutU32(b, cfg::kTableOffsetAt, uint32_t(b.size()) + 1); },
         "the entry table lies outside the file", cfg::kTableOffsetAt},
        {"entry count past the end",
         [](std::vector<uint8_t>& b) { PutU32(b, cfg::kCountAt, 1000); },
         "the entry table lies outside the file", cfg::kCountAt},
        {"text of entry 55 past the pool",
         [](std::vector<uint8_t>& b) {
             PutU32(b, cfg::kHeaderBytes + 55 * cfg::kEntryBytes + cfg::kEntryValueAt, 0x7FFFFFF0);
         },
         "a text lies outside the string pool", entry55 + cfg::kEntryValueAt},
        {"string pool offset past the end",
         [](std::vector<uint8_t>& b) { PutU32(b, cfg::kPoolOffsetAt, uint32_t(b.size()) + 2); },
         "a text lies outside the string pool",
         cfg::kHeaderBytes + 3 * cfg::kEntryBytes + cfg::kEntryValueAt},
        {"a text entry whose index is past the count is not read, so not checked",
         [](std::vector<uint8_t>& b) {
             // Record 55 now claims index 500, past the count, and its text offset is bad as well.
             // The check has to pass over the record as loading does, or it would refuse a file
             // whose readable entries are sound.
             PutU32(b, cfg::kHeaderBytes + 55 * cfg::kEntryBytes, 500);
             PutU32(b, cfg::kHeaderBytes + 55 * cfg::kEntryBytes + cfg::kEntryValueAt, 0x7FFFFFF0);
         },
         nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = good;
        row.corrupt(bytes);
        // CheckImage gets the changed bytes with their old checksum and the last row still passes,
        // so the sum is not part of this check; it is tested when the file is loaded.
        const zorvo::Refusal refusal = cfg::CheckImage(zorvo::ByteView(bytes.data(), bytes.size()));
        if (row.what == nullptr) {
            EXPECT_FALSE(refusal) << refusal.what;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal.what, row.what);
        EXPECT_EQ(refusal.offset, row.offset);
    }

    std::vector<uint8_t> textOutside = good;
    PutU32(textOutside, entry55 + cfg::kEntryValueAt, 0x7FFFFFF0);
    WriteImage(textOutside);
    StartEngine();
    ExpectReadersDefaults();
    EXPECT_TRUE(
        FakeBridge::LogContains("config.dat refused: a text lies outside the string pool "
                                "at offset " +
                                std::to_string(entry55 + cfg::kEntryValueAt)))
        << FakeBridge::LogText();
}

TEST_F(SettingsManagerTest, TypedGettersAnswerOnlyTheirOwnType) {
    WriteConfig({{1, Bool(true)}, {2, Int(-42)}, {3, Text(L"abc")}});
    StartEngine();
    ZVCSettingsManager& manager = Manager();
    int value = 99;
    Str text(L"untouched");
    EXPECT_TRUE(manager.GetBool(1, false));
    // GetInt does not convert a boolean and answers with the passed 7, while GetValue accepts both
    // kinds of entry and gives true as 1.
    EXPECT_EQ(manager.GetInt(1, 7), 7);
    EXPECT_TRUE(manager.GetValue(1, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(manager.GetString(1, text));
    EXPECT_EQ(text, Str(L"untouched"));

    EXPECT_EQ(manager.GetInt(2, 0), -42);
    EXPECT_TRUE(manager.GetBool(2, true));  // the default: not a boolean entry
    EXPECT_TRUE(manager.GetValue(2, value));
    EXPECT_EQ(value, -42);

    EXPECT_TRUE(manager.GetString(3, text));
    EXPECT_EQ(text, Str(L"abc"));
    value = 99;
    EXPECT_FALSE(manager.GetValue(3, value));
    EXPECT_EQ(value, 99);
    EXPECT_EQ(manager.GetInt(3, 5), 5);

    // value goes in as 99 and comes out as 0, so a refused read of an unset or negative index can
    // clear the output, unlike that of a text entry, which left it alone.
    EXPECT_FALSE(manager.GetValue(4, value));  // unset
    EXPECT_FALSE(manager.GetValue(-1, value));
    EXPECT_EQ(value, 0);
}

TEST_F(SettingsManagerTest, FileEntriesAreReadAsStored) {
    std::vector<uint8_t> image = Image({{1, Bool(true)}, {3, Text(L"abcdef")}, {8, Int(1)}});
    const uint32_t table = zorvo::cfg::kHeaderBytes;
    // Byte offset of record i in the file. Within a record the index is at +0, the value at +4 and
    // the type at +8; the stored index, not the position, decides which entry is filled.
    auto entry = [&](int i) { return table + static_cast<uint32_t>(i) * zorvo::cfg::kEntryBytes; };
    PutU32(image, entry(1) + 4, 5);  // a boolean stored as 5
    PutU32(image, entry(2) + 8, 7);  // an unknown type
    PutU32(image, entry(4), 200);    // an index beyond the table: skipped
    PutU32(image, entry(4) + 8, kConfigInteger);
    PutU32(image, entry(9), 8);  // a later entry for index 8 wins
    PutU32(image, entry(9) + 4, 2);
    PutU32(image, entry(9) + 8, kConfigInteger);
    // The text record of entry 3 claims L = 8: three characters.
    uint32_t pool = table + zorvo::cfg::kEntryCount * zorvo::cfg::kEntryBytes;
    // Entry 3 holds the one text of the image, so its record opens the pool and its length is at
    // the pool's first byte. Reading must go by that length, which cuts abcdef to abc.
    image[pool] = 8;
    WriteImage(image);
    StartEngine();
    ZVCSettingsManager& manager = Manager();
    int value = 0;
    EXPECT_TRUE(manager.GetBool(1, false));
    EXPECT_TRUE(manager.GetValue(1, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(manager.GetValue(2, value));
    EXPECT_TRUE(manager.GetBool(2, true));
    EXPECT_FALSE(manager.GetBool(2, false));
    EXPECT_EQ(manager.GetInt(8, 0), 2);
    Str text;
    EXPECT_TRUE(manager.GetString(3, text));
    EXPECT_EQ(text, Str(L"abc"));
}

TEST_F(SettingsManagerTest, IdentifierIsHexInFiveGroups) {
    uint8_t bytes[zorvo::cfg::kIdentifierBytes];
    // Gives 00, 11, 22 up to ff, so a swapped or skipped byte shows in the text. The groups keep
    // the byte order of the array, with no reversal in the first three as in the usual text form
    // of a Windows GUID.
    for (int i = 0; i < zorvo::cfg::kIdentifierBytes; ++i) {
        bytes[i] = static_cast<uint8_t>(0x11 * i);
    }
    EXPECT_EQ(ZVCSettingsManager::FormatIdentifier(bytes),
              Str(L"00112233-4455-6677-8899-aabbccddeeff"));

    std::vector<ZVCSettingsManager::Entry> entries(zorvo::cfg::kEntryCount);
    std::vector<uint8_t> image = ZVCSettingsManager::BuildImage(entries, bytes);
    WriteDataFile(zorvo::cfg::kFileName, std::string(image.begin(), image.end()));
    StartEngine();
    Str identifier;
    EXPECT_TRUE(Manager().GetIdentifier(identifier));
    EXPECT_EQ(identifier, Str(L"00112233-4455-6677-8899-aabbccddeeff"));
}

TEST_F(SettingsManagerTest, SuggestionOptionsStartClearedAndKeepWhatIsStored) {
    // Entries that feed the options once they are computed must not set them by themselves.
    WriteConfig({{14, Bool(true)}, {18, Bool(true)}, {41, Bool(true)}, {43, Bool(false)}});
    StartEngine();
    auto bytesOf = [](const SuggestionOptions& o) {
        return std::vector<int>{o.suggestion, o.correction, o.display, o.dictionaryFlag};
    };
    EXPECT_EQ(bytesOf(Manager().GetFlags()), (std::vector<int>{0, 0, 0, 0}));
    ZVCSettingsManager unloaded;
    EXPECT_EQ(bytesOf(unloaded.GetFlags()), (std::vector<int>{0, 0, 0, 0}));

    SuggestionOptions computed;
    computed.suggestion = 1;
    computed.display = 1;
    computed.dictionaryFlag = 1;
    Manager().SetSuggestionOptions(computed);
    EXPECT_TRUE(Manager().Load());  // a reload of the entries keeps them
    EXPECT_EQ(bytesOf(Manager().GetFlags()), (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(SettingsManagerTest, NothingIsLoadedWithoutHostServices) {
    WriteConfig({{kConfigHwChoiceList, Bool(true)}});
    auto* factory = new TestFactory();
    factory->withOS = false;
    StartEngine(factory);
    EXPECT_FALSE(Manager().Load());
    // A missing file leaves kEntryCount unset entries, but missing host services leave no table at
    // all. The index then falls outside it, so GetBool gives false although both the default and
    // the file say true.
    EXPECT_EQ(Manager().GetEntryCount(), 0);
    EXPECT_FALSE(Manager().GetBool(kConfigHwChoiceList, true));
}

}  // namespace
