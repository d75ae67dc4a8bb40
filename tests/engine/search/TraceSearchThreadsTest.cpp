// Trace searches on the analyzer thread while the UI thread switches languages, reloads the
// keyboards and reopens the user database: the search holds the dictionary mutex from its first
// read to its result, so each of those waits for it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbm/LanguageFormat.h"
#include "engine/search/SearchFixture.h"
#include "runtime/Charset.h"
#include "statemachine/EngineEvents.h"
#include "support/SyntheticTrace.h"
#include "support/WordListDatabase.h"
#include "support/engine/RecordingHost.h"
#include "trace/IPAnalyzer.h"

namespace zorvo::test {
namespace {

// Every ending is taken, and every word of the list is kept with a score by its length, so that
// the lists and the refresh work on every search.
class KeepingSearch final : public ZVCSearchDB {
public:
    using ZVCSearchDB::ZVCSearchDB;
    int ScoreSuffix(ZVSuffix* suffix, int /*mode*/) override {
        suffix->score = 0;
        suffix->suffixClass = 2;
        return 1;
    }
    int ScoreWord(ZVWord* word, int /*variantReading*/, int /*scoringVariant*/) override {
        const float length = float(word->letters.GetLength());
        word->score = word->pathScore = word->penaltyScore = word->distanceScore = 100 + length;
        word->missedKeyCount = 0;
        word->penaltyTotal = 0;
        return 1;
    }
};

// The machine's answers, recorded; final, so that its owner deletes it through its own type.
class ThreadsHost final : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
};

class TraceSearchThreadsTest : public SearchTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        WriteEnglishFiles();
        const std::vector<ListWord> words = {{"hello"}, {"help"}, {"hold"}, {"dog"}, {"kiss"}};
        for (const char* language : {"EnglishUS", "German"}) {
            WordListDatabase built = WordListDatabase::Build(words, {"s"});
            built.fixture.name = "EnglishUS-XX";
            std::vector<uint8_t> image = built.fixture.Build();
            image[zorvo::qdb::kCodePageOffset] = uint8_t(kCharsetLatin1);
            image[zorvo::qdb::kIdentityOffset] = uint8_t(language[0]);
            uint8_t lanes[4];
            ComputeLanes(image, lanes);
            std::copy(lanes, lanes + 4, image.begin());
            WriteDataFile(std::string(language) + ".qdb.le",
                          std::string(image.begin(), image.end()));
        }
        Start();
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        ASSERT_EQ(dbm->SetLanguage(L"EnglishUS", false), ZVDbm::kLanguageSwitched)
            << FakeBridge::LogText();
        ASSERT_TRUE(dbm->LoadKeyboards());
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        FakeBridge::SetAnalyzerRunning(true);
        host = std::make_unique<ThreadsHost>(*ZVStateMachine::GetInstance());
        search = std::make_unique<KeepingSearch>(&links);
        links.searchDB = search.get();
        search->RefreshParameters();
        search->SetSpeedAccuracy(500);
        AddTable();
        analyzer = std::make_unique<ZVCIPAnalyzer>(&links);
        links.analyzer = analyzer.get();
        analyzer->Start(0);
    }
    void TearDown() override {
        if (analyzer != nullptr) {
            analyzer->Stop();
        }
        FreeEvents();
        host.reset();
        table.reset();
        analyzer.reset();
        search.reset();
        ResetKeyboardBounds();
        SearchTest::TearDown();
    }
    static void FreeEvents() {
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            FreeEngineEventPayload(event.id, event.pointer);
        }
        FakeBridge::ClearEvents();
    }
    static int EventCount(int id) {
        int n = 0;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            n += event.id == id ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<ThreadsHost> host;
    std::unique_ptr<ZVCIPAnalyzer> analyzer;
};

TEST_F(TraceSearchThreadsTest, SearchesDecodeWhileTheUiSwitchesLanguagesAndReopensFiles) {
    const std::vector<std::string> traced = {"hello", "help", "dog", "kiss"};
    std::vector<std::vector<TraceSample>> traces;
    for (const std::string& word : traced) {
        traces.push_back(SyntheticTrace::ForWord(*dbm, word).Samples());
    }
    constexpr int kRounds = 6;
    int switches = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& samples : traces) {
            PostTrace(*analyzer, samples);
        }
        // While the analyzer works through them: the UI side's calls, each under the mutex.
        for (int i = 0; i < 3; ++i) {
            const wchar_t* language = (round + i) % 2 == 0 ? L"German" : L"EnglishUS";
            switches += dbm->SetLanguage(language, false) == ZVDbm::kLanguageSwitched ? 1 : 0;
            ASSERT_TRUE(dbm->LoadKeyboards());
            dbm->OpenUserDatabase();
        }
        ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    }
    EXPECT_GT(switches, 0);
    // A trace whose samples came while the keyboards were reloading is dropped by the
    // analysis; the others end in a candidate list.
    EXPECT_GT(EventCount(102), 0);
    EXPECT_LE(EventCount(102), kRounds * int(traces.size()));
}

}  // namespace
}  // namespace zorvo::test
