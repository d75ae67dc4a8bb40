/*
 * Builds language databases in memory from word lists and reads them back, to check that the
 * writer and its readers agree on the format. In the round-trip tests BuildLanguageDatabase turns
 * words into a byte image, DecodeLanguageDatabase expands it, and CompareWordLists holds the
 * result against the input. Other tests attach a QdbImage view to the same bytes and walk single
 * entries, or bind the image through ZVDbm. The small rules for stored forms and frequency classes
 * are tested on their own with tables of values. An image has to be built and attached before a
 * view or a ZVDbm can be asked about it.
 */
#include "language/LanguageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/QdbImage.h"
#include "runtime/Charset.h"
#include "support/GeneratedData.h"
#include "support/fakes/FakeBridge.h"

using namespace zorvo;
using namespace zorvo::qdb;

namespace {

std::vector<SourceWord> FixtureWords() {
    std::vector<SourceWord> words;
    std::string error;
    // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion returns without a value and does
    // not compile in a function that returns one. A failed load therefore marks the test as
    // failed, but the caller goes on with whatever the list holds.
    EXPECT_TRUE(
        LoadWordListFile(zorvo::test::FixturesDir() + "/language/words.txt", &words, &error))
        << error;
    return words;
}

LanguageSpec SmallSpec() {
    LanguageSpec spec;
    spec.minSuffixUses = 2;  // a small list shares few endings
    return spec;
}

// Our generated main keyboard; the tests that measure on it skip without the data folder.
KeyGeometry GeneratedKeyboard() {
    KeyGeometry keys;
    std::string error;
    // As in FixtureWords, a failed load is recorded and the caller still gets the geometry and
    // runs on.
    EXPECT_TRUE(keys.Load(zorvo::test::GeneratedDataDir() + "/EnglishUS-LS-Latin1.qkb.le",
                          kCharsetLatin1, &error))
        << error;
    return keys;
}

TEST(LanguageBuilderTest, EveryWordDecodesBackWithItsClassAndNothingElse) {
    std::vector<SourceWord> words = FixtureWords();
    std::vector<uint8_t> image;
    LanguageStats stats;
    std::string error;
    // An empty KeyGeometry is enough for a build, so this test needs no generated keyboard and
    // runs without the data folder.
    ASSERT_TRUE(BuildLanguageDatabase(words, SmallSpec(), KeyGeometry(), &image, &stats, &error))
        << error;
    EXPECT_EQ(stats.words, words.size());
    std::vector<DecodedWord> decoded;
    ASSERT_TRUE(DecodeLanguageDatabase(image, &decoded, &error)) << error;
    std::string report;
    EXPECT_TRUE(CompareWordLists(words, decoded, &report)) << report;

    // And a word the list does not hold is reported.
    decoded[0].text += "x";
    EXPECT_FALSE(CompareWordLists(words, decoded, &report));
}

TEST(LanguageBuilderTest, SplitsCommonEndingsIntoSharedSuffixes) {
    std::vector<uint8_t> image;
    LanguageStats stats;
    std::string error;
    ASSERT_TRUE(
        BuildLanguageDatabase(FixtureWords(), SmallSpec(), KeyGeometry(), &image, &stats, &error));
    zorvo::QdbImage view;
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size())));
    // The suffix count splits the range of suffixIndex. An index below it names an entry of the
    // suffix table; from it upwards, the index minus the count is the code of a single letter that
    // follows the root. "of" has suffixCount + 102, which gives 'f'.
    const uint16_t suffixCount = view.GetSection(0).suffixCount;
    // Finds a word by walking section 0 and describes its ending as text. A word that is not found
    // gives an empty string, which matches none of the expected endings, so a missing word fails
    // the test too.
    auto suffixOf = [&](const std::string& word) {
        std::string text;
        view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
            if (std::string(reinterpret_cast<const char*>(e.letters), e.letterCount) != word) {
                // Returning true carries the walk on to the next entry; the false further down
                // ends it at the match.
                return true;
            }
            if (e.suffixIndex >= suffixCount) {
                text = "root+" + std::string(1, char(e.suffixIndex - suffixCount));
            } else {
                uint8_t letters[40];
                int n = 0;
                view.AppendSuffixText(0, e.suffixIndex, letters, &n, 32);
                text.assign(reinterpret_cast<char*>(letters), size_t(n));
            }
            return false;
        });
        return text;
    };
    EXPECT_EQ(suffixOf("walking"), "ing");
    EXPECT_EQ(suffixOf("talking"), "ing");
    EXPECT_EQ(suffixOf("stopping"),
              "\x0F"
              "ing");  // doubled final consonant
    // The literal is in two pieces because a hex escape takes every hex digit that follows: in
    // "\x0Fed" the e and d would become part of the number. The byte 0x0F stands for the repeated
    // consonant, so "stopped" is the root "stop", a second p and "ed".
    EXPECT_EQ(suffixOf("stopped"),
              "\x0F"
              "ed");
    EXPECT_EQ(suffixOf("x "), "root+ ");  // one-letter word: letter and space, the root alone
    EXPECT_EQ(suffixOf("of"), "root+f");
}

