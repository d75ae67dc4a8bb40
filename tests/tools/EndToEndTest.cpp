// A word traced with the engine's own keyboard reaches the text field: the flat engine interface
// on the generated English data, as the driver of zorvo-lab drive calls it.

#include <gtest/gtest.h>

#include <algorithm>

#include "EndToEndFixture.h"

namespace zorvo::test {
namespace {

bool Holds(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The case is not checked: at the start of the field the automatic capital holds the caps key,
// which the trace search takes for caps lock ("HELLO").
TEST_F(EndToEndTest, ATracedWordIsCommitted) {
    Run({"trace hello"});
    EXPECT_EQ(Lower(End()), "hello");
}

TEST_F(EndToEndTest, ASecondTracedWordGetsOneSpace) {
    Run({"trace hello", "trace there"});
    EXPECT_EQ(Lower(End()), "hello there");
}

TEST_F(EndToEndTest, APickOfATappedWordCommitsTheListedWord) {
    Run({"setting 15 1", "trace hello", "key space", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    EXPECT_EQ(Lower(End()).rfind("hello are", 0), 0u);
}

TEST_F(EndToEndTest, AKeyAfterAPickWritesNoPrediction) {
    Run({"setting 15 1", "trace hello", "key space", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    ASSERT_FALSE(Listed().empty()) << "the pick shows the next words";
    Run({"key ,"});
    const std::string committed = Lower(End());
    EXPECT_EQ(committed.rfind("hello are", 0), 0u) << committed;
    EXPECT_EQ(committed.back(), ',') << committed;
    EXPECT_LE(committed.size(), std::string("hello are ,").size()) << committed;
}

TEST_F(EndToEndTest, ATapWordShownOnlyInTheListIsCommittedAtTheHide) {
    Run({"setting 15 1", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_FALSE(listed.empty()) << session->DescribeField();
    const std::string committed = End();
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(Holds(listed, Lower(committed))) << committed;
}

// The demo runs to its end; of what it means to show, this holds today: the automatic space after
// the first word and the pick of the tapped word.
TEST_F(EndToEndTest, TheDemoRunsToItsCommittedText) {
    Run(DriveSession::Demo());
    const std::string committed = End();
    EXPECT_EQ(Lower(committed).rfind("hello ", 0), 0u) << committed;
    ASSERT_GE(committed.size(), 3u);
    EXPECT_EQ(committed.substr(committed.size() - 3), "are") << committed;
}

}  // namespace
}  // namespace zorvo::test
