/*
 * Switches the engine between small language databases and checks what each switch leaves behind:
 * the loaded language, the usage reports, the bridge messages, the keyboard names and the language
 * codes in the user database. A test writes its databases into the fake data folder first, then
 * starts the engine on a language list and drives the returned ZVDbm, mostly through SetLanguage.
 * The reporter that the factory makes appends to a list in the fixture, so reports can be read
 * beside the engine's own state. The last tests run the same engine on a copy of the generated
 * data folder and are skipped when that data is absent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/UdbLanguageCodes.h"
#include "runtime/Charset.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StatsReporter.h"
#include "statemachine/StickyKeys.h"
#include "support/GeneratedData.h"
#include "support/QdbFixture.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// Takes pointer and length rather than reading up to a terminator, so a comparison also sees
// characters behind an embedded zero.
std::wstring W(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

// Keeps the names of the reported languages in order, not just their number, so a test can tell a
// failed request from the fallback that follows it.
class CountingReporter : public ZVStatsReporter {
public:
    explicit CountingReporter(std::vector<std::wstring>& reports) : reports(reports) {}
    void ReportLanguageChanged(const Str& language) override { reports.push_back(W(language)); }

private:
    // Owned by the fixture and held by reference, so it must outlive the reporter; TearDown stops
    // the engine while the list still exists.
    std::vector<std::wstring>& reports;
};

class DbmLanguageSwitchTest : public EngineTest {
protected:
    // Both calls are static and act on state that is not tied to one engine. Without them, whether
    // the first switch is reported, or whether a key is locked, would depend on the tests that ran
    // before in the same process.
    void SetUp() override {
        ZVDbm::ResetLanguageReport();
        ZVStickyKeys::ClearAll();
    }
    void TearDown() override { StopEngine(); }

    // A small language database named qdbName in the character set, as "<language>.qdb.le".
    void WriteLanguage(const std::string& language, const std::string& qdbName,
                       int charset = kCharsetLatin1) const {
        QdbFixture f;
        // The language's name is only in the file name; this is the database's own name, from
        // which the keyboard names are derived. The two may differ, as in "English.qdb.le" holding
        // "English-US".
        f.name = qdbName;
        f.sections[0].wordCount = 1;
        QdbFixture::Column column;
        column.first = 'a';
        column.second = 'b';
        column.stream = {0, 0x80, 0};
        f.sections[0].columns.push_back(column);
        f.sections[0].suffixes = {"s"};
        std::vector<uint8_t> image = f.Build();
        // Patched in after Build, so the lanes at the start of the image no longer fit and have to
        // be computed again below. Only the low byte of the character set is kept, so it must be
        // at most 255.
        image[42] = uint8_t(charset);
        uint8_t lanes[4];
        // Cleared before the computation, so that nothing left there by Build can enter the
        // result.
        image[0] = image[1] = image[2] = image[3] = 0;
        ComputeLanes(image, lanes);
        std::copy(lanes, lanes + 4, image.begin());
        // Built from iterators and not from a C string, because the image contains zero bytes that
        // would cut it short.
        WriteDataFile(language + ".qdb.le", std::string(image.begin(), image.end()));
    }

    // The language list, the configuration and the factory must be ready before StartEngine. The
    // first name in the list is the default language. The returned reference is good only until
    // StopEngine.
    ZVDbm& Start(const std::string& languages) {
        WriteDataFile("languages.lst", languages);
        factory = new TestFactory();
        factory->makeStatsReporter = [this] { return new CountingReporter(reports); };
        // Entry 19 turns the usage reports on.
        WriteConfig({{19, Bool(true)}});
        StartEngine(factory);
        return *GetDbm();
    }

    // Kept after the start so that a test can still change what the factory makes, as
    // SwitchRecordsPreviousAndCurrentCodes does. The fixture does not delete it.
    TestFactory* factory = nullptr;
    std::vector<std::wstring> reports;
};

TEST_F(DbmLanguageSwitchTest, TheCurrentLanguageAgainDoesNothing) {
    WriteLanguage("English", "English-US");
    ZVDbm& dbm = Start("English");
    ASSERT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageSwitched);
    // German has no file, so the fallback loads English again. By now the unreported first switch
    // is used up, so the empty list below shows that the repeated request made no report of its
    // own.
    ASSERT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageFailed);  // reported
    reports.clear();
    FakeBridge::ClearMessages();
    EXPECT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageUnchanged);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(FakeBridge::Messages().empty());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
}

// Trace: the request for Klingon is the first switch and goes unreported, and its fallback reports
// English. French is then reported, the second Klingon request is reported although it fails, and
// its fallback reports French again.
TEST_F(DbmLanguageSwitchTest, OnlyTheFirstSwitchGoesUnreported) {
    WriteLanguage("English", "English-US");
    WriteLanguage("French", "French-FR");
    ZVDbm& dbm = Start("English,French");
    // The first, failing, is not reported; its fallback to the default language is.
    dbm.SetLanguage(Str(L"Klingon"), true);
    EXPECT_EQ(reports, (std::vector<std::wstring>{L"English"}));
    dbm.SetLanguage(Str(L"French"), true);
    dbm.SetLanguage(Str(L"Klingon"), true);
    EXPECT_EQ(reports, (std::vector<std::wstring>{L"English", L"French", L"Klingon", L"French"}))
        << "the fallback to the old language is a switch too";
}

// German is never written, so each case fails the same way and differs only in what there is to
// fall back to. The fallback tries the language that was loaded, then the first of the list, and
// ends with no language at all.
TEST_F(DbmLanguageSwitchTest, AFailedSwitchFallsBackToTheOldThenTheDefaultThenNone) {
    struct Case {
        const char* name;
        bool withDefault;
        const wchar_t* before;  // the language loaded first, or null
        const wchar_t* after;
    } cases[] = {
        {"back to the old language", true, L"French", L"French"},
        {"to the default language", true, nullptr, L"English"},
        {"to no language", false, nullptr, L""},
    };
    for (const Case& c : cases) {
        // The third case needs English to be absent although the earlier cases wrote it, so each
        // case begins with an empty fake platform.
        FakeBridge::Reset();
        // English stays first in the list even when its file is missing. It is then still tried as
        // the default, which gives the "Open of English failed!" message checked below.
        if (c.withDefault) {
            WriteLanguage("English", "English-US");
        }
        WriteLanguage("French", "French-FR");
        ZVDbm& dbm = Start("English,French");
        if (c.before != nullptr) {
            ASSERT_EQ(dbm.SetLanguage(Str(c.before), true), ZVDbm::kLanguageSwitched) << c.name;
        }
        FakeBridge::ClearMessages();
        EXPECT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageFailed) << c.name;
        EXPECT_EQ(W(dbm.GetLanguageName()), c.after) << c.name;
        // An empty expected name starts with the terminator, so the comparison is false and no
        // database may be bound.
        EXPECT_EQ(dbm.IsLanguageDatabaseBound(), *c.after != 0) << c.name;
        const std::vector<std::string> messages = FakeBridge::Messages();
        ASSERT_FALSE(messages.empty()) << c.name;
        // The message about the requested language comes last, after the fallback has been tried;
        // in the third case the one about English therefore stands before it.
        EXPECT_EQ(messages.back(), "Open of German failed!") << c.name;
        if (!c.withDefault) {
            EXPECT_EQ(messages.front(), "Open of English failed!") << c.name;
        }
        // The next pass resets the bridge and starts another engine, so this one has to be gone
        // first.
        StopEngine();
    }
}

// "Two-Dash-Name" is cut at its second dash and gives "Two-Dash"; "Plain" has no dash and is used
// whole.
TEST_F(DbmLanguageSwitchTest, KeyboardPrefixIsTheNameBeforeItsLastDash) {
    struct Case {
        const char* qdbName;
        const wchar_t* ls;
        const wchar_t* pt;
    } cases[] = {
        {"Plain", L"Plain-LS", L"Plain-PT"},
        {"English-US", L"English-LS", L"English-PT"},
        {"Two-Dash-Name", L"Two-Dash-LS", L"Two-Dash-PT"},
    };
    for (const Case& c : cases) {
        FakeBridge::Reset();
        // The file is "English" in every case and only the name inside the image changes, so the
        // keyboard names cannot come from the language's name.
        WriteLanguage("English", c.qdbName);
        ZVDbm& dbm = Start("English");
        // No keyboard is current yet, so none is opened.
        ASSERT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageSwitched) << c.qdbName;
        EXPECT_EQ(W(dbm.GetMainKeyboardNameLS()), c.ls) << c.qdbName;
        EXPECT_EQ(W(dbm.GetMainKeyboardNamePT()), c.pt) << c.qdbName;
        StopEngine();
    }
}

TEST_F(DbmLanguageSwitchTest, CapsLockIsReleasedForACaselessCharacterSet) {
    WriteLanguage("English", "English-US");
    WriteLanguage("Thai", "Thai-TH", kCharsetThai);
    ZVDbm& dbm = Start("English,Thai");
    // Nine zeros put the lock at index 9, the Caps Lock key that IsActive(9) asks about.
    const uint8_t capsLock[ZVStickyKeys::kKeyCount] = {0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, ZVStickyKeys::kLocked};
    ZVStickyKeys::SetStates(capsLock, ZVStickyKeys::kKeyCount);
    // The switch to a Latin-1 language keeps the lock, so its release below is due to the Thai
    // character set and not to switching as such.
    ASSERT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageSwitched);
    EXPECT_TRUE(ZVStickyKeys::IsActive(9));
    ASSERT_EQ(dbm.SetLanguage(Str(L"Thai"), true), ZVDbm::kLanguageSwitched);
    EXPECT_FALSE(ZVStickyKeys::IsActive(9));
    EXPECT_EQ(CurrentCharset, kCharsetThai);
    EXPECT_FALSE(dbm.IsSpaceDelimitedLanguage());
    // The switch changed this global, which outlives the engine; later tests in the process expect
    // the initial value.
    CurrentCharset = kInitialCharset;
}

// From English the next entry, German, is inactive and is passed over, giving French; from French
// the search wraps round to English.
TEST_F(DbmLanguageSwitchTest, NextActiveLanguageCyclesOverTheActiveOnes) {
    for (const char* language : {"English", "German", "French"}) {
        WriteLanguage(language, std::string(language) + "-XX");
    }
    WriteUserFile("inactivelang.txt", "German");
    ZVDbm& dbm = Start("English,German,French");
    dbm.OpenUserDatabase();  // the default language, English
    ASSERT_EQ(W(dbm.GetLanguageName()), L"English");
    EXPECT_EQ(W(dbm.GetNextActiveLanguage()), L"French");
    ASSERT_EQ(dbm.SetLanguage(Str(L"French"), true), ZVDbm::kLanguageSwitched);
    EXPECT_EQ(W(dbm.GetNextActiveLanguage()), L"English");

    // The new list takes effect without a restart: the same question was answered with English a
    // moment ago.
    WriteUserFile("inactivelang.txt", "German,English");
    EXPECT_EQ(W(dbm.GetNextActiveLanguage()), L"French") << "the only active one";
    // French is now missing from the installed languages, and both that remain are inactive.
    WriteDataFile("languages.lst", "English,German");
    EXPECT_EQ(W(dbm.GetNextActiveLanguage()), L"French") << "not installed: stays";
}

TEST_F(DbmLanguageSwitchTest, LanguageCodesInTheUserDatabase) {
    WriteLanguage("English", "English-US");
    ZVDbm& dbm = Start("English");
    EXPECT_EQ(W(dbm.GetCurrentLanguageName()), L"en") << "no user database: the default's code";
    dbm.SetCurrentLanguageName(Str(L"de"));  // ignored without a user database
    dbm.OpenUserDatabase();
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    EXPECT_EQ(W(dbm.GetCurrentLanguageName()), L"en");

    dbm.SetCurrentLanguageName(Str(L"abcdefgh"));
    // The field has six bytes with its terminator, so "abcdefgh" keeps five letters. The explicit
    // length makes the comparison include the closing zero.
    EXPECT_EQ(std::string(dbm.GetUdbImage()->currentLanguage, 6), std::string("abcde\0", 6));
    // In UTF-8 the accented letter takes two bytes. After "ab" and one of them four bytes are
    // used, and the second would need a sixth byte, which belongs to the terminator; it is dropped
    // whole rather than split.
    dbm.SetPreviousLanguageName(Str(L"ab\u00E9\u00E9"));  // 2 + 2 + 2 bytes: the last is cut
    EXPECT_EQ(W(dbm.GetPreviousLanguageName()), L"ab\u00E9");

    // A stored code that is no language and no plain name is never used.
    dbm.SetCurrentLanguageName(Str(L"../x"));
    EXPECT_EQ(W(GetUdbCurrentLanguageName(kLanguageColumnEnglish, true)), L"English");
    // French is neither in the list nor in the folder, so a code is turned into a name without
    // asking whether the language is installed.
    dbm.SetCurrentLanguageName(Str(L"fr"));
    EXPECT_EQ(W(GetUdbCurrentLanguageName(kLanguageColumnEnglish, true)), L"French");
    // Stored by name and read back as a code, so the conversion happens on the way in.
    StoreUdbHelpLanguage(Str(L"German"), kLanguageColumnEnglish);
    EXPECT_EQ(W(dbm.GetHelpLanguageName()), L"de");
}

// German has no database here: the codes are recorded whether or not the language can be loaded.
// The old current code "en" moves to the previous one before "de" takes its place. A user database
// must be open, since the codes are kept in it.
TEST_F(DbmLanguageSwitchTest, SwitchRecordsPreviousAndCurrentCodes) {
    WriteLanguage("English", "English-US");
    ZVDbm& dbm = Start("English");
    dbm.OpenUserDatabase();
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    factory->makeIntegration = [] { return new ZVApplicationIntegration(); };
    dbm.SetCurrentLanguageName(Str(L"en"));
    SwitchUdbLanguage(Str(L"German"), kLanguageColumnEnglish);
    EXPECT_EQ(W(dbm.GetPreviousLanguageName()), L"en");
    EXPECT_EQ(W(dbm.GetCurrentLanguageName()), L"de");
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error.
std::string GeneratedFile(const std::string& name) {
    std::ifstream in(zorvo::test::GeneratedDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GeneratedDataTest : public DbmLanguageSwitchTest {
protected:
    // The check stands before the base preparation. A skip in SetUp keeps the test body from
    // running, but TearDown still runs.
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        DbmLanguageSwitchTest::SetUp();
    }

    // Copies the six keyboard files, three bases in two orientations such as
    // "Number-PT-Latin1.qkb.le", only on request.
    void CopyGeneratedFolder(bool withKeyboards) const {
        for (const char* name :
             {"languages.lst", "EnglishUS.qdb.le", "ZorvoScreen.ini", "config.dat"}) {
            WriteDataFile(name, GeneratedFile(name));
        }
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                if (withKeyboards) {
                    WriteDataFile(name, GeneratedFile(name));
                }
            }
        }
    }
};

TEST_F(GeneratedDataTest, StartsOnTheGeneratedEnglishUSDataFolder) {
    CopyGeneratedFolder(true);
    StartEngine();
    ZVDbm& dbm = *GetDbm();
    EXPECT_EQ(W(GetDefaultLanguageName()), L"EnglishUS");
    // Opens the user database and also loads the default language, which is why the language name
    // is there without a call of SetLanguage.
    dbm.InitUserDatabase();
    ASSERT_EQ(W(dbm.GetLanguageName()), L"EnglishUS");
    EXPECT_NE(dbm.GetUdbImage(), nullptr);
    uint32_t words = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    dbm.GetQdbVersionInfo(&words, &continuations, &groups);
    // A lower bound, so the test does not depend on the exact size of the generated word list.
    EXPECT_GT(words, 50000u);
    EXPECT_EQ(W(dbm.GetMainKeyboardNameLS()), L"EnglishUS-LS");

    // The keyboards wait for the screen layout's first load.
    EXPECT_EQ(dbm.GetCurrentKeyboardIndex(), ZVDbm::kNoKeyboard);
    EXPECT_FALSE(dbm.GetKeyboard(ZVDbm::kMainKeyboard).HasImage());
    // Each orientation has its own files, so LoadKeyboards runs once for each, and all keyboards
    // must have an image both times.
    for (int orientation : {0, ZVDbm::kPortrait}) {
        FakeBridge::SetOrientation(orientation);
        ASSERT_TRUE(dbm.LoadKeyboards()) << orientation;
        for (int k = 0; k < ZVDbm::kKeyboardCount; ++k) {
            EXPECT_TRUE(dbm.GetKeyboard(k).HasImage()) << orientation << " keyboard " << k;
        }
    }
    EXPECT_EQ(dbm.GetCurrentKeyboardIndex(), ZVDbm::kMainKeyboard);
    EXPECT_TRUE(dbm.IsEnglish());
    EXPECT_TRUE(dbm.TracksApostrophes());
    EXPECT_NE(dbm.GetKeyboard(ZVDbm::kMainKeyboard).GetApostropheKey(), kNoKey);
    ASSERT_NE(dbm.GetPairHintsA().lists[0], nullptr);
    EXPECT_EQ(dbm.GetPairHintsA().counts[0], 77);
    EXPECT_EQ(dbm.GetPairHintsB().counts[2], 1);
    EXPECT_EQ(dbm.GetPairHintsA().lists[2]->GetCount(), 65);
    EXPECT_EQ(dbm.GetPairHintLimit(), 4);
}

// The German database is named "EnglishUS-DE", so its keyboard prefix is again "EnglishUS" and the
// loaded keyboards still fit. Only the data that depends on the language itself, the pair hints
// and the apostrophe tracking, has to go.
TEST_F(GeneratedDataTest, PairHintsOnlyForEnglish) {
    CopyGeneratedFolder(true);
    // Another language on the same keyboard prefix and character set keeps the keyboards.
    WriteLanguage("German", "EnglishUS-DE");
    StartEngine();
    ZVDbm& dbm = *GetDbm();
    ASSERT_EQ(dbm.SetLanguage(Str(L"EnglishUS"), true), ZVDbm::kLanguageSwitched);
    ASSERT_TRUE(dbm.LoadKeyboards());
    ASSERT_NE(dbm.GetPairHintsA().lists[0], nullptr);
    // Spoils the keyboard files after they were loaded. Opening one again would meet unusable
    // content, so the successful switch below shows that the images in memory were kept.
    for (const char* base : {"EnglishUS", "Number", "Edit"}) {
        WriteDataFile(std::string(base) + "-LS-Latin1.qkb.le", "gone");
    }
    ASSERT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageSwitched)
        << "no keyboard file is reopened";
    EXPECT_FALSE(dbm.IsEnglish());
    EXPECT_FALSE(dbm.TracksApostrophes());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dbm.GetPairHintsA().lists[i], nullptr) << i;
        EXPECT_EQ(dbm.GetPairHintsB().lists[i], nullptr) << i;
    }
    EXPECT_EQ(dbm.GetPairHintsA().counts[0], 0);
    // The limit is the same as with English loaded, so a zero count and null lists, not the limit,
    // tell that there are no hints.
    EXPECT_EQ(dbm.GetPairHintLimit(), 4);
}

}  // namespace
