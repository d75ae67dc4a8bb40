#include "runtime/qt/ApplicationIntegrationImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/KeyCodes.h"
#include "statemachine/StickyKeys.h"
#include "support/engine/TestEngine.h"

namespace {

using Ints = std::vector<long long>;
using Texts = std::vector<std::string>;

class ApplicationIntegrationImplTest : public EngineTest {
protected:
    void SetUp() override {
        StartEngine();
        ZVStickyKeys::ClearAll();
    }
    void TearDown() override { ZVStickyKeys::ClearAll(); }

    static FakeBridge::BridgeCall OnlyCallTo(const std::string& function) {
        const std::vector<FakeBridge::BridgeCall> calls = FakeBridge::CallsTo(function);
        EXPECT_EQ(calls.size(), 1u) << function;
        return calls.empty() ? FakeBridge::BridgeCall{} : calls.front();
    }

    ApplicationIntegrationImpl device;
    ApplicationIntegrationImplQt qt;
};

TEST_F(ApplicationIntegrationImplTest, NoSelectionLeavesTheOutputs) {
    int start = 7;
    int end = 9;
    EXPECT_FALSE(device.GetSelection(1, start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 9);
    FakeBridge::SetEditorSelectionAnswer(3, -1);  // one end is enough to be a selection
    EXPECT_TRUE(device.GetSelection(1, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, -1);
}

// Through the preedit when the editor takes the range, else by committing over the characters
// before the cursor; either way the cursor lands behind the new text.
TEST_F(ApplicationIntegrationImplTest, ReplaceTextReturnsTheNewCursorOnEitherPath) {
    FakeBridge::SetAnswer("EditEditorRangeAsPreEdit", 1);
    EXPECT_EQ(device.ReplaceText(4, 3, Str(L"ab")), 6);
    EXPECT_EQ(OnlyCallTo("EditEditorRangeAsPreEdit").ints, (Ints{4, 7}));
    EXPECT_EQ(OnlyCallTo("InsertEditorText").texts, Texts{"ab"});
    EXPECT_TRUE(FakeBridge::CallsTo("CommitEditorText").empty());

    FakeBridge::ClearCalls();
    FakeBridge::SetAnswer("EditEditorRangeAsPreEdit", 0);
    EXPECT_EQ(device.ReplaceText(4, 3, Str(L"ab")), 6);
    EXPECT_EQ(OnlyCallTo("SetEditorSelection").ints, (Ints{4, 0}));
    const FakeBridge::BridgeCall commit = OnlyCallTo("CommitEditorText");
    EXPECT_EQ(commit.ints, Ints{3});
    EXPECT_EQ(commit.texts, Texts{"ab"});
    EXPECT_TRUE(FakeBridge::CallsTo("InsertEditorText").empty());
}

TEST_F(ApplicationIntegrationImplTest, OnlyWordBackspaceAndWordDeleteAreSpecialKeys) {
    EXPECT_TRUE(device.HandleSpecialKey(82));
    EXPECT_EQ(OnlyCallTo("SendVirtualKey").ints, (Ints{KeyCodeTable[82], 0, 0, 0, 0, 3}));
    FakeBridge::ClearCalls();
    EXPECT_TRUE(device.HandleSpecialKey(91));
    EXPECT_EQ(OnlyCallTo("SendVirtualKey").ints, (Ints{KeyCodeTable[91], 0, 0, 0, 0, 3}));
    FakeBridge::ClearCalls();
    EXPECT_FALSE(device.HandleSpecialKey(65));
    EXPECT_FALSE(device.HandleSpecialKey(81));
    EXPECT_TRUE(FakeBridge::CallsTo("SendVirtualKey").empty());
}

// Keys travel with the sticky modifiers; the integration's flags say "off", the bridge's "on".
TEST_F(ApplicationIntegrationImplTest, KeysCarryTheStickyModifiers) {
    const uint8_t states[ZVStickyKeys::kKeyCount] = {
        ZVStickyKeys::kOn, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ZVStickyKeys::kLocked};
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    EXPECT_TRUE(device.SendKey(8, ZVApplicationIntegration::kKeyPress));
    EXPECT_EQ(OnlyCallTo("SendVirtualKey").ints, (Ints{8, 1, 0, 0, 1, 1}));
    FakeBridge::ClearCalls();
    EXPECT_FALSE(device.SendKey(0, ZVApplicationIntegration::kKeyPressAndRelease));
    EXPECT_TRUE(FakeBridge::CallsTo("SendVirtualKey").empty());
    EXPECT_EQ(device.SendKeyEvent(65, 0, 1, 1, 0, 2), 1);
    EXPECT_EQ(OnlyCallTo("SendVirtualKey").ints, (Ints{65, 1, 0, 1, 0, 2}));
}

TEST_F(ApplicationIntegrationImplTest, ACharacterIsShiftedExactlyForCaseFlagZero) {
    const struct {
        int caseFlag;
        long long shift;
    } rows[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const auto& row : rows) {
        FakeBridge::ClearCalls();
        EXPECT_EQ(device.CommitCharacter('x', row.caseFlag, 0), 1);
        EXPECT_EQ(OnlyCallTo("CommitEditorCharacter").ints, (Ints{'x', row.shift})) << row.caseFlag;
    }
}

TEST_F(ApplicationIntegrationImplTest, TheQtClassHandsItsGroupToTheBridgeObject) {
    EXPECT_EQ(qt.ShowWarning(1), 1);
    EXPECT_EQ(OnlyCallTo("ApplicationIntegrationBridge::ShowWarning").ints, Ints{1});
    EXPECT_EQ(device.ShowWarning(1), 0);

    const struct {
        int kind;
        int qtAnswer;
    } rows[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}};
    for (const auto& row : rows) {
        EXPECT_EQ(qt.HandleKeyHighlight(row.kind, 5, 6, 7), row.qtAnswer) << row.kind;
        EXPECT_EQ(device.HandleKeyHighlight(row.kind, 5, 6, 7), 0) << row.kind;
    }

    KeyPressRecord press;
    press.key = 4;
    EXPECT_EQ(qt.OnKeyPressed(press), 0);
    EXPECT_EQ(device.OnKeyPressed(press), 0);
    EXPECT_EQ(OnlyCallTo("ApplicationIntegrationBridge::OnKeyPressed").ints, Ints{4});

    EXPECT_EQ(device.ReplaceNearCursor(-2, Str(L"de")), 1);
    EXPECT_EQ(OnlyCallTo("CommitEditorText").ints, Ints{-2});
    EXPECT_EQ(qt.ReplaceNearCursor(-2, Str(L"de")), 1);
    const FakeBridge::BridgeCall commit = OnlyCallTo("ApplicationIntegrationBridge::CommitText");
    EXPECT_EQ(commit.ints, Ints{-2});
    EXPECT_EQ(commit.texts, Texts{"de"});

    FakeBridge::SetAnswer("ApplicationIntegrationBridge::IsTraceVisible", 1);
    EXPECT_TRUE(qt.IsTraceVisible());
    EXPECT_FALSE(device.IsTraceVisible());
    EXPECT_EQ(qt.NotifyKeyboardChanged(0), 0);
    EXPECT_EQ(OnlyCallTo("CreateApplicationIntegrationBridge").ints, Ints{});
}

TEST_F(ApplicationIntegrationImplTest, EditorQueriesAndSettings) {
    FakeBridge::SetEditorFieldInfo(2, 1);
    EXPECT_EQ(device.QueryFieldAttribute(2), 1);
    EXPECT_TRUE(device.IsRestrictedField());  // a URL field
    FakeBridge::SetEditorFieldInfo(2, 0);
    FakeBridge::SetEditorFieldInfo(1, 1);
    EXPECT_FALSE(device.IsRestrictedField());  // a number field is not restricted

    EXPECT_EQ(device.TranslateKeyCode(40), 0);
    EXPECT_EQ(device.TranslateKeyCode(41), 41);
    EXPECT_EQ(device.GetReturnKeyMode(), 1);
    EXPECT_TRUE(device.GetReturnKeyLabel().IsEmpty());
    device.SetReturnKeyMode(3);
    device.SetReturnKeyLabel(Str(L"Go"));
    EXPECT_EQ(device.GetReturnKeyMode(), 3);
    EXPECT_EQ(device.GetReturnKeyLabel(), Str(L"Go"));
    EXPECT_EQ(device.GetCommitFlag(), 1);

    EXPECT_EQ(device.SetSelection(1, 2, 5, 1), 1);
    EXPECT_EQ(OnlyCallTo("SetEditorSelection").ints, (Ints{2, 5}));
    device.ClipboardCommand(0x10000 + 'V', 1);
    EXPECT_EQ(OnlyCallTo("EditorClipboardCommand").ints, Ints{'V'});
    device.RequestUiAction(3, 9);
    EXPECT_EQ(OnlyCallTo("PerformUiAction").ints, (Ints{3, 9}));

    const Str texts[] = {Str(L"he"), Str(L"llo")};
    const int kinds[] = {0, 1};
    EXPECT_EQ(device.SetPreEditText(texts, kinds, 2), 1);
    const FakeBridge::BridgeCall preedit = OnlyCallTo("SetPreEditItems");
    EXPECT_EQ(preedit.ints, (Ints{2, 0, 1}));
    EXPECT_EQ(preedit.texts, (Texts{"he", "llo"}));
    EXPECT_FALSE(device.IsTextCacheValid());
}

}  // namespace
