// The key sets of a trace pass: the key-pair insertion, the alternative pairs, the end keys
// and their costs by the end row's kind, the rows' two orders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/TracePassFixture.h"

namespace zorvo::test {
namespace {

using KeySetsTest = TracePassTest;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on without a search.
#define ZORVO_NEED_KEYBOARD()                                        \
    if (!MakeKeyboardSearch()) {                                     \
        GTEST_SKIP() << "this build generated no keyboard fixtures"; \
    }

// Renders the pairs as "first,second" in list order, so that one comparison checks both which
// pairs are there and how they are sorted.
std::vector<std::string> Pairs(const Array<ZVKeyPair*>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.push_back(std::to_string(list[i]->firstKey) + "," + std::to_string(list[i]->secondKey));
    }
    return out;
}

// Recounts the records from the list itself, as an independent check on the count that the search
// keeps while it inserts and replaces.
int ExactRecords(const Array<ZVKeyPair*>& list) {
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        n += list[i]->weightFactor <= 1.01f ? 1 : 0;
    }
    return n;
}

// Walks one list through its insertions, so each expectation builds on the records before it.
// Lower scores come first. The last argument of AddKeyPair chooses between appending and replacing
// a pair of the same keys.
TEST_F(KeySetsTest, KeyPairsKeepScoreOrderAndReplaceOnlyByABetterPair) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    const int list = ZVCSearchDB::kStartPairList;
    // Both costs 0: the score is the measure times the weight factor.
    ZVKeyPair* plain = s.AddKeyPair(list, 1, 2, 1, 1, 2.0f, 1.5f, 0, 0, 0, false);
    // The weight factor 2.0 comes before the measure 1.5 in the arguments; their product is the
    // score of 3.
    EXPECT_FLOAT_EQ(plain->score, 3.0f);
    EXPECT_EQ(plain->inserted, 1);
    // (cost1 / f1 + cost2 / f2 + extra) x (1 + (m - 1) x 1.75) x weight.
    ZVKeyPair* costed = s.AddKeyPair(list, 3, 4, 2, 4, 1.0f, 1.2f, 10, 20, 5, false);
    // 10 / 2 + 20 / 4 + 5 is 15, and 1 + 0.2 x 1.75 is 1.35, so the score is 20.25. It is the
    // highest of the first three pairs, which puts 3,4 last.
    EXPECT_FLOAT_EQ(costed->score, (5.0f + 5.0f + 5.0f) * (1.0f + 0.2f * 1.75f));
    // An equal score goes after the pairs of that score.
    s.AddKeyPair(list, 5, 6, 1, 1, 1.0f, 3.0f, 0, 0, 0, false);
    EXPECT_EQ(Pairs(s.startPairs), (std::vector<std::string>{"1,2", "5,6", "3,4"}));
    // Replacing: a worse pair leaves the better one, a better one takes its place.
    ZVKeyPair* kept = s.AddKeyPair(list, 1, 2, 1, 1, 1.0f, 9.0f, 0, 0, 0, true);
    // The offered pair would score 9 against the 3 already stored, so the call hands back the old
    // record and the list keeps its order.
    EXPECT_EQ(kept, plain);
    EXPECT_EQ(Pairs(s.startPairs), (std::vector<std::string>{"1,2", "5,6", "3,4"}));
    // A score of 1 beats the stored 20.25, so the pair is replaced and moves from the end of the
    // list to its front.
    ZVKeyPair* better = s.AddKeyPair(list, 3, 4, 1, 1, 1.0f, 1.0f, 0, 0, 0, true);
    EXPECT_FLOAT_EQ(better->score, 1.0f);
    EXPECT_EQ(Pairs(s.startPairs), (std::vector<std::string>{"3,4", "1,2", "5,6"}));
    // Replacing must not raise the record count: three different pairs were added, and three
    // remain.
    EXPECT_EQ(s.pairRecordCount[list], 3);
    // The exact count counts every record of weight factor at most 1.01, appended ones too.
    EXPECT_EQ(s.pairExactCount[list], ExactRecords(s.startPairs));
    // Weight factor 1.01 sits right on the limit and still counts as exact. The score of 50.5 puts
    // this pair at the end.
    s.AddKeyPair(list, 7, 8, 1, 1, 1.01f, 50.0f, 0, 0, 0, false);
    EXPECT_EQ(s.pairExactCount[list], ExactRecords(s.startPairs));
    // A factor of 0 divides as 1, never to an infinite score.
    ZVKeyPair* zero = s.AddKeyPair(list, 9, 9, 0, 0, 1.0f, 1.0f, 4, 4, 0, false);
    // Both factors of 0 are taken as 1, so the score is 4 + 4.
    EXPECT_FLOAT_EQ(zero->score, 8.0f);
    // The scores are now 1, 3, 3, 8 and 50.5, so 7,8 stands at index 4. The first argument selects
    // the list: 1 is the start pairs, 0 the end pairs.
    EXPECT_EQ(s.FindKeyPair(1, 7, 8), 4);
    // The order of the two keys is part of the pair's identity, so the swapped keys find nothing.
    EXPECT_EQ(s.FindKeyPair(1, 8, 7), -1);
    EXPECT_EQ(s.FindKeyPair(0, 7, 8), -1);
    // Clearing has to reset the exact count together with the records, or the next pass would
    // start from a stale count.
    s.ClearKeyPairList(list);
    EXPECT_EQ(s.startPairs.GetCount(), 0);
    EXPECT_EQ(s.pairExactCount[list], 0);
}

