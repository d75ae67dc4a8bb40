/*
 * Checks which of the language codes kept in the user database image change when the engine
 * switches language. Each case starts an engine whose factory supplies the application
 * integration, opens the database and stores a current code; the switch call takes just the new
 * language, so the one to leave must already be there. It then compares the fixed-size code fields
 * with the expected ones. The integration's field setting and restricted flag decide the outcome.
 */
#include "dbm/UdbLanguageCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbm/Dbm.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/LanguageTable.h"
#include "statemachine/ApplicationIntegration.h"

namespace {

// The editor field as a test sets it.
class FieldIntegration : public ZVApplicationIntegration {
public:
    FieldIntegration(int setting, bool restricted) : setting(setting), restricted(restricted) {}
    int GetFieldSetting() override { return setting; }
    bool IsRestrictedField() override { return restricted; }

private:
    int setting;
    bool restricted;
};

class UdbLanguageCodesTest : public DbmLanguageFixture {
protected:
    // Stops at the first NUL or after kLanguageCodeSize bytes, so a code that fills its field with
    // no NUL does not run on into the next field.
    static std::string Field(const char* field) {
        return std::string(field, strnlen(field, zorvo::udb::kLanguageCodeSize));
    }
};

// In a restricted field (password, URL, e-mail) with the field setting on, a switch is kept as
// the initial language only, unless both languages are written in Latin; anywhere else it
// makes the current language the previous one.
TEST_F(UdbLanguageCodesTest, ARestrictedFieldRecordsOnlyTheInitialLanguageAcrossScripts) {
    const struct {
        const char* name;
        int setting;
        bool restricted;
        const char* from;  // the stored current code
        const wchar_t* to;
        const char* initial;
        const char* previous;
        const char* current;
    } rows[] = {
        {"password field, Latin to Greek", 1, true, "en", L"Greek", "el", "", "en"},
        {"password field, Latin to Latin", 1, true, "en", L"German", "de", "en", "de"},
        {"password field, Greek to Latin", 1, true, "el", L"German", "de", "", "el"},
        {"password field with the setting off", 0, true, "en", L"Greek", "", "en", "el"},
        {"plain field", 1, false, "en", L"Greek", "", "en", "el"},
        {"plain field, the same language", 1, false, "de", L"German", "", "", "de"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        // The lambdas hold the row by reference, so the engine that uses them has to be stopped
        // before the loop moves to the next row.
        ZVDbm& dbm = Start("", {}, [&row](TestFactory& factory) {
            factory.makeIntegration = [&row] {
                return new FieldIntegration(row.setting, row.restricted);
            };
        });
        dbm.GetUserDb().Open(Str(L"UserData"));
        ASSERT_NE(dbm.GetUdbImage(), nullptr);
        dbm.SetCurrentLanguageName(Str(row.from));

        // From "el" to German in the password field, "de" goes to the initial code while "el"
        // stays current and previous stays empty. From "de" to German in a plain field, previous
        // stays empty instead of repeating "de".
        SwitchUdbLanguage(Str(row.to), kLanguageColumnEnglish);
        const UdbImage& udb = *dbm.GetUdbImage();
        EXPECT_EQ(Field(udb.initialLanguage), row.initial);
        EXPECT_EQ(Field(udb.previousLanguage), row.previous);
        EXPECT_EQ(Field(udb.currentLanguage), row.current);
        StopEngine();
    }
}

TEST_F(UdbLanguageCodesTest, NothingIsRecordedWithoutAnIntegration) {
    ZVDbm& dbm = Start("", {}, [](TestFactory& factory) {
        factory.makeIntegration = []() -> ZVApplicationIntegration* { return nullptr; };
    });
    dbm.GetUserDb().Open(Str(L"UserData"));
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    dbm.SetCurrentLanguageName(Str(L"en"));
    SwitchUdbLanguage(Str(L"German"), kLanguageColumnEnglish);
    EXPECT_EQ(Field(dbm.GetUdbImage()->currentLanguage), "en");
    EXPECT_EQ(Field(dbm.GetUdbImage()->previousLanguage), "");
}

}  // namespace
