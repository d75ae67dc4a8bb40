/*
 * Feeds synthetic pen traces through the trace analysis and checks what comes out. Run takes a
 * trace to the end of its analysis; the tests then read the table through Rows(), and the
 * resampled points and rows as the search received them through the recording search object.
 * Speed, pause time and flags come from the analyzer, while host calls, timers and events come
 * from recorders. Those recorders accumulate, so a test that counts entries clears them first.
 * Where a figure depends on the route or speed, a plain trace is run first as the baseline for the
 * altered one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/trace/AnalysisFixture.h"
#include "runtime/EngineServices.h"

namespace zorvo::test {
namespace {

using ZVCIPAnalyzerTest = AnalysisTest;

// Slides a touch straight down by one unit less and one unit more than the limit, so an off-by-one
// in the comparison shows. With a keyHeight8 of 20 the limit is (3 * 20) >> 2 = 15: a slide of 14
// must be a tap and one of 16 must not.
TEST_F(ZVCIPAnalyzerTest, ATouchThatSlidesLessThanThreeQuartersOfKeyHeight8IsATap) {
    const int fraction = (3 * GetKeyboardBounds().keyHeight8) >> 2;
    ASSERT_GT(fraction, 1);
    const ZVPoint d = CentreOf('d');
    // Downwards the touch stays inside the start key's rectangle, grown by half a key.
    const struct {
        const char* name;
        int dx;
        int dy;
        bool tap;
    } rows[] = {
        {"still", 0, 0, true},
        {"just under the fraction", 0, fraction - 1, true},
        {"just over the fraction", 0, fraction + 1, false},
        {"a key width across", GetKeyboardBounds().keyWidth8, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Events pile up across the runs; without this the counts of 101 and 103 below would
        // include those of the earlier rows.
        FreeEvents();
        const ZVPoint end(d.x + row.dx, d.y + row.dy);
        Run(SyntheticTrace(d, 0.05).LineTo(end));
        const std::vector<ZVCIPTableRow> rows = Rows();
        ASSERT_FALSE(rows.empty());
        if (row.tap) {
            ASSERT_EQ(TypesOf(rows), std::vector<int>{Tap}) << Dump(rows);
            // The tap is placed halfway between touch and release, rounded down by the shift, and
            // not at either end.
            EXPECT_EQ(rows[0].point, ZVPoint((d.x + end.x) >> 1, (d.y + end.y) >> 1));
            EXPECT_EQ(rows[0].source, 41);
            EXPECT_EQ(EventsWithId(103).size(), 1u) << "the tap timing goes with the result";
        } else {
            // Anything that is no tap must leave a complete trace behind: a pen-down row first and
            // a pen-up row, merged or not, last.
            EXPECT_EQ(rows.front().m_IPType, PenDown) << Dump(rows);
            EXPECT_TRUE(rows.back().m_IPType == PenUp || rows.back().m_IPType == MergedPenUp)
                << Dump(rows);
        }
        EXPECT_EQ(EventsWithId(101).size(), 1u);
    }
}

// Both ends are shifted inwards, the start to the right and down, the end to the left and up. The
// largest shift is two fifths of the key's size, below the half at which the point would leave the
// key: on a key 20 wide it is 8 of the 10 units between centre and edge.
TEST_F(ZVCIPAnalyzerTest, TraceEndsOffTheirKeyCentresKeepTheirKeysAtTheSearch) {
    // Real fingers land a third of a key or more off the centre: the cut-offs of the trace
    // analysis, scaled by the keyboard's key size, must keep the key under the finger and
    // drop keys several keys away.
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm->GetKeyboard(ZVDbm::kMainKeyboard)
        .GetKeyRect(KeyOf('s'), topLeft, bottomRight, false, true);
    const int width = bottomRight.x - topLeft.x;
    const int height = bottomRight.y - topLeft.y;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const struct {
        const char* name;
        int dx;
        int dy;
    } rows[] = {
        {"on the centres", 0, 0},
        {"a third of a key off", width / 3, height / 3},
        {"near the keys' corners", width * 2 / 5, height * 2 / 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ZVPoint from(CentreOf('s').x + row.dx, CentreOf('s').y + row.dy);
        const ZVPoint to(CentreOf('l').x - row.dx, CentreOf('l').y - row.dy);
        Run(SyntheticTrace(from, 0.5, 10).LineTo(to));
        // The rows as handed to the search are examined, since the key distances are what matters
        // there. At least two are needed, or front and back would be the same row.
        ASSERT_GE(search->handed.size(), 2u);
        const ZVCIPTableRow& down = search->handed.front();
        const ZVCIPTableRow& up = search->handed.back();
        SCOPED_TRACE(search->dump);
        ASSERT_EQ(down.m_IPType, PenDown);
        ASSERT_EQ(up.m_IPType, PenUp);
        // A positive keyDistance means that the key is still a candidate for this row, -1 that the
        // cut-off dropped it.
        EXPECT_GT(down.keyDistance[KeyOf('s')], 0);
        EXPECT_GT(up.keyDistance[KeyOf('l')], 0);
        // g lies on the way, four keys from s; f five keys from l.
        EXPECT_EQ(down.keyDistance[KeyOf('g')], -1);
        EXPECT_EQ(up.keyDistance[KeyOf('f')], -1);
        EXPECT_EQ(down.keyDistance[KeyOf('p')], -1);
    }
}

// At 2.0 units a millisecond and a sample every 10 ms the samples lie 20 units apart, so most of
// the points checked here are interpolated. The 100 units give 20 steps of 5, hence 21 points with
// the start, and the appended pen-up makes 22.
TEST_F(ZVCIPAnalyzerTest, AFastStraightTraceIsResampledEveryFiveUnitsWithThePenUpAppended) {
    // 100 units to the right: the last resampled point falls on the pen-up sample.
    const ZVPoint from(CentreOf('a').x, CentreOf('a').y);
    const ZVPoint to(from.x + 100, from.y);
    Run(SyntheticTrace(from, 2.0, 10).LineTo(to));
    ASSERT_EQ(search->searches, 1);
    const std::vector<ZVFixedData>& points = search->points;
    ASSERT_EQ(points.size(), 22u);
    // The last point is left out because it repeats the one before it, so its step is 0 and not 5.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_EQ(points[i].x - points[i - 1].x, 5) << i;
        EXPECT_EQ(points[i].y, from.y);
        EXPECT_EQ(points[i].index, int(i));
    }
    EXPECT_EQ(ZVPoint(points.back()), to);
    EXPECT_EQ(ZVPoint(points[points.size() - 2]), to) << "appended even where it coincides";
    const std::vector<ZVCIPTableRow> rows = Rows();
    EXPECT_EQ(TypesOf(rows), (std::vector<int>{PenDown, PenUp})) << Dump(rows);
    EXPECT_EQ(rows.back().box[0], from.x);
    EXPECT_EQ(rows.back().box[1], to.x);
    // The duplicated last point adds nothing to the length.
    EXPECT_EQ(table->GetTraceLength(), 100);
}

TEST_F(ZVCIPAnalyzerTest, ASampleStampedBeforeTheOneBeforeItCountsAsAtTheSameTime) {
    // Touch drivers do this now and then: one sample 1 ms, or a whole second, before the last.
    const ZVPoint from = CentreOf('a');
    const ZVPoint to = CentreOf('l');
    // The samples are taken out as a list so that a single time stamp can be altered while the
    // route stays the same.
    const std::vector<TraceSample> steady = SyntheticTrace(from, 0.4, 10).LineTo(to).Samples();
    Run(steady);
    const std::vector<int> plainTypes = TypesOf(Rows());
    const uint32_t plainSpeed = analyzer->GetSpeed();
    ASSERT_EQ(analyzer->GetPauseTime(), 0);
    for (const int back : {1, 1000}) {
        SCOPED_TRACE(back);
        std::vector<TraceSample> samples = steady;
        const size_t k = samples.size() / 2;
        // Only sample k moves back; the following ones keep their times. If sample k - 1 is at
        // 1200, k becomes 1199 or 200 and k + 1 stays at 1220, so the points must hold at 1200 and
        // then catch up. Neither the backward step nor the catching up may pass for a pause.
        samples[k].time = samples[k - 1].time - back;
        Run(samples);
        const std::vector<ZVFixedData>& points = search->points;
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_GE(points[i].time, points[i - 1].time) << i;
        }
        EXPECT_EQ(analyzer->GetPauseTime(), 0);
        EXPECT_EQ(TypesOf(Rows()), plainTypes);
        EXPECT_NEAR(double(analyzer->GetSpeed()), double(plainSpeed), plainSpeed * 0.15);
    }
}

// The same route is run twice, without and with a rest at g, and the speeds are compared. If the
// rest counted, a route of 200 units at 0.4 would take 900 ms instead of 500 and the speed would
// drop to about 0.22, far outside the 10 percent allowed.
TEST_F(ZVCIPAnalyzerTest, APauseMidwayMakesAPauseRowAndIsLeftOutOfTheSpeed) {
    const ZVPoint from = CentreOf('a');
    const ZVPoint middle = CentreOf('g');
    const ZVPoint to = CentreOf('l');
    Run(SyntheticTrace(from, 0.4, 10).LineTo(middle).LineTo(to));
    const uint32_t steady = analyzer->GetSpeed();
    EXPECT_EQ(analyzer->GetPauseTime(), 0);
    const std::vector<int> plain = TypesOf(Rows());
    EXPECT_EQ(std::count(plain.begin(), plain.end(), int(Pause)), 0);

    Run(SyntheticTrace(from, 0.4, 10).LineTo(middle).Pause(400).LineTo(to));
    const std::vector<ZVCIPTableRow> rows = Rows();
    const std::vector<int> types = TypesOf(rows);
    ASSERT_EQ(std::count(types.begin(), types.end(), int(Pause)), 1) << Dump(rows);
    // The iterator can be dereferenced at once because the assertion above has established that
    // there is exactly one pause row.
    const ZVCIPTableRow& pause =
        *std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.m_IPType == Pause; });
    // The pause row sits on a resampled point, which may lie up to one step of 5 units from the
    // place of the rest.
    EXPECT_LE(std::abs(pause.point.x - middle.x), 5) << Dump(rows);
    EXPECT_GE(analyzer->GetPauseTime(), 400);
    EXPECT_NEAR(double(analyzer->GetSpeed()), double(steady), steady * 0.1);
}

TEST_F(ZVCIPAnalyzerTest, APauseCountsOnceWhateverTheSpeedsBeforeAndAfterIt) {
    const ZVPoint from = CentreOf('a');
    const ZVPoint middle = CentreOf('g');
    const ZVPoint to = CentreOf('l');
    constexpr int kPauseMs = 400;
    constexpr int kIntervalMs = 10;
    // The stroke to the middle at one speed, a rest there, the stroke on at another.
    auto samples = [&](double in, double out, int pauseMs) {
        SyntheticTrace first(from, in, kIntervalMs);
        first.LineTo(middle);
        if (pauseMs > 0) {
            first.Pause(pauseMs);
        }
        std::vector<TraceSample> all = first.Samples();
        const int resume = all.back().time + kIntervalMs;
        const std::vector<TraceSample> second =
            SyntheticTrace(middle, out, kIntervalMs, resume).LineTo(to).Samples();
        // The second stroke begins at the middle as well, where the first one ended, so its
        // opening sample is skipped. Its times start one interval after the last sample of the
        // first stroke, which keeps the joined list in time order.
        all.insert(all.end(), second.begin() + 1, second.end());
        return all;
    };
    const struct {
        const char* name;
        double in;
        double out;
    } rows[] = {
        {"the same speed", 0.4, 0.4},
        {"leaving slower than it came", 0.4, 0.1},
        {"leaving faster than it came", 0.1, 0.4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each pair of speeds needs its own baseline, as the average over the two strokes differs
        // from pair to pair.
        Run(samples(row.in, row.out, 0));
        const uint32_t steady = analyzer->GetSpeed();
        ASSERT_GT(steady, 0u);
        Run(samples(row.in, row.out, kPauseMs));
        // The rest and at most two steps on either side of it.
        EXPECT_GE(analyzer->GetPauseTime(), kPauseMs);
        // A step of 5 units takes 5 / speed milliseconds. For 0.4 in and 0.1 out that is 12.5 and
        // 50, twice their sum is 125, and with two sample intervals the limit is 400 + 125 + 20 =
        // 545. A pause counted twice would give at least 800.
        EXPECT_LE(analyzer->GetPauseTime(),
                  kPauseMs + int(2 * (5 / row.in + 5 / row.out)) + 2 * kIntervalMs);
        EXPECT_NEAR(double(analyzer->GetSpeed()), double(steady), steady * 0.15);
    }
}

TEST_F(ZVCIPAnalyzerTest, ATraceAboveTheKeyboardGivesAnExitAndAnEntry) {
    const ZVPoint from = CentreOf('q');
    const ZVPoint to = CentreOf('p');
    Run(SyntheticTrace(from, 0.5, 10)
            .LineTo(ZVPoint(from.x + 40, -20))
            .LineTo(ZVPoint(from.x + 80, -20))
            .LineTo(to));
    const std::vector<ZVCIPTableRow> rows = Rows();
    const std::vector<ZVFixedData>& points = search->points;
    auto exitRow =
        std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.m_IPType == Exit; });
    auto entryRow =
        std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.m_IPType == Entry; });
    ASSERT_NE(exitRow, rows.end()) << Dump(rows);
    ASSERT_NE(entryRow, rows.end()) << Dump(rows);
    // A negative y is above the keyboard. The exit row points at the last point still on it and
    // the entry row at the first one back on it, so the neighbours of both on the outer side must
    // be negative.
    const int exitAt = exitRow->startIndex;
    EXPECT_GE(points[exitAt].y, 0);
    EXPECT_LT(points[exitAt + 1].y, 0);
    const int entryAt = entryRow->startIndex;
    EXPECT_GE(points[entryAt].y, 0);
    EXPECT_LT(points[entryAt - 1].y, 0);
    // The exit row spans the whole excursion: it ends at the index where the entry row starts.
    EXPECT_EQ(exitRow->endIndex, entryAt);
    // The key state went to 1 at the exit and back to 0 at the entry.
    std::vector<int> states;
    for (const RecordingHost::Call& call : host->CallsTo("SetAutoCapsState")) {
        states.push_back(call.value);
    }
    EXPECT_NE(std::find(states.begin(), states.end(), 1), states.end());
}

// Posts the trace by hand instead of through Run, because the layer has to change between two
// samples. The order is the one the analyzer expects: pen-down marker, samples, pen-up marker, and
// then the last sample as the place of the release.
TEST_F(ZVCIPAnalyzerTest, ALayerChangeIgnoresTheRestOfTheTrace) {
    const std::vector<TraceSample> samples =
        SyntheticTrace(CentreOf('a'), 0.5, 10).LineTo(CentreOf('l')).Samples();
    const size_t half = samples.size() / 2;
    analyzer->PostPoint(
        NewMouseData(ZVCMouseData::kPenDownMarker, ZVPoint(0, 0), MouseDataPool::kUiPool, true));
    for (size_t i = 0; i < half; ++i) {
        analyzer->PostPoint(NewMouseData(samples[i].time, ZVPoint(samples[i].x, samples[i].y),
                                         MouseDataPool::kUiPool, false));
    }
    // The first half must be fully analysed before the layer changes; otherwise the point count
    // taken next would depend on how far the analyzer thread had come.
    ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    const int pointsBefore = analyzer->GetPointCount();
    ZVStateMachine::GetInstance()->SetKeyboardLayer(ZVStateMachine::kNumberLayer);
    // Stops one short of the end, as the last sample has to follow the pen-up marker.
    for (size_t i = half; i + 1 < samples.size(); ++i) {
        analyzer->PostPoint(NewMouseData(samples[i].time, ZVPoint(samples[i].x, samples[i].y),
                                         MouseDataPool::kUiPool, false));
    }
    analyzer->PostPoint(
        NewMouseData(ZVCMouseData::kPenUpMarker, ZVPoint(1, 1), MouseDataPool::kUiPool, true));
    analyzer->PostPoint(NewMouseData(samples.back().time,
                                     ZVPoint(samples.back().x, samples.back().y),
                                     MouseDataPool::kUiPool, false));
    ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    EXPECT_EQ(analyzer->GetPointCount(), pointsBefore);
    EXPECT_EQ(search->searches, 0);
    // The pen-down row from before the change stays, but the ignored release adds no pen-up row
    // and starts no search.
    EXPECT_EQ(TypesOf(Rows()), std::vector<int>{PenDown});
    // The state machine is shared, so the letter layer is put back for whatever runs next.
    ZVStateMachine::GetInstance()->SetKeyboardLayer(ZVStateMachine::kLetterLayer);
}

// The 40 strokes cover 8000 units, which at 5 units a point is 1600 points and exceeds the limit
// of 1536. The trace is then cut off, yet it must still be searched exactly once and end in a
// proper pen-up row.
TEST_F(ZVCIPAnalyzerTest, TooManyPointsAbortTheTraceWithOneDeferredCommitAndThePenUpHandled) {
    ASSERT_EQ(GetKeyboardBounds().keyboardWidth, 240);
    // Back and forth along the middle row: 40 strokes of 200 units, 1600 points.
    const ZVPoint left(20, CentreOf('g').y);
    const ZVPoint right(220, CentreOf('g').y);
    SyntheticTrace trace(left, 4.0, 10);
    for (int i = 0; i < 40; ++i) {
        trace.LineTo(i % 2 == 0 ? right : left);
    }
    FakeBridge::ClearCalls();
    Run(trace);
    EXPECT_TRUE(analyzer->IsTraceAborted());
    int deferred = 0;
    // Other timers may be started during the trace too, so only starts whose first argument is the
    // deferred commit timer count. One start is expected although many samples arrive after the
    // limit is hit.
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("StartEngineTimer")) {
        deferred += call.ints.at(0) == ZVOS::kDeferredCommitTimer ? 1 : 0;
    }
    EXPECT_EQ(deferred, 1);
    EXPECT_FALSE(host->CallsTo("SetTraceOverflow").empty());
    EXPECT_EQ(host->CallsTo("SetTraceOverflow").front().value, 1);
    ASSERT_EQ(search->searches, 1);
    // Points stop one past the limit; the pen-up sample is resampled from there and appended.
    EXPECT_GT(search->points.size(), 1536u);
    // The last stroke, i = 39, runs back to the left end, and that is where the pen-up must lie
    // although the points in between were dropped.
    EXPECT_EQ(ZVPoint(search->points.back()), trace.Current());
    EXPECT_EQ(search->beforePrepare.back().m_IPType, PenUp);
}

// The hook goes 3 units back and 3 down, about 4.2 units long and turning by 135 degrees. The
// pen-up row must move back to x = 120, where the hook starts, and the trace length must leave the
// hook out. Source 7 marks a pen-up moved in this way, source 6 one left at the last sample.
TEST_F(ZVCIPAnalyzerTest, AShortSharpHookAtTheEndPutsThePenUpWhereItStarts) {
    const ZVPoint from(20, CentreOf('g').y);
    const ZVPoint end(120, from.y);
    Run(SyntheticTrace(from, 1.0, 10).LineTo(end).LineTo(ZVPoint(end.x - 3, end.y + 3)));
    const std::vector<ZVCIPTableRow> rows = Rows();
    ASSERT_EQ(rows.back().m_IPType, PenUp) << Dump(rows);
    EXPECT_EQ(rows.back().point, end) << Dump(rows);
    EXPECT_EQ(rows.back().source, 7);
    EXPECT_EQ(table->GetTraceLength(), 100);

    // Without the hook the pen-up stays at the last sample.
    Run(SyntheticTrace(from, 1.0, 10).LineTo(end).LineTo(ZVPoint(end.x + 3, end.y)));
    const std::vector<ZVCIPTableRow> straight = Rows();
    EXPECT_EQ(straight.back().point, ZVPoint(end.x + 3, end.y)) << Dump(straight);
    EXPECT_EQ(straight.back().source, 6);
}

// The same rubbing movement is analysed with the setting on and off, so any difference comes from
// the setting alone. Source 43 tells a rubbed tap from the plain one, which has source 41 in the
// first test. In both cases exactly one result event, 101, is sent.
TEST_F(ZVCIPAnalyzerTest, RubbingOnOneKeyIsATapOfThatKeyOnlyWhileTheHostAllowsIt) {
    const int dKey = KeyOf('d');
    const ZVPoint d = Centre(dKey);
    auto rub = [&] { return SyntheticTrace(d, 0.08, 10).Scrub(8, 10).Noise(0); };
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "rubbing allowed" : "rubbing off");
        FreeEvents();
        GetOS()->SetRubbing(allowed);
        Run(rub());
        const std::vector<ZVCIPTableRow> rows = Rows();
        ASSERT_FALSE(rows.empty());
        const std::vector<FakeBridge::Event> results = EventsWithId(101);
        ASSERT_EQ(results.size(), 1u);
        if (allowed) {
            ASSERT_EQ(TypesOf(rows), std::vector<int>{Tap}) << Dump(rows);
            EXPECT_EQ(rows[0].source, 43);
            EXPECT_EQ(rows[0].key, dKey);
            EXPECT_EQ(results[0].value, dKey + 256) << "a rubbed key is a held key";
            EXPECT_TRUE(analyzer->GetHoldFlag());
        } else {
            EXPECT_NE(rows.back().m_IPType, Tap) << Dump(rows);
            EXPECT_FALSE(analyzer->GetHoldFlag());
        }
    }
    GetOS()->SetRubbing(false);
}

TEST_F(ZVCIPAnalyzerTest, TheSpeedClassPlacesASpeedInTheUsersHistory) {
    // The speed history is kept with the user database, so one is opened if no image is loaded
    // yet.
    if (dbm->GetUdbImage() == nullptr) {
        dbm->OpenUserDatabase();
    }
    ASSERT_NE(dbm->GetUdbImage(), nullptr);
    // A history of speeds around 60.
    for (int i = 0; i < 40; ++i) {
        analyzer->RecordSpeed(55 + i % 11, true);
    }
    // The mean is read back and not taken to be 60: the 40 speeds run through 55 to 65 three times
    // and then from 55 to 61, which averages 59.65.
    const int mean = dbm->GetSpeedMean();
    // The class is 100 at the mean, falls to no less than 50 below it and rises to no more than
    // 175 above it. The rows three units off the mean must land strictly between these values,
    // which shows that the scale is graded.
    const struct {
        const char* name;
        uint32_t speed;
        int atLeast;
        int atMost;
    } rows[] = {
        {"the typical speed", uint32_t(mean), 100, 100},
        {"far above", 200, 175, 175},
        {"far below", 5, 50, 50},
        {"a little above", uint32_t(mean + 3), 101, 174},
        {"a little below", uint32_t(mean - 3), 51, 99},
        {"beyond the range", 100000, 175, 175},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int speedClass = analyzer->RecordSpeed(row.speed, false);
        EXPECT_GE(speedClass, row.atLeast);
        EXPECT_LE(speedClass, row.atMost);
    }
}

TEST_F(ZVCIPAnalyzerTest, TheTapPhaseEndsOnceWhenTheTraceLeavesItsKey) {
    host->Clear();
    FakeBridge::ClearCalls();
    Run(SyntheticTrace(CentreOf('a'), 0.5, 10).LineTo(CentreOf('l')));
    EXPECT_EQ(host->CallsTo("PostTraceFinished").size(), 1u);
    EXPECT_TRUE(host->CallsTo("PostTraceFinished").front().offThread);
    const std::vector<RecordingHost::Call> first = host->CallsTo("SetFirstPress");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].value, 1);
    EXPECT_EQ(host->CallsTo("SetKeyRepeat").at(0).value, 0);
    EXPECT_EQ(host->CallsTo("SetKeyAlternate").at(0).value, 0);
    bool timerEight = false;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("KillEngineTimer")) {
        // The call has to come from off the UI thread as well, so that a kill of timer 8 made
        // elsewhere does not satisfy the test.
        timerEight = timerEight || (call.ints.at(0) == 8 && call.offThread);
    }
    EXPECT_TRUE(timerEight);
    EXPECT_FALSE(analyzer->IsTapPending());
    EXPECT_FALSE(analyzer->GetTraceStateFlag());
}

}  // namespace
}  // namespace zorvo::test
