// The usage reports: made only when "config.dat" asks for them, the pace of committed words, the
// counts that reach the session summary, and the exact texts handed to the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ObjectFactory.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsManager.h"
#include "runtime/Word.h"
#include "statemachine/StatsReporter.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

namespace zorvo::test {
namespace {

class StatsReporterTest : public EngineTest {
protected:
    // The row loop below stops its engine itself, so StopEngine also has to accept being called
    // again here.
    void TearDown() override { StopEngine(); }

    // Brings up an engine whose config asks for reports. The config is written before StartEngine
    // because whether a reporter exists depends on what the file holds when the engine starts.
    ZVStatsReporter& Start() {
        WriteConfig({{kConfigUsageReports, Bool(true)}});
        StartEngine();
        ZVStatsReporter* reporter = GetStatsReporter();
        EXPECT_NE(reporter, nullptr);
        // Drops whatever the engine told the host while starting, so that Reports() holds only
        // what the test itself causes.
        FakeBridge::ClearCalls();
        return *reporter;
    }
    // Each report with its flag text: "text|flag".
    static std::vector<std::string> Reports() {
        // at() throws for a call with fewer than two texts, so a report that lost its flag fails
        // the test instead of being read past its end.
        std::vector<std::string> out;
        for (const auto& call : FakeBridge::CallsTo("ReportEngineStatistics")) {
            out.push_back(call.texts.at(0) + "|" + call.texts.at(1));
        }
        return out;
    }
    // A pen-down and a committed word of a kind at the time.
    static void Word(ZVStatsReporter& r, int kind, const wchar_t* text, int ms,
                     int wordKind = ZVWordBase::kKindDictionary, int user = 0) {
        // The clock is set ahead of both calls, so the pen-down and the commit share one time. Two
        // successive words then lie exactly as far apart as their ms values.
        FakeBridge::SetTimeOfDayMs(ms);
        r.MarkPenDown();
        r.CountCommittedWord(kind, Str(text), wordKind, user);
    }
};

TEST_F(StatsReporterTest, ThereIsNoReporterUnlessConfigDatAsksForOne) {
    WriteConfig({{kConfigUsageReports, Bool(false)}});
    StartEngine();
    EXPECT_EQ(GetStatsReporter(), nullptr);
    StopEngine();
    FakeBridge::Reset();
    // The key is now absent rather than false, so this second start tests the default and not the
    // earlier setting.
    WriteConfig({});
    StartEngine();
    EXPECT_EQ(GetStatsReporter(), nullptr);  // off by default
}

TEST_F(StatsReporterTest, TheSessionSummaryCountsWordsAndTheirPace) {
    ZVStatsReporter& r = Start();
    r.ReportSession();
    EXPECT_TRUE(Reports().empty());  // no counted word: nothing

    // The first word has nothing before it to measure from: it counts in WordsQ and CPWQ but adds
    // nothing to the pace.
    Word(r, ZVStatsReporter::kTraceWord, L"hello", 10000);
    Word(r, ZVStatsReporter::kTraceWord, L"world", 12000);  // 2 s later: 30 words a minute
    // The interval runs from the previous counted word even though that one was a trace: 13000 -
    // 12000 is 1 s, hence WPMT:60. The user kind moves the word from WordsLDB to WordsUDB.
    Word(r, ZVStatsReporter::kPickedTapWord, L"how", 13000, ZVWordBase::kKindUser, 1);
    r.CountUserWordAdded(Str(L"zorvo"), false, false);
    // The first flag selects the counter: false in the add above gives UDBAddWords, true here
    // gives UDBRemoveGestures.
    r.CountUserWordRemoved(Str(L"gone"), true, false);
    r.ReportSession();
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "Session%Words:3*WordsLDB:2*WordsUDB:1*WordsQ:2*CPWQ:5*WPMQ:30"
                             "*WordsT:1*CPWT:3*WPMT:60*UDBAddWords:1*UDBRemoveGestures:1|1"}));

    // The counters started again.
    FakeBridge::ClearCalls();
    r.ReportSession();
    EXPECT_TRUE(Reports().empty());
}

