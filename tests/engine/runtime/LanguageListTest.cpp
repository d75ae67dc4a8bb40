/*
 * Checks how the engine reads, lists and edits its comma-separated language files: the installed
 * languages, those with help pages, and the inactive ones. Each test writes files into the fake
 * bridge's folders, calls the engine and compares the returned items or the bytes left on disk.
 * Shipped lists sit in the data folder, and the first edit creates a copy in the user's folder
 * that is read from then on. Installing or removing a language touches two lists in turn, and a
 * note file lets the next engine start finish an edit that stopped between them.
 */
#include "runtime/LanguageList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Utility.h"
#include "support/engine/TestEngine.h"

namespace {

// Supplies a file name prefix, so that listings have one to strip.
class PrefixedUtility : public TestUtility {
public:
    Str GetFileNamePrefix() override { return Str(L"zv_"); }
};

// The inode of a file, 0 when it is missing: a file replaced whole gets a new one.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Copies the texts and leaves the items alone; the caller still has to free them with DeleteAll.
std::vector<std::wstring> Texts(const Array<Str*>& items) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < items.GetCount(); ++i) {
        texts.emplace_back(items[i]->GetBufferPointer());
    }
    return texts;
}

// An engine with a utility object and a dictionary manager over the fake bridge's fresh
// folders.
class LanguageListTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }
    void TearDown() override { StopEngine(); }

    void Restart(TestFactory* factory) {
        StopEngine();
        StartEngine(factory);
    }
    // The list file the engine reads now: its writable copy once it has written one.
    std::string Current(const std::string& name) {
        // An empty user copy counts as absent here and falls back to the data folder's list.
        std::string copy = ReadFile(FakeBridge::UserDataDir() + name);
        return copy.empty() ? ReadFile(FakeBridge::DataDir() + name) : copy;
    }
    std::vector<std::wstring> Read(const wchar_t* name) {
        Array<Str*> items;
        ReadListFile(name, items);
        std::vector<std::wstring> texts = Texts(items);
        // The array holds pointers, so its items are freed explicitly, after their texts have been
        // copied.
        items.DeleteAll();
        return texts;
    }
    void SetInactive(const std::string& bytes) { WriteUserFile("inactivelang.txt", bytes); }
    std::string Inactive() { return ReadFile(FakeBridge::UserDir() + "inactivelang.txt"); }
};

// White space around an item goes, including the line end after the last one. A trailing comma
// adds no item, but two adjacent commas keep an empty one between them.
TEST_F(LanguageListTest, EveryItemIsTrimmedTheLastOneToo) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::wstring> items;
    };
    const std::vector<Case> cases = {
        {"spaces", "English, German ,French", {L"English", L"German", L"French"}},
        {"line feed at the end", "English, German ,French\n", {L"English", L"German", L"French"}},
        {"CR LF after a trailing comma", "English,French,\r\n", {L"English", L"French"}},
        {"trailing comma", "English,French,", {L"English", L"French"}},
        {"adjacent commas", "English,,French", {L"English", L"", L"French"}},
        {"only white space", " \n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        WriteDataFile("languages.lst", c.text);
        EXPECT_EQ(Read(L"languages.lst"), c.items) << c.name;
    }
}

TEST_F(LanguageListTest, AMissingListOrUtilityReadsAsEmpty) {
    EXPECT_TRUE(Read(L"languages.lst").empty());
    WriteDataFile("languages.lst", "English");
    // The file is still there, but without the engine's utility object nothing is read. TearDown
    // stops the engine a second time, so StopEngine has to tolerate that.
    StopEngine();
    EXPECT_TRUE(Read(L"languages.lst").empty());
}

