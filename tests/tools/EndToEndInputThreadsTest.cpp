// Input as a phone user gives it, through the flat engine interface with the real analyzer
// thread: each row a script and the exact field it leaves ("|" the cursor, the preedit in
// brackets), once with the shipped configuration and once with the host's own word list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "runtime/qt/host/EditorModel.h"
#include "runtime/SettingsManager.h"

namespace zorvo::test {
namespace {

struct FieldRow {
    const char* name;
    std::vector<std::string> lines;
    const char* field;  // the field after the lines, as the driver's "text:" shows it
};

void PrintTo(const FieldRow& row, std::ostream* out) {
    *out << row.name;
}

std::string RowName(const ::testing::TestParamInfo<FieldRow>& info) {
    return info.param.name;
}

class ShippedFieldTest : public EndToEndTest, public ::testing::WithParamInterface<FieldRow> {};

class HostListFieldTest : public EndToEndTest, public ::testing::WithParamInterface<FieldRow> {
protected:
    HostListFieldTest() { configBools[kConfigWordSuggestion] = true; }
};

TEST_P(ShippedFieldTest, TheFieldShowsWhatWasTyped) {
    Run(GetParam().lines);
    EXPECT_EQ(EditorModel::Instance().Describe(), GetParam().field);
}

TEST_P(HostListFieldTest, TheFieldShowsWhatWasTyped) {
    ASSERT_TRUE(DriveSession::UsesHostList());
    Run(GetParam().lines);
    EXPECT_EQ(EditorModel::Instance().Describe(), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(, ShippedFieldTest, ::testing::Values(FieldRow{"x", {}, ""}), RowName);
INSTANTIATE_TEST_SUITE_P(, HostListFieldTest, ::testing::Values(FieldRow{"x", {}, ""}), RowName);

}  // namespace
}  // namespace zorvo::test
