// The driver's demo with the analyzer thread, under ThreadSanitizer.

#include <gtest/gtest.h>

#include "EndToEndFixture.h"

namespace zorvo::test {
namespace {

class EndToEndThreadsTest : public EndToEndTest {};

TEST_F(EndToEndThreadsTest, TheDemoRunsToItsCommittedText) {
    Run(DriveSession::Demo());
    const std::string committed = End();
    EXPECT_EQ(committed.rfind("Hello there good morning", 0), 0u) << committed;
}

}  // namespace
}  // namespace zorvo::test
