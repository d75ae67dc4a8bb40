// The suffix candidates: the pool of suffix objects, the accepted list's three runs, the
// apostrophe-free readings and the candidate loop with a scorer that a test scripts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/TracePassFixture.h"
#include "support/fakes/FakeEngineServices.h"

namespace zorvo::test {
namespace {

// A search whose suffix scorer accepts every entry with the next of the given scores (class 2),
// or rejects all without scores.
class ScriptedSearch : public ZVCSearchDB {
public:
    using ZVCSearchDB::ZVCSearchDB;
    int ScoreSuffix(ZVSuffix* suffix, int /*mode*/) override {
        ++calls;
        if (scores.empty()) {
            return 0;
        }
        suffix->score = scores[size_t(calls - 1) % scores.size()];
        suffix->suffixClass = 2;
        return 1;
    }
    std::vector<float> scores;
    int calls = 0;
};

class SuffixCandidatesTest : public TracePassTest {
protected:
    ScriptedSearch& MakeScripted() {
        search = std::make_unique<ScriptedSearch>(&links);
        links.searchDB = search.get();
        return static_cast<ScriptedSearch&>(*search);
    }
};

int CountAssertions(const char* expression) {
    int n = 0;
    for (const FakeBridge::Assertion& a : FakeBridge::Assertions()) {
        n += a.expression == expression ? 1 : 0;
    }
    return n;
}

TEST_F(SuffixCandidatesTest, ThePoolKeepsIdleObjectsUpToItsLimit) {
    ZVCSearchDB& s = MakeSearch();
    s.parameters.suffixFreeListLimit = 2;
    ZVSuffix* a = s.AcquireSuffix();
    ZVSuffix* b = s.AcquireSuffix();
    ZVSuffix* c = s.AcquireSuffix();
    EXPECT_EQ(ZVTracePassData::suffixObjectCount.load(), 3);
    s.ReleaseSuffix(a, false);
    s.ReleaseSuffix(b, false);
    EXPECT_EQ(s.suffixFreeList.GetCount(), 2);
    s.ReleaseSuffix(c, false);  // the free list is full: destroyed
    EXPECT_EQ(s.suffixFreeList.GetCount(), 2);
    EXPECT_EQ(ZVTracePassData::suffixObjectCount.load(), 2);
    // The last idle object comes back first.
    EXPECT_EQ(s.AcquireSuffix(), b);
    s.ReleaseSuffix(b, false);
    s.ReleaseSuffix(nullptr, true);

    // A second release of an idle object is reported and keeps it idle once.
    const int twice = CountAssertions("found");
    s.ReleaseSuffix(a, false);
    EXPECT_EQ(CountAssertions("found"), twice + 1);
    EXPECT_EQ(s.suffixFreeList.GetCount(), 2);
    // An object the pool never made is reported and destroyed all the same.
    const int before = CountAssertions("found");
    s.ReleaseSuffix(new ZVSuffix, true);
    EXPECT_EQ(CountAssertions("found"), before + 1);
    EXPECT_EQ(ZVTracePassData::suffixObjectCount.load(), 2);

    // A reset without deleting destroys the objects still in use and keeps the idle ones.
    s.currentSuffix = nullptr;
    ZVSuffix* inUse = s.AcquireSuffix();
    ZVSuffix* lost = s.AcquireSuffix();
    (void)inUse;
    (void)lost;
    s.parameters.suffixFreeListLimit = 0;
    s.ResetSuffixPool(false);
    EXPECT_EQ(s.suffixRegister.GetCount(), s.suffixFreeList.GetCount());
    // The deleting reset leaves nothing.
    s.ResetSuffixPool(true);
    EXPECT_EQ(ZVTracePassData::suffixObjectCount.load(), 0);
    EXPECT_EQ(s.suffixRegister.GetCount(), 0);
    EXPECT_EQ(CountAssertions("!deleteNow || (suffixObjectCount == 0)"), 0);
}

TEST_F(SuffixCandidatesTest, AcceptedSuffixesRunByClassThenScore) {
    ZVCSearchDB& s = MakeSearch();
    const struct {
        int suffixClass;
        float score;
    } arrivals[] = {{0, 1.0f}, {2, 5.0f}, {1, 3.0f}, {2, 5.0f}, {2, 4.0f}, {0, 0.5f}, {1, 3.0f}};
    std::vector<ZVSuffix*> made;
    for (const auto& a : arrivals) {
        ZVSuffix* suffix = s.AcquireSuffix();
        suffix->suffixClass = int16_t(a.suffixClass);
        suffix->score = a.score;
        EXPECT_EQ(s.KeepSuffix(suffix), int(made.size() + 1));
        made.push_back(suffix);
    }
    const std::vector<ZVSuffix*> expected = {made[4], made[1], made[3], made[2],
                                             made[6], made[5], made[0]};
    const std::vector<ZVSuffix*> kept(s.acceptedSuffixes.GetData(),
                                      s.acceptedSuffixes.GetData() + s.acceptedSuffixes.GetCount());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(s.acceptedClass2Count, 3);
    EXPECT_EQ(s.acceptedClass1Count, 2);
    s.ResetSuffixPool(false);
    EXPECT_EQ(s.acceptedSuffixes.GetCount(), 0);
    EXPECT_EQ(s.acceptedCount, 0);
}

// An entry of the given letters, one key position per letter (keys 1, 2, ...) unless marks
// are given.
void SetEntry(ZVSuffix& entry, const std::string& letters, const std::vector<uint8_t>& marks = {}) {
    entry = ZVSuffix();
    entry.letters.Assign(letters.c_str());
    entry.letterCount = int32_t(letters.size());
    const size_t positions = marks.empty() ? letters.size() : marks.size();
    for (size_t i = 0; i < positions; ++i) {
        entry.keyPath[i] = uint8_t(i + 1);
        entry.keyRepeats[i] = marks.empty() ? 0 : marks[i];
    }
    entry.pathLength = int32_t(positions);
    entry.wordId = 77;
    const size_t last = letters.rfind('\'');
    entry.apostrophePosition = last == std::string::npos ? 0 : uint8_t(last + 1);
}

std::vector<int> Path(const ZVSuffix& s) {
    return std::vector<int>(s.keyPath, s.keyPath + s.pathLength);
}

TEST_F(SuffixCandidatesTest, ApostropheFreeReadingsSkipTheApostrophesKeyPosition) {
    ZVCSearchDB& s = MakeSearch();
    const struct {
        const char* name;
        const char* letters;
        std::vector<uint8_t> marks;
        std::vector<int> path;
        uint8_t singleKey;
    } rows[] = {
        {"an apostrophe as the second of four letters", "x'yz", {}, {1, 3, 4}, 0},
        {"an apostrophe at the end of three letters", "xy'", {}, {1, 2}, 0},
        {"one key position left", "x'", {}, {1}, 1},
        {"a doubled letter before it", "xx'y", {1, 0, 0}, {1, 3}, 0},
    };
    s.currentSuffix = s.AcquireSuffix();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetEntry(*s.currentSuffix, row.letters, row.marks);
        ZVSuffix* variant = s.BuildCompoundVariant();
        EXPECT_EQ(Path(*variant), row.path);
        EXPECT_EQ(variant->singleKey, row.singleKey);
        EXPECT_EQ(variant->wordId, 77);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(variant->letters.GetData())),
                  row.letters);
        s.ReleaseSuffix(variant, false);
    }
    // Without a second section: by letters, the key marks not copied.
    SetEntry(*s.currentSuffix, "x'yz");
    s.currentSuffix->keyRepeats[2] = 1;
    ZVSuffix* variant = s.BuildSuffixVariant();
    EXPECT_EQ(Path(*variant), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(variant->keyRepeats[1], 0);
    EXPECT_EQ(variant->wordId, 77);
    s.ReleaseSuffix(variant, false);
}

