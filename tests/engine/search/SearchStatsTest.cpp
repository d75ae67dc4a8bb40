// The word search's typing statistics on a running engine: the command words, the record file's
// two copies, and a statistics run whose period close writes the state and a period record that
// read back as what was recorded.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/TapSearchFixture.h"
#include "runtime/ByteView.h"
#include "runtime/SettingsStore.h"
#include "search/TypingStatisticsFormat.h"
#include "support/TempDir.h"

namespace zorvo::test {
namespace {

// Drives the recorder held in the search's `stats` through command words, timed words and direct
// record appends, then checks its fields, the settings and the files it leaves. The state lives in
// one file of the user folder, while closed periods go to a record file kept both there and in the
// user's copy of the data folder. Several tests end the search and make another, since that is how
// saved statistics are seen to come back. The order matters there: end the old search, arrange the
// files, make the new one and call Calibrate, and only then read its statistics.
constexpr char kStateFile[] = "Zorvo_Saved_Data.bin";
constexpr char kRecordFile[] = "Zorvo_Trial_Data.bin";

class SearchStatsTest : public TapSearchTest {
protected:
    // Letters and text start out the same, so a text that comes back unchanged shows that the
    // letters were not taken as a command.
    std::unique_ptr<ZVWord> Command(const char* letters) {
        auto word = std::make_unique<ZVWord>();
        word->letters.Assign(letters);
        word->text = Str(letters);
        return word;
    }
    // The text the command leaves and the state it leaves the recorder in.
    std::string Run(const char* letters) {
        auto word = Command(letters);
        S().HandleStatsCommand(word.get());
        return Utf8(word->text);
    }
    std::string State() const {
        const auto& s = search->stats;
        // The enabled flag is tested first: a recorder that is not enabled reads as "off" whatever
        // its active flag says.
        return s.trackingEnabled == 0 ? "off" : s.trackingActive != 0 ? "running" : "paused";
    }
    // A whole encoded record that sets only its period number and end marker, so records of
    // different periods differ in their bytes and can be told apart in a file.
    static std::string Record(uint32_t period) {
        std::string bytes(search::kTypingStatisticsRecordSize, '\0');
        search::TypingStatisticsRecord r;
        r.periodNumber = period;
        r.endMarker = search::kRecordEndMarker;
        search::EncodeRecord(r, reinterpret_cast<uint8_t*>(&bytes[0]));
        return bytes;
    }
    // Reads the copy under UserDataDir, not the file in DataDir. A missing file reads as an empty
    // string, which the checks on absent files rely on.
    static std::string DataCopy() { return ReadFile(FakeBridge::UserDataDir() + kRecordFile); }
    // The data folder's copy as the bridge keeps it: in the user's copy of the data folder.
    static void WriteUserDataFile(const std::string& bytes) {
        TempDir::WriteAt(FakeBridge::UserDataDir() + kRecordFile, bytes);
    }
    // The statistics files of the user folder, kept-aside ones included.
    static void RemoveStatsFiles() {
        // The names are collected in full before the first removal, so the folder is not changed
        // while it is being iterated.
        for (const std::string& name : FilesStartingWith("Zorvo_")) {
            std::remove((FakeBridge::UserDir() + name).c_str());
        }
    }
    static std::vector<std::string> FilesStartingWith(const std::string& start) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            if (name.rfind(start, 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }
    static std::string UserCopy() { return ReadFile(FakeBridge::UserDir() + kRecordFile); }
};

TEST_F(SearchStatsTest, TheCommandWordsCycleTheRecorderAndReset) {
    UseWords({{"pick", 2}});
    // A fatal failure inside a helper only returns from the helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(State(), "off");
    // The rows share one recorder and each starts in the state the row before left, so their order
    // is part of the test: the same word starts, pauses or resumes depending on that state.
    const struct {
        const char* letters;
        const char* text;
        const char* state;
    } rows[] = {
        {"STaTisTicS", " STATISTICS TRACKING STARTED ", "running"},
        {"STaTisTicS", " PAUSE TRACKING ", "paused"},
        {"STaTisTicS", " RE-START TRACKING ", "running"},
        {"statistics", "statistics", "running"},  // the letters must match exactly
        {"STaTisTicS", " PAUSE TRACKING ", "paused"},
        {"ReseT", " RESET STATS ", "running"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.letters) + " -> " + row.state);
        // Planted before each row so that the reset in the last one has a count to clear; without
        // it the zero checked after the loop would prove nothing.
        S().stats.countedWords = 3;
        EXPECT_EQ(Run(row.letters), row.text);
        EXPECT_EQ(State(), row.state);
        // The process-wide flag and the stored setting must follow the recorder after each word,
        // including the one that is no command.
        EXPECT_EQ(ZVCSearchDB::statsTracking.load(), S().stats.trackingActive);
        EXPECT_EQ(Setting(kSettingTrackInputSpeed), S().stats.trackingActive);
    }
    // The reset started everything again.
    EXPECT_EQ(S().stats.countedWords, 0u);
    EXPECT_EQ(S().stats.restartPending, 1);
}

TEST_F(SearchStatsTest, ARecordGoesToBothCopiesWrittenWhole) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    const std::string one = Record(1);
    const std::string two = Record(2);
    // The longer copy is the base and the shorter one is brought level. With one record in the
    // data folder and two in the user's, the user's two are kept, the new one is appended, both
    // copies end with three and the result is 4. Result 5 means the data folder's copy was the
    // base, 0 that both were equal and 1 that there was none.
    const struct {
        const char* name;
        std::string data;  // the data folder's copy before, "-" none
        std::string user;  // the user folder's, "-" none
        int result;
        std::string after;  // both copies after
    } rows[] = {
        {"neither file", "-", "-", 1, two},
        {"both equal", one, one, 0, one + two},
        {"only the data folder's", one, "-", 5, one + two},
        {"only the user folder's", "-", one, 4, one + two},
        {"the data folder's shorter", one, one + one, 4, one + one + two},
        {"the user folder's shorter", one + one, one, 5, one + one + two},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each append leaves both copies behind, so they go before the next row's files are laid
        // out.
        std::remove((FakeBridge::UserDataDir() + kRecordFile).c_str());
        std::remove((FakeBridge::UserDir() + kRecordFile).c_str());
        if (row.data != "-") {
            WriteDataFile(kRecordFile, row.data);
        } else {
            std::remove((FakeBridge::DataDir() + kRecordFile).c_str());
        }
        if (row.user != "-") {
            WriteUserFile(kRecordFile, row.user);
        }
        EXPECT_EQ(S().AppendStatsRecord(two.data(), int(two.size())), row.result);
        EXPECT_EQ(DataCopy(), row.after);
        EXPECT_EQ(UserCopy(), row.after);
        // The data folder itself is never written.
        EXPECT_EQ(ReadFile(FakeBridge::DataDir() + kRecordFile), row.data == "-" ? "" : row.data);
    }
    // Without bytes to write the append reports -1, even though the size is a whole record's.
    EXPECT_EQ(S().AppendStatsRecord(nullptr, 624), -1);
}

TEST_F(SearchStatsTest, AStatisticsRunWritesItsStateAndAPeriodRecordThatReadBack) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    S().SetTracking(true);  // the setting TrackInputSpeed switched on
    ASSERT_EQ(State(), "running");
    ASSERT_EQ(Setting(kSettingTrackInputSpeed), 1);
    // Words of 600 ms traced 400 ms apart; the first only starts the timing.
    uint32_t t = 20000;
    int words = 0;
    // t is the end of the previous word. The first word runs from 20400 to 21000 and the second
    // from 21400 to 22000, so each later word adds a 400 ms gap and 600 ms of tracing. The limit
    // of 100 ends the loop if no period ever closes.
    while (S().stats.periodNumber == 0 && words < 100) {
        ZVWord word;
        word.letterCount = 4;
        word.traceStartTime = t + 400;
        word.traceEndTime = t + 1000;
        word.lengthUnits = 250;
        t += 1000;
        FakeBridge::SetTimeOfDayMs(int(t));
        EXPECT_EQ(S().UpdateStatisticsTracking(&word, 0, 0, 0, 0), 1);
        ++words;
    }
    EXPECT_EQ(words, 16);  // 15 words of 1000 ms after the first