// A word whose only capital is its first letter is stored in lower case with a flag, while
// "McDonald" and "AOL" keep their letters and need none. A one-letter word is padded with a blank
// to two letters, and kFlagDropLast takes the blank off again for display. "I" needs both: "i "
// with two flags.
TEST(LanguageBuilderTest, StoredAndDisplayedForms) {
    struct Row {
        const char* text;
        const char* letters;
        uint8_t flags;
    } const rows[] = {
        {"walk", "walk", 0},
        {"English", "english", kFlagInitialCapital},
        {"I", "i ", kFlagInitialCapital | kFlagDropLast},
        {"a", "a ", kFlagDropLast},
        {"McDonald", "McDonald", 0},
        {"AOL", "AOL", 0},
        {"don't", "don't", 0},
    };
    for (const Row& row : rows) {
        std::string letters;
        // Starts at 0xFF, a value no row expects, so a StoredForm that left the flags unset would
        // fail on the rows that want 0.
        uint8_t flags = 0xFF;
        ASSERT_TRUE(StoredForm(row.text, &letters, &flags)) << row.text;
        EXPECT_EQ(letters, row.letters);
        EXPECT_EQ(flags, row.flags) << row.text;
        // The way back: the stored letters and flags alone must give the original spelling.
        EXPECT_EQ(DisplayForm(letters, flags), row.text);
    }
    std::string letters;
    uint8_t flags = 0;
    EXPECT_FALSE(StoredForm("two words", &letters, &flags));
    // 32 letters is the longest word accepted, so 33 fails and the next line's 32 passes.
    EXPECT_FALSE(StoredForm(std::string(33, 'a'), &letters, &flags));
    EXPECT_TRUE(StoredForm(std::string(32, 'a'), &letters, &flags));
}

// The upper rank bounds grow by a factor of four (64, 256, 1024, 4096, 16384, 65536) and each
// belongs to the more frequent class: rank 4096 is still class 4, rank 4097 is class 3. Ranks
// beyond 65536 shown here stay at class 1.
TEST(LanguageBuilderTest, FrequencyClassRule) {
    struct Row {
        uint32_t rank;
        uint8_t cls;
    } const rows[] = {{1, 7},    {64, 7},    {65, 6},    {256, 6},   {1024, 5}, {4096, 4},
                      {4097, 3}, {16384, 3}, {65536, 2}, {65537, 1}, {97565, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(FrequencyClassFromRank(row.rank), row.cls) << "rank " << row.rank;
    }
    // Levels run the other way from classes: the higher the level, the rarer the word. Level 60
    // reaches class 0, which none of the ranks above does.
    EXPECT_EQ(FrequencyClassFromLevel(10), 4);
    EXPECT_EQ(FrequencyClassFromLevel(20), 3);
    EXPECT_EQ(FrequencyClassFromLevel(35), 2);
    EXPECT_EQ(FrequencyClassFromLevel(55), 1);
    EXPECT_EQ(FrequencyClassFromLevel(60), 0);
}

TEST(LanguageBuilderTest, LengthClassesFollowTheBounds) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    FakeBridgeScope scope;
    std::vector<SourceWord> words = FixtureWords();
    // A letter on no key gives no key path: class 0, and no part in the bounds.
    words.push_back({"r2d2", 3, 0, -1});
    std::vector<uint8_t> image;
    LanguageStats stats;
    std::string error;
    const KeyGeometry keys = GeneratedKeyboard();
    ASSERT_TRUE(BuildLanguageDatabase(words, SmallSpec(), keys, &image, &stats, &error)) << error;
    // The bounds may be equal but must not fall, since the search below stops at the first bound
    // that is not less than the length.
    for (int i = 1; i < kLengthClassCount; ++i) {
        EXPECT_LE(stats.lengthBounds[size_t(i - 1)], stats.lengthBounds[size_t(i)]);
    }
    zorvo::QdbImage view;
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size())));
    int measured = 0;
    int longest = 0;
    view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
        // The letters as the search delivers them; a one-letter word ends in a blank.
        std::string letters(reinterpret_cast<const char*>(e.letters), e.letterCount);
        if (letters.size() == 2 && letters[1] == ' ') {
            letters.pop_back();
        }
        int length = 0;
        int cls = 0;
        if (keys.PathLength(letters, &length)) {
            ++measured;
            longest = std::max(longest, length);
            // The class is the first one whose bound reaches the path length. With bounds 10 and
            // 20, a length of 10 gives class 0 and 15 gives class 1. The search stops at 7 without
            // looking at the last bound, so that bound is checked separately after the walk.
            while (cls < 7 && view.GetLengthClassBound(0, cls) < length) {
                ++cls;
            }
        }
        // A word without a key path skips the search and so is expected in class 0, the same class
        // as the shortest paths.
        EXPECT_EQ(e.suffixClass, cls) << letters << " " << length;
        return true;
    });
    // One less than the list, because "r2d2" is the only word without a path.
    EXPECT_EQ(measured, int(words.size()) - 1);
    EXPECT_EQ(view.GetLengthClassBound(0, 7), longest);  // the last bound: the longest path
}