TEST_F(SuffixCandidatesTest, TheLoopKeepsWhatTheScorerAcceptsAndAveragesIt) {
    if (!MakeKeyboardSearch()) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    search.reset();
    ScriptedSearch& s = MakeScripted();
    s.letterKeyCount = uint8_t(dbm->GetLetterKeyCount());
    // Nothing to enumerate (no language database): nothing accepted, an average of 0.
    s.AddEndKey(Key('s'), 10, 2, 0);
    s.forwardWalk = 1;
    s.CollectSuffixCandidates(0, 1);
    EXPECT_EQ(s.calls, 0);
    EXPECT_EQ(s.acceptedSuffixes.GetCount(), 0);
    EXPECT_EQ(s.averageAcceptedScore, 0.0f);
    EXPECT_EQ(s.forwardWalk, 0);  // the loop works on reversed rows
    EXPECT_EQ(s.currentSuffix, nullptr);

    static const uint16_t bounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    BindLanguage(TinyLanguage(bounds));
    // A scorer that rejects everything: still 0, never a division by no entries.
    s.CollectSuffixCandidates(0, 1);
    ASSERT_GT(s.calls, 0);
    EXPECT_EQ(s.acceptedSuffixes.GetCount(), 0);
    EXPECT_FALSE(std::isnan(s.averageAcceptedScore));
    EXPECT_EQ(s.averageAcceptedScore, 0.0f);

    s.scores = {4.0f, 2.0f};
    s.parameters.suffixScoreLimitLow[0] = 100.0f;  // every score below it: class 2
    s.calls = 0;
    s.ResetSuffixPool(false);
    s.AddEndKey(Key('s'), 10, 2, 0);
    s.CollectSuffixCandidates(0, 1);
    const int accepted = s.acceptedSuffixes.GetCount();
    ASSERT_EQ(accepted, s.calls);
    ASSERT_GT(accepted, 0);
    float sum = 0.0f;
    for (int i = 0; i < accepted; ++i) {
        sum += s.acceptedSuffixes[i]->score;
        if (i > 0) {
            EXPECT_LE(s.acceptedSuffixes[i - 1]->score, s.acceptedSuffixes[i]->score);
        }
    }
    EXPECT_FLOAT_EQ(s.averageAcceptedScore, sum / float(accepted));
    EXPECT_EQ(s.enumeratedCount, accepted);
    EXPECT_EQ(s.strongSuffixCount, accepted);
    EXPECT_EQ(s.acceptedSuffixIds.GetCount(), accepted);
    // A stopped analyzer leaves everything as it was.
    host->running = false;
    s.calls = 0;
    s.CollectSuffixCandidates(0, 1);
    EXPECT_EQ(s.calls, 0);
    EXPECT_EQ(s.acceptedSuffixes.GetCount(), accepted);
}

}  // namespace
}  // namespace zorvo::test