// ZV_German.QDB.LE loses the prefix zv_ and the suffix despite the different case. Only the bare
// name German then matches the inactive list, which clears the second flag.
TEST_F(LanguageListTest, InstalledLanguagesLoseTheirSuffixAndPrefixIgnoringCase) {
    auto* factory = new TestFactory();
    factory->makeUtility = [] { return new PrefixedUtility(); };
    Restart(factory);
    WriteDataFile("languages.lst", "English.qdb.le,ZV_German.QDB.LE, French\n");
    SetInactive("German");
    Array<Str*> native;
    Array<Str*> english;
    Array<uint8_t> active;
    EXPECT_EQ(ListInstalledLanguages(&native, &english, &active), 3);
    EXPECT_EQ(Texts(english), (std::vector<std::wstring>{L"English", L"German", L"French"}));
    EXPECT_EQ(Texts(native), (std::vector<std::wstring>{L"English", L"Deutsch", L"fran\u00e7ais"}));
    ASSERT_EQ(active.GetCount(), 3);
    EXPECT_EQ(active[0], 1);
    EXPECT_EQ(active[1], 0);
    EXPECT_EQ(active[2], 1);
    native.DeleteAll();
    english.DeleteAll();

    Array<uint8_t> again;
    // Any output array may be null; the count is returned all the same.
    EXPECT_EQ(ListInstalledLanguageNames(nullptr, &again), 3);
    EXPECT_EQ(again[1], 0);
}

TEST_F(LanguageListTest, WithoutAnInactiveListEveryLanguageIsActive) {
    WriteDataFile("languages.lst", "English,German");
    Array<uint8_t> active;
    EXPECT_EQ(ListInstalledLanguages(nullptr, nullptr, &active), 2);
    EXPECT_EQ(active[0], 1);
    EXPECT_EQ(active[1], 1);
}

TEST_F(LanguageListTest, ListingsNeedTheDictionaryManager) {
    auto* factory = new TestFactory();
    // An engine without a dictionary manager: the list file names two languages, yet both listings
    // return 0 and add nothing.
    factory->makeDbm = [] { return nullptr; };
    Restart(factory);
    WriteDataFile("languages.lst", "English,German");
    Array<Str*> names;
    EXPECT_EQ(ListInstalledLanguages(nullptr, &names, nullptr), 0);
    EXPECT_EQ(BuildLanguageEnumeration(&names, nullptr, nullptr), 0);
    EXPECT_EQ(names.GetCount(), 0);
}

// ChineseTW splits into zh and TW, German has a code but no region, and the unknown Klingon keeps
// its own name as its code.
TEST_F(LanguageListTest, EnumerationSplitsCodesIntoLanguageAndRegion) {
    WriteDataFile("languages.lst", "ChineseTW,German,Klingon");
    Array<Str*> english;
    Array<Str*> codes;
    Array<Str*> regions;
    EXPECT_EQ(BuildLanguageEnumeration(&english, &codes, &regions), 3);
    EXPECT_EQ(Texts(english), (std::vector<std::wstring>{L"ChineseTW", L"German", L"Klingon"}));
    EXPECT_EQ(Texts(codes), (std::vector<std::wstring>{L"zh", L"de", L"Klingon"}));
    EXPECT_EQ(Texts(regions), (std::vector<std::wstring>{L"TW", L"", L""}));
    english.DeleteAll();
    codes.DeleteAll();
    regions.DeleteAll();
}

// Entries with a slash, a backslash or a leading dot are dropped from the listing, which leaves
// three of seven. The suffix does not rescue sub/German.qdb.le, because the folder part remains.
TEST_F(LanguageListTest, NamesThatWouldBecomePathsAreNotListed) {
    WriteDataFile(
        "languages.lst",
        "English,../../etc/passwd,sub/German.qdb.le,Haitian Creole,My-Lang_2,C:\\x,.hidden");
    Array<Str*> english;
    EXPECT_EQ(ListInstalledLanguages(nullptr, &english, nullptr), 3);
    EXPECT_EQ(Texts(english),
              (std::vector<std::wstring>{L"English", L"Haitian Creole", L"My-Lang_2"}));
    english.DeleteAll();

    Array<Str*> items;
    // The utility's own reader applies the same filter, so both ways of listing agree on the
    // count.
    EXPECT_EQ(GetUtility()->ReadLanguageList(items), 3);
    items.DeleteAll();
}

