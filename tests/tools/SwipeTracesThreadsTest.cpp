/*
 * Feeds swipe traces to a running analyzer and compares what arrives on its side with what was
 * posted. The feeder turns a trace into pen markers and samples and queues them; the analyzer
 * stores each one under a mutex, and the test collects them once the feeder's wait has returned.
 * That sets the order of calls: start the analyzer, post, wait, then take the records. Two tests
 * run without keyboards, so that the expected numbers can be written down directly; the last loads
 * real ones to check the scaling.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SwipeTraces.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/MouseData.h"
#include "support/GeneratedData.h"
#include "support/engine/TestEngine.h"
#include "trace/IPAnalyzer.h"

namespace {

using zorvo::SwipePoint;
using zorvo::SwipeTrace;
using zorvo::SwipeTraceFeeder;

// One record as the analyzer got it; kind holds either a pen marker or the time of the sample.
struct Seen {
    int x;
    int y;
    int kind;
};

// Records every sample it is given, slowly, so that a wait that returns early misses some.
class SlowRecordingAnalyzer : public ZVCIPAnalyzer {
public:
    SlowRecordingAnalyzer() : ZVCIPAnalyzer(&links) { links.analyzer = this; }

    // Swapping empties the store, so the next trace posted to the same analyzer starts from
    // nothing.
    std::vector<Seen> TakeSeen() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Seen> taken;
        taken.swap(seen);
        return taken;
    }

protected:
    void AnalyzeSample(ZVCMouseData* sample) override {
        // The sleep comes before the lock is taken, so a slow sample does not keep TakeSeen
        // waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({sample->x, sample->y, sample->kindOrTime});
    }

private:
    ZVBackEndLinks links;
    std::mutex mutex;
    std::vector<Seen> seen;
};

// Reads the whole file as bytes; one that cannot be opened gives an empty string.
std::string SwipeDataFile(const std::string& name) {
    std::ifstream in(zorvo::test::GeneratedSwipeDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kStart = ZVCMouseData::kPenDownMarker;
constexpr int kEnd = ZVCMouseData::kPenUpMarker;

// The feeder on a dictionary manager without keyboards, which passes coordinates unscaled.
class SwipeTraceFeederTest : public EngineTest {
protected:
    void SetUp() override {
        StartEngine();
        dbm = std::make_unique<ZVDbm>();
    }

    void TearDown() override {
        // The analyzer stops first, so that it is no longer at work when the dictionary manager
        // and the engine go.
        analyzer.Stop();
        dbm.reset();
        StopEngine();
    }

    std::unique_ptr<ZVDbm> dbm;
    SlowRecordingAnalyzer analyzer;
};

TEST_F(SwipeTraceFeederTest, PostsMarkersAndSamplesInTheStateMachinesOrder) {
    analyzer.Start(0);
    SwipeTraceFeeder feeder(analyzer, *dbm);
    const struct {
        const char* name;
        std::vector<SwipePoint> points;
        std::vector<Seen> expected;  // in order; markers at (0, 0) and (1, 1)
    } cases[] = {
        {"slide from 0 ms: times move up to the first sample time",
         {{72, 104, 0}, {36.4, 103.6, 16}, {108, 104, 33}},
         {{0, 0, kStart}, {72, 104, 2}, {36, 104, 18}, {1, 1, kEnd}, {108, 104, 35}}},
        {"tap: the sample goes down and up",
         {{36, 104, 0}},
         {{0, 0, kStart}, {36, 104, 2}, {1, 1, kEnd}, {36, 104, 2}}},
        {"times of their own are kept",
         {{342, 57, 120}, {18, 57, 400}},
         {{0, 0, kStart}, {342, 57, 120}, {1, 1, kEnd}, {18, 57, 400}}},
        {"one offset for the whole trace, whatever the order",
         {{5, 5, 10}, {6, 6, 1}, {7, 7, 30}},
         {{0, 0, kStart}, {5, 5, 11}, {6, 6, 2}, {1, 1, kEnd}, {7, 7, 31}}},
        {"no points: nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const int posted = feeder.Post(SwipeTrace{"w", c.points});
        // The analyzer takes a millisecond a sample: only a real wait sees them all.
        ASSERT_TRUE(feeder.WaitForAnalysis()) << c.name;
        const std::vector<Seen> seen = analyzer.TakeSeen();
        // Stops here on a different count, as the loop below uses one index for both lists.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].x, c.expected[i].x) << c.name << " " << i;
            EXPECT_EQ(seen[i].y, c.expected[i].y) << c.name << " " << i;
            EXPECT_EQ(seen[i].kind, c.expected[i].kind) << c.name << " " << i;
        }
        // The returned count leaves out the two markers: 3 for the slide's five records, and 2 for
        // the tap, whose single point is sent twice. The empty case is split off because 0 - 2
        // would wrap around in size_t.
        EXPECT_EQ(static_cast<size_t>(posted), c.expected.empty() ? 0 : c.expected.size() - 2)
            << c.name;
    }
}

TEST_F(SwipeTraceFeederTest, NothingGoesToAnAnalyzerThatDoesNotRun) {
    SwipeTraceFeeder feeder(analyzer, *dbm);
    EXPECT_EQ(feeder.Post(SwipeTrace{"as", {{36, 104, 0}, {72, 104, 20}}}), 0);
    EXPECT_FALSE(feeder.WaitForAnalysis());
    EXPECT_EQ(analyzer.GetEventQueue().GetCount(), 0);

    analyzer.Start(0);
    EXPECT_EQ(feeder.Post(SwipeTrace{"as", {{36, 104, 0}, {72, 104, 20}}}), 2);
    // Once the analyzer is stopped the wait reports failure, even though Post had accepted both
    // samples.
    analyzer.Stop();
    EXPECT_FALSE(feeder.WaitForAnalysis());
}

// On the swipe folder's keyboards and screen the frame pixels of a key centre reach the analyzer
// as that key's design centre.
TEST_F(SwipeTraceFeederTest, FramePixelsBecomeDesignUnitsOfTheSwipeKeyboard) {
    ZORVO_SKIP_WITHOUT_GENERATED_SWIPE_DATA();
    WriteDataFile("ZorvoScreen.ini", SwipeDataFile("ZorvoScreen.ini"));
    for (const char* base : {"EnglishUS", "Number", "Edit"}) {
        for (const char* orientation : {"-LS", "-PT"}) {
            const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
            WriteDataFile(name, SwipeDataFile(name));
        }
    }
    // The manager from SetUp has no keyboards, so a new one is made after the files are written
    // and before the feeder is built on it.
    dbm = std::make_unique<ZVDbm>();
    dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
    ASSERT_TRUE(dbm->LoadKeyboards());
    const ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);

    analyzer.Start(0);
    SwipeTraceFeeder feeder(analyzer, *dbm);
    const std::pair<char, SwipePoint> keys[] = {
        {'q', {18, 57, 0}},    {'p', {342, 57, 10}}, {'a', {36, 104, 20}},
        {'l', {324, 104, 30}}, {'z', {72, 151, 40}}, {'m', {288, 151, 50}},
    };
    SwipeTrace trace{"qpalzm", {}};
    for (const auto& key : keys) {
        trace.points.push_back(key.second);
    }
    ASSERT_EQ(feeder.Post(trace), 6);
    ASSERT_TRUE(feeder.WaitForAnalysis());
    std::vector<Seen> samples;
    for (const Seen& seen : analyzer.TakeSeen()) {
        // Markers carry no key position; without them sample i belongs to keys[i].
        if (seen.kind != kStart && seen.kind != kEnd) {
            samples.push_back(seen);
        }
    }
    ASSERT_EQ(samples.size(), 6u);
    for (size_t i = 0; i < samples.size(); ++i) {
        ZVPoint centre;
        main.GetKeyCenter(main.GetKeyForChar(static_cast<uint8_t>(keys[i].first)), centre, true);
        // One unit of difference is allowed on each axis, which leaves room for rounding to whole
        // coordinates.
        EXPECT_LE(std::abs(samples[i].x - centre.x), 1) << keys[i].first;
        EXPECT_LE(std::abs(samples[i].y - centre.y), 1) << keys[i].first;
    }
}

}  // namespace