    const std::string stateFile = ReadFile(FakeBridge::UserDir() + kStateFile);
    ASSERT_EQ(stateFile.size(), 728u);
    search::TypingStatistics state;
    // The two decoders answer in opposite senses: DecodeState gives false for a state it accepts,
    // DecodeRecord gives true for a good record.
    ASSERT_FALSE(search::DecodeState(
        ByteView(reinterpret_cast<const uint8_t*>(stateFile.data()), stateFile.size()), state));
    EXPECT_EQ(state.periodNumber, 1u);
    EXPECT_EQ(state.typingTimeTotal, 15000u);
    EXPECT_EQ(state.textWordsTotal, 15u);
    // The close clears the period's own time, while the totals above keep the 15000 ms and 15
    // words.
    EXPECT_EQ(state.typingTime, 0u);
    EXPECT_EQ(state.savedTracking, 1);

    const std::string records = UserCopy();
    ASSERT_EQ(records.size(), 624u);
    EXPECT_EQ(DataCopy(), records);
    EXPECT_EQ(ReadFile(FakeBridge::DataDir() + kRecordFile), "");
    search::TypingStatisticsRecord r;
    ASSERT_TRUE(search::DecodeRecord(
        ByteView(reinterpret_cast<const uint8_t*>(records.data()), records.size()), r));
    EXPECT_EQ(r.periodNumber, 1u);
    EXPECT_EQ(r.endMarker, search::kRecordEndMarker);
    EXPECT_EQ(r.textWords, 15u);
    // 75 characters over 15 words is 5 a word, one more than the letterCount of 4.
    EXPECT_EQ(r.characters, 75u);
    EXPECT_EQ(r.typingTime, 15000u);
    EXPECT_EQ(r.elapsed, 15000u);
    // 15 words in 15000 ms is one a second, so 60 a minute.
    EXPECT_FLOAT_EQ(r.wordsPerMinute[0], 60.0f);
    EXPECT_EQ(r.firstChoiceCount, 15u);
    EXPECT_EQ(r.firstChoiceHistogram[6], 15u);
    EXPECT_EQ(r.normalGapCount, 15u);
    EXPECT_FLOAT_EQ(r.meanGapSeconds, 0.4f);

