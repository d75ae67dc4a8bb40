/*
 * Exercises the trace log, which keeps a ring of entries per thread index and prints them merged
 * into one text, and the function that writes formatted log lines to a stream. Logger state is
 * static, so the fixture resets it around each test and drives clock, thread index and output
 * through fakes. Tests record, may fold repeats, then dump and compare; the dump empties the log,
 * so that order matters. Unless a test sets a thread index, its entries land in ring 4.
 */
#include "runtime/Logger.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/WordCode.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

constexpr int kTag = 5;  // a tag without a display name

// The dump with a state machine and host services, as a fresh engine would have them.
class ZVLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeBridge::StartStateMachine();
        FakeBridge::SetOSPresent(true);
        ZVLogger::Reset();
    }
    void TearDown() override { ZVLogger::Reset(); }

    // Records at the given engine time.
    static void TraceAt(int time, int tag, unsigned value, int32_t extra = 0) {
        // The fake clock stays at this time, so a dump that follows reports it unless the test
        // moves the clock.
        FakeBridge::SetTimeOfDayMs(time);
        ZVLogger::Trace(tag, value, extra);
    }

    // The dump's entry lines (those starting with '['), without their line ends.
    static std::vector<std::string> EntryLines(const std::string& dump) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < dump.size()) {
            size_t end = dump.find("\r\n", start);
            if (end == std::string::npos) {
                end = dump.size();
            }
            std::string line = dump.substr(start, end - start);
            if (!line.empty() && line[0] == '[') {
                lines.push_back(line);
            }
            // After a last line without an end this passes the size and stops the loop.
            start = end + 2;
        }
        return lines;
    }

    static std::string Dump(int id = 1) {
        ZVLogger::Dump(id);
        std::string text = FakeBridge::LogText();
        // Without this the next call would return this dump's text again.
        FakeBridge::ClearLog();
        return text;
    }

    FakeBridgeScope fakes;
};

TEST_F(ZVLoggerTest, DumpText) {
    TraceAt(1000, ZVLogger::kTagException, 911, PackWordCode(L"HIDING"));
    TraceAt(1250, kTag, 7);
    // 0x40000001 is 1073741825; unlike the packed word and the zero extra above, it is printed as
    // a number too.
    TraceAt(1300, kTag, 8, 0x40000001);
    FakeBridge::SetTimeOfDayMs(5000);
    FakeBridge::SetLocalTime({2026, 3, 4, 5, 6, 7, 8});
    FakeBridge::SetBuildText(L"Mar  1 2026 12:34:56");
    // Entry times count from the first trace, 1250 - 1000 = 250, while the header and trailer
    // lines show absolute times.
    EXPECT_EQ(Dump(26),
              "\r\nTRACE DUMP (26) initiated at 5000:\r\n"
              "   Dumped : 03/04/2026 05:06:07\r\n"
              "   ZV Date: Mar  1 2026 12:34:56\r\n"
              " FIRST TRACE at 1000:\r\n"
              "[0] Exception:911:4 (HIDING)\r\n"
              "[250] :7:4 ()\r\n"
              "[300] :8:4 1073741825 ( ?)\r\n"
              " LAST TRACE at 1300:\r\n"
              "\r\n");
}

TEST_F(ZVLoggerTest, EveryLineGoesOutAtLevel8) {
    TraceAt(10, kTag, 1);
    ZVLogger::Dump(1);
    EXPECT_FALSE(FakeBridge::LogCalls().empty());
    for (const FakeBridge::LogCall& call : FakeBridge::LogCalls()) {
        EXPECT_EQ(call.level, 8);
        EXPECT_EQ(call.tag, "From DebugTraceDump");
    }
}

TEST_F(ZVLoggerTest, ADumpEmptiesTheLog) {
    TraceAt(10, kTag, 1);
    Dump();
    // The clock still stands at 10; an empty log has no FIRST TRACE line and shows 0 as its last
    // time.
    EXPECT_EQ(Dump(2),
              "\r\nTRACE DUMP (2) initiated at 10:\r\n"
              "   Dumped : 01/02/2026 03:04:05\r\n"
              "   ZV Date: Jan  1 2026 00:00:00\r\n"
              " LAST TRACE at 0:\r\n"
              "\r\n");
}