// In the unbroken row the second word comes 13000 - 10000 = 3 s after the first, so the pace is 60
// / 3 = 20. A break discards that interval and leaves WPMQ:0, while both words still count in
// Words and CPWQ.
TEST_F(StatsReporterTest, APauseOrACommitOfAnotherKindBreaksThePace) {
    const struct {
        const char* name;
        bool pause;
        bool otherKind;
        const char* report;
    } rows[] = {
        {"no break", false, false,
         "Session%Words:2*WordsLDB:2*WordsUDB:0*WordsQ:2*CPWQ:4*WPMQ:20|1"},
        {"a pen-down pause of 3000 ms", true, false,
         "Session%Words:2*WordsLDB:2*WordsUDB:0*WordsQ:2*CPWQ:4*WPMQ:0|1"},
        {"a commit of another kind", false, true,
         "Session%Words:2*WordsLDB:2*WordsUDB:0*WordsQ:2*CPWQ:4*WPMQ:0|1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        ZVStatsReporter& r = Start();
        Word(r, ZVStatsReporter::kTraceWord, L"four", 10000);
        FakeBridge::SetTimeOfDayMs(11000);
        if (row.otherKind) {
            // Kind 0 is no counted word, so Words stays at 2, yet it ends the run that the pace is
            // measured over.
            r.CountCommittedWord(0, Str(L"."), 0, 0);
        }
        // This pen-down keeps the unbroken row unbroken. The pause is measured between pen-downs:
        // 11000 to 13000 is 2000 ms, but without this one the gap from 10000 would itself be 3000
        // ms. In the pause row 11000 to 14000 reaches the limit.
        r.MarkPenDown();
        FakeBridge::SetTimeOfDayMs(row.pause ? 14000 : 13000);
        r.MarkPenDown();
        r.CountCommittedWord(ZVStatsReporter::kTraceWord, Str(L"five"), 1, 0);
        r.ReportSession();
        EXPECT_EQ(Reports(), std::vector<std::string>{row.report});
        StopEngine();
    }
}

TEST_F(StatsReporterTest, TheSettingsReportNamesEveryField) {
    ZVStatsReporter& r = Start();
    // Zeroed first, so the fields left unset below must come out as 0 in the report.
    EngineProperties p{};
    p.DefaultWordTimeout = 1500;
    p.Q7OperationDefault = 333;
    // The report carries this on another scale: 333 goes out as q7Operation:500, while
    // Q7OperationDefault is sent unchanged.
    p.speed = 333;  // as Q7Operation: the slider's middle
    p.ShowWCW = 400;
    p.DisplayTrace = 1000;
    p.AutoSpaceFlag = true;
    p.TrackInputSpeed = true;
    p.CurrentActiveDisplay = 2;
    p.ShowToastTips = true;
    r.OnSettingsChanged(p);
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{
                  "SettingsChanged%defaultWordTimeout:1500*q7OperationDefault:333*q7Operation:500"
                  "*showWCW:400*displayTrace:1000*autoSpaceCheck:1*enableWordSuggestion:0"
                  "*autoCorrection:0*wordCompletion:0*quiet:0*enableRubbing:0"
                  "*enableTipIndicator:0*showBlueChars:0*trackStats:1*enableAutoCaps:0"
                  "*enableHapticFeedback:0*currentActiveDisplay:2*showSuggestedWordNonMGD:0"
                  "*showSuggestedWordMGD:0*showToastTips:1|0"}));
    // A change through the properties controller reaches the listener.
    FakeBridge::ClearCalls();
    // The test registers no listener, so the single report shows that the reporter is already
    // attached once the engine runs, and only once.
    GetPropertiesController()->NotifySettingsChanged(p);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(StatsReporterTest, TheHelpAndLanguageReports) {
    WriteDataFile("languages.lst", "EnglishUS");
    ZVStatsReporter& r = Start();
    r.ReportHelpViewed(Str(L"A"));
    // One name passed in, three fields out: with this language list the message, help and active
    // languages all come out as EnglishUS.
    r.ReportLanguageChanged(Str(L"EnglishUS"));
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "HelpViewed%helpTag:A|0");
    EXPECT_EQ(reports[1], "LanguageChanged%Message:EnglishUS*Help:EnglishUS*Active:EnglishUS|0");
}

}  // namespace
}  // namespace zorvo::test
