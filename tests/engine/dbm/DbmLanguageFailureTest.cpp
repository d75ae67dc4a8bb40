#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "support/GeneratedData.h"

namespace {

class DbmLanguageFailureTest : public DbmLanguageFixture {};

// A switch that fails after its database was bound (the keyboards do not load) leaves either a
// language that a fallback loaded whole, or none: nothing bound, the character set and the udb
// language index as they were before any language.
TEST_F(DbmLanguageFailureTest, AFailedSwitchLeavesNoHalfLoadedLanguage) {
    const struct {
        const char* name;
        const char* languages;  // the default language is the first
        const wchar_t* before;  // loaded while no keyboard is current, or null
    } rows[] = {
        {"no default language", "", nullptr},
        {"no default language, the old one fails too", "", L"French"},
        {"the default language is the one that fails", "Greek", nullptr},
        {"the old one, which is the default, fails too", "French", L"French"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        WriteLanguage("French", "French-FR");
        WriteLanguage("Greek", "Greek-GR", kCharsetGreek);
        ZVDbm& dbm = Start(row.languages);
        // Opened without the switch to its language: the rows choose what is loaded.
        dbm.GetUserDb().Open(Str(L"UserData"));
        ASSERT_NE(dbm.GetUdbImage(), nullptr);
        if (row.before != nullptr) {
            ASSERT_EQ(dbm.SetLanguage(Str(row.before), true), ZVDbm::kLanguageSwitched);
            ASSERT_EQ(dbm.GetUdbLanguageIndex(), 0);
        }
        const int charset = CurrentCharset;
        // No keyboard file exists: every switch now fails after binding its database.
        dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        FakeBridge::ClearMessages();

        EXPECT_EQ(dbm.SetLanguage(Str(L"Greek"), true), ZVDbm::kLanguageFailed);
        EXPECT_EQ(W(dbm.GetLanguageName()), L"");
        EXPECT_FALSE(dbm.IsLanguageDatabaseBound());
        EXPECT_EQ(dbm.GetQdbName(), nullptr);
        EXPECT_EQ(CurrentCharset, charset);
        EXPECT_EQ(dbm.GetUdbLanguageIndex(), ZVDbm::kNoUdbSlot);
        const std::vector<std::string> messages = FakeBridge::Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "Open of Greek failed!");
        StopEngine();
        CurrentCharset = charsetBefore;
    }
}

std::string GeneratedFile(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keyboards that a failed switch could not load are loaded by the next switch to the same
// language, although its prefix and character set are those the failed one set.
TEST_F(DbmLanguageFailureTest, TheNextSwitchLoadsTheKeyboardsAFailedOneCouldNot) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    const std::string data = zorvo::test::GeneratedDataDir();
    WriteDataFile("ZorvoScreen.ini", GeneratedFile(data, "ZorvoScreen.ini"));
    WriteLanguage("French", "Test-FR");
    ZVDbm& dbm = Start("French");
    FakeBridge::SetOrientation(0);
    dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageFailed);

    for (const char* name : {"Number-LS-Latin1.qkb.le", "Edit-LS-Latin1.qkb.le"}) {
        WriteDataFile(name, GeneratedFile(data, name));
    }
    WriteDataFile("Test-LS-Latin1.qkb.le",
                  GeneratedFile(zorvo::test::GeneratedKeyboardsDir(), "Wide-LS-Latin1.qkb.le"));
    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    EXPECT_EQ(W(dbm.GetMainKeyboardNameLS()), L"Test-LS");
    for (int k = 0; k < ZVDbm::kKeyboardCount; ++k) {
        EXPECT_TRUE(dbm.GetKeyboard(k).HasImage()) << "keyboard " << k;
    }
}

}  // namespace
