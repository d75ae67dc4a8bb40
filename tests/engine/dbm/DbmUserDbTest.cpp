#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/UserDbFormat.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/FileManager.h"

namespace {

constexpr size_t kUdbSize = zorvo::udb::kImageSize;

class DbmUserDbTest : public DbmLanguageFixture {
protected:
    static std::string UdbPath() { return FakeBridge::UserDir() + "UserData.udb"; }

    // A current-format database with the lanes right: new content, then what edit changes.
    template <typename Edit>
    static std::string UserDatabase(Edit edit) {
        std::vector<uint8_t> bytes(kUdbSize, 0);
        UdbImage& udb = *reinterpret_cast<UdbImage*>(bytes.data());
        udb.endian = 1;
        udb.formatVersion = UDB_FORMAT_VERSION;
        udb.idxLimit = 1;
        udb.stringTop = zorvo::udb::kStringTopEmpty;
        udb.reservedMark = zorvo::udb::kReservedMarkCreated;
        udb.serialCounter = 1;
        edit(udb);
        uint8_t lanes[kChecksumLanes];
        ComputeLaneChecksum(bytes.data(), uint32_t(bytes.size()), lanes);
        std::memcpy(bytes.data(), lanes, kChecksumLanes);
        return std::string(bytes.begin(), bytes.end());
    }

    static std::vector<std::string> AsideFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("UserData.udb.bad-", 0) == 0) {
                names.push_back(FakeBridge::UserDir() + name);
            }
        }
        return names;
    }

    static std::string Slot(const UdbImage& udb, int slot) {
        return udb.languageSlots[slot] == 0
                   ? ""
                   : reinterpret_cast<const char*>(udb.languageNames + udb.languageSlots[slot]);
    }
};

// Every slot names the last byte of the name area: interning a name there would write it on
// into the word entries. Such a file is kept aside as it is and a new database takes its place.
TEST_F(DbmUserDbTest, ADamagedLanguageTableIsKeptAsideWithItsWordsUnchanged) {
    const std::string damaged = UserDatabase([](UdbImage& udb) {
        std::memset(udb.languageSlots, 255, sizeof udb.languageSlots);
        udb.languageNames[0] = 10;
        std::memcpy(udb.currentLanguage, "fr", 2);
        for (size_t i = 0; i < sizeof udb.wordArea; ++i) {
            udb.wordArea[i] = uint8_t(i * 7 % 251 + 1);
        }
    });
    WriteUserFile("UserData.udb", damaged);
    WriteLanguage("French", "French-FR");
    ZVDbm& dbm = Start("French");
    dbm.OpenUserDatabase();
    ASSERT_EQ(W(dbm.GetLanguageName()), L"French");

    const std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadFile(aside[0]) == damaged) << "kept byte for byte";
    EXPECT_TRUE(FakeBridge::LogContains("language slot")) << FakeBridge::LogText();
    const UdbImage* udb = dbm.GetUdbImage();
    ASSERT_NE(udb, nullptr);
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 0);
    EXPECT_EQ(Slot(*udb, 0), "French");
    for (size_t i = 0; i < sizeof udb->wordArea; ++i) {
        ASSERT_EQ(udb->wordArea[i], 0) << "word area byte " << i;
    }
    StopEngine();
    EXPECT_TRUE(ReadFile(aside[0]) == damaged);
}

// The switch files every language it loads in the name table, once, and a failed one not at
// all; the table is in the file from the next commit on.
TEST_F(DbmUserDbTest, LanguagesAreInternedByTheSwitch) {
    WriteLanguage("French", "French-FR");
    WriteLanguage("German", "German-DE");
    ZVDbm& dbm = Start("French,German");
    dbm.OpenUserDatabase();
    ASSERT_EQ(W(dbm.GetLanguageName()), L"French");
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 0);
    ASSERT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageSwitched);
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 1);
    const uint8_t used = dbm.GetUdbImage()->languageNames[0];
    EXPECT_EQ(used, 1 + 7 + 7);
    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 0);
    ASSERT_EQ(dbm.SetLanguage(Str(L"Klingon"), true), ZVDbm::kLanguageFailed);
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 0) << "back to French";
    EXPECT_EQ(dbm.GetUdbImage()->languageNames[0], used);
    EXPECT_EQ(dbm.GetUdbImage()->languageSlots[2], 0);

    dbm.OpenUserDatabase();  // commits, reads the file again and switches to the default
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    EXPECT_EQ(W(dbm.GetUdbLanguageName(0)), L"French");
    EXPECT_EQ(W(dbm.GetUdbLanguageName(1)), L"German");
    EXPECT_EQ(W(dbm.GetUdbLanguageName(2)), L"");
    EXPECT_EQ(dbm.GetUdbLanguageIndex(), 0);
}

