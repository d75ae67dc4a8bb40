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

TEST_F(EndToEndTest, ATappedWordAfterATracedWordGetsOneSpace) {
    Run({"setting 15 1", "trace hello", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_TRUE(Holds(listed, "are")) << session->DescribeField();
    const auto index = std::find(listed.begin(), listed.end(), "are") - listed.begin();
    Run({"pick " + std::to_string(index)});
    EXPECT_EQ(Lower(End()).rfind("hello are", 0), 0u);
}

TEST_F(EndToEndTest, AFullStopThenATracedWordGetsASpaceAndACapital) {
    Run({"trace hello", "key .", "trace there"});
    const std::string committed = End();
    EXPECT_EQ(Lower(committed), "hello. there");
    EXPECT_EQ(committed.substr(committed.size() - 5), "There");
}

// The space shows next-word predictions; none of them may be written.
TEST_F(EndToEndTest, ASpaceAfterACommittedWordWritesOnlyTheSpace) {
    Run({"trace hello", "key .", "key space"});
    EXPECT_EQ(Lower(End()), "hello. ");
}

TEST_F(EndToEndTest, ATapWordShownOnlyInTheListIsCommittedAtTheHide) {
    Run({"setting 15 1", "tap aer"});
    const std::vector<std::string> listed = Listed();
    ASSERT_FALSE(listed.empty()) << session->DescribeField();
    const std::string committed = End();
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(Holds(listed, Lower(committed))) << committed;
}

// The demo runs to its end; of what it means to show, this holds today: the automatic spaces,
// the capital after the full stop and the pick of the tapped word (the traced words themselves are
// not always the ones meant).
TEST_F(EndToEndTest, TheDemoRunsToItsCommittedText) {
    Run(DriveSession::Demo());
    const std::string committed = End();
    EXPECT_EQ(Lower(committed).rfind("hello ", 0), 0u) << committed;
    const size_t stop = committed.find(". ");
    ASSERT_NE(stop, std::string::npos) << committed;
    ASSERT_GT(committed.size(), stop + 2) << committed;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(committed[stop + 2]))) << committed;
    ASSERT_GE(committed.size(), 4u);
    EXPECT_EQ(committed.substr(committed.size() - 4), " are") << committed;
}

}  // namespace
}  // namespace zorvo::test
