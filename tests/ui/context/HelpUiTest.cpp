// The context's help service: kept once there is an engine to take its texts from.

#include "ui/context/HelpUi.h"

#include <gtest/gtest.h>

#include "support/ui/StartedAppContextTest.h"

namespace zorvo::test {
namespace {

using HelpUiTest = StartedAppContextTest;

TEST_F(HelpUiTest, TheServiceIsKeptOnceTheEngineIsThere) {
    Prepare("choice.max.items=50\n");
    const RefPtr<ZvHelpUi> early = context->GetHelpUi();
    ASSERT_TRUE(early);
    EXPECT_NE(context->GetHelpUi().Get(), early.Get()) << "not kept without an engine";
    EXPECT_TRUE(early->GetText(52).isEmpty());
    early->ShowMore();  // inert without a started engine
    early->MarkTipShown();

    ASSERT_EQ(context->Init(false), 0);
    const RefPtr<ZvHelpUi> kept = context->GetHelpUi();
    EXPECT_EQ(context->GetHelpUi().Get(), kept.Get());
}

}  // namespace
}  // namespace zorvo::test