TEST_F(ZVLoggerTest, After301EntriesTheLast300ShowOldestFirst) {
    for (int i = 0; i < 301; ++i) {
        TraceAt(i, kTag, static_cast<unsigned>(i));
    }
    std::string dump = Dump();
    EXPECT_EQ(dump.find("buffer full"), std::string::npos);
    std::vector<std::string> lines = EntryLines(dump);
    ASSERT_EQ(lines.size(), 300u);
    // The 301st trace overwrote value 0, so times count from value 1 at time 1: value 300 shows
    // 300 - 1 = 299.
    EXPECT_EQ(lines.front(), "[0] :1:4 ()");
    EXPECT_EQ(lines.back(), "[299] :300:4 ()");
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(lines[i], "[" + std::to_string(i) + "] :" + std::to_string(i + 1) + ":4 ()");
    }
}

TEST_F(ZVLoggerTest, FoldingARepeatCountsItOnTheFirstCopy) {
    const int times[] = {100, 110, 120, 130, 140, 150};
    for (int i = 0; i < 6; ++i) {
        TraceAt(times[i], kTag, static_cast<unsigned>(i % 3 + 1));
    }
    ZVLogger::FoldRepeats(3);
    std::vector<std::string> lines = EntryLines(Dump());
    // The last kept entry carries the time of the last dropped one; the dropped copy is gone.
    EXPECT_EQ(lines, (std::vector<std::string>{"[0] :1:4 () RPT 2", "[10] :2:4 () RPT 2",
                                               "[50] :3:4 () RPT 2"}));
}

TEST_F(ZVLoggerTest, RepeatedFoldsRaiseTheCount) {
    for (int round = 0; round < 4; ++round) {
        TraceAt(round, kTag, 1);
        TraceAt(round, kTag, 2);
        // Round one has a single copy and folds nothing; the next three each drop the new copy. A
        // kept entry still matches after it has a count, so the count reaches 4.
        ZVLogger::FoldRepeats(2);
    }
    EXPECT_EQ(EntryLines(Dump()),
              (std::vector<std::string>{"[0] :1:4 () RPT 4", "[3] :2:4 () RPT 4"}));
}

TEST_F(ZVLoggerTest, FoldingNeedsTwoFullCopiesInOneRun) {
    struct Case {
        const char* name;
        std::vector<unsigned> values;
        int n;
    };
    // A fold of n needs 2 * n entries, six for n = 3. The last two cases hold two full copies, but
    // n = 1 and n = 8 are outside the range that folds.
    const Case cases[] = {
        {"only five entries", {1, 2, 3, 1, 2}, 3},
        {"copies differ", {1, 2, 3, 1, 2, 4}, 3},
        {"n below 2", {1, 1}, 1},
        {"n above 7", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
    };
    for (const Case& c : cases) {
        for (unsigned value : c.values) {
            TraceAt(0, kTag, value);
        }
        ZVLogger::FoldRepeats(c.n);
        std::vector<std::string> lines = EntryLines(Dump());
        EXPECT_EQ(lines.size(), c.values.size()) << c.name;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("RPT"), std::string::npos) << c.name;
        }
    }
}

TEST_F(ZVLoggerTest, AnotherThreadBreaksTheRun) {
    for (unsigned value : {1u, 2u, 3u}) {
        TraceAt(0, kTag, value);
    }
    // Ring 4 will hold both copies side by side, but this entry lies between them in recording
    // order, which is enough to prevent the fold.
    FakeBridge::SetThreadIndex(1);
    TraceAt(0, kTag, 9);
    FakeBridge::SetThreadIndex(-2);
    for (unsigned value : {1u, 2u, 3u}) {
        TraceAt(0, kTag, value);
    }
    ZVLogger::FoldRepeats(3);
    EXPECT_EQ(EntryLines(Dump()).size(), 7u);
}

TEST_F(ZVLoggerTest, RingsMergeInRecordingOrder) {
    // Indexes 0 to 3 have their own rings; 7 and -1 fall outside and share ring 4.
    const int threads[] = {0, 3, 1, 7, 2, 0, -1, 3};
    for (int i = 0; i < 8; ++i) {
        FakeBridge::SetThreadIndex(threads[i]);
        TraceAt(i, kTag, static_cast<unsigned>(i));
    }
    EXPECT_EQ(EntryLines(Dump()), (std::vector<std::string>{
                                      "[0] :0:0 ()", "[1] :1:3 ()", "[2] :2:1 ()", "[3] :3:4 ()",
                                      "[4] :4:2 ()", "[5] :5:0 ()", "[6] :6:4 ()", "[7] :7:3 ()"}));
}

TEST_F(ZVLoggerTest, LargeValuesCarryTheThreadIndex) {
    FakeBridge::SetThreadIndex(3);
    // From 20000 up the raw thread index is added: 20000 + 3 gives 20003, and 20000 - 2 gives
    // 19998 although the ring is 4. 19999 stays as it is.
    TraceAt(0, kTag, 20000);
    TraceAt(0, kTag, 19999);
    FakeBridge::SetThreadIndex(-2);
    TraceAt(0, kTag, 20000);
    EXPECT_EQ(EntryLines(Dump()),
              (std::vector<std::string>{"[0] :20003:3 ()", "[0] :19999:3 ()", "[0] :19998:4 ()"}));
}

