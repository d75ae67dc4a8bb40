/*
 * Looks up resource texts by number: the number picks a code from a table, and the code picks a
 * help text once the engine runs. The fixture sets its help texts up front, so the same lookup can
 * be compared before and after the state machine starts. The last test checks the table itself.
 */
#include <gtest/gtest.h>

#include "support/FakeResets.h"
#include "support/fakes/FakeEngineServices.h"
#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

namespace {

class ResourceTest : public ::testing::Test {
protected:
    ResourceTest() {
        FakeBridge::SetHelpText(L"AA", L"Settings");
        FakeBridge::SetHelpText(L"AJ", L"Shared");
        FakeBridge::SetHelpText(L"ENABLE_NEXT_WORD_PREDICTION_TAG", L"Prediction");
    }

    QString Text(int id) { return zorvo::FromStr(resource->GetString(id)); }

    FakeBridgeScope fakes;
    RefPtr<IZvResource, PointeeTraits<IRefCounted>> resource{new ZvResource()};
};

TEST_F(ResourceTest, BeforeTheEngineStartsEveryIdShowsItsCode) {
    // The help text for AA is already set, so the code appears only because the engine is not
    // running.
    EXPECT_EQ(Text(ZvResource::kSettingsTitle), "AA");
    EXPECT_EQ(Text(21), "AJ");
    EXPECT_EQ(Text(0), "AF");
}

TEST_F(ResourceTest, WhileTheEngineRunsIdsShowTheirHelpTexts) {
    FakeBridge::StartStateMachine();
    // Ids 21 and 42 share the code AJ and so the same text. Id 1 falls back to its code. For id 78
    // the tag itself is expected although the fixture sets a text for it. Ids outside the table
    // give an empty string.
    const struct {
        const char* name;
        int id;
        QString text;
    } rows[] = {
        {"settings title", 58, "Settings"},
        {"shared code", 21, "Shared"},
        {"shared code again", 42, "Shared"},
        {"a code without a text", 1, "o"},
        {"a long tag is never a help code", 78, "ENABLE_NEXT_WORD_PREDICTION_TAG"},
        {"the other long tag", 79, "ENABLE_NEXT_WORD_PREDICTION_DESC_TAG"},
        {"past the table", 80, ""},
        {"negative", -1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(row.id), row.text);
    }
}

TEST_F(ResourceTest, TheTableSharesCodesOnlyWhereItSaysSo) {
    for (int a = 0; a < ZvResource::kResourceCount; ++a) {
        // Starting at a + 1 compares each pair once and no id with itself. A new duplicate fails,
        // and so does the loss of one of the two expected ones.
        for (int b = a + 1; b < ZvResource::kResourceCount; ++b) {
            const bool shared = (a == 21 && b == 42) || (a == 24 && b == 43);
            EXPECT_EQ(QString::fromWCharArray(ZvResource::GetCode(a)) ==
                          QString::fromWCharArray(ZvResource::GetCode(b)),
                      shared)
                << a << " and " << b;
        }
    }
    EXPECT_STREQ(ZvResource::GetCode(77), L"JM");
}

}  // namespace
