// The enumerations on the generated American English database against a plain walk over all
// of its entries (QdbImage::ForEachEntry).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/QdbImage.h"
#include "engine/dbm/EnumerationFixture.h"

namespace {

// Gives the engine's manager and an independent reader, view, the same bytes, so that a difference
// between the two comes from the enumeration and not from the data.
class EnglishEnumerationTest : public EnumerationFixture {
protected:
    void SetUp() override {
        EnumerationFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so this one
        // has to look for it before it touches dbm.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::ifstream in(zorvo::test::GeneratedDataDir() + "/EnglishUS.qdb.le", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // A file that cannot be opened also reads as an empty string, so a missing database is a
        // skip and not a failure.
        if (bytes.empty()) {
            GTEST_SKIP() << "this build generated no EnglishUS.qdb.le (SCOWL missing)";
        }
        image.assign(bytes.begin(), bytes.end());
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size())));
        OpenFilters();
    }

    // Every entry whose first letter lies on the first key and its second on the second.
    std::vector<std::string> Filter(int first, int second) const {
        ByteString firstLetters;
        ByteString secondLetters;
        dbm->CollectKeyChars(ZVDbm::kMainKeyboard, first, firstLetters);
        dbm->CollectKeyChars(ZVDbm::kMainKeyboard, second, secondLetters);
        std::vector<std::string> out;
        view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
            // Find answers a position, so 0 is a match and only a negative result means that the
            // letter is not among the key's characters.
            if (firstLetters.Find(e.letters[0]) >= 0 && secondLetters.Find(e.letters[1]) >= 0) {
                out.emplace_back(reinterpret_cast<const char*>(e.letters), e.letterCount);
            }
            return true;
        });
        return out;
    }

    zorvo::QdbImage view;
};

TEST_F(EnglishEnumerationTest, PairEnumerationMatchesAWalkOverEveryEntry) {
    const struct {
        const char* name;
        char first;
        char second;
    } rows[] = {
        {"common pair", 't', 'h'},       {"accented letters on the keys", 'e', 'l'},
        {"apostrophe words", 'o', '\''}, {"one-letter words", 'a', ' '},
        {"rare pair", 'q', 'u'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> expected = Filter(Key(row.first), Key(row.second));
        // Two empty lists would compare equal and prove nothing, so each row has to expect a word.
        EXPECT_FALSE(expected.empty());
        // Sorting leaves the order of delivery out of the comparison but keeps duplicates, so a
        // word delivered twice for one entry fails.
        EXPECT_EQ(Sorted(Enumerate(Key(row.first), Key(row.second))), Sorted(expected));
    }
    // Named words catch a loss that the walk and the enumeration share, which the comparison above
    // cannot show.
    const std::vector<std::string> th = Enumerate(Key('t'), Key('h'));
    for (const char* word : {"the", "that", "this"}) {
        EXPECT_NE(std::find(th.begin(), th.end(), word), th.end()) << word;
    }
}

TEST_F(EnglishEnumerationTest, EveryWordIsFetchedByItsIdAndFoundByItsLetters) {
    int words = 0;
    view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
        const std::string letters(reinterpret_cast<const char*>(e.letters), e.letterCount);
        ZVWordBase word;
        if (dbm->FetchWordById(e.id, 0, false, word, true) != 1 || Letters(word) != letters) {
            ADD_FAILURE() << "fetch of " << e.id << " " << letters;
            return false;
        }
        ++words;
        // A sample of the lookups: the word found has the letters (several ids may have them).
        if (e.id % 97 == 0) {
            int32_t id = 0;
            EXPECT_EQ(dbm->FindWord(ByteString(letters.c_str()), &id, nullptr, false),
                      ZVDbm::kWordInLanguageDb)
                << letters;
            ZVWordBase found;
            // The fetch uses the id the lookup answered and not e.id, which closes the circle from
            // letters to id and back.
            EXPECT_EQ(dbm->FetchWordById(uint32_t(id), 0, false, found, false), 1);
            EXPECT_EQ(Letters(found), letters);
        }
        return true;
    });
    // Also fails when the walk ends early or visits next to nothing, in which case the checks
    // inside it would hardly have run.
    EXPECT_GT(words, 100000);
}

}  // namespace