// A space is accepted in Haitian Creole but not in Eng lish, so it is no generally allowed
// character. A file name with its suffix fails too, so the suffix has to be stripped before a name
// is checked.
TEST(IsSafeLanguageName, AcceptsTableNamesAndPlainNamesOnly) {
    struct Case {
        const wchar_t* name;
        bool safe;
    };
    const Case cases[] = {
        {L"English", true},     {L"zh-TW", true},   {L"Haitian Creole", true},
        {L"Klingon-2_x", true}, {L"", false},       {L"..", false},
        {L"a/b", false},        {L"a\\b", false},   {L"English.qdb.le", false},
        {L"Eng lish", false},   {L"\u00e9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeLanguageName(c.name), c.safe) << Str(c.name).ToMultiByte();
    }
}

// One call edits both lists and returns 1. New names go to the end, and removing the first item
// takes its comma along.
TEST_F(LanguageListTest, AddingAndRemovingItemsRewritesTheList) {
    WriteDataFile("languages.lst", "English,German");
    WriteDataFile("helplanguages.lst", "English,German");

    EXPECT_EQ(AddInstalledLanguage(L"French"), 1);
    EXPECT_EQ(Current("languages.lst"), "English,German,French");
    EXPECT_EQ(Current("helplanguages.lst"), "English,German,French");

    EXPECT_EQ(RemoveInstalledLanguage(L"English"), 1);
    EXPECT_EQ(Current("languages.lst"), "German,French");
    EXPECT_EQ(Current("helplanguages.lst"), "German,French");
    EXPECT_EQ(Read(L"languages.lst"), (std::vector<std::wstring>{L"German", L"French"}));
}

// The note holds + or - and the language being edited. At start the edit is applied again to
// whichever list still lacks it, so a list already changed gets no second entry. Without a usable
// note, lists that differ are left as they are, since a help page without an installed language is
// a legitimate state. The note is gone afterwards in every row, even the unreadable one.
TEST_F(LanguageListTest, AnEditCutShortBetweenTheTwoListsIsCompletedAtStart) {
    // What a stop between the two writes of an edit leaves, and what is left alone.
    const struct {
        const char* name;
        const char* installed;
        const char* help;
        const char* note;  // null: none
        const char* installedAfter;
        const char* helpAfter;
    } rows[] = {
        {"an addition cut short", "English,German,French", "English,German", "+French",
         "English,German,French", "English,German,French"},
        {"an addition cut before the first list", "English", "English", "+French",
         "English,French", "English,French"},
        {"a removal cut short", "German", "English,German", "-English", "German", "German"},
        {"a finished edit whose note was left", "English,French", "English,French", "+French",
         "English,French", "English,French"},
        {"a help page of a language not installed", "English", "English,French", nullptr,
         "English", "English,French"},
        {"a note that says nothing", "English", "English,French", "x", "English",
         "English,French"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* name : {"languages.lst", "helplanguages.lst"}) {
            // Both folders are cleared, because a user copy left by the previous row would hide
            // the list this row writes.
            std::remove((FakeBridge::DataDir() + name).c_str());
            std::remove((FakeBridge::UserDataDir() + name).c_str());
        }
        WriteDataFile("languages.lst", row.installed);
        WriteDataFile("helplanguages.lst", row.help);
        if (row.note != nullptr) {
            WriteUserFile("languagelists.edit", row.note);
        }
        // The repair runs while the engine starts, so the lists and the note must be on disk
        // before this call.
        Restart(new TestFactory());
        ASSERT_NE(GetDbm(), nullptr);
        EXPECT_EQ(Current("languages.lst"), row.installedAfter);
        EXPECT_EQ(Current("helplanguages.lst"), row.helpAfter);
        EXPECT_FALSE(std::filesystem::exists(FakeBridge::UserDir() + "languagelists.edit"));
    }
    // An edit that ran whole leaves no note.
    EXPECT_EQ(AddInstalledLanguage(L"Dutch"), 1);
    EXPECT_FALSE(std::filesystem::exists(FakeBridge::UserDir() + "languagelists.edit"));
}

// Compares inodes: rewriting a file in place keeps its inode, while putting a new file in its
// place changes it. Replacing the whole file means that a write cut short cannot leave half a list
// under the real name.
TEST_F(LanguageListTest, ListFilesAreReplacedWholeNeverRewrittenInPlace) {
    WriteDataFile("languages.lst", "English,German,French");
    WriteDataFile("helplanguages.lst", "English,German,French");
    const std::string dataList = FakeBridge::DataDir() + "languages.lst";
    const std::string userList = FakeBridge::UserDataDir() + "languages.lst";
    const std::string userHelp = FakeBridge::UserDataDir() + "helplanguages.lst";
    // The first edit only creates the user's copies, so replacing them can be observed from the
    // second edit on.
    ASSERT_EQ(RemoveInstalledLanguage(L"French"), 1);
    EXPECT_EQ(ReadFile(dataList), "English,German,French");  // the data folder's list stays
    EXPECT_EQ(ReadFile(userList), "English,German");

    // A later, shorter write replaces the user's copy: a new file takes the old one's place.
    const ino_t list = InodeOf(userList);
    const ino_t help = InodeOf(userHelp);
    ASSERT_EQ(RemoveInstalledLanguage(L"German"), 1);
    EXPECT_NE(InodeOf(userList), list);
    EXPECT_NE(InodeOf(userHelp), help);
    EXPECT_EQ(ReadFile(userList), "English");
    EXPECT_EQ(ReadFile(userHelp), "English");
    // The copy is readable and writable by its owner alone.
    EXPECT_EQ(FileMode(userList), 0600u);

    const std::string inactive = FakeBridge::UserDir() + "inactivelang.txt";
    SetInactive("German,French");
    const ino_t before = InodeOf(inactive);
    Str(L"Greek").SaveInactiveLanguages();
    EXPECT_NE(InodeOf(inactive), before);
    EXPECT_EQ(Inactive(), "Greek");
}

// The flags follow the order of languages.lst: with German and French inactive they read 1, 0, 0,
// 1. The loaded text is the cleaned list, without spaces, line ends or a trailing comma.
TEST_F(LanguageListTest, InactiveItemsAreTrimmedLikeListItems) {
    WriteDataFile("languages.lst", "English,German,French,Greek");
    const struct {
        const char* file;
        std::vector<int> active;
        const wchar_t* loaded;
    } rows[] = {
        {"German, French\n", {1, 0, 0, 1}, L"German,French"},
        {" Greek ,", {1, 1, 1, 0}, L"Greek"},
        {" ", {1, 1, 1, 1}, L""},  // the saved form of an empty list
        {"German\r\n", {1, 0, 1, 1}, L"German"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        SetInactive(row.file);
        Array<uint8_t> active;
        ASSERT_EQ(ListInstalledLanguages(nullptr, nullptr, &active), 4);
        std::vector<int> flags;
        for (int i = 0; i < active.GetCount(); ++i) {
            flags.push_back(active[i]);
        }
        EXPECT_EQ(flags, row.active);
        // The caller owns the returned string.
        std::unique_ptr<Str> loaded(LoadInactiveLanguages());
        EXPECT_EQ(std::wstring(loaded->GetBufferPointer()), row.loaded);
    }

    SetInactive("English, German\n");
    std::unique_ptr<Str> loaded(LoadInactiveLanguages());
    // The file ends in a line feed; had it stayed attached to German, the exact comparison would
    // not find the item.
    EXPECT_EQ(loaded->RemoveListItem(L"German"), 1);
    EXPECT_EQ(Inactive(), "English");
}

// An edit is refused with 0 when the name to add is already there or the name to remove is not.
// Upper and lower case count as different here, unlike in the stripping of prefix and suffix.
TEST_F(LanguageListTest, RefusedEditsLeaveTheFilesAlone) {
    WriteDataFile("languages.lst", "English,German");
    WriteDataFile("helplanguages.lst", "English");

    EXPECT_EQ(AddToListFile(L"languages.lst", L"German"), 0);
    EXPECT_EQ(RemoveFromListFile(L"languages.lst", L"French"), 0);
    EXPECT_EQ(RemoveFromListFile(L"languages.lst", L"german"), 0);  // exact match only
    EXPECT_EQ(Current("languages.lst"), "English,German");

    // The help list is only touched after the language list was rewritten.
    EXPECT_EQ(RemoveInstalledLanguage(L"French"), 0);
    EXPECT_EQ(AddInstalledLanguage(L"German"), 0);
    EXPECT_EQ(Current("helplanguages.lst"), "English");

    // German has no help pages: the removal from the help list is refused.
    EXPECT_EQ(RemoveInstalledLanguage(L"German"), 0);
    EXPECT_EQ(Current("languages.lst"), "English");
    EXPECT_EQ(Current("helplanguages.lst"), "English");
}

// A match has to be bounded by commas or the ends of the list. In ChineseCN,Chinese the first hit
// is only part of an item, so the search must go on to the second. An empty item is never
// contained.
TEST(StrListItems, WholeItemsOnly) {
    struct Case {
        const wchar_t* list;
        const wchar_t* item;
        bool contained;
    };
    const Case cases[] = {
        {L"ChineseCN,Chinese", L"Chinese", true},
        {L"ChineseCN", L"Chinese", false},
        {L"Chinese,ChineseCN", L"ChineseCN", true},
        {L"XChinese,ChineseX", L"Chinese", false},
        {L"English,German,French", L"German", true},
        {L"", L"German", false},
        {L"German", L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Str(c.list).ContainsListItem(c.item), c.contained)
            << Str(c.list).ToMultiByte() << " / " << Str(c.item).ToMultiByte();
    }
}

// RemoveListItem edits the string and also saves it as the inactive list. Removing the last
// remaining item writes a single space instead of an empty file.
TEST_F(LanguageListTest, RemovingAnInactiveLanguageSavesTheList) {
    struct Case {
        const wchar_t* list;
        const wchar_t* item;
        const wchar_t* left;
        std::string saved;
    };
    const Case cases[] = {
        {L"German,French", L"German", L"French", "French"},
        {L"English,German", L"German", L"English", "English"},
        {L"English,German,French", L"German", L"English,French", "English,French"},
        {L"ChineseCN,Chinese", L"Chinese", L"ChineseCN", "ChineseCN"},
        {L"German", L"German", L"", " "},
    };
    for (const Case& c : cases) {
        // Known content shows whether a save took place: it is replaced in each row here and must
        // survive the refused removal at the end.
        SetInactive("untouched");
        Str list(c.list);
        EXPECT_EQ(list.RemoveListItem(c.item), 1) << c.saved;
        EXPECT_EQ(list, Str(c.left)) << c.saved;
        EXPECT_EQ(Inactive(), c.saved);
    }

    SetInactive("untouched");
    Str list(L"English,ChineseCN");
    EXPECT_EQ(list.RemoveListItem(L"Chinese"), 0);
    EXPECT_EQ(list, Str(L"English,ChineseCN"));
    EXPECT_EQ(Inactive(), "untouched");
}

TEST_F(LanguageListTest, InactiveListRoundTrip) {
    // A missing file gives an empty string object, not a null pointer.
    std::unique_ptr<Str> missing(LoadInactiveLanguages());
    EXPECT_TRUE(missing->IsEmpty());

    SetInactive("German,French");  // longer content first, so that a shorter save must truncate
    Str(L"Greek").SaveInactiveLanguages();
    EXPECT_EQ(Inactive(), "Greek");
    std::unique_ptr<Str> loaded(LoadInactiveLanguages());
    EXPECT_EQ(*loaded, Str(L"Greek"));
}

// ParseInt returns 0 for success and 1 for failure, the reverse of the list edits. On failure the
// variable keeps its old value, so the 12 read before the x must not be stored.
TEST(StrParseInt, StoresOnlyWhatParses) {
    int value = 7;
    EXPECT_EQ(Str(L"-42").ParseInt(value), 0);
    EXPECT_EQ(value, -42);
    EXPECT_EQ(Str(L"12x").ParseInt(value), 1);
    EXPECT_EQ(value, -42);
}

}  // namespace
