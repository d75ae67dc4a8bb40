/*
 * Drives whole traces through InsertRow and checks which rows survive, how they merge and what is
 * posted at the end. A test scripts points into the analyzer, inserts rows that refer to them by
 * index, and finishes with a pen-up or a tap. An accepted pen-up runs the search inside the
 * InsertRow call and empties the table, so the final rows are read from the copies the recording
 * search took, not from the table. Results are then checked as events in the fake bridge, where
 * the order of posting matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/trace/IPTableFixture.h"
#include "runtime/KeyCodes.h"
#include "statemachine/StateMachine.h"

namespace zorvo::test {
namespace {

using IPTableUpdateTest = IPTableTest;
using IPTableSearchTest = IPTableTest;

constexpr int kWindowRepaintEvent = 160;

// The events of a finished trace. Candidate and timing events carry a pointer that the receiver
// must free; the key event uses its pointer field for a packed number, which must not be freed.
constexpr int kKeyEvent = 101;
constexpr int kCandidatesEvent = 102;
constexpr int kTapTimingEvent = 103;

ZVStateMachine& Machine() {
    return *ZVStateMachine::GetInstance();
}

// The key code fills the low byte and the layer the bits above it: 0x41 on layer 4 is 0x41 | 0x400
// = 0x441. Going through 32 unsigned bits keeps a negative code from spreading into the upper half
// of a 64-bit pointer.
uintptr_t Packed(int keyCode, int layer) {
    return static_cast<uintptr_t>(static_cast<uint32_t>(keyCode | layer << 8));
}

// A new trace on the same table and analyzer.
void NewTrace(ZVCIPTable& table, ScriptAnalyzer& analyzer) {
    // StartSearch(0) takes back the mark that a search has run, which would otherwise carry over
    // from the trace before. After the reset, point indexes begin at 0 again, while the script's
    // clock runs on, so times still increase from one trace to the next.
    table.StartSearch(0);
    table.Clear();
    analyzer.ResetTrace();
}

TEST_F(IPTableUpdateTest, RowsNearThePenDownAreDroppedOrMerged) {
    const struct {
        const char* name;
        int type;
        int index;  // on a stroke of points 2 units apart from (12, 20)
        int result;
        int rows;
        int penDownX;
    } cases[] = {
        {"a pause within 18 and 3 points later is dropped", Pause, 3, -1, 1, 12},
        {"a turn there is merged into the pen-down", Turn, 3, -1, 1, (12 + 18 + 1) / 2},
        {"a pause 4 points later stays", Pause, 4, 0, 2, 12},
        {"a turn 24 units away stays", Turn, 12, 0, 2, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewTrace(*table, *analyzer);
        analyzer->AddPath({{12, 20}, {60, 20}}, 2);
        // With points 2 units apart, index 3 is 6 units from the pen-down and index 4 is 8, so the
        // pause at 4 stays because of its point count, not its distance. The merged turn moves the
        // pen-down to the rounded middle of 12 and 18, (12 + 18 + 1) / 2 = 15.
        ASSERT_EQ(Insert(PenDown, 0), 0);
        EXPECT_EQ(Insert(c.type, c.index), c.result);
        EXPECT_EQ(table->GetIPTableSize(), c.rows) << table->Dump();
        EXPECT_EQ(Row(0)->point.x, c.penDownX);
        if (c.type == Turn && c.result == -1) {
            // A row starts with a merge count of 1, so one merge gives 2, and the pen-down's range
            // now reaches to the turn's point.
            EXPECT_EQ(Row(0)->mergeCount, 2);
            EXPECT_EQ(Row(0)->endIndex, c.index);
        }
    }
}

TEST_F(IPTableUpdateTest, APenUpNearATurnTakesItOver) {
    const struct {
        const char* name;
        int gap;  // points between the turn and the pen-up, 2 units each
        std::vector<int> types;
        float turnWeightFactor;
    } cases[] = {
        {"within 18 and 3 points: the turn becomes the pen-up", 3, {PenDown, PenUp}, 0},
        {"4 points: the turn is weakened", 4, {PenDown, WeakTurn, PenUp}, 0.33f},
        {"6 points: both stay", 6, {PenDown, Turn, PenUp}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewTrace(*table, *analyzer);
        // Emptied so that a case whose pen-up starts no search fails instead of passing on the
        // rows of the case before.
        search->beforePrepare.clear();
        analyzer->AddPath({{12, 20}, {120, 20}}, 2);
        ASSERT_EQ(Insert(PenDown, 0), 0);
        ASSERT_EQ(Insert(Turn, 20), 0);
        // Read now because inserting the pen-up hands the rows to the search, after which the
        // table no longer has a row 1.
        const float turnWeight = Row(1)->weight;
        ZVCIPTableRow* up =
            table->CreateRow(analyzer->CopyPoint(20 + c.gap), PenUp, table->GetIPTableSize(),
                             analyzer->TimeOf(20 + c.gap), 20 + c.gap, 20 + c.gap, 6, true);
        up->box[0] = 12;
        // The box has to be filled in before InsertRow, since the search runs inside that call.
        // Its values must reach the last row even when the turn is what turns into the pen-up.
        up->box[1] = 120;
        up->box[2] = 18;
        up->box[3] = 22;
        table->InsertRow(up);
        std::vector<int> types;
        for (const ZVCIPTableRow& row : search->beforePrepare) {
            types.push_back(row.m_IPType);
        }
        EXPECT_EQ(types, c.types) << search->dump;
        ASSERT_EQ(search->beforePrepare.size(), c.types.size());
        const ZVCIPTableRow& end = search->beforePrepare.back();
        EXPECT_EQ(end.weight, 5.0f);
        EXPECT_EQ(end.matchBits, 0x33);
        EXPECT_EQ(end.box[1], 120);
        if (c.types.size() == 3) {
            EXPECT_FLOAT_EQ(search->beforePrepare[1].weight, turnWeight * c.turnWeightFactor);
        }
    }
    EXPECT_EQ(search->searches, 3);
}

TEST_F(IPTableUpdateTest, TheSixtyNinthTurnIsRefusedAndThePenUpStillTaken) {
    // Rows 3 points apart, 18 units apart on lines 20 units apart: none merges with another,
    // and no two turns lie within two thirds of a key across.
    for (int i = 0; i < 3 * 72; ++i) {
        // Thirty points to a line, 6 units apart, make 216 points. Turns start at point 6, which
        // is 36 units from the pen-down and so too far to merge with it.
        analyzer->AddPoint(10 + i % 30 * 6, 20 + i / 30 * 20);
    }
    ASSERT_EQ(Insert(PenDown, 0), 0);
    for (int row = 1; row <= ZVCIPTable::kMaxRows; ++row) {
        ASSERT_EQ(Insert(Turn, 3 * row + 3), 0) << row << "\n" << table->Dump();
    }
    ASSERT_EQ(table->GetIPTableSize(), 68);
    EXPECT_FALSE(analyzer->IsTraceAborted());
    // A full table refuses the turn, marks the trace as aborted and sets the overflow state in the
    // state machine. The pause after it is refused as well, and neither starts a search.
    EXPECT_EQ(Insert(Turn, 3 * 69 + 3), -1);
    EXPECT_EQ(table->GetIPTableSize(), 68);
    EXPECT_TRUE(analyzer->IsTraceAborted());
    EXPECT_EQ(Machine().GetTraceOverflow(), 1);
    EXPECT_EQ(Insert(Pause, 3 * 70 + 3), -1);
    EXPECT_EQ(search->searches, 0);

    // The pen-up is exempt from the limit, because without it the trace would never reach the
    // search. It becomes row 69, on the last scripted point, 215.
    EXPECT_EQ(Insert(PenUp, 3 * 71 + 2), 0);
    EXPECT_EQ(search->searches, 1);
    EXPECT_EQ(search->handed.size(), 69u);
    EXPECT_EQ(search->handed.back().m_IPType, PenUp);
}

TEST_F(IPTableUpdateTest, APenUpAfterAnExitMakesTheExitTheTraceEnd) {
    // Up from (60, 30) and out over the top edge.
    const std::vector<int> at = analyzer->AddPath({{60, 30}, {60, -30}});
    ASSERT_EQ(analyzer->CopyPoint(6).y, 0);
    // Points lie 5 units apart, so the exit at index 6 is on the top edge, y = 0. The turn at
    // index 9 is at y = -15, outside, and the stroke ends at index 12.
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(Exit, 6), 0);
    EXPECT_EQ(table->GetExitGaps().count, 1);
    EXPECT_TRUE(table->GetStraightExit());
    // Outside, a turn is dropped.
    EXPECT_EQ(Insert(Turn, 9), -1);
    ZVCIPTableRow* up = table->CreateRow(analyzer->CopyPoint(at[1]), PenUp, table->GetIPTableSize(),
                                         analyzer->TimeOf(at[1]), at[1], at[1], 6, true);
    up->box[0] = 58;
    up->box[1] = 62;
    up->box[2] = -30;
    up->box[3] = 30;
    // The result is -1 because the pen-up gets no row of its own, yet the trace is finished: the
    // exit row takes its role and the search runs within this call.
    EXPECT_EQ(table->InsertRow(up), -1);

    ASSERT_EQ(search->searches, 1);
    ASSERT_EQ(search->beforePrepare.size(), 2u) << search->dump;
    const ZVCIPTableRow& end = search->beforePrepare[1];
    EXPECT_EQ(end.m_IPType, MergedPenUp);
    EXPECT_EQ(end.weight, 0.75f);
    EXPECT_EQ(end.weight2, 0.0f);
    EXPECT_EQ(end.matchBits, 0);
    EXPECT_EQ(end.endIndex, end.startIndex);
    // The right side comes over from the pen-up's box, but its top of -30 is cut to 0, the edge of
    // the keyboard.
    EXPECT_EQ(end.box[1], 62);
    EXPECT_EQ(end.box[2], 0);
    EXPECT_EQ(EventsWithId(kKeyEvent).size(), 1u);
}

TEST_F(IPTableUpdateTest, ARowPlacedBeforeLaterRowsKeepsTheirExitRowIndex) {
    // Out over the top edge, back in, then along the keys.
    const std::vector<int> at = analyzer->AddPath({{60, 30}, {60, -30}, {90, 30}, {200, 30}});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(Exit, 6), 0);
    // Walks from the outermost point to the first one back inside. The path steps from y = -3 to y
    // = 2 there, so the entry is point 19.
    int entry = at[1];
    while (analyzer->CopyPoint(entry).y < 0) {
        ++entry;
    }
    ASSERT_EQ(Insert(Entry, entry), 0);
    const int exitIndex = Row(1)->m_IPIndex;
    ASSERT_EQ(Row(2)->exitRowIndex, exitIndex) << table->Dump();
    ASSERT_EQ(Insert(Turn, at[3] - 4), 0);
    // A pause reported late lies between the entry and the turn.
    ASSERT_EQ(Insert(Pause, at[2] + 8, false), 0);
    ASSERT_EQ(Types(), (std::vector<int>{PenDown, Exit, Entry, Pause, Turn})) << table->Dump();
    EXPECT_EQ(Row(3)->exitRowIndex, exitIndex);
    EXPECT_EQ(Row(4)->exitRowIndex, exitIndex) << table->Dump();
}

TEST_F(IPTableUpdateTest, APenUpThatJoinsTheLastDoubleBecomesAMergedPenUp) {
    // To e, a small circle on it, and a little further.
    analyzer->AddPath({{12, 20}, {60, 20}});
    // These four points get indexes 11 to 14 and end where the circle began, at point 10. The
    // double below spans exactly 10 to 14, and the stroke ends two points later, at 16.
    for (const ZVPoint& p : {ZVPoint(62, 21), ZVPoint(60, 22), ZVPoint(58, 21), ZVPoint(60, 20)}) {
        analyzer->AddPoint(p.x, p.y);
    }
    const int end = analyzer->AddPath({{64, 20}}, 2).back();
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ZVCIPTableRow* gesture = table->AcquireRow(ZVPoint(60, 21), DoubleLetter, 0, 0, 10, 14, 3);
    ASSERT_EQ(table->AddDoubleRow(gesture), 0);
    // Point 12 lies inside the double's range, so the turn becomes a member and takes over the
    // double's group and point. The double must be added first for the turn to find it.
    ASSERT_EQ(Insert(Turn, 12), 0);
    EXPECT_EQ(Row(1)->groupId, 1);
    EXPECT_EQ(Row(1)->doublePoint, ZVPoint(60, 21));
    ASSERT_LE(end - 12, 5);
    ASSERT_EQ(Insert(PenUp, end), 0);

    ASSERT_EQ(search->searches, 1);
    ASSERT_EQ(search->beforePrepare.size(), 3u) << search->dump;
    // The pen-up is 4 points after the turn and joins the same double, so the turn is kept as its
    // own row. Both weights are cut to 0.67 of their value, 5.0 to 3.35 and 1.6 to 1.072, and the
    // gesture range is copied from the double.
    const ZVCIPTableRow& merged = search->beforePrepare[2];
    EXPECT_EQ(merged.m_IPType, MergedPenUp);
    EXPECT_FLOAT_EQ(merged.weight, 5.0f * 0.67f);
    EXPECT_FLOAT_EQ(merged.weight2, 1.6f * 0.67f);
    EXPECT_EQ(merged.groupId, 1);
    EXPECT_EQ(merged.gestureIn, 10);
    EXPECT_EQ(merged.gestureOut, 14);
    ASSERT_EQ(search->handedDoubles.size(), 1u);
    EXPECT_EQ(search->handedDoubles[0].firstMember, 1);
    EXPECT_EQ(search->handedDoubles[0].lastMember, 2);
    EXPECT_EQ(search->handedDoubles[0].memberCount, 2);
}

TEST_F(IPTableUpdateTest, AStretchWithExtremesButNoCornerGetsOneImpliedRow) {
    // Up to the right, a sharp bend at (95, 22), then down and back to the left: the lines into
    // the first extreme and out of the last are parallel, so no corner is accepted.
    const std::vector<int> at =
        analyzer->AddPath({{20, 60}, {60, 20}, {95, 22}, {100, 60}, {60, 100}}, 5);
    ASSERT_EQ(Insert(PenDown, 0), 0);
    // The corners are at points 0, 11, 18, 26 and 37. The implied row is made while this turn is
    // inserted and goes in before it, on the bend at point 18, which is more than a fifth of the
    // stretch from either end.
    ASSERT_EQ(Insert(Turn, at[4]), 0);
    const std::vector<int> types = Types();
    ASSERT_EQ(types, (std::vector<int>{PenDown, Implied, Turn})) << table->Dump();
    const ZVCIPTableRow* implied = Row(1);
    EXPECT_EQ(implied->startIndex, at[2]) << table->Dump();
    EXPECT_EQ(implied->source, 201);
    EXPECT_EQ(implied->point, analyzer->CopyPoint(at[2]));
    // Its distances wait for the search: none on the analyzer.
    EXPECT_EQ(implied->keyDistance[kT], 0);
}

TEST_F(IPTableUpdateTest, AnImpliedRowNearTheStretchEndGoesToTheMiddle) {
    // The same shape, its sharpest bend (a right angle at (20, 30)) within a fifth of the
    // stretch from the pen-down.
    const std::vector<int> at =
        analyzer->AddPath({{20, 60}, {20, 30}, {60, 30}, {95, 50}, {100, 70}, {60, 100}}, 5);
    ASSERT_EQ(Insert(PenDown, 0), 0);
    // The right angle is point 6 of a stretch of 36, and a fifth of that is 36 / 5 = 7, so it is
    // too close to the pen-down. The implied row goes to point 18 instead.
    ASSERT_EQ(Insert(Turn, at[5]), 0);
    ASSERT_EQ(Types(), (std::vector<int>{PenDown, Implied, Turn})) << table->Dump();
    ASSERT_LE(at[1], at[5] / 5);
    EXPECT_EQ(Row(1)->startIndex, at[5] / 2) << table->Dump();
    EXPECT_EQ(Row(1)->source, 201);

    // Without any extreme: none.
    NewTrace(*table, *analyzer);
    const std::vector<int> straight = analyzer->AddPath({{20, 20}, {200, 20}}, 5);
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(Turn, straight[1]), 0);
    EXPECT_EQ(Types(), (std::vector<int>{PenDown, Turn}));
}

TEST_F(IPTableSearchTest, TheSearchRunsOncePerTraceAndPostsTheKeyCodeAndLayer) {
    for (int trace = 1; trace <= 2; ++trace) {
        SCOPED_TRACE(trace);
        // Without this the second pass would find the search already marked as started, and the
        // count would not follow the trace number.
        NewTrace(*table, *analyzer);
        FreeResultEvents();
        analyzer->AddPath({Centre(kQ), Centre(kE)});
        ASSERT_EQ(Insert(PenDown, 0), 0);
        ASSERT_EQ(Insert(PenUp, analyzer->GetPointCount() - 1), 0);
        EXPECT_EQ(search->searches, trace);
        EXPECT_TRUE(table->IsSearchStarted());
        // Taken over: the table is empty, and the search holds this trace's points.
        EXPECT_EQ(table->GetIPTableSize(), 0);
        EXPECT_EQ(search->GetPointCount(), 11);
        EXPECT_EQ(search->handed.size(), 2u);
        std::vector<int> ids;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            ids.push_back(event.id);
        }
        // Candidates go out before the key event, and a receiver may depend on that order. The key
        // event then has 255, the value of a row's key after a reset, since the trace as a whole
        // names no single key.
        EXPECT_EQ(ids, (std::vector<int>{kCandidatesEvent, kKeyEvent}));
        const FakeBridge::Event key = EventsWithId(kKeyEvent).at(0);
        EXPECT_EQ(key.value, 255);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(key.pointer), Packed(GetSpecialKeyCode(0), 4));
    }
    // The rows came back to the pool.
    EXPECT_EQ(table->GetSpareRowCount(), 2);
    // Returns its argument and clears the mark, which is what lets the next trace search.
    EXPECT_EQ(table->StartSearch(0), 0);
    EXPECT_FALSE(table->IsSearchStarted());
}

TEST_F(IPTableSearchTest, ATapPostsItsKeyAndTimingWithoutASearch) {
    analyzer->AddPoint(Centre(kS).x + 1, Centre(kS).y);
    ZVCIPTableRow* tap = table->CreateRow(analyzer->CopyPoint(0), Tap, 0, 4321, 0, 0, 4, false);
    tap->tapTiming[0] = 7;
    tap->tapTiming[1] = 8;
    tap->tapTiming[2] = 9;
    // A tap is complete in itself, so inserting it posts its events at once. The timing goes
    // first, and as the receiver frees it, it has to be a separate block from the array inside the
    // row.
    ASSERT_EQ(table->InsertRow(tap), 0);
    EXPECT_EQ(search->searches, 0);
    // The keyboard window's repaint requests (160) aside.
    std::vector<int> ids;
    std::vector<FakeBridge::Event> events;
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        if (event.id != kWindowRepaintEvent) {
            ids.push_back(event.id);
            events.push_back(event);
        }
    }
    ASSERT_EQ(ids, (std::vector<int>{kTapTimingEvent, kKeyEvent}));
    const auto* timing = static_cast<const EngineSearchResult*>(events[0].pointer);
    EXPECT_EQ(timing->values[0], 7);
    EXPECT_EQ(timing->values[2], 9);
    EXPECT_NE(static_cast<const void*>(timing),
              static_cast<const void*>(tap->tapTiming));  // a copy
    const FakeBridge::Event key = events[1];
    EXPECT_EQ(key.value, kS);
    // A tap is packed with layer 0, while a searched trace is packed with layer 4.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(key.pointer), Packed(GetSpecialKeyCode(0), 0));
}

TEST_F(IPTableSearchTest, ATraceOnTheEditKeyboardPostsTheEditValue) {
    // On this layer the pen-up skips the search and the candidates and posts one fixed value,
    // though the key code and layer 4 are packed as for a searched trace. The layer lives in the
    // shared state machine and not in the table, so it is set back at the end.
    Machine().SetKeyboardLayer(ZVStateMachine::kEditLayer);
    analyzer->AddPath({Centre(kQ), Centre(kE)});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(PenUp, analyzer->GetPointCount() - 1), 0);
    EXPECT_EQ(search->searches, 0);
    const std::vector<FakeBridge::Event> keys = EventsWithId(kKeyEvent);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value, 2989);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(keys[0].pointer), Packed(GetSpecialKeyCode(0), 4));
    EXPECT_TRUE(EventsWithId(kCandidatesEvent).empty());
    Machine().SetKeyboardLayer(ZVStateMachine::kLetterLayer);
}

TEST_F(IPTableSearchTest, WithTheAnalyzerStoppedNothingIsPosted) {
    analyzer->AddPath({Centre(kQ), Centre(kE)});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    // Stopped between the two rows, so the pen-up is still accepted into the table but the search
    // behind it does not start.
    FakeBridge::SetAnalyzerRunning(false);
    ASSERT_EQ(Insert(PenUp, analyzer->GetPointCount() - 1), 0);
    EXPECT_EQ(search->searches, 0);  // the distances wait for a running analyzer
    // The request is handed back as 1, but the mark stays clear, so the return value alone does
    // not tell that a search ran.
    EXPECT_EQ(table->StartSearch(1), 1);
    EXPECT_FALSE(table->IsSearchStarted());
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        EXPECT_EQ(event.id, kWindowRepaintEvent);
    }
}

TEST_F(IPTableSearchTest, PostSearchResultPacksTheKeyEvent) {
    const int code = GetSpecialKeyCode(0);
    // The flag adds 256 to the key, 12 + 256 = 268. The edit keyboard overrides both: key 255 with
    // the flag set still gives 2989. With both pointers null, the key event is the only one
    // posted.
    const struct {
        const char* name;
        int key;
        int keyCode;
        int layer;
        bool flag;
        bool edit;
        int value;
    } cases[] = {
        {"a key", 12, code, 0, false, false, 12},
        {"a flagged key", 12, code, 1, true, false, 12 + 256},
        {"the edit keyboard", 255, 0x41, 4, true, true, 2989},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeResultEvents();
        GetEngineHost()->PostSearchResult(c.key, c.keyCode, c.layer, c.flag, c.edit, nullptr,
                                          nullptr);
        const std::vector<FakeBridge::Event> events = FakeBridge::Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, kKeyEvent);
        EXPECT_EQ(events[0].value, c.value);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(events[0].pointer), Packed(c.keyCode, c.layer));
    }

    // Candidates go out as they are; with a replaced key code their words go back to the pool
    // and the list goes out empty.
    WordPool& pool = *Machine().GetWordPool();
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        FreeResultEvents();
        auto* words = new WordArray();
        words->Append(pool.GetWord());
        words->Append(pool.GetWord());
        // Counted after the two words were taken out, so any rise comes from PostSearchResult
        // returning them. The code plus one acts as the replaced key code, and the same list
        // object is posted in both cases.
        const int pooled = pool.GetPooledCount();
        GetEngineHost()->PostSearchResult(255, replaced ? code + 1 : code, 4, false, false, words,
                                          nullptr);
        const std::vector<FakeBridge::Event> candidates = EventsWithId(kCandidatesEvent);
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].pointer, words);
        EXPECT_EQ(words->GetCount(), replaced ? 0 : 2);
        EXPECT_EQ(pool.GetPooledCount(), pooled + (replaced ? 2 : 0));
        Machine().RecycleWords(words);
    }
}

}  // namespace
}  // namespace zorvo::test
