/*
 * Checks what the keyboard window paints by running the real engine over generated keyboards and
 * reading back a log of the drawing calls. The fixture copies the data files, starts the machine
 * and builds the displayables. Each test then changes some state, such as the layer, the shift
 * display or the help text, and repaints. The assertions compare the names, texts and order of the
 * recorded calls, so no pixels are involved. The steps in SetUp depend on each other and have to
 * stay in their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/InputWindowTexts.h"
#include "support/GeneratedData.h"
#include "support/Utf8.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::GeneratedDataDir;
using zorvo::test::InputWindowCall;
using zorvo::test::StateMachineAccess;

// A file that can't be opened gives an empty string and no error, since the stream iterators then
// meet the end at once. Callers that need the content have to check for that themselves.
std::string GeneratedFile(const std::string& name) {
    std::ifstream in(GeneratedDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The engine on the generated English keyboards and language database, its window painting
// into the recording handler.
class KeyboardPaintTest : public zorvo::test::MachineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        WriteDataFile("ZorvoScreen.ini", GeneratedFile("ZorvoScreen.ini"));
        // Three bases times two orientations make six files, for example
        // "Number-PT-Latin1.qkb.le". They have to be in the data folder before LoadKeyboards runs
        // below.
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(name));
            }
        }
        made = &Build();
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        const std::string language = GeneratedFile("EnglishUS.qdb.le");
        // A missing database would show up here as an empty string, before the engine is handed a
        // pointer to nothing.
        ASSERT_FALSE(language.empty());
        // The bytes live in a member because the engine gets a bare pointer and a size. The vector
        // has to stay unchanged until TearDown has stopped the engine.
        languageImage.assign(language.begin(), language.end());
        dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        // The window's handler is checked only after the start, and the displayables are built
        // last, when keyboard, language and screen size are all known.
        Machine().Start();
        ASSERT_NE(Window().GetHandler(), nullptr);
        Window().OnScreenResized();
        Window().BuildDisplayables();
    }
    // Also runs when SetUp skipped or failed early, so there may be no machine yet. The shift
    // override is put back while the machine still exists, hence before StopEngine.
    void TearDown() override {
        if (ZVStateMachine::GetInstance() != nullptr) {
            StateMachineAccess::SetShiftDisplayOverride(0);
        }
        StopEngine();
    }

    // The calls of one repaint of the whole window.
    std::vector<InputWindowCall> Paint() {
        // Emptying the log first leaves just the calls of this repaint. The caller gets a copy,
        // which a later Paint does not alter.
        made->windowLog.calls.clear();
        Window().RedrawAll();
        return made->windowLog.calls;
    }
    // Keeps the order and the duplicates of the matching calls, so the result can be compared with
    // a whole expected list. With no match it is empty.
    static std::vector<std::string> Of(const std::vector<InputWindowCall>& calls,
                                       const std::string& name) {
        std::vector<std::string> texts;
        for (const InputWindowCall& call : calls) {
            if (call.name == name) {
                texts.push_back(call.text);
            }
        }
        return texts;
    }
    std::string Dimension() const { return Utf8Of(dbm->GetScreenDimension()); }
    // Asks for the current keyboard at each call, so the answer changes after a layer switch. A
    // test that needs the earlier name has to store it first.
    std::string KeyboardName() const {
        return Utf8Of(dbm->GetCurrentKeyboard()->GetKeyboardName());
    }

    // Points at the factory that Build returned by reference. It stays null when SetUp skips, and
    // nothing here deletes it.
    zorvo::test::MachineFactory* made = nullptr;
    ZVDbm* dbm = nullptr;
    std::vector<uint8_t> languageImage;
};

TEST_F(KeyboardPaintTest, TheWindowPaintsTheKeyboardItsLabelsAndTheLanguage) {
    const std::vector<InputWindowCall> calls = Paint();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "BeginPaint");
    EXPECT_EQ(calls.back().name, "EndPaint");
    const std::vector<std::string> layers = Of(calls, "SetLayerA");
    EXPECT_EQ(layers.size(), 2u);

    // The background first, named after the keyboard, the letter layer and the screen.
    const std::vector<std::string> backgrounds = Of(calls, "DrawKeyboardImage");
    ASSERT_EQ(backgrounds.size(), 1u);
    // The parts are joined without a separator before the dimension: keyboard name, then
    // "_Standard", then the dimension text.
    EXPECT_EQ(backgrounds[0], KeyboardName() + "_Standard" + Dimension());

    // A label per labelled key, and the language indicator.
    const std::vector<std::string> texts = Of(calls, "DrawText");
    for (const char* label : {"q", "w", "a", "z", "m"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "en"), texts.end());
    // A lower bound, so further labels on the keyboard don't break the test.
    EXPECT_GE(texts.size(), 27u);
}

TEST_F(KeyboardPaintTest, SpecialKeysShowTheirHelpTextNotTheirCode) {
    // Written before SetLanguage names the language, so that the help page is already there to be
    // found.
    WriteDataFile("EnglishUS.htm", GeneratedFile("EnglishUS.htm"));
    ASSERT_NE(GetHelpTextStore(), nullptr);
    GetHelpTextStore()->SetLanguage(Str(L"EnglishUS"));
    const std::vector<std::string> texts = Of(Paint(), "DrawText");
    for (const char* label : {"Shift", "Backspace"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    }
    // The raw codes must be gone as well. Finding the help text alone would not rule out that both
    // are drawn.
    for (const char* code : {"BG", "BD"}) {
        EXPECT_EQ(std::find(texts.begin(), texts.end(), code), texts.end()) << code;
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "q"), texts.end());
}

// Every edit key, row by row as the keyboard lists them, with the label its key code names.
TEST_F(KeyboardPaintTest, EditKeysShowTheLabelOfTheirOwnCode) {
    WriteDataFile("EnglishUS.htm", GeneratedFile("EnglishUS.htm"));
    ASSERT_NE(GetHelpTextStore(), nullptr);
    GetHelpTextStore()->SetLanguage(Str(L"EnglishUS"));
    // Layer 2 brings up the edit keyboard, and a result of 1 means the switch was made.
    ASSERT_EQ(Machine().SwitchKeyboardLayer(2), 1);
    // The whole list is compared, so an extra text such as the language indicator, a missing key
    // or two swapped keys would each fail.
    const std::vector<std::string> expected = {
        "Home",   "↑",    "End",  "PgUp",   "Undo",  "Redo",        // home up end pageup undo redo
        "←",      "Select", "→",  "PgDn",   "Cut",   "Copy",        // left select-mode right ...
        "Word ←", "↓",    "Word →", "Word", "Paste", "Select all",  // word-left down word-right ...
        "Tab",    "Del",  "Backspace", "Enter",                     // (layer0 has no label)
    };
    std::vector<std::string> texts = Of(Paint(), "DrawText");
    // Keys without a label still log a DrawText with an empty string. Removing those keeps the
    // order of the rest.
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    EXPECT_EQ(texts, expected);
}

TEST_F(KeyboardPaintTest, CapsLockRenamesTheBackground) {
    // A first paint with the plain background, so the later name proves a change and not just a
    // first choice.
    Paint();
    StateMachineAccess::SetShiftDisplayOverride(2);
    ASSERT_EQ(Machine().GetShiftDisplayState(), 2);
    // The override is set directly and not by a key press, so the listeners are told by hand that
    // the shift display changed.
    Machine().NotifyLayerListeners();
    const std::vector<std::string> backgrounds = Of(Paint(), "DrawKeyboardImage");
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0], KeyboardName() + "_Standard_CapsLock" + Dimension());
}

// Stands among the displayables until they are built again.
class Stray : public ZVInputWindowDisplayable {
public:
    explicit Stray(ZVInputWindowController* controller) : ZVInputWindowDisplayable(controller) {
        rect = {0, 0, 10, 10};
    }
    // Leaves a DrawImage call with the text "stray" in the log, which gives the object away if it
    // is still being painted.
    void DrawContent(ZVInputWindowHandler& handler) override {
        handler.DrawImage(Str(L"stray"), 0, 0);
    }
};

class LayerCount : public ZVStateMachine::LayerListener {
public:
    void OnLayerChanged(ZVStateMachine* /*machine*/) override { ++told; }
    int told = 0;
};