// An alternative pair remembers the pair it was derived from, its class and whether it lay past
// its table's limit. Classes 3 and 6 add 1.5 to the weight factor, 1 and 5 add 2.75, 2 and 4 add
// 1.75. Classes 0 and 7 add nothing, and neither does a pair past the limit.
TEST_F(KeySetsTest, AlternativePairsAddTheirClassCostOrTakeAPlainPairOver) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    const int list = ZVCSearchDB::kEndPairList;
    const struct {
        const char* name;
        int kind;
        uint8_t pastLimit;
        float weight;
    } rows[] = {
        {"class 6", 6, 0, 2.5f},  {"class 3", 3, 0, 2.5f},  {"class 5", 5, 0, 3.75f},
        {"class 1", 1, 0, 3.75f}, {"class 4", 4, 0, 2.75f}, {"class 2", 2, 0, 2.75f},
        {"class 0", 0, 0, 1.0f},  {"class 7", 7, 0, 1.0f},  {"past the limit", 6, 1, 1.0f},
    };
    // The keys advance by two per row, so each row makes a new pair; a repeated pair would go the
    // take-over way tested further down.
    int key = 10;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVKeyPair* pair =
            s.AddAlternativePair(list, key, key + 1, 1.0f, 2.0f, 1, 2, row.kind, row.pastLimit);
        ASSERT_NE(pair, nullptr);
        EXPECT_FLOAT_EQ(pair->weightFactor, row.weight);
        // The costs are 0, so the score is the measure 2.0 times the raised weight factor: class 6
        // gives 5.0.
        EXPECT_FLOAT_EQ(pair->score, 2.0f * row.weight);
        // Set to 1 on a record made for the alternative; a plain record that is taken over has 0
        // instead.
        EXPECT_EQ(pair->newFlag, 1);
        EXPECT_EQ(pair->kind, row.kind);
        EXPECT_EQ(pair->baseFirstKey, 1);
        EXPECT_EQ(pair->baseSecondKey, 2);
        EXPECT_EQ(pair->pastLimit, row.pastLimit);
        key += 2;
    }
    // A plain pair of the same keys is taken over, nothing is added.
    ZVKeyPair* plain = s.AddKeyPair(list, 40, 41, 1, 1, 1.0f, 1.0f, 0, 0, 0, false);
    const int count = s.endPairs.GetCount();
    // The measure of 9 offered here and the cost of class 5 are both ignored: the record keeps its
    // score of 1 and takes only the class and the base keys.
    ZVKeyPair* taken = s.AddAlternativePair(list, 40, 41, 1.0f, 9.0f, 3, 4, 5, 0);
    EXPECT_EQ(taken, plain);
    EXPECT_EQ(s.endPairs.GetCount(), count);
    EXPECT_EQ(taken->newFlag, 0);
    EXPECT_EQ(taken->kind, 5);
    EXPECT_EQ(taken->baseFirstKey, 3);
    EXPECT_FLOAT_EQ(taken->score, 1.0f);
    // The end list's records carry the search's end-pair mark.
    s.endPairMark = 1;
    // The mark is read from the search at the moment of insertion, so it has to be set before the
    // pair is added. A start pair added under the same mark stays at 0.
    EXPECT_EQ(s.AddKeyPair(list, 42, 43, 1, 1, 1.0f, 1.0f, 0, 0, 0, false)->endPairMark, 1);
    EXPECT_EQ(s.AddKeyPair(ZVCSearchDB::kStartPairList, 42, 43, 1, 1, 1.0f, 1.0f, 0, 0, 0, false)
                  ->endPairMark,
              0);
}