    // The next search resumes it.
    search.reset();
    FakeBridge::SetTimeOfDayMs(int(t + 5000));
    ZVCSearchDB& next = MakeSearch();
    next.Calibrate();
    EXPECT_EQ(next.stats.periodNumber, 1u);
    EXPECT_EQ(next.stats.typingTimeTotal, 15000u);
    EXPECT_EQ(next.stats.trackingActive, 1);
}

// Covers appends onto files left by an interrupted write: an incomplete last record is dropped,
// and a period that is already the last whole record is not added twice.
TEST_F(SearchStatsTest, ACutTailGoesAndAPeriodAlreadyRecordedIsNotRecordedAgain) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    const std::string one = Record(1);
    const std::string two = Record(2);
    const std::string cut = two.substr(0, 100);
    // A record is 624 bytes, so one + cut is 724: the 100 bytes past the first record go, and the
    // new record takes their place, giving 1248. Where only one copy holds period 2, the other
    // receives it and nothing more is appended.
    const struct {
        const char* name;
        std::string data;
        std::string user;
        std::string after;
    } rows[] = {
        // A stop between the append and the state's save closes the same period again.
        {"the period is there in both", one + two, one + two, one + two},
        {"the period is there in one", one + two, one, one + two},
        {"both cut inside a record", one + cut, one + cut, one + two},
        {"one cut inside a record", one + cut, one, one + two},
        {"only a cut record", cut, cut, two},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // This test puts its bytes straight into the user's copy of the data folder, so the data
        // folder itself must not offer a file of its own.
        std::remove((FakeBridge::DataDir() + kRecordFile).c_str());
        WriteUserDataFile(row.data);
        WriteUserFile(kRecordFile, row.user);
        EXPECT_GE(S().AppendStatsRecord(two.data(), int(two.size())), 0);
        EXPECT_EQ(DataCopy(), row.after);
        EXPECT_EQ(UserCopy(), row.after);
    }
}

