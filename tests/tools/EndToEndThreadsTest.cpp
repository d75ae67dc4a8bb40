// The driver's demo with the analyzer thread, under ThreadSanitizer.

#include <gtest/gtest.h>

#include "EndToEndFixture.h"

namespace zorvo::test {
namespace {

class EndToEndThreadsTest : public EndToEndTest {};

TEST_F(EndToEndThreadsTest, TheDemoRunsToItsCommittedText) {
    Run(DriveSession::Demo());
    const std::string committed = End();
    EXPECT_EQ(Lower(committed).rfind("hello ", 0), 0u) << committed;
    ASSERT_GE(committed.size(), 3u);
    EXPECT_EQ(committed.substr(committed.size() - 3), "are") << committed;
}

}  // namespace
}  // namespace zorvo::test
