// The walk operations of the trace scorers: the double list, the back-track, the recovery, the
// skip tests, a suffix entry's totals, the classifier's row tests and the section bands.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/search/WalkFixture.h"

namespace zorvo::test {
namespace {

using WalkOperationsTest = WalkTest;

// GTEST_SKIP returns from the function it is expanded in, so this has to be a macro: inside a
// helper it would leave the helper and the test body would run on without its fixtures. MakeWalk
// also sets the starting state that the cases vary: a forward walk, a second section, level mode 2
// and a recovery allowance of 2.
#define ZORVO_NEED_WALK()                                            \
    if (!MakeWalk()) {                                               \
        GTEST_SKIP() << "this build generated no keyboard fixtures"; \
    }

using WalkSetup = std::function<void(ZVCSearchDB&)>;

// Copies the first count entries, so the -2 that closes a position list stays out of the result
// and the tests check it separately.
std::vector<int> Doubles(const ZVDoubleList& d, bool values) {
    std::vector<int> out;
    for (int i = 0; i < d.count; ++i) {
        out.push_back(values ? d.values[i] : d.positions[i]);
    }
    return out;
}

// A run becomes one double at the index of its first key, with the run length less one as its
// value. Positions count the unreduced keys: in 4 4 7 7 7 the second run stands at 2, the values 1
// and 2 add up to 3 extra letters, and 5 - 3 leaves 2 reduced keys.
TEST_F(WalkOperationsTest, RunsOfEqualKeysBecomeDoubles) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    const struct {
        const char* name;
        std::vector<uint8_t> keys;
        // A drop end of 2 makes the key at index 2 start afresh: 4 4 | 4 gives one double of value
        // 1, and the last key counts by itself, so two reduced keys remain.
        int dropEnd;  // -1 none
        std::vector<int> positions;
        std::vector<int> values;
        int extra;
        int reduced;
    } cases[] = {
        {"three equal keys: one double of two extra letters", {4, 4, 4}, -1, {0}, {2}, 2, 1},
        {"a drop ending inside the run splits it", {4, 4, 4}, 2, {0}, {1}, 1, 2},
        {"two runs", {4, 4, 7, 7, 7}, -1, {0, 2}, {1, 2}, 3, 2},
        {"no run", {4, 5, 6}, -1, {}, {}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count says whether there is a drop; the -1 is just the table's own mark for none.
        s.dropCount = c.dropEnd >= 0 ? 1 : 0;
        s.dropEnds[0] = int16_t(c.dropEnd);
        s.BuildDoublesFromText(c.keys.data(), int(c.keys.size()), true);
        EXPECT_EQ(Doubles(s.doubleList, false), c.positions);
        EXPECT_EQ(Doubles(s.doubleList, true), c.values);
        EXPECT_EQ(s.doubleList.extraLetters, c.extra);
        EXPECT_EQ(s.doubleList.reducedCount, c.reduced);
        // The entry after the last double holds -2, which for an empty list is entry 0.
        EXPECT_EQ(s.doubleList.positions[s.doubleList.count], -2);
    }
    s.dropCount = 0;
}

// The budget is the base plus one step for each listed double beyond the second. Twenty marks are
// cut to sixteen before that sum, so the result is 10 + 14 * 2.5 = 45 and not the 55 that twenty
// would give.
TEST_F(WalkOperationsTest, MarkedDoublesSetTheBudgetAndTheListHoldsSixteen) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    s.budgetBase = 10.0f;
    s.budgetPerDouble = 2.5f;
    const uint8_t keys[32] = {};
    const struct {
        const char* name;
        const char* marks;
        int count;
        float budget;
    } cases[] = {
        {"none", "0000", 0, 10.0f},
        {"two doubles leave the base", "1010", 2, 10.0f},
        {"three raise it by one step", "1012", 3, 12.5f},
        {"twenty: the list holds sixteen", "11111111111111111111", 16, 45.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t marks[32] = {};
        const int n = int(std::strlen(c.marks));
        for (int i = 0; i < n; ++i) {
            marks[i] = uint8_t(c.marks[i] - '0');
        }
        s.BuildDoublesFromMarks(keys, marks, n);
        EXPECT_EQ(s.doubleList.count, c.count);
        EXPECT_FLOAT_EQ(s.penaltyBudget, c.budget);
        // Doubles made from marks leave extraLetters at 0 whatever the marks say, unlike doubles
        // made from text, where the surplus keys of a run are counted there.
        EXPECT_EQ(s.doubleList.extraLetters, 0);
        // With the list full the closing -2 lands in entry 16, so the position array needs room
        // for one entry more than the sixteen doubles.
        EXPECT_EQ(s.doubleList.positions[c.count], -2);
    }
    // Each nonzero mark is carried over as the value of its double, and zero marks leave no entry:
    // 0 1 0 2 gives the values 1 and 2.
    uint8_t marks[4] = {0, 1, 0, 2};
    s.BuildDoublesFromMarks(keys, marks, 4);
    EXPECT_EQ(Doubles(s.doubleList, true), (std::vector<int>{1, 2}));
}

TEST_F(WalkOperationsTest, SeekAndShiftDoubles) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    // Writes the list by hand in the form the builders leave it: ascending positions, then -2. The
    // cursor is left as it was, so what the checks see of it comes from the call under test.
    auto set = [&](std::vector<int> positions) {
        s.doubleList.count = int16_t(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            s.doubleList.positions[i] = int16_t(positions[i]);
            s.doubleList.values[i] = 1;
        }
        s.doubleList.positions[positions.size()] = -2;
    };
    set({});
    s.SeekDouble(4);
    EXPECT_EQ(s.doubleList.cursor, 0) << "no doubles";
    set({2, 5});
    // The cursor is the index of the first double at or after the position. With doubles at 2 and
    // 5, position 3 gives 1, and anything past 5 gives 2, which is the count and so the entry
    // holding -2.
    const struct {
        int p;
        int cursor;
    } seeks[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {30, 2}};
    for (const auto& c : seeks) {
        s.SeekDouble(c.p);
        EXPECT_EQ(s.doubleList.cursor, c.cursor) << "position " << c.p;
    }

