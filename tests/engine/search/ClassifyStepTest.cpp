// The letter step and the match-kind classifier: one row of a table per decision, on rows laid
// out by hand. A failing row prints the reach window and the walk state.

#include <gtest/gtest.h>

#include <functional>

#include "engine/search/WalkFixture.h"

namespace zorvo::test {
namespace {

using ClassifyStepTest = WalkTest;

// GTEST_SKIP returns from the function it stands in, so the check has to be expanded in the test
// body itself; in a helper it would end only the helper and the test would go on without a walk.
// It belongs before the first use of search or points.
#define ZORVO_NEED_WALK()                                            \
    if (!MakeWalk()) {                                               \
        GTEST_SKIP() << "this build generated no keyboard fixtures"; \
    }

using WalkSetup = std::function<void(ZVCSearchDB&)>;

// One decision: a hand-laid trace, a word, the row and key position to classify, and the match
// kind and trace point expected. The rows carry only the reaches that matter to the case, so
// neighbouring cases often differ in a single reach and show what tips the decision.
struct ClassifyCase {
    const char* name;
    // A reach reads as key, value at the row, value on the segment before the row, trace point on
    // that segment. {'w', 0, 30, 3} means that w is not reached at the row but is reached with 30
    // on the segment, at trace point 3. A point of -2 gives a segment reach without a usable
    // point.
    std::vector<WalkTest::RowSpec> rows;
    const char* word;
    // One character per key position, where 1 marks a doubled key: "010" with "qwe" doubles the w.
    // Empty means that no key is doubled.
    const char* marks;
    // Row and key position both count from 0 and go to TakeAt together; in most cases they are 1
    // and 1, so q counts as dealt with and w is the key being decided.
    int row;
    int keyPos;
    // The expected matchKind. In these cases 0 places nothing, 1 is on the row, 2 on the segment
    // before it, 5 puts this key and the next at the row, 6 to 8 are outcomes for doubled keys, 11
    // is a tap row, 12 a segment that fails, and 14 a segment without a point where the key before
    // has letterSkip 3.
    int kind;
    int placedAt;  // the trace point of the key position; kUnplaced when none
    // Changes search state that the rows and the word cannot express. It may be null.
    WalkSetup setup;
};

constexpr int kAny = -100;

// Each case lays its rows, sets its word, takes the step window and calls ClassifyStep once, then
// compares the match kind and the trace point. In these cases the point of row r is 4 * r + 1, so
// a key on row 1 is placed at 5, while a placement at 2 or 3 lies on the segment leading to row 1.
TEST_F(ClassifyStepTest, EachDecisionOfTheClassifier) {
    ZORVO_NEED_WALK();
    constexpr int U = kUnplaced;
    const ClassifyCase cases[] = {
        {"nothing reaches the key: kind 0, no placement",
         {{Turn}, {Turn}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"nothing reaches it though it was passed through",
         {{Turn}, {Turn}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         0,
         U,
         [](ZVCSearchDB& s) { s.letterSkip[1] = 1; }},
        {"nothing reaches it though the key before was swapped",
         {{Turn}, {Turn}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         0,
         U,
         [](ZVCSearchDB& s) { s.letterSkip[0] = 3; }},
        {"R0C: on the row", {{Turn, {{'q', 40}}}, {Turn}, {PenUp}}, "qwe", "", 0, 0, 1, 1, nullptr},
        {"S0P: on the segment before the row",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        {"a segment without a point, passed through: kind 14",
         {{Turn}, {Turn, {{'w', 0, 30, -2}}}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         14,
         U,
         [](ZVCSearchDB& s) { s.letterSkip[0] = 3; }},
        {"a segment without a point: kind 0",
         {{Turn}, {Turn, {{'w', 0, 30, -2}}}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"a doubled key whose run goes on: the rows are skipped (8)",
         {{Turn}, {Turn, {{'w', 40}}, 1, 1}, {Turn, {{'w', 50}}, 1, 1}, {PenUp}},
         "qwe",
         "010",
         1,
         1,
         8,
         5,
         nullptr},
        {"a doubled key without a run: 6",
         {{Turn}, {Turn, {{'w', 40}}}, {Turn, {{'w', 50}}, 1}, {PenUp}},
         "qwe",
         "010",
         1,
         1,
         6,
         5,
         nullptr},
        {"a doubled key, the next row reaching it with a run, pass weights on: 0",
         {{Turn}, {Turn, {{'w', 40}}}, {Turn, {{'w', 50}}, 1}, {PenUp}},
         "qwe",
         "010",
         1,
         1,
         0,
         U,
         [](ZVCSearchDB& s) { s.passWeightMode = 1; }},
        {"a doubled key with the next key on the row and a segment: 7",
         {{Turn}, {Turn, {{'w', 40, 30}, {'e', 60}}}, {Turn}, {PenUp}},
         "qwe",
         "010",
         1,
         1,
         7,
         2,
         nullptr},
        {"the end row with keys left: a segment kind 2 that fails becomes 12",
         {{Turn}, {PenUp, {{'w', 40, 50, -2}}}},
         "qwe",
         "",
         1,
         1,
         12,
         U,
         nullptr},
        {"the end row with keys left and no row reach: kind 2",
         {{Turn}, {PenUp, {{'w', 0, 50}}}},
         "qwe",
         "",
         1,
         1,
         2,
         2,
         nullptr},
        {"the same for a doubled key: kind 7",
         {{Turn}, {PenUp, {{'w', 0, 50}}}},
         "qwe",
         "010",
         1,
         1,
         7,
         2,
         nullptr},
        {"the next key on a row of several samples: both at the row (5)",
         {{Turn}, {Turn, {{'w', 40}, {'e', 50}}, 0, 0, 2}, {Turn}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         5,
         5,
         nullptr},
        // Segment rules, forward, the key on the next row as well: what comes after decides
        // whether the segment before is taken or the row passed.
        {"the key on the next row too and nothing else near: the row is passed (0)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {Turn, {{'w', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the same with the key after next on this row: the segment (2)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}, {'r', 50}}}, {Turn, {{'w', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        {"the same with the next key on the next segment of an exit row: the segment (2)",
         {{Turn}, {Exit, {{'w', 0, 30, 3}}}, {Turn, {{'w', 40}, {'e', 0, 30}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        {"the next key on the next segment of a plain row: the row is passed (0)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {Turn, {{'w', 40}, {'e', 0, 30}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the next key on this row, not two rows on: the segment (2)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}, {'e', 40}}}, {Turn, {{'w', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        {"the next key on this row and nearer two rows on: the row is passed (0)",
         {{Turn},
          {Turn, {{'w', 0, 30, 3}, {'e', 40}}},
          {Turn, {{'w', 40}}},
          {Turn, {{'e', 50}}},
          {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the next key on the next row as well: the segment (2)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {Turn, {{'w', 40}, {'e', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        // The exit rule's try of kind 3: a nearer segment after the row.
        {"a nearer segment after the row takes the key: the row is passed (0)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {Turn, {{'w', 0, 20, 7}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"a nearer segment after the row without a point: the segment before (2)",
         {{Turn}, {Turn, {{'w', 0, 30, 3}}}, {Turn, {{'w', 0, 20, -2}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         3,
         nullptr},
        {"a nearer segment after the row, the next key later on the segment before: 2",
         {{Turn},
          {Turn, {{'w', 0, 30, 2}, {'e', 0, 30, 3}}},
          {Turn, {{'w', 0, 20, 7}}},
          {Turn},
          {PenUp}},
         "qwer",
         "",
         1,
         1,
         2,
         2,
         nullptr},
        // Fall-back: the key only on the next row, the next key on the segment before it.
        {"the next key on the next row as well: a tap row (11)",
         {{Turn}, {Turn, {{'e', 0, 30, 3}}}, {Turn, {{'w', 40}, {'e', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         11,
         U,
         nullptr},
        {"the next key also two rows on: 0",
         {{Turn},
          {Turn, {{'e', 0, 30, 3}}},
          {Turn, {{'w', 40}, {'e', 40}}},
          {Turn, {{'e', 40}}},
          {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the next row ends the walk: 0",
         {{Turn}, {Turn, {{'e', 0, 30, 3}}}, {PenUp, {{'w', 40}, {'e', 40}}}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the next key not on the next row: a tap row (11)",
         {{Turn}, {Turn, {{'e', 0, 30, 3}}}, {Turn, {{'w', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         11,
         U,
         nullptr},
        {"from a row of kind 12 the next row reaches the key: 0",
         {{Turn}, {Implied, {{'e', 0, 30, 3}}}, {Turn, {{'w', 40}}}, {Turn}, {PenUp}},
         "qwer",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        {"the key on the segment after, the next and last key on the next row: 0",
         {{Turn}, {Turn, {{'e', 0, 30, 3}}}, {Turn, {{'w', 0, 30}, {'e', 40}}}, {Turn}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         0,
         U,
         nullptr},
        // Kind 5 on a row of several samples when the next key's segment after it is nearer:
        // the stretch from the row to that segment decides.
        {"the next key's nearer segment starts where the row ends: both at the row (5)",
         {{Turn}, {Turn, {{'w', 40}, {'e', 40}}, 0, 0, 2}, {Turn, {{'e', 50, 30, 6}}}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         5,
         5,
         nullptr},
        {"the next key's nearer segment lies further on: the key alone on the row (1)",
         {{Turn}, {Turn, {{'w', 40}, {'e', 40}}, 0, 0, 2}, {Turn, {{'e', 50, 30, 7}}}, {PenUp}},
         "qwe",
         "",
         1,
         1,
         1,
         5,
         nullptr},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        // All cases share one search object, so whatever ClassifyStep or an earlier setup may have
        // changed goes back to a fixed start. savedKey matters because a kind 5 result stores the
        // next key there, and passWeightMode because one setup turns it on and gets 0 where the
        // same rows otherwise give 6.
        s.passWeightMode = 0;
        s.savedKey = NoKey();
        s.matchKind = 0;
        s.stillMatching = 1;
        s.stopWalk = 0;
        s.scorerCallCount = 0;
        s.placement = ZVPlacement();
        LayRows(c.rows);
        SetWord(c.word, c.marks);
        if (c.setup) {
            // The setup runs after the rows and the word are laid, so that laying them cannot undo
            // it, and before TakeAt, so that the window is taken with the changed state.
            c.setup(s);
        }
        // TakeAt fills search->step, the window of reaches around this row and key position, which
        // ClassifyStep then judges. It has to follow LayRows and SetWord, since the window is
        // drawn from both.
        TakeAt(c.row, c.keyPos);
        s.ClassifyStep(points, 0, true);
        EXPECT_EQ(s.matchKind, c.kind) << Describe();
        if (c.placedAt != kAny) {
            EXPECT_EQ(points[c.keyPos], c.placedAt) << Describe();
        }
        // The classifier must reach its decision without a recorded scorer call. A rejection, for
        // instance, would show up in Calls() as Reject(0) or Reject(1).
        EXPECT_EQ(s.scorerCallCount, 0) << Calls();
    }
}

// The table above checks only the key position being decided. Kind 5 also writes the following
// one: row 1 has two samples and reaches both w and e, so one call places positions 1 and 2.
TEST_F(ClassifyStepTest, KindFiveTakesTheNextKeyPositionAlong) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    LayRows({{Turn}, {Turn, {{'w', 40}, {'e', 50}}, 0, 0, 2}, {Turn}, {PenUp}});
    SetWord("qwe");
    TakeAt(1, 1);
    s.ClassifyStep(points, 0, true);
    ASSERT_EQ(s.matchKind, 5) << Describe();
    // Position 2 gets the same trace point as position 1, the row's point 5, and e becomes the
    // saved key because it is now the last key placed.
    EXPECT_EQ(points[2], 5);
    EXPECT_EQ(s.savedKey, Key('e'));
}

TEST_F(ClassifyStepTest, TheLastKeyOfAReversedWalkMayTakeTheSegmentBeforeItsRow) {
    ZORVO_NEED_WALK();
    // The last key w reached by row 1 and by the segment at trace point 0; the committed
    // placement of q decides which of the two stretches holds.
    const struct {
        const char* name;
        // In these cases a stretch holds when its start lies before the committed point of q. The
        // starts are 0 on the segment and 5 on the row: with q at 2 only 0 lies before it, with q
        // at 8 both do, and with q at 0 neither does, since 0 is not before itself.
        int committedAt;
        int kind;
        int placedAt;
        // This is 2 whenever the segment stretch holds, both when the segment is the placement and
        // when the row wins and the segment is only kept in reserve.
        int alternativeKind;
        int segmentCommitted;
    } cases[] = {
        {"only the stretch to the segment holds: the segment is taken (2)", 2, 2, 0, 2, 1},
        {"both hold: the row, the segment kept as the alternative", 8, 1, 5, 2, 1},
        {"neither holds: kind 0 and no alternative", 0, 0, kUnplaced, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        s.forwardWalk = 0;
        // The call may set segmentCommitted and alternativeKind, and the last case expects both to
        // be 0, so what the two cases before it left behind has to be cleared.
        s.segmentCommitted = 0;
        s.alternativeKind = 0;
        s.scorerCallCount = 0;
        LayRows({{Turn, {{'w', 0, 30, 0}}}, {Turn, {{'w', 40}}}, {Turn}, {Turn}});
        SetWord("qw");
        TakeAt(1, 1);
        // Stands in for the step that placed q: the walk runs backwards, so q, the key before w in
        // the word, is already committed when w is decided.
        s.savedKey = uint8_t(Key('q'));
        s.committed.index = int16_t(c.committedAt);
        // Both companions equal the index, so the trace enters and leaves the placement of q at
        // one point, and the case depends on that single number.
        s.committed.companion[0] = s.committed.companion[1] = int16_t(c.committedAt);
        s.CopyPoint(s.committed.point, c.committedAt);
        s.CopyPoint(s.committed.companionPoint, c.committedAt);
        s.committedSecondary = ZVPlacement();
        s.ClassifyStep(points, 0, true);
        EXPECT_EQ(s.matchKind, c.kind) << Describe();
        EXPECT_EQ(points[1], c.placedAt) << Describe();
        EXPECT_EQ(s.alternativeKind, c.alternativeKind);
        EXPECT_EQ(s.segmentCommitted, c.segmentCommitted);
        EXPECT_EQ(s.scorerCallCount, 0) << Calls();
    }
    search->forwardWalk = 1;
}

// The end row reaches the last key with 80, and ClassifyStep lowers that for short, common words:
// 80 / 2 = 40 for two key positions, 80 * 3 / 5 = 48 for three with the last doubled, 80 * 3 / 4 =
// 60 for three without doubles.
TEST_F(ClassifyStepTest, TheShortWordRuleLowersTheLastReach) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        const char* word;
        const char* marks;
        // Classes 6 and 7 let the rule apply and 5 does not; the other values of the class 5 case
        // match the halved case, so the class alone makes the difference.
        int storedClass;
        // The cases fix the limit closely: 1.03 still counts as a straight end row and 1.04 as
        // bent.
        float secondFactor;
        int reach;
        int shortWord;
    } cases[] = {
        {"two key positions: halved", "qw", "", 6, 1.0f, 40, 1},
        {"three, the last doubled: three fifths", "qwe", "001", 7, 1.03f, 48, 1},
        {"three: three quarters", "qwe", "", 6, 1.0f, 60, 1},
        {"a rarer word keeps it", "qw", "", 5, 1.0f, 80, 0},
        {"a bent end row keeps it", "qw", "", 6, 1.04f, 80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        ZVWord word;
        word.storedClass = uint8_t(c.storedClass);
        // scoredWord points at a local of this pass, so it must be set back to null before the
        // pass ends, or it would dangle.
        s.scoredWord = &word;
        s.savedKey = NoKey();
        const int last = int(std::strlen(c.word)) - 1;
        RowSpec end{PenUp, {{c.word[last], 80}}};
        end.secondFactor = c.secondFactor;
        LayRows({{Turn, {{'q', 40}, {'w', 40}}}, end});
        SetWord(c.word, c.marks);
        TakeAt(1, last);
        s.ClassifyStep(points, 0, true);
        // This asks whether marks is a non-empty string, not whether its first mark is set: "001"
        // starts with the character 0, which is not a null character, so the doubled last key
        // expects kind 6 and the others kind 1.
        EXPECT_EQ(s.matchKind, c.marks[0] != 0 ? 6 : 1) << Describe();
        // The lowered reach is written back into the step window, so it is read from there after
        // the call; shortWord tells whether the rule applied.
        EXPECT_EQ(s.step.R0C, c.reach) << Describe();
        EXPECT_EQ(s.step.shortWord, c.shortWord);
        s.scoredWord = nullptr;
    }
}

// Checks the window alone, without a ClassifyStep call. Row 1 reaches w with 40 and e with 50, row
// 2 reaches w with 60, and a 0 in the table means that the kind of the row has masked the reach.
TEST_F(ClassifyStepTest, RowsOfKindsElevenAndTwelveReachOnlyDoubledKeys) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        // A kind of row as LayRows takes it, not a match kind, although 11 and 12 occur in both.
        int kind;
        int nextKind;
        const char* marks;
        // r0c is the current key w on this row, r1c the next key e on this row, and r0n1 the key w
        // on the next row. On a row of kind 11 each key is masked by itself: doubling w restores
        // only the 40, doubling e only the 50.
        int r0c;
        int r1c;
        int r0n1;
    } cases[] = {
        {"a plain row", Turn, Turn, "", 40, 50, 60},
        {"kind 12 reaches nothing of its own", Implied, Turn, "", 0, 50, 60},
        {"kind 11 without doubles", DoubleMember, Turn, "", 0, 0, 60},
        {"kind 11 with the key doubled", DoubleMember, Turn, "01", 40, 0, 60},
        {"kind 11 with the next key doubled", DoubleMember, Turn, "001", 0, 50, 60},
        {"a next row of kind 11 and a plain key", Turn, DoubleMember, "", 40, 50, 0},
        {"a next row of kind 11 and a doubled key", Turn, DoubleMember, "01", 40, 50, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayRows({{Turn}, {c.kind, {{'w', 40}, {'e', 50}}}, {c.nextKind, {{'w', 60}}}, {PenUp}});
        SetWord("qwe", c.marks);
        TakeAt(1, 1);
        const ZVStepWindow& w = search->step;
        EXPECT_EQ(w.R0C, c.r0c) << Describe();
        EXPECT_EQ(w.R1C, c.r1c) << Describe();
        EXPECT_EQ(w.R0N1, c.r0n1) << Describe();
        EXPECT_EQ(w.C11, c.kind == DoubleMember ? 1 : 0);
        EXPECT_EQ(w.N1K1112, c.nextKind == DoubleMember ? 1 : 0);
    }
    // Past the last row every next-row kind flag is set and nothing is reached.
    LayRows({{Turn}, {PenUp, {{'w', 40}}}});
    SetWord("qwe");
    TakeAt(1, 1);
    EXPECT_EQ(search->step.N1K1112, 1);
    EXPECT_EQ(search->step.N2K11, 1);
    EXPECT_EQ(search->step.R0N1, 0);
    EXPECT_EQ(search->step.EndC, 1);
    // The current key position is counted too: at position 1 of "qwe" these are w and e.
    EXPECT_EQ(search->step.keysLeft, 2);
}

// MayTakeOnSegment gives two results: the return value says whether the segment question is
// settled, and the kind written through the pointer says how, 2 for taking the segment and 12 for
// rejecting it. A return of 0 still writes 2, so the kind means something only together with a
// return of 1.
TEST_F(ClassifyStepTest, MayTakeOnSegmentAnswersTwoTwelveOrNo) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        WalkSetup setup;
        int answer;
        int kind;
    } cases[] = {
        {"the word's last key on a half-factor end row",
         [this](ZVCSearchDB& s) {
             // NoKey as the next key makes w the last key of the word. The next case has the same
             // 20 on the segment and 40 on the row but leaves the row plain, so the row's type and
             // weight are what turn 0 into 1.
             s.step.k1 = NoKey();
             s.rows[1]->m_IPType = MergedPenUp;
             s.rows[1]->weight = 0.75f;
             s.step.S0P = 20;
             s.step.R0C = 40;
         },
         1, 2},
        {"the word's last key on a plain row",
         [this](ZVCSearchDB& s) {
             s.step.k1 = NoKey();
             s.step.S0P = 20;
             s.step.R0C = 40;
         },
         0, 2},
        {"the row ends the walk", [](ZVCSearchDB& s) { s.step.EndC = 1; }, 1, 2},
        {"the next key lies before on a nearer segment: reject",
         [](ZVCSearchDB& s) {
             // The two keys are out of order: the current key sits at point 6 of the segment and
             // the next key earlier, at point 3. With the next key's segment also nearer, 30
             // against 40, the answer is kind 12.
             s.step.S0P = 40;
             s.step.T0P = 6;
             s.step.S1P = 30;
             s.step.T1P = 3;
         },
         1, 12},
        {"nothing speaks for the segment", [](ZVCSearchDB&) {}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        LayRows({{Turn}, {Turn}, {Turn}, {Turn}});
        SetWord("qwe");
        TakeAt(1, 1);
        // Unlike in the classifier table, the setup runs after TakeAt, because it writes into the
        // step window, which TakeAt would fill anew. The rows are laid without reaches, so each
        // case has only what its setup adds.
        c.setup(s);
        // Starts at -1, which is no expected kind, so a call that leaves the kind unwritten fails
        // the check below.
        int16_t kind = -1;
        EXPECT_EQ(s.MayTakeOnSegment(&kind), c.answer) << Describe();
        EXPECT_EQ(kind, c.kind);
    }
}

// The segment measure from a committed placement before the row to the row's key position w:
// the tries in their order, the swap of placement and secondary record, and the re-placement of
// the previous key position.
class MeasureSegmentTest : public WalkTest {
protected:
    // Lays q on row 0 at point 1 and w on row 1 at point 5, and sets the state as if w had just
    // been classified as kind 1. A segmentPoint of 0 means no segment reach for w at all, which
    // leaves MeasureSegment without a second point to try. Call it before Commit, which copies
    // points of the trace laid here, and because it empties the secondary record.
    void Prepare(int segmentPoint) {
        RowSpec first{Turn, {{'q', 40}}};
        first.cost = 0.4f;
        first.flags = 0x01;
        RowSpec second{Turn, {{'w', 40, segmentPoint != 0 ? 30 : 0, segmentPoint}}};
        LayRows({first, second, {Turn}, {PenUp}});
        SetWord("qwe");
        ZVCSearchDB& s = *search;
        s.letterKind[0] = 1;
        s.letterRow[0] = 0;
        // Costs and the penalty total start at 0, so any amount found later comes from charging a
        // row again during the measure.
        s.letterCost[0] = 0;
        s.penaltyTotal = 0;
        TakeAt(1, 1);
        s.savedKey = uint8_t(Key('q'));
        s.matchKind = 1;
        s.committedSecondary = ZVPlacement();
    }
    // Fills one placement record by hand: index is the placed trace point and companion the point
    // where the trace enters or leaves it. The coordinates are copied along with the indexes, so
    // that the record describes one place.
    void Commit(ZVPlacement& record, int index, int companion) {
        record.index = int16_t(index);
        record.companion[0] = record.companion[1] = int16_t(companion);
        search->CopyPoint(record.point, index);
        search->CopyPoint(record.companionPoint, companion);
    }
};

TEST_F(MeasureSegmentTest, TheTriesInTheirOrder) {
    if (!MakeWalk()) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    ZVCSearchDB& s = *search;
    float factor = 0;
    float alternative = 0;

    // 1: from the committed placement to the row.
    Prepare(7);
    // The trace leaves the committed placement at 2 and the row lies ahead at 5, so the first try
    // holds; the segment point 7 is kept as the secondary record.
    Commit(s.committed, 1, 2);
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    EXPECT_EQ(s.placement.index, 5);
    EXPECT_EQ(s.secondary.index, 7);

    // 2: the row lies behind the committed placement, the segment point after it: the segment
    // point becomes the placement and the row the secondary record.
    Prepare(7);
    // Committed at 6, the row's point 5 now lies behind and only the segment point 7 lies ahead.
    Commit(s.committed, 6, 6);
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    EXPECT_EQ(s.placement.index, 7);
    EXPECT_EQ(s.secondary.index, 5);
    // The secondary record now describes the row, so it carries the row's reach of 40 and is not
    // marked as on a segment.
    EXPECT_EQ(s.secondaryDescription.weight, 40u);
    EXPECT_EQ(s.secondaryDescription.onSegment, 0);
    EXPECT_EQ(s.matchKind, 1);

    // 3: from the committed secondary record: the previous key position is re-placed there.
    Prepare(0);
    Commit(s.committed, 6, 6);
    Commit(s.committedSecondary, 3, 3);
    // These values should turn up in the arrays of the previous key position: kind 2, weight 33,
    // key value 44, on a segment 1.
    s.committedDescription = {2, 33, 44, 1.5f, 1};
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    EXPECT_EQ(s.letterKind[0], 2);
    EXPECT_EQ(points[0], 3);
    EXPECT_EQ(s.letterWeight[0], 33u);
    EXPECT_EQ(s.letterKeyValue[0], 44);
    EXPECT_EQ(s.letterOnSegment[0], 1);
    // It lies before the committed placement: its row is not charged again.
    EXPECT_EQ(s.letterReplaced[0], 0);
    EXPECT_FLOAT_EQ(s.letterCost[0], 0.0f);

    // No try holds: kind 0.
    Prepare(0);
    // Prepare has emptied the secondary record again and there is no segment point, so only the
    // first try is left, and it fails because 5 lies behind 6.
    Commit(s.committed, 6, 6);
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 0) << Describe();
    EXPECT_EQ(s.matchKind, 0);
    EXPECT_EQ(s.scorerCallCount, 0) << Calls();
}

TEST_F(MeasureSegmentTest, AReplacementNotBeforeTheCommittedPointChargesItsRowAgain) {
    if (!MakeWalk()) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    ZVCSearchDB& s = *search;
    float factor = 0;
    float alternative = 0;
    Prepare(0);
    // The committed placement at the row's point but left after it; the secondary record at the
    // same point, entered before it.
    Commit(s.committed, 5, 7);
    // Leaving at 7 overshoots the row's point 5, so the first try fails, and with no segment point
    // the second has nothing to use. The secondary record is left at 3, before 5, so the third
    // holds. Its index 5 is not before the committed index 5, which is what brings the extra
    // charge.
    Commit(s.committedSecondary, 5, 3);
    s.committedDescription = {2, 33, 44, 1.5f, 1};
    const int16_t rowsBefore = s.letterRowCount[0];
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    EXPECT_EQ(s.letterReplaced[0], 1);
    EXPECT_EQ(s.letterRowCount[0], rowsBefore + 1);
    // The turn (weight 0.4) is charged as a row passed without a letter.
    EXPECT_FLOAT_EQ(s.letterCost[0], 0.4f * zorvo::search::kPassedTurnShare);
    // The same amount goes to the cost of the letter and to the running total, so the two stay in
    // step.
    EXPECT_FLOAT_EQ(s.penaltyTotal, 0.4f * zorvo::search::kPassedTurnShare);
    EXPECT_EQ(s.currentKeyPos, 2);
}

TEST_F(MeasureSegmentTest, KindsThatCannotBeMeasuredRejectTheWord) {
    if (!MakeWalk()) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    ZVCSearchDB& s = *search;
    float factor = 0;
    float alternative = 0;
    for (const int kind : {4, 9, 12}) {
        SCOPED_TRACE(kind);
        Prepare(0);
        s.scorerCallCount = 0;
        // Set after Prepare, which puts matchKind back to 1 on each pass.
        s.matchKind = int16_t(kind);
        EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 0);
        EXPECT_EQ(Calls(), "Reject(0)");
    }
    // A reversed walk hands the prune length over.
    Prepare(0);
    s.scorerCallCount = 0;
    s.forwardWalk = 0;
    s.matchKind = 3;
    // Kind 3 places the key on the segment after the row, and without a next row there is no such
    // segment to measure.
    s.rowNext = nullptr;
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 0);
    EXPECT_EQ(Calls(), "Reject(1)");
}

TEST_F(MeasureSegmentTest, ARowFarBeyondItsSegmentPointSwapsWithIt) {
    if (!MakeWalk()) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    ZVCSearchDB& s = *search;
    float factor = 0;
    float alternative = 0;
    // The next key e on the row too: the row's point (5) lies 24 pixels on from the committed
    // point (1), its segment point (2) only 6; more than a key's 7/32 apart.
    LayRows({{Turn, {{'q', 40}}}, {Turn, {{'w', 40, 30, 2}, {'e', 60}}}, {Turn}, {PenUp}});
    // Laid by hand rather than through Prepare, because the swap case needs e on the same row as
    // w.
    SetWord("qwe");
    TakeAt(1, 1);
    s.savedKey = uint8_t(Key('q'));
    s.matchKind = 1;
    s.committedSecondary = ZVPlacement();
    Commit(s.committed, 1, 2);
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    // The swap also turns the match kind from row to segment, and the secondary record keeps what
    // was replaced: kind 1 at point 5 with the row's reach of 40.
    EXPECT_EQ(s.matchKind, 2);
    EXPECT_EQ(s.placement.index, 2);
    EXPECT_EQ(s.secondary.index, 5);
    EXPECT_EQ(s.secondaryDescription.kind, 1);
    EXPECT_EQ(s.secondaryDescription.weight, 40u);

    // Near enough: no swap.
    LayRows({{Turn, {{'q', 40}}}, {Turn, {{'w', 40, 30, 4}, {'e', 60}}}, {Turn}, {PenUp}});
    SetWord("qwe");
    TakeAt(1, 1);
    s.savedKey = uint8_t(Key('q'));
    // The swap above left matchKind at 2, so it is set to 1 again. From the committed point 3 the
    // row lies 12 pixels on and the segment point 4 lies 6, a difference of 6 instead of 18, and
    // the row keeps the placement.
    s.matchKind = 1;
    Commit(s.committed, 3, 3);
    EXPECT_EQ(s.MeasureSegment(points, &factor, &alternative), 1) << Describe();
    EXPECT_EQ(s.matchKind, 1);
    EXPECT_EQ(s.placement.index, 5);
}

// Here the double is spelled out as two positions, "qwwe", instead of being marked on one
// position. The window at the first w has to look past its twin: the next key is e with its 50,
// and the two w count as one among the keys left.
TEST_F(ClassifyStepTest, ASingleSectionDoubleTakesItsTwinAlong) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    LayRows({{Turn}, {Turn, {{'w', 40}, {'e', 50}}}, {Turn}, {PenUp}});
    SetWord("qwwe");
    // Reads the keys that SetWord has just stored and has to run before TakeAt, so that the window
    // knows of the pair.
    s.BuildDoublesFromText(s.letterKey, 4, false);
    ASSERT_EQ(s.doubleList.count, 1);
    TakeAt(1, 1);
    const ZVStepWindow& w = s.step;
    EXPECT_EQ(w.D0, 1) << Describe();
    EXPECT_EQ(w.k1, Key('e'));
    EXPECT_EQ(w.R1C, 50);
    EXPECT_EQ(w.keysLeft, 2);
    EXPECT_EQ(w.PassC, 0);
    s.secondSection = true;
}

}  // namespace
}  // namespace zorvo::test
