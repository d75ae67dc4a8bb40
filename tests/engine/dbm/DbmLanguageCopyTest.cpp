// The writable copy of a language database that the engine keeps in the user's copy of the
// data folder: kept while it is the data folder's database, set aside when that changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbm/LanguageFormat.h"
#include "engine/dbm/DbmLanguageFixture.h"

namespace {

class DbmLanguageCopyTest : public DbmLanguageFixture {
protected:
    static std::vector<std::string> OldCopies() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDataDir())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("French.qdb.le.old-", 0) == 0) {
                names.push_back(FakeBridge::UserDataDir() + name);
            }
        }
        return names;
    }

    // The data folder's French database rebuilt: another identity, the same words.
    void RegenerateFrench() const {
        std::string bytes = ReadFile(FakeBridge::DataDir() + "French.qdb.le");
        for (uint32_t i = 0; i < zorvo::qdb::kIdentitySize; ++i) {
            bytes[zorvo::qdb::kIdentityOffset + i] = char(0x11 + i);
        }
        std::vector<uint8_t> image(bytes.begin(), bytes.end());
        uint8_t lanes[4];
        ComputeLanes(image, lanes);
        std::copy(lanes, lanes + 4, bytes.begin());
        WriteDataFile("French.qdb.le", bytes);
    }

    void Reopen(ZVDbm& dbm) const {
        ASSERT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageSwitched);
        ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    }
};

TEST_F(DbmLanguageCopyTest, TheCopyKeepsWhatItLearnedUntilTheDataFileIsAnotherDatabase) {
    WriteLanguage("French", "French-FR");
    WriteLanguage("German", "German-DE");
    ZVDbm& dbm = Start("French,German");
    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    dbm.SetWordMarkBit(1, false);
    dbm.CommitDatabases();
    const std::string learned = ReadFile(FakeBridge::UserDataDir() + "French.qdb.le");
    ASSERT_FALSE(learned.empty()) << "the engine works on its own copy";

    // The same database: the copy and its mark bit stay.
    Reopen(dbm);
    EXPECT_EQ(dbm.IsWordMarked(1, false), 1);
    EXPECT_TRUE(OldCopies().empty());

    // A regenerated data file: the copy is set aside whole and the new file copied afresh.
    RegenerateFrench();
    Reopen(dbm);
    EXPECT_EQ(dbm.IsWordMarked(1, false), 0);
    ByteString identity;
    dbm.GetQdbIdentity(identity);
    EXPECT_EQ(identity.GetAt(0), 0x11);
    const std::vector<std::string> old = OldCopies();
    ASSERT_EQ(old.size(), 1u);
    EXPECT_TRUE(ReadFile(old[0]) == learned);
    EXPECT_TRUE(FakeBridge::LogContains("another database")) << FakeBridge::LogText();
    EXPECT_TRUE(ReadFile(FakeBridge::UserDataDir() + "French.qdb.le") ==
                ReadFile(FakeBridge::DataDir() + "French.qdb.le"));

    // Unchanged since: nothing more is set aside.
    Reopen(dbm);
    EXPECT_EQ(OldCopies().size(), 1u);
}

}  // namespace