// Renders the end keys as "key:cost" in list order, so one comparison covers membership, cost and
// order.
std::vector<std::string> EndKeys(const Array<ZVSuffixKey*>& keys) {
    std::vector<std::string> out;
    for (int i = 0; i < keys.GetCount(); ++i) {
        out.push_back(std::to_string(keys[i]->key) + ":" + std::to_string(keys[i]->cost));
    }
    return out;
}

// The list is kept sorted by cost and holds a key once. A null result means that the key was
// already there at a cost no higher than the offered one.
TEST_F(KeySetsTest, AnEndKeyStaysOnceAtItsLowestCostAndEqualCostsKeepTheirOrder) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    ASSERT_NE(s.AddEndKey(5, 120, 2, 0), nullptr);
    s.AddEndKey(6, 100, 2, 0);
    // 150 is worse than the 120 stored for key 5, so nothing is added or changed.
    EXPECT_EQ(s.AddEndKey(5, 150, 2, 0), nullptr);
    EXPECT_EQ(EndKeys(s.endKeys), (std::vector<std::string>{"6:100", "5:120"}));
    // A cheaper offer replaces the whole record, not just the cost: its kind and point index come
    // along, and the key moves ahead of key 6.
    s.AddEndKey(5, 90, 3, 7);
    EXPECT_EQ(EndKeys(s.endKeys), (std::vector<std::string>{"5:90", "6:100"}));
    EXPECT_EQ(s.endKeys[0]->kind, 3);
    EXPECT_EQ(s.endKeys[0]->pointIndex, 7);
    s.AddEndKey(8, 100, 2, 0);
    s.AddEndKey(9, 100, 2, 0);
    EXPECT_EQ(EndKeys(s.endKeys), (std::vector<std::string>{"5:90", "6:100", "8:100", "9:100"}));
    // Key 11 gets the cost of key 8's record, 100, and queues behind the other keys of that cost
    // like any new one.
    s.CopyEndKey(11, 8);
    s.CopyEndKey(12, 30);  // no record to copy
    EXPECT_EQ(EndKeys(s.endKeys),
              (std::vector<std::string>{"5:90", "6:100", "8:100", "9:100", "11:100"}));
    s.ClearEndKeys();
    EXPECT_EQ(s.endKeys.GetCount(), 0);
}