    // From doubles at 2, 5 and 8, dropping two keys at position 2 removes that double and gives 5
    // - 2 = 3 and 8 - 2 = 6. In a second section the same drop also removes the double, but the
    // later ones become 4 and 7. A drop position of -1 or a count of 0 changes no position.
    const struct {
        const char* name;
        bool secondSection;
        int a;
        int c;
        std::vector<int> after;
    } shifts[] = {
        {"two keys dropped at a double: it goes, later ones move back by two", false, 2, 2, {3, 6}},
        {"one key dropped: the double stays, later ones move back by one", false, 2, 1, {2, 4, 7}},
        {"a second section moves back by one whatever was dropped", true, 2, 2, {4, 7}},
        {"nothing dropped", false, 2, 0, {2, 5, 8}},
        {"no drop position", false, -1, 2, {2, 5, 8}},
    };
    for (const auto& c : shifts) {
        SCOPED_TRACE(c.name);
        s.secondSection = c.secondSection;
        set({2, 5, 8});
        s.ShiftDoubles(c.a, 4, c.c);
        EXPECT_EQ(Doubles(s.doubleList, false), c.after);
        // The shift also places the cursor for position 4, using the moved positions: {3, 6} has
        // one double below 4, so the cursor is 1, while {4, 7} has none and it is 0.
        EXPECT_EQ(s.doubleList.cursor,
                  int(std::count_if(c.after.begin(), c.after.end(), [](int x) { return x < 4; })));
    }
    s.secondSection = true;
}

// Skip codes 1 and 2 are found as a pass and code 3 as a swap. A swap is reported with the key
// position after it, a pass with the one before it: code 3 at position 2 gives the pair 2, 3, and
// code 1 there gives 2, 1.
TEST_F(WalkOperationsTest, FindSkippedDoubleTriesTheSkipsInOrder) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    const struct {
        const char* name;
        int p;
        const char* skips;
        int result;
        int swap;
        int first;
        int second;
    } cases[] = {
        {"a swap three back beats a pass two back", 4, "0310", 1, 1, 1, 2},
        {"a swap two back", 4, "0030", 1, 1, 2, 3},
        {"a pass two back", 4, "0010", 1, 0, 2, 1},
        {"a pass one back", 3, "0020", 1, 0, 2, 1},
        {"a swap one back", 3, "0030", 1, 1, 2, 3},
        {"a swap one back near the start", 2, "0300", 1, 1, 1, 2},
        {"a pass here", 1, "0100", 1, 0, 1, 0},
        {"a swap here", 1, "0300", 1, 1, 1, 2},
        {"no skip near", 4, "1000", 0, 0, -9, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetWord("qwer");
        for (int i = 0; i < 4; ++i) {
            // One digit is one key position's skip code. In the first case, at position 4, the
            // swap stands at 1 and the pass at 2, and the farther one is found.
            s.letterSkip[i] = int8_t(c.skips[i] - '0');
        }
        s.skippedKeyCount = 1;
        s.currentKeyPos = int16_t(c.p);
        // The value -9 cannot be a key position, so the case that finds nothing shows that the
        // recovery pair is left untouched.
        s.recoveryFirst = s.recoverySecond = -9;
        // Both flags start at -1 to show that they are written even when nothing is found, in
        // which case both become 0.
        int swap = -1;
        int pass = -1;
        EXPECT_EQ(s.FindSkippedDouble(&swap, &pass, 4), c.result);
        EXPECT_EQ(swap, c.swap);
        EXPECT_EQ(pass, c.result != 0 && c.swap == 0 ? 1 : 0);
        EXPECT_EQ(s.recoveryFirst, c.first);
        EXPECT_EQ(s.recoverySecond, c.second);
    }
    // Nothing is found while no skip is counted.
    s.skippedKeyCount = 0;
    s.currentKeyPos = 4;
    int swap = 0;
    int pass = 0;
    EXPECT_EQ(s.FindSkippedDouble(&swap, &pass, 4), 0);
}

TEST_F(WalkOperationsTest, SkippedLettersNextToASkip) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    // The mark 2 on w stands for two extra letters, so with its own letter w counts three; that is
    // the 3 and -3 expected below.
    SetWord("qwer", "0200");
    s.skippedKeyCount = 1;
    s.letterSkip[1] = 3;                      // w swapped with e
    EXPECT_EQ(s.SkippedLettersAt(2, 4), -3);  // e gives back w's letters
    EXPECT_EQ(s.SkippedLettersAt(1, 4), 3);   // w takes them
    // The key position r is two past the swap and not part of it, so nothing is moved there.
    EXPECT_EQ(s.SkippedLettersAt(3, 4), 0);
    // The skip code of w is still in place; a count of zero alone is enough to make the answer 0.
    s.skippedKeyCount = 0;
    EXPECT_EQ(s.SkippedLettersAt(2, 4), 0);
}