TEST_F(KeyboardPaintTest, KeyboardLoadsAndLayerSwitchesBuildTheDisplayablesAgain) {
    const int built = Window().GetDisplayableCount();
    ASSERT_GT(built, 1);
    // One more displayable than the window built itself. If the load below did not rebuild them,
    // the count would be built + 1 instead of built.
    Window().AddDisplayable(new Stray(&Window()));
    LayerCount layers;
    Machine().AddLayerListener(&layers);
    ASSERT_TRUE(dbm->LoadKeyboards());
    // Removed before the layer switch further down, so the count covers the keyboard load alone,
    // and before the local object goes out of scope.
    Machine().RemoveLayerListener(&layers);
    EXPECT_EQ(layers.told, 1);  // the layer's listeners hear of the new keys
    EXPECT_EQ(Window().GetDisplayableCount(), built);
    std::vector<InputWindowCall> calls = Paint();
    EXPECT_EQ(Of(calls, "DrawImage"), std::vector<std::string>{});
    EXPECT_EQ(Of(calls, "DrawKeyboardImage"),
              std::vector<std::string>{KeyboardName() + "_Standard" + Dimension()});

    // The number layer brings its own keys.
    const std::string letters = KeyboardName();
    ASSERT_EQ(Machine().SwitchKeyboardLayer(1), 1);
    ASSERT_NE(KeyboardName(), letters);
    calls = Paint();
    // rfind with position 0 matches only at the start, so this is a prefix test. The at(0) throws,
    // and so fails the test, if no background was painted.
    EXPECT_EQ(Of(calls, "DrawKeyboardImage").at(0).rfind(KeyboardName(), 0), 0u);
    const std::vector<std::string> texts = Of(calls, "DrawText");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "q"), texts.end());
}

}  // namespace
