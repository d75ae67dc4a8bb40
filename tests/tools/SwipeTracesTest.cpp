/*
 * Checks swipe traces at two levels: a single JSON line turned into a word with timed points, and
 * a file of such lines read one after another. The first test hands lines straight to the parser
 * and looks at the result, the reason for a refusal and what is left in the output trace. The
 * second calls the reader until it has reported the end twice, comparing the word, the line number
 * and the reason after each call.
 */
#include "SwipeTraces.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "support/GeneratedData.h"

namespace {

using zorvo::ParseSwipeTrace;
using zorvo::SwipeTrace;
using zorvo::SwipeTraceReader;

TEST(SwipeTracesTest, ParsesTraceLinesAndRefusesOthersWithAReason) {
    const struct {
        const char* name;
        const char* line;
        const char* why;  // null: a trace
        size_t points;
    } cases[] = {
        {"trace", R"({"word": "can", "points": [[141.5, 138.8, 0], [139.5, 138, 33]]})", nullptr,
         2},
        {"no points yet", R"({"word": "a", "points": []})", nullptr, 0},
        {"not JSON", "word can", "not a JSON object", 0},
        {"an array", "[1, 2]", "not a JSON object", 0},
        {"no word", R"({"points": [[1, 2, 0]]})", "no word", 0},
        {"empty word", R"({"word": "", "points": []})", "no word", 0},
        {"word not a text", R"({"word": 7, "points": []})", "no word", 0},
        {"no points", R"({"word": "a"})", "no list of points", 0},
        {"two numbers", R"({"word": "a", "points": [[1, 2, 0], [1, 2]]})", "point 1 is", 0},
        {"four numbers", R"({"word": "a", "points": [[1, 2, 0, 4]]})", "point 0 is", 0},
        {"a text", R"({"word": "a", "points": [[1, "2", 0]]})", "point 0 is", 0},
        {"negative time", R"({"word": "a", "points": [[1, 2, -5]]})", "point 0 is", 0},
        {"time too late", R"({"word": "a", "points": [[1, 2, 1e12]]})", "point 0 is", 0},
        {"far outside", R"({"word": "a", "points": [[1e6, 2, 0]]})", "point 0 is", 0},
    };
    for (const auto& c : cases) {
        // The trace starts with an old word and one old point, so that leftovers show: a refused
        // line has to clear both, and an empty list of points has to drop the old point.
        SwipeTrace trace{"old", {{1, 1, 1}}};
        std::string why;
        const bool parsed = ParseSwipeTrace(c.line, trace, why);
        EXPECT_EQ(parsed, c.why == nullptr) << c.name;
        if (c.why != nullptr) {
            // Only a part of the reason is compared. Points are counted from 0 in it, so a fault
            // in the second point reads "point 1 is".
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
            EXPECT_TRUE(trace.word.empty()) << c.name;
        }
        EXPECT_EQ(trace.points.size(), c.points) << c.name;
    }
    SwipeTrace trace;
    std::string why;
    ASSERT_TRUE(
        ParseSwipeTrace(R"({"word": "can", "points": [[141.5, 138.8, 33.4]]})", trace, why));
    EXPECT_EQ(trace.word, "can");
    EXPECT_DOUBLE_EQ(trace.points[0].x, 141.5);
    EXPECT_DOUBLE_EQ(trace.points[0].y, 138.8);
    // The time loses its fraction, 33.4 becoming 33, while the coordinates keep theirs.
    EXPECT_EQ(trace.points[0].time, 33);
}

// The committed fixture: a slide, a blank line, a tap, two bad lines and a late trace.
TEST(SwipeTracesTest, ReaderGoesOnPastBadLinesAndNamesThem) {
    SwipeTraceReader reader;
    ASSERT_TRUE(
        reader.Open(QString::fromStdString(zorvo::test::FixturesDir() + "/swipes/traces.jsonl")));
    const struct {
        SwipeTraceReader::Result result;
        const char* word;
        int line;
    } expected[] = {
        {SwipeTraceReader::kTrace, "sad", 1}, {SwipeTraceReader::kTrace, "a", 3},
        {SwipeTraceReader::kBadLine, "", 4},  {SwipeTraceReader::kBadLine, "", 5},
        {SwipeTraceReader::kTrace, "pq", 6},  {SwipeTraceReader::kEnd, "", 6},
        {SwipeTraceReader::kEnd, "", 6},
    };
    for (const auto& e : expected) {
        SwipeTrace trace;
        std::string why;
        EXPECT_EQ(reader.Next(trace, why), e.result) << e.line;
        EXPECT_EQ(trace.word, e.word) << e.line;
        EXPECT_EQ(reader.GetLineNumber(), e.line);
        EXPECT_EQ(why.empty(), e.result != SwipeTraceReader::kBadLine) << e.line << ": " << why;
    }

    SwipeTraceReader missing;
    EXPECT_FALSE(
        missing.Open(QString::fromStdString(zorvo::test::FixturesDir() + "/swipes/missing.jsonl")));
    SwipeTrace trace;
    std::string why;
    // After a failed Open the reader reports the end at once, not a bad line.
    EXPECT_EQ(missing.Next(trace, why), SwipeTraceReader::kEnd);
}

}  // namespace