// The walk steps back over key positions until one has a matched point inside the trace, clears
// what the later positions had recorded, and resumes at the position after the sound one. Cost and
// row count are summed again from the positions kept.
TEST_F(WalkOperationsTest, BackTrackStopsAtTheFirstSoundPositionAndRestartsAfterItsRow) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    LayRows({{Turn}, {Turn}, {Turn}, {Turn}, {PenUp}});
    SetWord("qwer");
    // Five rows are laid on 24 trace points, 0 to 23, so 99 and 120 are out of range, while 1 and
    // 5 are the points of rows 0 and 1.
    const int16_t matched[] = {1, 5, 99, 120};  // the last two lie outside the trace
    for (int i = 0; i < 4; ++i) {
        points[i] = matched[i];
        s.letterRow[i] = int16_t(i);
        s.letterCost[i] = 0.25f * float(i + 1);
        s.letterRowCount[i] = int16_t(i + 1);
        s.letterSkipped[i] = 1;
    }
    s.currentKeyPos = 4;
    float sum = 0;
    int16_t count = 0;
    // Starting past the last key position, the back-track rejects positions 3 and 2 and stops at
    // 1, so the walk goes on from key position 2.
    EXPECT_EQ(s.BackTrack(0, points, &sum, &count), 0);
    EXPECT_EQ(s.currentKeyPos, 2) << Describe();
    EXPECT_EQ(s.currentRow, 2);  // one after key position 1's row
    EXPECT_EQ(s.rowCurrent, s.rows[2]);
    EXPECT_FLOAT_EQ(sum, 0.25f + 0.5f);
    EXPECT_EQ(count, 1 + 2);
    // A position given up must lose its row, cost, row count and skip mark together; anything left
    // behind would count again when the walk reaches that position a second time.
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(s.letterRow[i], -1);
        EXPECT_EQ(s.letterCost[i], 0.0f);
        EXPECT_EQ(s.letterRowCount[i], 0);
        EXPECT_EQ(s.letterSkipped[i], 0);
    }
    EXPECT_EQ(s.letterRow[1], 1);
    EXPECT_EQ(s.savedKey, Key('w'));
    // The committed index is the matched point of key position 1, the last one kept.
    EXPECT_EQ(s.committed.index, 5);

    // Nothing sound: back to the start.
    points[0] = -1;
    // One point is below the trace and the other above it, so both ends of the range test are
    // covered.
    points[1] = 99;
    s.currentKeyPos = 2;
    s.BackTrack(0, points, &sum, &count);
    EXPECT_EQ(s.currentKeyPos, 0);
    EXPECT_EQ(s.currentRow, 0);
    // With no key position kept there is no last key either, so the saved key becomes the value
    // one past the valid letter keys.
    EXPECT_EQ(s.savedKey, NoKey());
}

// One recovery: the word, the walk's position and kind, and what the recovery made of it.
struct RecoveryCase {
    const char* name;
    // Goes into highLevelMode: 0 allows no skips, 2 allows them.
    int mode;
    int kind;
    // Runs after the defaults are set, so it overrides them; nullptr keeps them as they are.
    WalkSetup setup;
    // 0 means nothing was recovered, which includes the stopped and rejected walks; 2 a key
    // position passed through, 3 a swap, 4 a key position dropped.
    int result;
    // The scorer calls the recovery must have made, as Calls() writes them; an empty text means
    // there were none.
    const char* calls;
    int kindAfter;
};