TEST_F(DbmUserDbTest, CommitDatabasesWritesBothOnlyWhileALanguageIsBound) {
    const uint32_t markBits = WriteLanguage("French", "French-FR");
    ZVDbm& dbm = Start("");  // no default: the user database opens without a language
    dbm.OpenUserDatabase();
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    ASSERT_FALSE(dbm.IsLanguageDatabaseBound());
    const std::string udbBefore = ReadFile(UdbPath());
    auto writeCarriedByte = [&dbm](uint8_t value) {
        ZVUserDb::Locker lock(dbm.GetUserDb());
        dbm.GetUserDb().WriteU8(&dbm.GetUdbImage()->carriedByte, value);
    };
    writeCarriedByte(0x5A);
    dbm.CommitDatabases();
    EXPECT_TRUE(ReadFile(UdbPath()) == udbBefore) << "nothing written without a language";

    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    dbm.SetWordMarkBit(1, false);
    dbm.CommitDatabases();
    const std::string udb = ReadFile(UdbPath());
    ASSERT_EQ(udb.size(), kUdbSize);
    EXPECT_EQ(uint8_t(udb[offsetof(UdbImage, carriedByte)]), 0x5A);
    EXPECT_EQ(udb.substr(offsetof(UdbImage, languageNames) + 1, 7), std::string("French\0", 7));
    const std::string qdb = ReadDataFile("French.qdb.le");
    ASSERT_GT(qdb.size(), markBits);
    EXPECT_EQ(uint8_t(qdb[markBits]) & 0x02, 0x02) << "the mark bit of word 1";
}

// The language to start with: a current language written in Latin, else the initial language
// stored in the user database, else the configured one, else the current one after all.
TEST_F(DbmUserDbTest, InitialLanguageName) {
    const struct {
        const char* name;
        bool withUdb;
        const char* current;  // stored code; without a user database the default's code
        const char* initial;
        const wchar_t* configured;  // config.dat entry 55, or null
        const wchar_t* expected;
    } rows[] = {
        {"current in Latin", true, "fr", "de", L"it", L"fr"},
        {"current in Greek, initial stored", true, "el", "de", L"it", L"de"},
        {"current in Greek, configured", true, "el", "", L"it", L"it"},
        {"current in Greek, configured empty", true, "el", "", L"", L"el"},
        {"current in Greek, nothing else", true, "el", "", nullptr, L"el"},
        {"no user database, default in Latin", false, "fr", "", L"it", L"fr"},
        {"no user database, default in Greek", false, "el", "", L"it", L"it"},
        {"no user database, nothing configured", false, "el", "", nullptr, L"el"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        std::vector<std::pair<int, ZVCSettingsManager::Entry>> config;
        if (row.configured != nullptr) {
            config.push_back({kConfigInitialLanguage, Text(row.configured)});
        }
        ZVDbm& dbm = Start(std::string(row.current) == "el" ? "Greek" : "French", config);
        if (row.withUdb) {
            dbm.GetUserDb().Open(Str(L"UserData"));
            ASSERT_NE(dbm.GetUdbImage(), nullptr);
            dbm.SetCurrentLanguageName(Str(row.current));
            dbm.SetInitialLanguageName(Str(row.initial));
        }
        EXPECT_EQ(W(dbm.GetInitialLanguageName()), row.expected);
        StopEngine();
    }
}

}  // namespace
