// The lexicon index of the whole-path candidates and a trace's ranking against it, on a small
// English word list on the English keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search/TraceListFixture.h"
#include "search/ShapeCandidates.h"

namespace zorvo::test {
namespace {

namespace zs = zorvo::search;

class ShapeCandidatesTest : public TraceListTest {
protected:
    void SetUp() override {
        TraceListTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        UseWords(Words(), L"German");
        UseMeasuredWords(List(), L"EnglishUS", "EnglishUS");
    }
    static std::vector<ListWord> List() {
        return {{"hello"}, {"help"}, {"hop"},  {"hope"},  {"cat"},   {"cart"},
                {"kiss"},  {"aa"},   {"moon"}, {"money"}, {"honey"}, {"jolly"}};
    }
    uint32_t IdOf(const std::string& letters) const {
        ByteString bytes;
        bytes.Assign(letters.c_str());
        int32_t id = 0;
        dbm->FindWord(bytes, &id, nullptr, false);
        return uint32_t(id);
    }
    // The word's keys, a key repeated in a row once.
    std::vector<uint8_t> Keys(const std::string& letters) const {
        std::vector<uint8_t> keys;
        for (char c : letters) {
            const uint8_t key = uint8_t(KeyOf(uint8_t(c)));
            if (keys.empty() || keys.back() != key) {
                keys.push_back(key);
            }
        }
        return keys;
    }
    // Through the word's key centres, shifted by (dx, dy) keys.
    std::vector<zs::ShapePoint> Trace(const zs::ShapeLexicon& lexicon, const std::string& letters,
                                      float dx, float dy) const {
        std::vector<zs::ShapePoint> trace;
        for (uint8_t key : Keys(letters)) {
            const zs::ShapePoint& c = lexicon.Centre(key);
            trace.push_back(
                zs::ShapePoint{c.x + dx * lexicon.KeyUnit(), c.y + dy * lexicon.KeyUnit()});
        }
        return trace;
    }
};

TEST_F(ShapeCandidatesTest, TheIndexFilesEveryWordOfTwoKeysOrMoreUnderItsEndKeysWithItsPath) {
    zs::ShapeLexicon lexicon;
    EXPECT_FALSE(lexicon.IsBuiltFor(*dbm));
    ASSERT_TRUE(lexicon.Build(*dbm));
    EXPECT_TRUE(lexicon.IsBuiltFor(*dbm));
    EXPECT_GT(lexicon.KeyUnit(), 0.0f);
    size_t indexed = 0;
    for (const ListWord& word : List()) {
        SCOPED_TRACE(word.letters);
        const uint32_t id = IdOf(word.letters);
        ASSERT_NE(id, 0u);
        const std::vector<uint8_t> keys = Keys(word.letters);
        int found = 0;
        for (int first = 0; first < lexicon.KeyCount(); ++first) {
            for (int last = 0; last < lexicon.KeyCount(); ++last) {
                for (auto* e = lexicon.Begin(first, last); e != lexicon.End(first, last); ++e) {
                    if (e->id != id) {
                        continue;
                    }
                    ++found;
                    EXPECT_EQ(first, keys.front());
                    EXPECT_EQ(last, keys.back());
                    EXPECT_EQ(std::vector<uint8_t>(lexicon.Path(*e), lexicon.Path(*e) + e->keys),
                              keys);
                }
            }
        }
        // A word on one key has no path to match.
        EXPECT_EQ(found, keys.size() >= 2 ? 1 : 0);
        indexed += keys.size() >= 2 ? 1 : 0;
    }
    EXPECT_EQ(lexicon.WordCount(), indexed);

    // Another database: the index is stale.
    UseWords(Words(), L"German");
    UseMeasuredWords({{"hello"}, {"help"}}, L"EnglishUS", "EnglishUS");
    EXPECT_FALSE(lexicon.IsBuiltFor(*dbm));
    ASSERT_TRUE(lexicon.Build(*dbm));
    EXPECT_EQ(lexicon.WordCount(), 2u);
    lexicon.Clear();
    EXPECT_FALSE(lexicon.IsBuiltFor(*dbm));
}

// A trace through a word's key centres ranks it first, also drawn up to half a key off them;
// the ranking is best first.
TEST_F(ShapeCandidatesTest, AWordsOwnPathRanksItFirstAlsoDrawnOffItsKeys) {
    zs::ShapeLexicon lexicon;
    ASSERT_TRUE(lexicon.Build(*dbm));
    const struct {
        float dx;
        float dy;
    } offsets[] = {{0, 0}, {0.33f, -0.33f}, {-0.5f, 0}, {0, 0.45f}};
    for (const char* word : {"hello", "hope", "money", "honey", "cart", "jolly"}) {
        for (const auto& offset : offsets) {
            SCOPED_TRACE(std::string(word) + " " + std::to_string(offset.dx) + "," +
                         std::to_string(offset.dy));
            const std::vector<zs::ShapePoint> trace = Trace(lexicon, word, offset.dx, offset.dy);
            const zs::ShapeTrace shape(lexicon, trace.data(), int(trace.size()));
            ASSERT_TRUE(shape.IsUsable());
            zs::ShapeRanked ranked[4];
            const int n = shape.RankLexicon(ranked, 4);
            ASSERT_GE(n, 1);
            EXPECT_EQ(ranked[0].id, IdOf(word));
            for (int i = 1; i < n; ++i) {
                EXPECT_LE(ranked[i - 1].cost, ranked[i].cost);
            }
            const std::vector<uint8_t> keys = Keys(word);
            EXPECT_FLOAT_EQ(shape.Cost(keys.data(), int(keys.size())), ranked[0].cost);
        }
    }
}

// Words whose ends lie far from the trace's ends, or whose path is far longer than the trace,
// are not weighed at all.
TEST_F(ShapeCandidatesTest, OnlyWordsWithEndsNearTheTracesAndALikeLengthAreRanked) {
    zs::ShapeLexicon lexicon;
    ASSERT_TRUE(lexicon.Build(*dbm));
    const std::vector<zs::ShapePoint> trace = Trace(lexicon, "hop", 0, 0);
    const zs::ShapeTrace shape(lexicon, trace.data(), int(trace.size()));
    zs::ShapeRanked ranked[16];
    const int n = shape.RankLexicon(ranked, 16);
    std::vector<uint32_t> ids;
    for (int i = 0; i < n; ++i) {
        ids.push_back(ranked[i].id);
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), IdOf("hop")), ids.end());
    // hope ends two rows from p; help and hello run three times the trace's length.
    for (const char* far : {"hope", "help", "hello", "cat", "kiss", "moon", "money"}) {
        EXPECT_EQ(std::find(ids.begin(), ids.end(), IdOf(far)), ids.end()) << far;
    }
}

}  // namespace
}  // namespace zorvo::test
