// A word traced with the engine's own keyboard reaches the text field: the flat engine interface
// on the generated English data, as the driver of zorvo-lab drive calls it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "EndToEndFixture.h"

namespace zorvo::test {
namespace {

bool Holds(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

TEST_F(EndToEndTest, ATracedWordIsCommitted) {
    Run({"trace hello"});
    EXPECT_EQ(End(), "Hello");
}

TEST_F(EndToEndTest, ASecondTracedWordGetsOneSpace) {
    Run({"trace hello", "trace there"});
    EXPECT_EQ(End(), "Hello there");
}

// The automatic capital at the start of the field and caps lock both hold the caps key; only caps
// lock raises every letter.
struct CapitalsRow {
    const char* name;
    std::vector<std::string> lines;
    const char* before;  // the text before the last word, spaces aside
    const char* word;    // the last word; null: a tapped word, checked by its case alone
    bool allCapitals;
};

void PrintTo(const CapitalsRow& row, std::ostream* out) {
    *out << row.name;
}

class EndToEndCapitalsTest : public EndToEndTest,
                             public ::testing::WithParamInterface<CapitalsRow> {};

TEST_P(EndToEndCapitalsTest, TheLastWordHasItsCapitals) {
    const CapitalsRow& row = GetParam();
    Run(row.lines);
    const std::vector<std::string> listed = Listed();
    const std::string committed = End();
    ASSERT_EQ(committed.rfind(row.before, 0), 0u) << committed;
    std::string word = committed.substr(std::string(row.before).size());
    word.erase(0, word.find_first_not_of(' '));
    if (row.word != nullptr) {
        EXPECT_EQ(word, row.word) << committed;
        return;
    }
    ASSERT_FALSE(word.empty()) << committed;
    EXPECT_TRUE(Holds(listed, Lower(word))) << committed;
    for (size_t i = 0; i < word.size(); ++i) {
        const bool upper = std::isupper(static_cast<unsigned char>(word[i])) != 0;
        EXPECT_EQ(upper, i == 0 || row.allCapitals) << committed << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , EndToEndCapitalsTest,
    ::testing::Values(
        CapitalsRow{"ATracedWordAtTheStart", {"trace hello"}, "", "Hello", false},
        CapitalsRow{"ATappedWordAtTheStart", {"setting 15 1", "tap aer"}, "", nullptr, false},
        CapitalsRow{"CapsLockBeforeATracedWord",
                    {"trace hello", "key shift", "key shift", "trace there"},
                    "Hello",
                    "THERE",
                    true},
        CapitalsRow{"CapsLockBeforeATappedWord",
                    {"setting 15 1", "trace hello", "key shift", "key shift", "tap aer"},
                    "Hello",
                    nullptr,
                    true}),
    [](const ::testing::TestParamInfo<CapitalsRow>& info) { return info.param.name; });

TEST_F(EndToEndTest, APickOfATappedWordCommitsTheListedWord) {
    Run({"setting 15 1", "trace hello", "key space", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    EXPECT_EQ(End().rfind("Hello are", 0), 0u);
}

TEST_F(EndToEndTest, AKeyAfterAPickWritesNoPrediction) {
    Run({"setting 15 1", "trace hello", "key space", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    ASSERT_FALSE(Listed().empty()) << "the pick shows the next words";
    Run({"key ,"});
    const std::string committed = End();
    EXPECT_EQ(committed.rfind("Hello are", 0), 0u) << committed;
    EXPECT_EQ(committed.back(), ',') << committed;
    EXPECT_LE(committed.size(), std::string("hello are ,").size()) << committed;
}

TEST_F(EndToEndTest, ATappedWordAfterATracedWordGetsOneSpace) {
    Run({"setting 15 1", "trace hello", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    EXPECT_EQ(End().rfind("Hello are", 0), 0u);
}

TEST_F(EndToEndTest, AFullStopThenATracedWordGetsASpaceAndACapital) {
    Run({"trace hello", "key .", "trace there"});
    const std::string committed = End();
    EXPECT_EQ(committed, "Hello. There");
}

// The space shows next-word predictions; none of them may be written.
TEST_F(EndToEndTest, ASpaceAfterACommittedWordWritesOnlyTheSpace) {
    Run({"trace hello", "key .", "key space"});
    EXPECT_EQ(End(), "Hello. ");
}

TEST_F(EndToEndTest, ATapWordShownOnlyInTheListIsCommittedAtTheHide) {
    Run({"setting 15 1", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_FALSE(listed.empty()) << session->DescribeField();
    const std::string committed = End();
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(Holds(listed, Lower(committed))) << committed;
}

// The demo runs to its end with the capital at the start, the automatic spaces, the capital after
// the full stop and the pick of the tapped word (the traced words themselves are not always the
// ones meant).
TEST_F(EndToEndTest, TheDemoRunsToItsCommittedText) {
    Run(DriveSession::Demo());
    const std::string committed = End();
    EXPECT_EQ(committed.rfind("Hello ", 0), 0u) << committed;
    const size_t stop = committed.find(". ");
    ASSERT_NE(stop, std::string::npos) << committed;
    ASSERT_GT(committed.size(), stop + 2) << committed;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(committed[stop + 2]))) << committed;
    ASSERT_GE(committed.size(), 4u);
    EXPECT_EQ(committed.substr(committed.size() - 4), " are") << committed;
}

// A line the driver cannot run stops the script with the reason, and changes nothing.
TEST_F(EndToEndTest, LinesItCannotRunAreRefused) {
    Run({"trace hello"});
    const struct {
        const char* line;
        const char* reason;  // a part of the reason
    } rows[] = {
        {"hold t", "hold takes a key"},
        {"hold t -5", "hold takes a key"},
        {"hold nokey 700", "hold takes a key"},
        {"cursor x", "cursor takes a character offset"},
        {"layer moon", "layer takes letters"},
        {"focus now", "not a step"},
        {"expect \"Hello there|\"", "the field shows \"Hello|\""},
        {"expect host \"Hello there|\"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        std::string why;
        const bool ran = session->Run(row.line, why);
        // A line for the other configuration holds without a check.
        EXPECT_EQ(ran, std::string(row.reason).empty());
        EXPECT_NE(why.find(row.reason), std::string::npos) << why;
    }
    EXPECT_EQ(End(), "Hello");
}

TEST(DriveConfigBoolTest, OnlyAnIndexAndZeroOrOneAreTaken) {
    const struct {
        const char* text;
        bool taken;
    } rows[] = {{"41=1", true},   {"41=0", true},  {"0=1", true},
                {"41", false},    {"=1", false},   {"41=2", false},
                {"41=10", false}, {"-1=1", false}, {"99999=1", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ConfigBools bools;
        EXPECT_EQ(ParseConfigBool(row.text, bools), row.taken);
        EXPECT_EQ(bools.size(), row.taken ? 1u : 0u);
    }
    ConfigBools bools;
    ASSERT_TRUE(ParseConfigBool("41=1", bools));
    ASSERT_TRUE(ParseConfigBool("41=0", bools));
    EXPECT_EQ(bools, (ConfigBools{{41, false}}));
}

}  // namespace
}  // namespace zorvo::test