TEST_F(SearchStatsTest, ARefusedStateFileIsKeptAsideWithItsReason) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    // Exactly the size of a state, so it passes the size check and is refused for its content
    // instead.
    std::string otherMagic(728, '\0');
    otherMagic[0] = 1;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"too short", std::string(100, '\1'), "not the size of a state"},
        {"too long", std::string(729, '\0'), "not the size of a state"},
        {"empty", std::string(), "not the size of a state"},
        {"another magic", otherMagic, "refused"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The old search goes first because a search can save its state as it ends, which could
        // overwrite the planted file. Clearing the folder next removes the file kept aside by the
        // previous row, so that exactly one is found below.
        search.reset();
        RemoveStatsFiles();
        WriteUserFile(kStateFile, row.bytes);
        FakeBridge::ClearLog();
        ZVCSearchDB& next = MakeSearch();
        next.Calibrate();
        EXPECT_EQ(next.stats.magic, search::kStatsMagic) << "a fresh state";
        EXPECT_TRUE(FakeBridge::LogContains("statistics state refused")) << FakeBridge::LogText();
        EXPECT_TRUE(FakeBridge::LogContains(row.reason)) << FakeBridge::LogText();
        // Only the start of the kept-aside name is fixed here; whatever follows ".bad-" is left
        // open.
        const std::vector<std::string> aside = FilesStartingWith(kStateFile + std::string(".bad-"));
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(FakeBridge::UserDir() + aside[0]), row.bytes);
    }
}

TEST_F(SearchStatsTest, WhatWasCountedSinceTheLastCloseIsSavedWhenTheSearchEnds) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    S().SetTracking(true);
    uint32_t t = 20000;
    // Five words stay well short of the 15000 ms that close a period: the first only starts the
    // timing and the other four add 1000 ms each.
    for (int i = 0; i < 5; ++i) {
        ZVWord word;
        word.letterCount = 4;
        word.traceStartTime = t + 400;
        word.traceEndTime = t + 1000;
        word.lengthUnits = 250;
        t += 1000;
        FakeBridge::SetTimeOfDayMs(int(t));
        S().UpdateStatisticsTracking(&word, 0, 0, 0, 0);
    }
    const uint32_t counted = S().stats.textWords;
    ASSERT_GT(counted, 0u);
    ASSERT_EQ(S().stats.periodNumber, 0u) << "no period closed yet";
    // The count was copied out beforehand, as the recorder goes with the search.
    search.reset();
    ZVCSearchDB& next = MakeSearch();
    next.Calibrate();
    EXPECT_EQ(next.stats.textWords, counted);
    EXPECT_EQ(next.stats.trackingActive, 1);
}

TEST_F(SearchStatsTest, AFreshStateNumbersItsPeriodsAfterTheKeptRecords) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    search.reset();
    // With no state file the next search starts afresh, and the records written below are its only
    // source for the period number.
    RemoveStatsFiles();
    const std::string kept = Record(1) + Record(2) + Record(3);
    WriteUserFile(kRecordFile, kept);
    ZVCSearchDB& next = MakeSearch();
    next.Calibrate();
    // periodNumber is that of the last closed period, so the close that follows must write number
    // 4.
    EXPECT_EQ(next.stats.periodNumber, 3u);
    next.ClosePeriod();
    const std::string records = UserCopy();
    ASSERT_EQ(records.size(), 4 * search::kTypingStatisticsRecordSize);
    EXPECT_EQ(records.substr(0, kept.size()), kept);
    search::TypingStatisticsRecord r;
    // The new record starts right after the three kept ones, at byte 3 x 624 = 1872.
    ASSERT_TRUE(search::DecodeRecord(
        ByteView(reinterpret_cast<const uint8_t*>(records.data()) + kept.size(), 624), r));
    EXPECT_EQ(r.periodNumber, 4u);
}

}  // namespace
}  // namespace zorvo::test