// The two walk directions are classified by different rules, and ReverseRows does both: it turns
// the list, flips forwardWalk and sets the leading, anchor, follow and third rows anew. Anything
// that holds one of those rows from before a turn is out of date after it.
TEST_F(KeySetsTest, RowsAreClassifiedFromTheEdgeAndForward) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    // In trace order: PenDown, Exit, Turn, Implied, Turn, PenUp.
    ZVCIPTableRow* down = Row(PenDown);
    ZVCIPTableRow* exit = Row(Exit);
    ZVCIPTableRow* turn1 = Row(Turn);
    ZVCIPTableRow* implied = Row(Implied);
    ZVCIPTableRow* turn2 = Row(Turn);
    ZVCIPTableRow* up = Row(PenUp);
    for (ZVCIPTableRow* row : {down, exit, turn1, implied, turn2, up}) {
        s.rows.Append(row);
    }
    s.forwardWalk = 1;
    s.ReverseRows();  // end first: the edge classification
    EXPECT_EQ(s.forwardWalk, 0);
    EXPECT_EQ(s.rows[0], up);
    // From the end, the pen-up alone leads. The turn after it is both anchor and follow row, and
    // the third row is the other turn, past the implied row.
    ASSERT_EQ(s.leadingRowCount, 1);
    EXPECT_EQ(s.leadingRows[0], up);
    EXPECT_EQ(s.anchorRow, turn2);
    EXPECT_EQ(s.followRow, turn2);
    EXPECT_EQ(s.anchorIndex, 1);
    EXPECT_EQ(s.thirdRow, turn1);
    s.ReverseRows();  // trace order again: the forward classification
    EXPECT_EQ(s.forwardWalk, 1);
    EXPECT_EQ(s.rows[0], down);
    // In trace order the pen-down at index 0 is not among the leading rows; they are the exit and
    // the first turn, which is also the anchor. Here the implied row does count, as the follow
    // row.
    ASSERT_EQ(s.leadingRowCount, 2);
    EXPECT_EQ(s.leadingRows[0], exit);
    EXPECT_EQ(s.leadingRows[1], turn1);
    EXPECT_EQ(s.anchorRow, turn1);
    EXPECT_EQ(s.anchorIndex, 2);
    EXPECT_EQ(s.followRow, implied);
    EXPECT_EQ(s.thirdRow, turn2);
}

// An end row (last of a PenDown - Turn - end trace) whose reach and distances a case sets for
// key k; the other keys reach nothing.
class EndKeyTest : public KeySetsTest {
protected:
    // Returns false when there are no keyboards, since a skip raised in here would not end the
    // calling test. The row indices fit the eleven points: the turn's 5 and 6 lie on s, the end
    // row's 9 and 10 on d.
    bool Lay(int endKind) {
        if (!MakeKeyboardSearch()) {
            return false;
        }
        k = Key('d');
        down = Row(PenDown, Centre('q'), 0, 1);
        turn = Row(Turn, Centre('s'), 5, 6);
        end = Row(endKind, Centre('d'), 9, 10);
        for (ZVCIPTableRow* row : {down, turn, end}) {
            search->rows.Append(row);
        }
        search->traceEndRow = end;
        // The rows were appended in trace order, and this flag has to agree with the order of the
        // list, because ReverseRows and BuildEndKeys go by it.
        search->forwardWalk = 1;
        SetPoints({Centre('q'), Centre('q'), Centre('a'), Centre('a'), Centre('s'), Centre('s'),
                   Centre('s'), Centre('d'), Centre('d'), Centre('d'), Centre('d')});
        return true;
    }
    // Kept apart from Lay so that a test can first build the end keys without a language database.
    void Bind() {
        static const uint16_t bounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
        BindLanguage(TinyLanguage(bounds));
    }

    int k = 0;
    ZVCIPTableRow* down = nullptr;
    ZVCIPTableRow* turn = nullptr;
    ZVCIPTableRow* end = nullptr;
};

