/*
 * Checks how a help-text store finds tagged sections, fills insertion markers and changes
 * languages. The fixture gives the store a loader that serves a map of files and counts its calls,
 * which lets a test tell a reload from an answer out of the text already held. Files have to be in
 * the map before Store() is called, because a store made with a language loads it at once. The
 * last test works without the fixture: it reads the generated English help file from disk and
 * looks up a list of codes in it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/KeyCodes.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachineParameters.h"
#include "support/GeneratedData.h"

namespace {

// A store over files held in memory by language; counts the loads.
class HelpTextStoreTest : public ::testing::Test {
protected:
    // Each call replaces the store made before, so a reference from an earlier call dangles after
    // it. The loader captures the fixture, which owns the store and so outlives it.
    HelpTextStore& Store(const Str& language = Str(L"English")) {
        store = std::make_unique<HelpTextStore>(
            [this](const Str& name, std::vector<uint8_t>& image) {
                // Counted before the file is looked up, so a failed open counts as a load too; the
                // language test relies on that.
                ++loads;
                const auto found = files.find(ToNarrow(name));
                if (found == files.end()) {
                    return false;
                }
                image.assign(found->second.begin(), found->second.end());
                return true;
            },
            language);
        return *store;
    }
    static std::string ToNarrow(const Str& text) {
        std::string narrow;
        for (int i = 0; i < text.GetLength(); ++i) {
            // Keeps one byte per character, which is enough for the ASCII language names used
            // here.
            narrow += char(text[i]);
        }
        return narrow;
    }
    static std::string Text(const Str& text) {
        // The buffer ends with the call, so the text is handed out as a std::string that owns its
        // characters.
        char buffer[512];
        return text.ToUtf8(buffer, sizeof buffer);
    }

    std::map<std::string, std::string> files;
    std::unique_ptr<HelpTextStore> store;
    int loads = 0;
};

TEST_F(HelpTextStoreTest, SectionsAreFoundByTheirOneAndTwoCharacterTags) {
    files["English"] =
        "<html><~A>general help</~A>\n<~HR>word prompt</~HR>\n<~B>first</~B><~B>second</~B>"
        "<~E>caf\xC3\xA9</~E>\n<~Q>before</~Q>\x1A<~Z>hidden</~Z>";
    HelpTextStore& help = Store();
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "general help");
    EXPECT_EQ(Text(help.GetTextForCode(Str(L"HR"))), "word prompt");
    EXPECT_EQ(Text(help.GetText(Str(L"HRX"))), "");                    // neither length
    EXPECT_EQ(Text(help.GetTextForCode(Str(L"HRX"))), "word prompt");  // the first two only
    EXPECT_EQ(Text(help.GetText(Str(L"H"))), "");                      // "HR" is no section "H"
    EXPECT_EQ(Text(help.GetTextForChar(L'B')), "first");               // the first match wins
    EXPECT_EQ(Text(help.GetTextForChar(L'E')), "caf\xC3\xA9");         // decoded as UTF-8
    EXPECT_EQ(Text(help.GetTextForChar(L'Q')), "before");
    EXPECT_EQ(Text(help.GetTextForChar(L'Z')), "");  // behind the end-of-text byte
    EXPECT_EQ(Text(help.GetTextForChar(L'C')), "");
    EXPECT_EQ(Text(help.GetTextForChar(L'\x00E9')), "");  // only ASCII codes name sections
    // Cached lookups answer the same.
    EXPECT_EQ(Text(help.GetText(Str(L"HR"), nullptr, true)), "word prompt");
    EXPECT_EQ(Text(help.GetText(Str(L"HR"), nullptr, true)), "word prompt");
    // Another code after the repeated "HR": a cached answer must belong to the code asked for, not
    // to the one asked last.
    EXPECT_EQ(Text(help.GetText(Str(L"A"), nullptr, true)), "general help");
}

TEST_F(HelpTextStoreTest, AMissingEndTagYieldsTheEmptyText) {
    // Section "A" must not run on to the end tag of "B", and the open "A" must not hide the "B"
    // that follows it.
    files["English"] = "<~A>never closed <~B>b</~B>";
    HelpTextStore& help = Store();
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "");
    EXPECT_EQ(Text(help.GetTextForChar(L'B')), "b");
}

TEST_F(HelpTextStoreTest, InsertionsFillTheMarkersPieceByPiece) {
    files["English"] = "<~w>word <^^> word</~w><~m><^^>text<^^></~m><~a>a<^^>b</~a><~n>none</~n>";
    HelpTextStore& help = Store();
    struct Case {
        wchar_t code;
        const wchar_t* insertion;  // null: none
        const char* expected;
    };
    // The insertion is split at its own "<^^>" and piece n fills marker n. "1<^^>2<^^>3" in
    // "a<^^>b" puts 1 at the marker and appends the spare 2 and 3, giving "a1b23"; without markers
    // all pieces go to the end. An empty insertion removes the marker, while a null one leaves it
    // standing in the text.
    const Case cases[] = {
        {L'w', L"X", "word X word"},       {L'w', L"", "word  word"},
        {L'w', nullptr, "word <^^> word"}, {L'm', L"x<^^>y", "xtexty"},
        {L'a', L"1<^^>2<^^>3", "a1b23"},   {L'a', L"1", "a1b"},
        {L'n', L"1<^^>2", "none12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insertion != nullptr ? Text(Str(c.insertion)) : "none");
        // The null case gets an empty Str here, so no Str is built from a null pointer; the lookup
        // below is then passed nullptr itself.
        const Str insertion(c.insertion != nullptr ? c.insertion : L"");
        EXPECT_EQ(Text(help.GetTextForChar(c.code, c.insertion != nullptr ? &insertion : nullptr)),
                  c.expected);
    }
}

TEST_F(HelpTextStoreTest, LanguagesLoadOnceAtTheNextLookupAndRecoverAfterAFailedOpen) {
    files["English"] = "<~A>english</~A>";
    files["German"] = "<~A>deutsch</~A>";
    HelpTextStore& help = Store();
    // The constructor has already loaded English, before any lookup.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Text(help.GetLanguage()), "English");

    help.SetLanguage(Str(L"English"));
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "english");
    EXPECT_EQ(loads, 1);  // the same language: no reload

    help.SetLanguage(Str(L"German"));
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "deutsch");
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "deutsch");
    // Two lookups after the change add one load: English 1, German 2.
    EXPECT_EQ(loads, 2);

    help.SetLanguage(Str(L"Klingon"));  // no such file: the store is empty
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "");
    // A failed open also clears the language name, so the store does not claim a language it has
    // no text for.
    EXPECT_EQ(Text(help.GetLanguage()), "");
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "");
    // The failed open is the third load; the second lookup in the empty store does not try again.
    EXPECT_EQ(loads, 3);  // tried once

    help.SetLanguage(Str(L"English"));
    // English was replaced by German and then lost with the failed open, yet setting it again
    // brings its text back.
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "english");
}

TEST_F(HelpTextStoreTest, AStoreWithoutALanguageAnswersNothing) {
    files["English"] = "<~A>english</~A>";
    HelpTextStore& help = Store(Str());
    EXPECT_EQ(Text(help.GetTextForChar(L'A')), "");
    // An empty language name never reaches the loader, neither at construction nor at the lookup.
    EXPECT_EQ(loads, 0);
}

// The generated help file of EnglishUS has a section for every code the engine looks up.
TEST(GeneratedHelpFileTest, EveryCodeTheEngineLooksUpHasASection) {
    const std::string dir = zorvo::test::GeneratedDataDir();
    if (dir.empty()) {
        GTEST_SKIP() << "no generated data folder in this build";
    }
    std::ifstream in(dir + "/EnglishUS.htm", std::ios::binary);
    // Stops the test here, since without the file every code below would be reported as missing.
    ASSERT_TRUE(in) << dir << "/EnglishUS.htm";
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loader ignores the name it is asked for and hands over the EnglishUS file. It refers to
    // the string, which is declared before the store and so outlives it.
    HelpTextStore help(
        [&file](const Str&, std::vector<uint8_t>& image) {
            image.assign(file.begin(), file.end());
            return true;
        },
        Str(L"English"));
    // A set, so a code that also stands in the lists added below is looked up once.
    std::set<std::string> codes = {"A", "s",  "R",  "B",  "C",  "D",  "E",  "F", "G",
                                   "H", "N",  "O",  "P",  "S",  "U",  "_",  "$", "#",
                                   "@", "JN", "JP", "GL", "GM", "HR", "HQ", "HP"};
    // The settings pages' texts that the help page supplies (the UI's resource table).
    for (const char* code :
         {"AF", "Yw", "Zw", "w", "Xw", "q",  "Xq", "Ys", "u",  "Xu", "EU", "X|", "AJ",
          "XJ", "IG", "IH", "~", "X~", "0",  "X0", "^",  "X^", "1",  "X1", "AB", "AE",
          "AA", "r",  "EI", "]", "Xo", "GD", "GE", "GF", "GK", "GH", "GI", "JL", "JM",
          "AG"}) {
        codes.insert(code);
    }
    for (const char* code : KeyLabelCodes) {
        // Empty entries of the table name no section and are left out.
        if (code[0] != 0) {
            codes.insert(code);
        }
    }
    for (const std::string& code : codes) {
        Str wide;
        for (char c : code) {
            wide += wchar_t(c);
        }
        // A failed expectation does not end the loop, so one run reports every code without a
        // section.
        EXPECT_FALSE(help.GetText(wide).IsEmpty()) << code;
    }
    std::ifstream list(dir + "/helplanguages.lst");
    EXPECT_TRUE(list) << "helplanguages.lst";
}

}  // namespace