// A fold just after the ring wrapped leaves dropped entries where the oldest ones were.
TEST_F(ZVLoggerTest, AWrappedRingStartsBehindEntriesDroppedByAFold) {
    // These fill slots 0 to 296. The first copy below takes 297 to 299, the second wraps onto
    // slots 0 to 2, and the fold drops it there.
    for (int i = 0; i < 297; ++i) {
        TraceAt(1000 + i, kTag, static_cast<unsigned>(i));
    }
    for (int copy = 0; copy < 2; ++copy) {
        for (unsigned value : {1001u, 1002u, 1003u}) {
            TraceAt(2000 + copy, kTag, value);
        }
    }
    ZVLogger::FoldRepeats(3);
    std::string dump = Dump();
    // Slot 3 holds the oldest entry left: value 3, recorded at 1003 as the fourth trace.
    EXPECT_NE(dump.find("Thread 4 buffer full. Starting index adjusted to = 3.\r\n"
                        "Tag[3] = 5.  Time[3] = 1003.  globalIdx[3] = 4.\r\n"),
              std::string::npos)
        << dump;
    std::vector<std::string> lines = EntryLines(dump);
    // 300 slots less three dropped. Times count from 1003, so 2000 shows as 997; the last kept
    // entry took the dropped copy's time, 2001, and shows 998.
    ASSERT_EQ(lines.size(), 297u);
    EXPECT_EQ(lines.front(), "[0] :3:4 ()");
    EXPECT_EQ(lines[293], "[293] :296:4 ()");
    EXPECT_EQ(lines[294], "[997] :1001:4 () RPT 2");
    EXPECT_EQ(lines[296], "[998] :1003:4 () RPT 2");
}

TEST_F(ZVLoggerTest, WithoutHostServicesOrStateMachineNothingIsDumped) {
    TraceAt(10, kTag, 1);
    // Each condition is removed alone, so either one missing must stop the dump.
    FakeBridge::SetOSPresent(false);
    ZVLogger::Dump(1);
    FakeBridge::SetOSPresent(true);
    FakeBridge::StopStateMachine();
    ZVLogger::Dump(1);
    EXPECT_TRUE(FakeBridge::LogCalls().empty());
    // The log kept its entry and goes on recording.
    FakeBridge::StartStateMachine();
    TraceAt(20, kTag, 2);
    EXPECT_EQ(EntryLines(Dump()), (std::vector<std::string>{"[0] :1:4 ()", "[10] :2:4 ()"}));
}

}  // namespace

namespace {

void PrintTo(std::FILE* out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    PrintEngineLogV(out, format, args);
    va_end(args);
}

std::string Printed(const wchar_t* format, const wchar_t* text) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    PrintTo(out, format, text);
    // C requires repositioning a stream between writing and reading it.
    std::rewind(out);
    char buffer[64] = {};
    size_t read = std::fread(buffer, 1, sizeof(buffer) - 1, out);
    std::fclose(out);
    return std::string(buffer, read);
}

// What a host's WriteEngineLog can use to make a dump readable on standard error.
TEST(PrintEngineLogV, WritesTheFormattedLineAsUtf8) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The text already ends in a line feed, so none is added. U+00E9 becomes the bytes C3 A9.
    PrintTo(out, L"[%d] %s:%d (%s)\r\n", 12, L"Exception", 911, L"H\u00e9");
    std::rewind(out);
    char buffer[64] = {};
    size_t read = std::fread(buffer, 1, sizeof(buffer) - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, read), "[12] Exception:911 (H\xc3\xa9)\r\n");
}

// Engine code logs with and without a line end; on the stream every entry is a line of its own.
TEST(PrintEngineLogV, EndsEveryEntryWithOneNewline) {
    const struct {
        const char* name;
        const wchar_t* format;
        const wchar_t* text;
        const char* printed;
    } rows[] = {
        {"without a line end", L"%s", L"cannot open a", "cannot open a\n"},
        {"with a line end", L"%s\n", L"cannot open a", "cannot open a\n"},
        {"a dump of lines, the last without its end", L"%s", L"[0] a\n[1] b", "[0] a\n[1] b\n"},
        {"an empty entry", L"%s", L"", "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The newline goes at the end of the entry, not after each line: in the third row the
        // inner one stays single.
        EXPECT_EQ(Printed(row.format, row.text), row.printed);
    }
}

}  // namespace