// The cost is the smallest of the distances that exist, and the kind tells which one won. With
// reach 50 and key distance 30 the cost is 30; with reach 20 it is 20; a segment distance of 12
// beats both. A key distance of 0 or a segment distance of -1 means none.
TEST_F(EndKeyTest, KindSixEndRowsCostByReachDistanceOrALeadingSegment) {
    if (!Lay(MergedPenUp)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    Bind();
    const struct {
        const char* name;
        int16_t reach;
        int16_t keyDistance;
        int16_t segmentDistance;  // of the end row, a leading row
        bool doubleCompanion;
        int cost;
        int kind;
    } rows[] = {
        {"a key distance below the reach", 50, 30, -1, false, 30, ZVSuffixKey::kAnchorRow},
        {"the same with a double-letter companion", 50, 30, -1, true, 30,
         ZVSuffixKey::kDoubleCompanion},
        {"a reach below the key distance", 20, 30, -1, false, 20, ZVSuffixKey::kEndRowReach},
        {"no key distance", 20, 0, -1, false, 20, ZVSuffixKey::kEndRowReach},
        {"a leading segment nearer still", 50, 30, 12, false, 12, ZVSuffixKey::kLeadingRow},
    };
    ZVCIPTableRow* companion = Row(DoubleLetter, Centre('d'), 7, 9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // BuildEndKeys leaves the rows end first, so each case after the first has to turn them
        // back before it builds again.
        if (search->forwardWalk == 0) {
            search->ReverseRows();  // trace order again
        }
        // Mind the names: the row's keyDistance table holds the reach, while the key distance of
        // the cases goes into initialDistance.
        end->keyDistance[k] = row.reach;
        end->initialDistance[k] = row.keyDistance;
        end->segmentDistance[k] = row.segmentDistance;
        end->segmentScore[k] = row.segmentDistance > 0 ? 20 : -1;
        end->segmentPoint[k] = 8;
        // The companion case needs both the group id and the row in doubleRows. It changes the
        // kind only; the cost stays 30.
        end->groupId = row.doubleCompanion ? 1 : 0;
        // The rows are shared by all cases, so the companion of an earlier case has to go first.
        search->doubleRows.Clear();
        if (row.doubleCompanion) {
            search->doubleRows.Append(companion);
        }
        search->BuildEndKeys();
        ASSERT_EQ(search->endKeys.GetCount(), 1);
        const ZVSuffixKey& key = *search->endKeys[0];
        EXPECT_EQ(key.key, k);
        EXPECT_EQ(key.cost, row.cost);
        EXPECT_EQ(key.kind, row.kind);
        EXPECT_EQ(search->forwardWalk, 0);
    }
    search->doubleRows.Clear();
}

TEST_F(EndKeyTest, APlainEndRowCostsItsRowDistanceAndKeysWithoutWordsStayOut) {
    if (!Lay(PenUp)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    end->keyDistance[k] = 40;
    end->adjustedDistance[k] = 35;
    // Used only by the end pair's score below; the end key's cost does not divide by it.
    end->weight = 5.0f;
    // Without a language database no word ends on any key.
    search->BuildEndKeys();
    EXPECT_EQ(search->endKeys.GetCount(), 0);
    EXPECT_EQ(search->endPairs.GetCount(), 0);
    Bind();
    search->ReverseRows();  // trace order again
    search->BuildEndKeys();
    ASSERT_EQ(search->endKeys.GetCount(), 1);
    // For a plain pen-up the adjusted distance of 35 is the cost, not the reach of 40.
    EXPECT_EQ(search->endKeys[0]->cost, 35);
    EXPECT_EQ(search->endKeys[0]->kind, ZVSuffixKey::kEndRowDistance);
    EXPECT_EQ(search->endKeys[0]->pointIndex, end->midIndex);
    // Its single end pair: the end row's reach over its weight, marked for the compound loop.
    ASSERT_GE(search->endPairs.GetCount(), 1);
    // The single pair has no second key. It is looked up and not taken from index 0, because the
    // list may hold other pairs as well.
    const int single = search->FindKeyPair(0, k, ZVCSearchDB::kNoKey);
    ASSERT_GE(single, 0);
    // The score comes to 40 / 5 x 2 = 16, from the reach and not from the row distance of 35.
    EXPECT_FLOAT_EQ(search->endPairs[single]->score, 40.0f / 5.0f * 2.0f);
    EXPECT_EQ(search->endPairs[single]->endPairMark, 1);
    // A stopped analyzer builds nothing.
    host->running = false;
    // Emptied by hand, so a key found afterwards could only come from the stopped build.
    search->ClearEndKeys();
    search->BuildEndKeys();
    EXPECT_EQ(search->endKeys.GetCount(), 0);
}

// A trace that ends on the key's centre has a row distance of 0 for it: that key is the best end
// there is and must stay in the list; only a key without a row distance stays out.
TEST_F(EndKeyTest, APlainEndRowOnTheKeyCentreKeepsTheKeyAtTheLeastCost) {
    // The reach is 1 in all three cases, so the row distance alone decides whether the key is
    // listed.
    if (!Lay(PenUp)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    Bind();
    const struct {
        const char* name;
        int16_t rowDistance;
        int count;
        int cost;
    } rows[] = {
        {"on the centre", 0, 1, 1},
        {"one unit off", 1, 1, 1},
        {"no row distance", -1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (search->forwardWalk == 0) {
            search->ReverseRows();  // trace order again
        }
        end->keyDistance[k] = 1;
        end->adjustedDistance[k] = row.rowDistance;
        search->BuildEndKeys();
        // An assertion, so that a missing key ends the test before index 0 is read.
        ASSERT_EQ(search->endKeys.GetCount(), row.count);
        if (row.count > 0) {
            EXPECT_EQ(search->endKeys[0]->key, k);
            // A distance of 0 is raised to a cost of 1, the same as one unit off.
            EXPECT_EQ(search->endKeys[0]->cost, row.cost);
            EXPECT_EQ(search->endKeys[0]->kind, ZVSuffixKey::kEndRowDistance);
        }
    }
}

TEST_F(EndKeyTest, WithoutAnEndRowTheListsAreEmpty) {
    if (!Lay(Turn)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    Bind();
    search->traceEndRow = nullptr;
    // One end key and one pair are put in beforehand to show that the build empties the lists even
    // when there is no end row to fill them from.
    search->AddEndKey(3, 10, 2, 0);
    search->AddKeyPair(0, 3, 4, 1, 1, 1.0f, 1.0f, 0, 0, 0, false);
    search->BuildEndKeys();
    EXPECT_EQ(search->endKeys.GetCount(), 0);
    EXPECT_EQ(search->endPairs.GetCount(), 0);
    EXPECT_EQ(search->groupedPairCount, 0);
}

// The generated American English language with its keyboards: its key-pair alternatives.
class EnglishPairsTest : public SearchTest {
protected:
    // The order matters: the data files are written before the start, the language is chosen
    // before its keyboards are named and loaded, and the search is made last, on top of all of
    // them.
    void SetUp() override {
        SearchTest::SetUp();
        if (!IsFolder(GeneratedDataDir())) {
            GTEST_SKIP() << "this build generated no data folder";
        }
        WriteEnglishFiles();
        WriteDataFile("EnglishUS.qdb.le", GeneratedFile(GeneratedDataDir(), "EnglishUS.qdb.le"));
        WriteDataFile("languages.lst", "EnglishUS");
        Start();
        host = std::make_unique<PassHost>(*ZVStateMachine::GetInstance());
        dbm = GetDbm();
        ASSERT_EQ(dbm->SetLanguage(Str(L"EnglishUS"), false), ZVDbm::kLanguageSwitched);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        // Entry and Alternative dereference the hint lists without a check, so a language that
        // brought no lists has to stop the set-up here.
        ASSERT_NE(dbm->GetPairHintsB().lists[0], nullptr)
            << dbm->IsEnglish() << " " << dbm->GetLetterKeyCount() << FakeBridge::LogText();
        MakeSearch();
    }
    // Takes down in reverse order: the search first, then the host, then the base fixture. This
    // also runs after a skipped SetUp, where resetting an empty pointer does nothing.
    void TearDown() override {
        search.reset();
        host.reset();
        SearchTest::TearDown();
    }
    // Entry i of end-pair table t and its alternative.
    ZVDbm::KeyPair Entry(int t, int i) const { return (*dbm->GetPairHintsB().lists[2 * t])[i]; }
    // The lists come in twos: table t is at 2t and its alternatives at 2t + 1, matched by index.
    // Entry 0 of table 1 in list 2 has its alternative at index 0 of list 3.
    ZVDbm::KeyPair Alternative(int t, int i) const {
        return (*dbm->GetPairHintsB().lists[2 * t + 1])[i];
    }
    std::unique_ptr<PassHost> host;
};

// A table's count is its limit. At level 200 and above the search for alternatives starts at the
// table's beginning, below that at the limit, so the entries ahead of the limit are not seen.
TEST_F(EnglishPairsTest, EndPairsWidenByTheTablesFromTheirLimitAtLowLevels) {
    ZVCSearchDB& s = *search;
    // Table 0 lists its pairs ahead of its limit; table 1 has its limit at 0.
    ASSERT_GT(dbm->GetPairHintsB().counts[0], 0);
    ASSERT_EQ(dbm->GetPairHintsB().counts[1], 0);
    const ZVDbm::KeyPair before = Entry(0, 0);
    const ZVDbm::KeyPair past = Entry(1, 0);
    // Starts each case from one plain pair of score 10 and one end key of cost 30, so whatever
    // else is in the lists afterwards came from the widening.
    auto lay = [&](const ZVDbm::KeyPair& pair) {
        s.ClearKeyPairList(ZVCSearchDB::kEndPairList);
        s.ClearEndKeys();
        s.AddEndKey(pair.key1, 30, ZVSuffixKey::kEndRowReach, 4);
        s.AddKeyPair(ZVCSearchDB::kEndPairList, pair.key1, pair.key2, 1, 1, 1.0f, 10.0f, 0, 0, 0,
                     false);
    };
    // Gives null for a pair that is not in the end list, which the callers assert on before they
    // read it.
    auto found = [&](const ZVDbm::KeyPair& pair) {
        const int at = s.FindKeyPair(0, pair.key1, pair.key2);
        return at >= 0 ? s.endPairs[at] : nullptr;
    };
    auto hasEndKey = [&](int key, int cost) {
        for (int i = 0; i < s.endKeys.GetCount(); ++i) {
            if (s.endKeys[i]->key == key && s.endKeys[i]->cost == cost) {
                return true;
            }
        }
        return false;
    };
    const struct {
        const char* name;
        int level;
        int layer;
        bool widened;
    } rows[] = {
        {"from the start at level 200 and above", 300, 0, true},
        {"from the limit below level 200", 150, 0, false},
        {"not on the number layer", 300, 1, false},
        {"not on the edit layer", 300, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s.parameters.lastPassLevel = row.level;
        host->layer = row.layer;
        lay(before);
        s.WidenKeyPairs(ZVCSearchDB::kEndPairList, 1);
        if (!row.widened) {
            // Without widening, only the pair and the end key that were laid remain.
            EXPECT_EQ(s.endPairs.GetCount(), 1);
            EXPECT_EQ(s.endKeys.GetCount(), 1);
            continue;
        }
        const ZVKeyPair* alternative = found(Alternative(0, 0));
        ASSERT_NE(alternative, nullptr);
        EXPECT_EQ(alternative->kind, 6);
        EXPECT_EQ(alternative->pastLimit, 0);
        EXPECT_FLOAT_EQ(alternative->weightFactor, 2.5f);  // 1 + 1.5 for table 0
        // The alternative keeps the base pair's score of 10 and multiplies it by the 2.5.
        EXPECT_FLOAT_EQ(alternative->score, 25.0f);
        EXPECT_EQ(alternative->baseFirstKey, before.key1);
        // An alternative that ends on another key brings that end key with the record's cost.
        EXPECT_EQ(hasEndKey(Alternative(0, 0).key1, 30), Alternative(0, 0).key1 != before.key1);
    }
    // At level 150 every alternative found is past its table's limit: the weight stays.
    host->layer = 0;
    s.parameters.lastPassLevel = 150;
    // Table 1 has its limit at 0, so even the low level starts at its first entry and finds this
    // pair.
    lay(past);
    s.WidenKeyPairs(ZVCSearchDB::kEndPairList, 1);
    const ZVKeyPair* alternative = found(Alternative(1, 0));
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->kind, 5);
    EXPECT_EQ(alternative->pastLimit, 1);
    EXPECT_FLOAT_EQ(alternative->weightFactor, 1.0f);
    // Whatever the widening added must be marked as past the limit; only the laid pair has kind 0.
    for (int i = 0; i < s.endPairs.GetCount(); ++i) {
        EXPECT_TRUE(s.endPairs[i]->kind == 0 || s.endPairs[i]->pastLimit == 1);
    }
}

// Lays a trace from t over h to e and checks that t,h becomes a start pair while t,x does not,
// although x is reached just as well as h.
TEST_F(EnglishPairsTest, StartPairsNeedWordsOrAListedPair) {
    ZVCSearchDB& s = *search;
    auto key = [&](char c) { return int(dbm->GetKeyKind(uint8_t(c))); };
    auto centre = [&](char c) {
        ZVPoint p;
        dbm->GetKeyCenter(key(c), p);
        return p;
    };
    // Owns the rows; the search's list holds plain pointers to them.
    std::vector<std::unique_ptr<ZVCIPTableRow>> owned;
    auto row = [&](int kind, char at, int start, int end) {
        owned.push_back(std::make_unique<ZVCIPTableRow>());
        ZVCIPTableRow* r = owned.back().get();
        r->ResetComputed();
        r->m_IPType = kind;
        r->point = centre(at);
        r->startIndex = int16_t(start);
        r->endIndex = int16_t(end);
        r->midIndex = int16_t((start + end) / 2);
        // The weights divide the reaches in the pair's score: 70 / 7 for the pen-down and 40 / 4
        // for the turn.
        r->weight = kind == PenDown ? 7.0f : 4.0f;
        // -1 stands for no reach, so only the keys set below are candidates.
        std::fill(std::begin(r->keyDistance), std::end(r->keyDistance), int16_t(-1));
        return r;
    };
    ZVCIPTableRow* down = row(PenDown, 't', 0, 1);
    ZVCIPTableRow* turn = row(Turn, 'h', 5, 6);
    ZVCIPTableRow* up = row(PenUp, 'e', 10, 11);
    down->keyDistance[key('t')] = 70;
    turn->keyDistance[key('h')] = 40;
    turn->keyDistance[key('x')] = 40;  // no English word begins with "tx"
    for (ZVCIPTableRow* r : {down, turn, up}) {
        s.rows.Append(r);
    }
    std::vector<ZVPoint> points;
    const ZVPoint t = centre('t');
    const ZVPoint h = centre('h');
    const ZVPoint e = centre('e');
    // Six points from t to h, then six more to e starting at step 1 so that h is not repeated.
    // This puts h at index 5, where the turn row starts, and e at 11, where the pen-up row ends.
    for (int i = 0; i <= 5; ++i) {
        points.emplace_back(t.x + (h.x - t.x) * i / 5, t.y + (h.y - t.y) * i / 5);
    }
    for (int i = 1; i <= 6; ++i) {
        points.emplace_back(h.x + (e.x - h.x) * i / 6, h.y + (e.y - h.y) * i / 6);
    }
    // A reference to the search's own pointer, so the assignment below hands the new list to the
    // search.
    PointList*& list = s.HeldPointList();
    list = new PointList();
    int32_t total = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        auto* p = new ZVFixedData(points[i].x, points[i].y, uint32_t(10 * i), nullptr, int(i));
        // Each point carries the path length from the start up to itself, summed over the
        // stretches between neighbouring points.
        total += i > 0 ? int32_t(points[i - 1].Distance2048(points[i])) : 0;
        p->pathLength = total;
        list->Append(p);
    }
    s.forwardWalk = 0;  // as the suffix loop leaves the rows: BuildStartPairs turns them
    // Swaps the two outer rows by hand to bring the list into end-first order, in agreement with
    // the flag; the turn in the middle stays.
    s.rows.GetData()[0] = up;
    s.rows.GetData()[2] = down;
    s.letterKeyCount = uint8_t(dbm->GetLetterKeyCount());
    s.BuildStartPairs();
    EXPECT_EQ(s.forwardWalk, 1);
    EXPECT_EQ(s.rows[0], down);
    const int th = s.FindKeyPair(1, key('t'), key('h'));
    ASSERT_GE(th, 0);
    const ZVKeyPair& pair = *s.startPairs[th];
    EXPECT_EQ(pair.kind, 0);
    // (70 / 7 + 40 / 4) x (1 + (measure - 1) x 1.75) with a measure of at least 1.
    EXPECT_GE(pair.score, 20.0f);
    // Below 40 the length term is less than 2, which means a measure under about 1.57: this
    // straight trace must not be charged as a detour.
    EXPECT_LT(pair.score, 40.0f);
    EXPECT_EQ(s.FindKeyPair(1, key('t'), key('x')), -1);
    // A stopped analyzer builds nothing.
    host->running = false;
    // The pairs of the first build are removed, so that the count of 0 speaks for the stopped
    // build.
    s.ClearKeyPairList(ZVCSearchDB::kStartPairList);
    s.BuildStartPairs();
    EXPECT_EQ(s.startPairs.GetCount(), 0);
    // The rows are freed at the end of this function while the search lives on until TearDown, so
    // its pointers to them are dropped first.
    s.rows.Clear();
}

}  // namespace
}  // namespace zorvo::test