TEST(LanguageBuilderTest, GeneratedDatabaseBindsAndOffersFirstLetterLists) {
    std::vector<uint8_t> image;
    LanguageStats stats;
    std::string error;
    ASSERT_TRUE(
        BuildLanguageDatabase(FixtureWords(), SmallSpec(), KeyGeometry(), &image, &stats, &error));
    ZVDbm dbm;
    dbm.AttachLanguageImage(image.data(), uint32_t(image.size()));
    // Binding works on the attached image, so the attach has to come first. On failure the message
    // carries the reason that the ZVDbm recorded.
    ASSERT_EQ(dbm.BindLanguageDatabase(), 1) << dbm.GetBindFailure();
    EXPECT_STREQ(dbm.GetQdbName(), "EnglishUS");
    EXPECT_EQ(std::wstring(dbm.GetQdbLanguageCode()), L"en");
    const uint8_t* ranges = dbm.GetQdbImage().GetFirstLetterRanges();
    ASSERT_NE(ranges, nullptr);
    // The table holds 32-bit values, four bytes apart, indexed by letter code: 't' is 116, so its
    // value is at byte 464. It gives the index where the letter's word list starts, and the next
    // letter's value gives the end, exclusive. The masks keep only the index bits.
    uint32_t start = ReadU32(ranges + 4 * 't') & kRangeIndexMask;
    uint32_t end = ReadU32(ranges + 4 * ('t' + 1)) & kRangeIndexMask;
    ASSERT_GT(end, start);
    std::vector<DecodedWord> decoded;
    ASSERT_TRUE(DecodeLanguageDatabase(image, &decoded, &error));
    // List indexes count from the start of the same table, so the word is read from ranges again
    // and not from an offset behind the letters. Word numbers start at 1, hence the first - 1 into
    // the decoded list.
    const uint32_t first = ReadU32(ranges + 4 * start) & kRangeWordMask;
    EXPECT_EQ(decoded[first - 1].text, "the");  // the most frequent word first
}

TEST(LanguageBuilderTest, WrapTablesOfMoreThan64KWords) {
    // 70,304 words "a" + three letters + "s" or not: the ids and stream offsets of the later
    // columns pass 65,536.
    std::vector<SourceWord> words;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    for (char a : letters) {
        for (char b : letters) {
            for (char c : letters) {
                // 26 x 26 x 26 stems with four endings each. The four forms have 3, 4, 5 and 6
                // letters, so no two words coincide and the word count is exact.
                for (const char* end : {"", "s", "ed", "ing"}) {
                    SourceWord w;
                    w.text = std::string{a, b, c} + end;
                    // Spreads the words over the eight classes, so that the final comparison also
                    // covers the classes: "aaa" sums to 291, which leaves 3.
                    w.freqClass = uint8_t((a + b + c) % 8);
                    words.push_back(w);
                }
            }
        }
    }
    std::vector<uint8_t> image;
    LanguageStats stats;
    std::string error;
    ASSERT_TRUE(BuildLanguageDatabase(words, LanguageSpec(), KeyGeometry(), &image, &stats, &error))
        << error;
    ASSERT_GT(stats.words, 65536u);
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    const zorvo::QdbImage::Section& sec = view.GetSection(0);
    EXPECT_GE(sec.pairWordWrapCount, 2);
    EXPECT_GE(sec.pairStreamWrapCount, 2);
    EXPECT_GT(sec.streamSize, 65536u);
    // Each column's first id and stream offset, as the wrap tables give them, is where the
    // walk finds its first entry.
    uint32_t lastColumn = UINT32_MAX;
    size_t checked = 0;
    view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
        if (e.column != lastColumn) {
            EXPECT_EQ(view.GetPairWordIndex(0, e.column), e.id);
            EXPECT_EQ(view.GetPairStreamOffset(0, e.column), e.offset);
            lastColumn = e.column;
            ++checked;
        }
        return true;
    });
    // Equality shows that the walk met each column in one unbroken run. A column split in two
    // would raise the count, and one without entries would leave it short.
    EXPECT_EQ(checked, sec.columnCount);
    std::vector<DecodedWord> decoded;
    ASSERT_TRUE(DecodeLanguageDatabase(image, &decoded, &error));
    std::string report;
    EXPECT_TRUE(CompareWordLists(words, decoded, &report)) << report;
}

}  // namespace