// Each case starts from the same half-walked word and changes as little as it can, so neighbouring
// cases show which value tips the decision. Besides the result, the recorded scorer calls and the
// match kind left behind are checked, since the same result can come with different ones.
TEST_F(WalkOperationsTest, RecoverKeyPositionOutcomes) {
    ZORVO_NEED_WALK();
    // The suffix entry "er" after the stem "qwe", its matched points counted from the word's
    // end: e is its position 1, r its position 0.
    ZVSuffix suffix;
    suffix.pathLength = 2;
    // Puts the walk just past the stem's last key position, with e shared by stem and suffix
    // entry. A drop of -1 means the suffix dropped nothing; here and after are the suffix's
    // matched points for e and r.
    auto atJunction = [&suffix](ZVCSearchDB& s, int drop, int here, int after) {
        suffix.dropCount = drop >= 0 ? 1 : 0;
        // The drop end is unsigned and cannot hold -1, so 0 is stored and the drop count tells
        // that it does not apply.
        suffix.dropEnds[0] = uint8_t(std::max(drop, 0));
        suffix.letterPoints[1] = int16_t(here);
        suffix.letterPoints[0] = int16_t(after);
        s.walkSuffix = &suffix;
        s.stemEnd = 2;
        s.currentKeyPos = 3;
        s.step.keysLeft = 2;
    };
    // Key position 2 (e) is taken with the next ones free to follow it; row 1 reaches e between
    // the matched points of q and w.
    auto follow = [](ZVCSearchDB& s) { s.currentKeyPos = 3; };
    const RecoveryCase cases[] = {
        {"no skips at this level: nothing", 0, 10, nullptr, 0, "", 10},
        {"no skips at this level, a rejecting kind: the key position before is dropped", 0, 12,
         nullptr, 4, "Group(1,1)", 12},
        {"the key after was passed through: swapped forward", 2, 10,
         [](ZVCSearchDB& s) { s.letterSkip[2] = 1; }, 3, "", 13},
        {"the key taken lies between the two before: passed through", 2, 10,
         [](ZVCSearchDB& s) {
             // Cutting the word to three keys makes e its last one, so no r is left to follow it.
             s.workingKeyCount = s.keysToMatch = 3;
             s.currentKeyPos = 3;
         },
         2, "", 10},
        {"a skip found near: undone, and the key dropped", 2, 10,
         [](ZVCSearchDB& s) {
             // The skip code and the count have to agree for the skip to be undone; here one swap
             // is recorded and one counted.
             s.skippedKeyCount = 1;
             s.letterSkip[1] = 3;
         },
         4, "Group(2,1)", 12},
        {"the recovery limit reached: stopped", 2, 10, [](ZVCSearchDB& s) { s.dropCount = 3; }, 0,
         "Stop", 10},
        {"the recovery limit reached in a reversed walk: rejected", 2, 10,
         [](ZVCSearchDB& s) {
             // A drop count of 3 is past the recovery allowance of 2 that MakeWalk sets. The same
             // state stops a forward walk but rejects the word in a reversed one.
             s.dropCount = 3;
             s.forwardWalk = 0;
         },
         0, "Reject(1)", 10},
        {"a skip code the counters do not hold cannot be undone", 2, 10,
         [](ZVCSearchDB& s) {
             // The code says a swap was made while the count is below zero, so there is nothing to
             // take back: the walk is stopped and the kind becomes 14.
             s.skippedKeyCount = -1;
             s.letterSkip[1] = 3;
         },
         0, "Stop", 14},
        // The key positions after the one passed may follow it: what lies between decides.
        {"the place between is the matched point of one before, no farther: swapped back", 2, 10,
         [this, follow](ZVCSearchDB& s) {
             follow(s);
             // Point 5 is the point of row 1, the place found for e, so q now sits on it. The
             // weight of 30 given to q does not exceed the 40 at which row 1 reaches e.
             points[0] = 5;
             s.letterWeight[0] = 30;
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         3, "", 13},
        {"a place on a row, the next key much nearer on this one: swapped back", 2, 10,
         [follow](ZVCSearchDB& s) {
             // Reach 10 against 40 is near enough for a swap; the next case differs only in having
             // 25, which is not.
             follow(s);
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         3, "", 13},
        {"a place on a row, the next key not much nearer: passed through", 2, 10,
         [follow](ZVCSearchDB& s) {
             follow(s);
             s.step.R0N1 = 40;
             s.step.R1C = 25;
         },
         2, "", 10},
        {"a place on a row, the key on nothing after this one: passed through", 2, 10,
         [follow](ZVCSearchDB& s) {
             // R0N1 stays 0, meaning no reach, so the near 10 has nothing to be compared with and
             // the key is passed instead of swapped.
             follow(s);
             s.step.R1C = 10;
         },
         2, "", 10},
        {"a place on a row on a tap-row step without the next key before: passed through", 2, 11,
         [follow](ZVCSearchDB& s) {
             follow(s);
             s.step.R0N1 = 40;
         },
         2, "", 11},
        {"no place between: swapped back", 2, 10,
         [this, follow](ZVCSearchDB& s) {
             // With q matched at 6, row 1's point 5 no longer lies between q and w at 9, so e has
             // no place there.
             follow(s);
             points[0] = 6;
         },
         3, "", 13},
        {"no place between and the key after passed through already: nothing", 2, 10,
         [this, follow](ZVCSearchDB& s) {
             follow(s);
             points[0] = 6;
             s.letterSkip[3] = 2;
         },
         0, "", 10},
        // At the junction with the suffix entry (e at the word's position 2 from its end).
        {"at the junction, the suffix's points elsewhere: swapped back as off it", 2, 10,
         [atJunction](ZVCSearchDB& s) {
             // Neither 20 nor 16 falls between the points of q and w, 1 and 9, so the outcome is
             // the one the same reaches give away from the junction.
             atJunction(s, -1, 20, 16);
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         3, "", 13},
        {"at the junction, the suffix dropped the key there: taken as a reject, passed", 2, 10,
         [atJunction](ZVCSearchDB& s) {
             // Position 1 from the word's end is e itself, so the suffix entry has dropped the
             // very key in question; the kind turns into 12 and the key is passed.
             atJunction(s, 1, 20, 16);
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         2, "", 12},
        {"at the junction, a drop of the stem moves the suffix's position back by one", 2, 10,
         [atJunction](ZVCSearchDB& s) {
             // One drop in the stem moves the suffix position looked at from 1 to 0. The suffix's
             // drop is therefore placed at 0 here, and the outcome equals that of the case before.
             atJunction(s, 0, 20, 16);
             s.dropCount = 1;
             s.dropEnds[0] = 2;
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         2, "", 12},
        {"at the junction, the suffix's point there lies between: nothing", 2, 10,
         [atJunction](ZVCSearchDB& s) {
             // Point 12 comes after w's 9 and before the suffix's next point 16, where the 20 of
             // the other junction cases does not.
             atJunction(s, -1, 12, 16);
             s.step.R0N1 = 40;
             s.step.R1C = 10;
         },
         0, "", 10},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        // Rows 0..4 with the trace's key positions q w e r placed at rows 0, 2, ...; the row
        // between q and w reaches e.
        LayRows({{Turn}, {Turn, {{'e', 40}}}, {Turn}, {Turn}, {PenUp}});
        // SetWord marks all points as unplaced and clears rows and skip codes, so it must come
        // before the loop that fills in the matched points.
        SetWord("qwer");
        // These are the points of rows 0, 2, 3 and 4. Row 1, at point 5, is left free between q
        // and w and is the one row that reaches e.
        const int16_t matched[] = {1, 9, 13, 17};
        for (int i = 0; i < 4; ++i) {
            points[i] = matched[i];
            s.letterRow[i] = int16_t(2 * i);
            s.letterWeight[i] = 0;
        }
        s.letterRow[0] = 0;
        s.walkSuffix = nullptr;
        s.forwardWalk = 1;
        s.stillMatching = 1;
        s.stopWalk = 0;
        s.dropCount = s.droppedKeyCount = 0;
        // SetWord clears the skip codes but not their counters, so a case that ended with a skip
        // would otherwise hand its count to the next one.
        s.skippedKeyCount = s.skippedListedCount = 0;
        s.scorerCallCount = 0;
        s.parameters.highLevelMode = int16_t(c.mode);
        s.currentKeyPos = 2;
        // An empty window means no key is reached anywhere; a case then names just the reaches its
        // decision depends on.
        s.step = ZVStepWindow();
        s.step.keysLeft = 1;
        s.matchKind = int16_t(c.kind);
        // An empty std::function throws when called, and the cases without a setup hold one.
        if (c.setup) {
            c.setup(s);
        }
        float sum = 0;
        int16_t count = 0;
        EXPECT_EQ(s.RecoverKeyPosition(points, 0, &sum, &count), c.result) << Describe();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(s.matchKind, c.kindAfter);
        // Passing a key leaves skip code 2 on it and one counted skip. These cases start at key
        // position 3, so the walk has gone back by one.
        if (c.result == 2) {
            EXPECT_EQ(s.skippedKeyCount, 1);
            EXPECT_EQ(s.letterSkip[2], 2);
            EXPECT_EQ(s.currentKeyPos, 2) << "the walk goes on from the key position passed";
        }
        // A swap is recorded as code 3 on key position 2, also where that position held code 1
        // before, as in the case swapped forward.
        if (c.result == 3) {
            EXPECT_EQ(s.letterSkip[2], 3);
        }
        // In mode 0 the key is dropped without a skip having been made, so there is none to undo.
        if (c.result == 4 && c.mode == 2) {
            EXPECT_EQ(s.skippedKeyCount, 0) << "the skip is undone";
            EXPECT_EQ(s.letterSkip[1], 0);
        }
    }
}

// The key judged is the one before the given position: at 2 it is w. In qwqr it stands between two
// equal keys, and with the mark 0100 it is doubled; both clear the pass flag while the result
// stays 1. Position 0 has no key before it.
TEST_F(WalkOperationsTest, PassThroughTests) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    const struct {
        const char* name;
        bool secondSection;
        const char* word;
        const char* marks;
        int p;
        int mode;
        int result;
        int pass;
        int follow;
        int change;
    } cases[] = {
        {"a single key between different ones may be passed", true, "qwer", "", 2, 2, 1, 1, 1, 1},
        {"its neighbours equal: not passed", true, "qwqr", "", 2, 2, 1, 0, 1, 1},
        {"a doubled key is not passed", true, "qwer", "0100", 2, 2, 1, 0, 1, 1},
        {"the level forbids skips", true, "qwer", "", 2, 0, 0, 0, 0, 0},
        {"the first key position", true, "qwer", "", 0, 2, 0, 0, 0, 0},
        {"one section: a key between different ones", false, "qwer", "", 2, 2, 1, 1, 1, 1},
        {"one section: a repeated key is no change", false, "qwwr", "", 2, 2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.secondSection = c.secondSection;
        s.parameters.highLevelMode = int16_t(c.mode);
        SetWord(c.word, c.marks);
        // Starting from -1 proves that the three flags are written even when the answer is 0.
        int pass = -1;
        int follow = -1;
        int change = -1;
        EXPECT_EQ(s.IsPassThrough(c.p, 4, &pass, &follow, &change), c.result);
        EXPECT_EQ(pass, c.pass);
        EXPECT_EQ(follow, c.follow);
        EXPECT_EQ(change, c.change);
    }
    s.secondSection = true;
}

// Adding a suffix entry's totals and removing them must be exact opposites, so that one stem's
// state can be used with one suffix after another.
TEST_F(WalkOperationsTest, SuffixTotalsComeOffAsTheyWentOn) {
    ZORVO_NEED_WALK();
    ZVCSearchDB& s = *search;
    ZVSuffix suffix;
    suffix.dropCount = 2;
    suffix.dropEnds[0] = 1;
    suffix.dropLengths[0] = 1;
    suffix.dropEnds[1] = 2;
    suffix.dropLengths[1] = 2;
    suffix.penaltyTotal = 1.5f;
    suffix.coveredDropCount = 1;
    suffix.skippedKeyCount = 1;
    suffix.skippedListedCount = 1;
    suffix.extraRowCount = 2;
    s.walkSuffix = &suffix;
    // Six key positions are the base from which the suffix's drop ends, counted from the word's
    // end, are turned into positions of the word.
    SetWord("qwerty");
    s.penaltyTotal = 0.75f;
    s.dropCount = 1;
    s.dropEnds[0] = 1;
    s.dropLengths[0] = 1;
    s.droppedKeyCount = 1;
    s.coveredDropCount = 0;
    s.skippedKeyCount = 1;
    s.skippedListedCount = 0;
    s.extraRowCount = 3;
    // The call returns the suffix's own penalty, 1.5, while the walk's total grows from 0.75 to
    // 2.25.
    EXPECT_FLOAT_EQ(s.AddSuffixTotals(), 1.5f);
    EXPECT_EQ(s.dropCount, 3);
    // Last drop first, at the working key count less its place in the suffix.
    EXPECT_EQ(s.dropEnds[1], 6 - 2);
    // Taking the suffix's drops in reverse keeps the joined list ascending: 1 from the stem, then
    // 6 - 2 = 4 and 6 - 1 = 5.
    EXPECT_EQ(s.dropEnds[2], 6 - 1);
    // The drop lengths are summed, not the drops: 1 in the stem and 1 + 2 in the suffix.
    EXPECT_EQ(s.droppedKeyCount, 4);
    EXPECT_FLOAT_EQ(s.penaltyTotal, 2.25f);
    EXPECT_EQ(s.skippedKeyCount, 2);
    EXPECT_EQ(s.extraRowCount, 5);
    s.RemoveSuffixTotals();
    EXPECT_EQ(s.dropCount, 1);
    EXPECT_EQ(s.droppedKeyCount, 1);
    EXPECT_FLOAT_EQ(s.penaltyTotal, 0.75f);
    EXPECT_EQ(s.coveredDropCount, 0);
    EXPECT_EQ(s.skippedKeyCount, 1);
    EXPECT_EQ(s.skippedListedCount, 0);
    EXPECT_EQ(s.extraRowCount, 3);
    // Neither adding nor removing the totals changes the working key count, which the drop
    // positions are measured against.
    EXPECT_EQ(s.workingKeyCount, 6);
    // Counters never go below 0.
    s.RemoveSuffixTotals();
    // A second removal would give 1 - 2 drops and 0.75 - 1.5 of penalty; both are held at 0.
    EXPECT_EQ(s.dropCount, 0);
    EXPECT_EQ(s.skippedListedCount, 0);
    EXPECT_FLOAT_EQ(s.penaltyTotal, 0.0f);
    s.walkSuffix = nullptr;
}

// Both questions are asked of the same window, so each case also shows that a state answering one
// with yes does not answer the other so.
TEST_F(WalkOperationsTest, CanSkipToExitAndHasNextReach) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        int kind;
        WalkSetup setup;
        bool exit;
        bool next;
    } cases[] = {
        {"a plain row", Turn, [](ZVCSearchDB& s) { s.step.R0N1 = 40; }, false, false},
        {"an exit row, the next row reaching both keys", Exit,
         [](ZVCSearchDB& s) {
             s.step.S0N = 30;
             s.step.R1N1 = 40;
         },
         true, false},
        {"an exit row, the next key nowhere", Exit, [](ZVCSearchDB& s) { s.step.R0N1 = 40; }, true,
         false},
        {"an exit row, the next key behind: not without a run", Exit,
         [](ZVCSearchDB& s) {
             // The next key has a segment point at 9, past the key's own at 3, and no reach later
             // on, which rules the exit out. In the next case a reach two rows on, R1N2, allows it
             // again.
             s.step.R0N1 = 40;
             s.step.S1P = 20;
             s.step.T1P = 9;
             s.step.T0P = 3;
         },
         false, false},
        {"an exit row, the key after next further on", Exit,
         [](ZVCSearchDB& s) {
             s.step.R0N1 = 40;
             s.step.S1P = 20;
             s.step.T1P = 9;
             s.step.R1N2 = 50;
         },
         true, false},
        {"a reversed walk never skips to an exit", Exit,
         [](ZVCSearchDB& s) {
             // The reach alone would allow the exit in a forward walk, as the case with the next
             // key nowhere shows; the direction is what forbids it.
             s.forwardWalk = 0;
             s.step.R0N1 = 40;
         },
         false, false},
        {"a tap row with the key on the next row", DoubleMember,
         [](ZVCSearchDB& s) {
             s.step.C1112 = 1;
             s.step.R0N1 = 40;
         },
         false, true},
        {"a tap row, the next row of kind 12, the key after it", Implied,
         [](ZVCSearchDB& s) {
             // The key's place two rows on counts here because the row between is marked as kind
             // 12.
             s.step.C1112 = 1;
             s.step.N1K1112 = 1;
             s.step.S0NN = 40;
         },
         false, true},
        {"a tap row, nothing further", Implied, [](ZVCSearchDB& s) { s.step.C1112 = 1; }, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        // Set again for each case, since the reversed one clears it.
        s.forwardWalk = 1;
        LayRows({{Turn}, {c.kind}, {Turn}, {PenUp}});
        SetWord("qwe");
        s.currentRow = 1;
        s.SetRowWindow();
        // The window is emptied after the row is set and before the setup runs, so the reaches
        // come from the case alone. The pointer to the next row has to be put back by hand.
        s.step = ZVStepWindow();
        s.step.next1 = s.rows[2];
        c.setup(s);
        EXPECT_EQ(s.CanSkipToExit(), c.exit) << Describe();
        EXPECT_EQ(s.HasNextReach(), c.next) << Describe();
    }
    search->forwardWalk = 1;
}

// The bands lie inside the gaps between neighbouring section values. For 0 to 100, band 1 is at
// three quarters, 75, and band 9 at one quarter, 25; bands 6 and 14 do the same from 500 to 600.
// Band 15 breaks the pattern with 637, halfway between 600 and band 7's 675, rounded down.
TEST_F(WalkOperationsTest, SectionBandsFromTheSectionValues) {
    ZORVO_NEED_WALK();
    static const uint16_t bounds[8] = {0, 100, 200, 300, 400, 500, 600, 700};
    BindLanguage(TinyLanguage(bounds));
    ZVCSearchDB& s = *search;
    // The bands are derived from the bound language's section values, so the language has to be
    // bound first.
    s.BuildSectionBands();
    const struct {
        int index;
        int value;
    } bands[] = {{0, 0}, {1, 75}, {9, 25}, {6, 575}, {7, 675}, {14, 525}, {15, 637}, {8, 0}};
    for (const auto& b : bands) {
        EXPECT_EQ(s.sectionBands[b.index], b.value) << "B[" << b.index << "]";
    }
    // There are eight section values, 0 to 7; an index past them yields 0.
    EXPECT_EQ(dbm->GetSectionValue(8, 0), 0) << "an index above 7";
}

// The answer tells whether the row was decided here. When it was not, the kind handed back is the
// walk's current match kind, 9, so the caller can go on with it.
TEST_F(WalkOperationsTest, ClassifyDoubleRowWhenTheRowReachesTheNextKey) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        WalkSetup setup;
        bool answer;
        int kind;
    } cases[] = {
        {"the next key not on the row", [](ZVCSearchDB&) {}, false, 9},
        {"the next key nearer two rows on: not here",
         [](ZVCSearchDB& s) {
             s.step.R1C = 40;
             s.step.R0N1 = 40;
             s.step.R1N2 = 50;
         },
         true, 0},
        {"the end row without a segment: reject",
         [](ZVCSearchDB& s) {
             // On the end row a segment decides: without one the key is rejected with kind 12, and
             // with one it gets kind 7 if doubled and 2 if not.
             s.step.R1C = 40;
             s.step.EndC = 1;
         },
         true, 12},
        {"the end row with a segment, the key doubled: 7",
         [](ZVCSearchDB& s) {
             s.step.R1C = 40;
             s.step.EndC = 1;
             s.step.S0P = 30;
             s.step.D0 = 1;
         },
         true, 7},
        {"the end row with a segment: 2",
         [](ZVCSearchDB& s) {
             s.step.R1C = 40;
             s.step.EndC = 1;
             s.step.S0P = 30;
         },
         true, 2},
        {"at the top level the key may wait for the next row: 10",
         [](ZVCSearchDB& s) {
             // This window and the next are alike except for the pass level: 1000 lets the key
             // wait and 500 does not.
             s.step.R1C = 40;
             s.step.R0N1 = 40;
             s.step.keysLeft = 3;
             s.parameters.currentPassLevel = 1000;
         },
         true, 10},
        {"below it, not",
         [](ZVCSearchDB& s) {
             s.step.R1C = 40;
             s.step.R0N1 = 40;
             s.step.keysLeft = 3;
             s.parameters.currentPassLevel = 500;
         },
         false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        LayRows({{Turn}, {Turn}, {Turn}, {PenUp}});
        SetWord("qwe");
        s.currentRow = 1;
        s.SetRowWindow();
        s.step = ZVStepWindow();
        s.step.k0 = uint8_t(Key('w'));
        s.step.k1 = uint8_t(Key('e'));
        s.matchKind = 9;
        c.setup(s);
        // Starting at -1 shows that the kind is written in the undecided cases too.
        int16_t kind = -1;
        EXPECT_EQ(s.ClassifyDoubleRow(&kind), c.answer) << Describe();
        EXPECT_EQ(kind, c.kind);
    }
}

// The run value of the key's row bounds the skip: 2 at row 1 allows rows 2 and 3. Each of them
// must also reach the key, so when row 3 does not reach w the skip ends after row 2.
TEST_F(WalkOperationsTest, ADoubledKeySkipsTheRowsOfItsRun) {
    ZORVO_NEED_WALK();
    const struct {
        const char* name;
        std::vector<RowSpec> rows;
        int answer;
        int skipped;
    } cases[] = {
        {"a run of three rows: two skipped",
         {{Turn}, {Turn, {{'w', 40}}, 2}, {Turn, {{'w', 40}}, 1}, {Turn, {{'w', 40}}, 1}, {PenUp}},
         1,
         2},
        {"the run broken after one row",
         {{Turn}, {Turn, {{'w', 40}}, 2}, {Turn, {{'w', 40}}, 1}, {Turn, {}, 1}, {PenUp}},
         1,
         1},
        {"the row has no run",
         {{Turn}, {Turn, {{'w', 40}}}, {Turn, {{'w', 40}}, 1}, {PenUp}},
         0,
         0},
        {"the next row does not reach the key",
         {{Turn}, {Turn, {{'w', 40}}, 2}, {Turn}, {PenUp}},
         0,
         0},
        {"a partner run",
         {{Turn}, {Turn, {{'w', 40}}, 1, 3}, {Turn, {{'w', 40}}, 1, 3}, {PenUp}},
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        LayRows(c.rows);
        SetWord("qwe", "010");
        // Taking the position reads both the rows and the word, so it comes after they are laid
        // out.
        TakeAt(1, 1);
        EXPECT_EQ(s.LookAheadRowSkip(0), c.answer) << Describe();
        // Where the answer is 0 the skip count must be 0 as well, so a refused skip leaves no rows
        // to jump.
        EXPECT_EQ(s.rowSkipCount, c.skipped);
    }
}

// The doubled key w at row 1 with the keys after it: where they lie in the span of its run and
// beyond it decides where the skip ends.
TEST_F(WalkOperationsTest, TheKeysAfterADoubledKeyBoundItsRowSkip) {
    ZORVO_NEED_WALK();
    const KeyAt w{'w', 40};
    const KeyAt e{'e', 40};
    // A smaller reach is nearer: at 30 the e beats w's 40 on a row holding both, while the plain e
    // above only ties with it.
    const KeyAt nearE{'e', 30};
    const KeyAt r{'r', 40};
    // A closing row that reaches no key. The two clipped cases leave it out, so that a run of 3
    // from row 1 would end at row 4 while the last row is 3.
    const RowSpec end{PenUp};
    // In the first case w's run spans rows 1 to 3 and e is nearer on row 3, so w gives that row up
    // and skips one. A doubled e needs two rows of its own: once rows 4 and 5 reach it, w keeps
    // its whole run and skips two.
    const struct {
        const char* name;
        const char* word;
        const char* marks;
        // Row 0 reaches nothing and w is taken at row 1, whose run value sets how far the span
        // goes.
        std::vector<RowSpec> rows;
        int answer;
        // Counted from row 1, so the doubled key ends at row 1 plus this number.
        int skipped;
    } cases[] = {
        {"the next key doubled in the span, nowhere beyond: the skip stops before its row",
         "qwe",
         "011",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}, end},
         1,
         1},
        {"the next key doubled, also on two rows beyond: the key's own run decides",
         "qwe",
         "011",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {e}, 1},
          {Turn, {e}, 1},
          end},
         1,
         2},
        {"the next key doubled, beyond only on a segment: the skip still stops before its row",
         "qwe",
         "011",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {{'e', 0, 30}}, 1},
          end},
         1,
         1},
        {"no double after it, the next key on a segment beyond: the key's run",
         "qwe",
         "010",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {{'e', 0, 30}}, 1},
          end},
         1,
         2},
        {"one row beyond, a longer span with the next key on two rows: before them",
         "qwe",
         "011",
         {{Turn},
          {Turn, {w}, 3},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {e}, 1},
          end},
         1,
         1},
        {"one row beyond, a longer span with the next key on one row: the key's run",
         "qwe",
         "011",
         {{Turn},
          {Turn, {w}, 3},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {w}, 1},
          {Turn, {e}, 1},
          end},
         1,
         3},
        {"a short span, the next key beyond before the key after it: the key's run",
         "qwer",
         "0110",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {e}, 1},
          {Turn, {r}, 1},
          end},
         1,
         2},
        {"a short span, the key after next in it and not beyond: before the next key",
         "qwer",
         "0110",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w, {'r', 50}}, 1},
          {Turn, {w, nearE}, 1},
          {Turn, {e}, 1},
          end},
         1,
         1},
        {"a short span, the key after next nowhere: the key's run",
         "qwer",
         "0110",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}, {Turn, {e}, 1}, end},
         1,
         2},
        {"the next key reached before the key's own row: no skip",
         "qwe",
         "011",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w, nearE}, 1}, {Turn, {w}, 1}, end},
         0,
         0},
        {"the key after next doubled and nearer in the span: before it",
         "qwer",
         "0101",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w}, 1}, {Turn, {w, {'r', 30}}, 1}, end},
         1,
         1},
        {"the key after next doubled, also on two rows beyond: the key's run",
         "qwer",
         "0101",
         {{Turn},
          {Turn, {w}, 2},
          {Turn, {w}, 1},
          {Turn, {w, {'r', 30}}, 1},
          {Turn, {r}, 1},
          {Turn, {r}, 1},
          end},
         1,
         2},
        {"no double after it, the next key in the span only: before its row",
         "qwe",
         "010",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}, end},
         1,
         1},
        {"no double after it, the next key beyond as well: the key's run",
         "qwe",
         "010",
         {{Turn}, {Turn, {w}, 2}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}, {Turn, {e}, 1}, end},
         1,
         2},
        {"the span clipped at the last row, the next key doubled: before its row",
         "qwe",
         "011",
         {{Turn}, {Turn, {w}, 3}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}},
         1,
         1},
        {"the span clipped, the next key not doubled: the key's run",
         "qwe",
         "010",
         {{Turn}, {Turn, {w}, 3}, {Turn, {w}, 1}, {Turn, {w, nearE}, 1}},
         1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB& s = *search;
        LayRows(c.rows);
        // The marks decide which rule applies: in 011 the next key is doubled too, in 0101 the one
        // after it, and in 010 there is no further double.
        SetWord(c.word, c.marks);
        TakeAt(1, 1);
        EXPECT_EQ(s.LookAheadRowSkip(0), c.answer) << Describe();
        EXPECT_EQ(s.rowSkipCount, c.skipped) << Describe();
    }
}

}  // namespace
}  // namespace zorvo::test
