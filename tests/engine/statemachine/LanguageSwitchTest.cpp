// The flat interface's language switch, the set of active languages, the enumeration handle and
// the events and keys that switch languages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/statemachine/LanguageFixture.h"
#include "runtime/KeyCodes.h"
#include "runtime/LanguageTable.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineLanguages.h"

namespace zorvo::test {
namespace {

// Numbers of special keys, turned into key codes by GetSpecialKeyCode before they are handed to
// the machine.
constexpr int kSpecialLanguageToggle = 46;
constexpr int kSpecialNextLanguage = 51;

// The result is 1 even when nothing had to change, so it can't be used to tell whether a switch
// took place. The count of OnLanguageChanged does that. After a failed switch the earlier language
// is loaded and the user database still names it.
TEST_F(LanguageTest, SwitchLanguageTellsWhetherTheLanguageIsCurrentAfterwards) {
    const struct {
        const char* name;
        const char* target;
        int result;
        const char* loaded;
        int changes;          // OnLanguageChanged calls
        const char* udbCode;  // the user database's current language afterwards
        const char* message;  // the dictionary's message, "" for none
    } rows[] = {
        {"already current", "EnglishUS", 1, "EnglishUS", 0, "en-US", ""},
        {"switched", "German", 1, "German", 1, "de", ""},
        {"failed", "French", 0, "EnglishUS", 0, "en-US", "Open of French failed!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // French is listed but has no database, which makes the third row fail on opening.
        ZVDbm& dbm = StartOn("EnglishUS,German,French", "EnglishUS", {"French"});
        // Gives the user database a known code, so the "de" of the second row can only come from
        // the switch.
        dbm.SetCurrentLanguageName(L"en-US");
        EXPECT_EQ(SwitchLanguage(Wide(row.target)), row.result);
        EXPECT_EQ(Loaded(), row.loaded);
        EXPECT_EQ(CountOf("OnLanguageChanged"), row.changes);
        EXPECT_EQ(Utf8Of(dbm.GetCurrentLanguageName()), row.udbCode);
        const std::vector<std::string> messages = FakeBridge::Messages();
        // Calling back() on an empty vector is undefined, so the empty case is handled first. Only
        // the last message is compared.
        EXPECT_EQ(messages.empty() ? std::string() : messages.back(), row.message);
        Stop();
    }
}

TEST_F(LanguageTest, TheLanguageEventsSwitchToATableRowAndToALocale) {
    StartOn("EnglishUS,German,EnglishUK", "EnglishUS");
    // The event carries the language as its row in the language table, so the row is looked up by
    // name and not written as a number.
    Machine().HandleEvent(kEventLanguageRow, LanguageIndexFromEnglishName(Str(L"German")), nullptr);
    EXPECT_EQ(Loaded(), "German");

    // The payload is an array of two strings, the language first and the country second. The
    // event's number is not what selects the language here.
    Machine().HandleEvent(kEventLocale, 0, new Str[2]{Str(L"en"), Str(L"GB")});
    EXPECT_EQ(Loaded(), "EnglishUK");
    // A null payload is accepted and leaves the loaded language as it was.
    Machine().HandleEvent(kEventLocale, 0, nullptr);
    EXPECT_EQ(Loaded(), "EnglishUK");
}

// From EnglishUS the next language in the list would be German, but that is inactive, so the key
// moves on to French. The toggle does not look further: when the previous language is inactive, it
// stays on EnglishUS.
TEST_F(LanguageTest, TheLanguageKeysSwitchOnlyToActiveLanguages) {
    const struct {
        const char* name;
        int special;
        const wchar_t* previous;  // the user database's previous language code
        const char* loaded;
    } rows[] = {
        {"next skips the inactive German", kSpecialNextLanguage, L"en-US", "French"},
        {"toggle to the previous French", kSpecialLanguageToggle, L"fr", "French"},
        {"toggle to the inactive German", kSpecialLanguageToggle, L"de", "EnglishUS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteUserFile("inactivelang.txt", "German");
        ZVDbm& dbm = StartOn("EnglishUS,German,French", "EnglishUS");
        dbm.SetCurrentLanguageName(L"en-US");
        dbm.SetPreviousLanguageName(row.previous);
        int code = GetSpecialKeyCode(row.special);
        int isCode = 0;
        // The key counts as handled in every row, also in the last one, where no switch follows.
        EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
        EXPECT_EQ(Loaded(), row.loaded);
        Stop();
    }
}

// A loaded language that is still active stays. Otherwise the user database's choice is tried, and
// then the first active language in list order. With "ru" as current and "fr" as initial, French
// is taken although German comes first. With "de" as initial and German inactive, that choice
// drops out and French is the only one left.
TEST_F(LanguageTest, SetActiveLanguagesReplacesAnInactiveLoadedLanguageByAnActiveOne) {
    // The user database's initial language is its current one while that is written in Latin;
    // a current language in another script lets the stored initial one count.
    const struct {
        const char* name;
        const char* loaded;
        const wchar_t* current;  // the user database's language codes
        const wchar_t* initial;
        const char* inactive;
        const char* after;
    } rows[] = {
        {"the first active one", "EnglishUS", L"en-US", L"en-US", "EnglishUS", "German"},
        {"an inactive initial language is never chosen", "EnglishUS", L"ru", L"de",
         "EnglishUS,German", "French"},
        {"an active initial language before the first", "EnglishUS", L"ru", L"fr", "EnglishUS",
         "French"},
        {"an active stored current language before the first", "EnglishUS", L"fr", L"fr",
         "EnglishUS", "French"},
        {"the loaded language is active", "German", L"de", L"fr", "EnglishUS", "German"},
        {"every language inactive", "EnglishUS", L"en-US", L"de", "EnglishUS,German,French",
         "EnglishUS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVDbm& dbm = StartOn("EnglishUS,German,French", row.loaded);
        // Set after the start, so that loading the language can't overwrite the codes this row
        // depends on.
        dbm.SetCurrentLanguageName(row.current);
        dbm.SetInitialLanguageName(row.initial);
        SetActiveLanguages(Wide(row.inactive));
        // The list is stored just as given, even when it names every language. In that case there
        // is nothing to switch to and EnglishUS stays loaded.
        EXPECT_EQ(ReadInactiveList(), row.inactive);
        EXPECT_EQ(Loaded(), row.after);
        Stop();
    }
}

TEST_F(LanguageTest, TheEnumerationHoldsNamesNativeNamesAndActiveFlags) {
    // An odd starting value, to show below that the count is not written when there is no engine.
    int count = 7;
    LanguageEnumerationHandle* empty = EnumerateLanguages(count);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0) << "no engine";
    EXPECT_EQ(count, 7);
    // Even an empty enumeration is a real handle that has to be freed.
    FreeLanguageEnumeration(empty);

    WriteUserFile("inactivelang.txt", "German");
    StartOn("EnglishUS,German", "EnglishUS");
    LanguageEnumerationHandle* languages = EnumerateLanguages(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Utf8Of(GetEnumeratedLanguageName(languages, 0)), "EnglishUS");
    EXPECT_EQ(Utf8Of(GetEnumeratedLanguageDisplayName(languages, 0)), "English (United States)");
    EXPECT_TRUE(IsEnumeratedLanguageActive(languages, 0));
    EXPECT_EQ(Utf8Of(GetEnumeratedLanguageName(languages, 1)), "German");
    EXPECT_EQ(Utf8Of(GetEnumeratedLanguageDisplayName(languages, 1)), "Deutsch");
    EXPECT_FALSE(IsEnumeratedLanguageActive(languages, 1));
    // With two entries the valid indexes are 0 and 1. One past the end gives an empty name and -1
    // gives false.
    EXPECT_TRUE(GetEnumeratedLanguageName(languages, 2).IsEmpty());
    EXPECT_FALSE(IsEnumeratedLanguageActive(languages, -1));
    FreeLanguageEnumeration(languages);
    // Freeing null is allowed.
    FreeLanguageEnumeration(nullptr);
}

}  // namespace
}  // namespace zorvo::test
