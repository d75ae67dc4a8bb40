#include <string>
#include <vector>

#include "engine/statemachine/PenFixture.h"
#include "runtime/Array.h"
#include "statemachine/InputWindowController.h"
#include "support/Utf8.h"
#include "support/fakes/FakeEngineServices.h"

namespace zorvo::test {
namespace {

// The window commands that need keyboards, strokes or the language: the machine of PenTest on
// the generated English keyboards, with the English language database bound.
class InputWindowCommandsTest : public PenTest {
protected:
    void SetUp() override {
        PenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const std::string language = GeneratedFile("EnglishUS.qdb.le");
        ASSERT_FALSE(language.empty());
        languageImage.assign(language.begin(), language.end());
        dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
    }

    // A stroke from the key of one letter to another's, lifted there.
    void Stroke(char from, char to, int downTime) {
        const ZVPoint a = KeyCentre(from);
        const ZVPoint b = KeyCentre(to);
        Machine().PenDown(0, Screen(a.x, a.y), downTime, 0);
        Machine().PenMove(0, Screen((a.x + b.x) / 2, b.y), downTime + 50);
        Machine().PenUp(0, Screen(b.x, b.y), downTime + 100, 0);
    }
    static int Samples() { return Machine().GetCurrentTrace().GetCount(); }
    // Whether the marked range starts with the pen-down sample at the letter's key, right after
    // the start marker.
    ::testing::AssertionResult MarkedFromPenDownAt(char letter) const {
        const Array<ZVCMouseData*>& samples = Machine().GetCurrentTrace();
        const int start = Machine().GetSampleRangeStart();
        if (start < 1 || start >= samples.GetCount()) {
            return ::testing::AssertionFailure() << "range start " << start;
        }
        const ZVPoint key = KeyCentre(letter);
        const ZVPoint down = Screen(key.x, key.y);
        const ZVCMouseData& first = *samples[start];
        if (samples[start - 1]->kindOrTime != ZVCMouseData::kPenDownMarker || first.x != down.x ||
            first.y != down.y) {
            return ::testing::AssertionFailure()
                   << "range start " << start << " at " << first.x << "," << first.y;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> UserWords(const wchar_t* prefix) const {
        Array<Str*> words;
        dbm->ListUserWords(Str(prefix), words);
        std::vector<std::string> texts;
        for (int i = 0; i < words.GetCount(); ++i) {
            texts.push_back(Utf8Of(*words[i]));
        }
        words.DeleteAll();
        return texts;
    }

    std::vector<uint8_t> languageImage;
};

TEST_F(InputWindowCommandsTest, MarkingTakesTheCurrentTraceFromItsPenDownSample) {
    Stroke('g', 'k', 1000);
    const int first = Samples();
    ASSERT_GT(first, 2);
    Window().ExecuteCommand(25, 0);
    ASSERT_TRUE(Machine().IsSampleRangeMarked());
    EXPECT_EQ(Machine().GetSampleRangeStart(), 1);
    EXPECT_TRUE(MarkedFromPenDownAt('g'));
    EXPECT_EQ(Machine().GetSampleRangeEnd(), first);

    // The marked samples stay when the next trace begins; its range starts behind them.
    Stroke('a', 'l', 5000);
    ASSERT_GT(Samples(), first);
    Window().ExecuteCommand(25, 0);
    EXPECT_GT(Machine().GetSampleRangeStart(), first);
    EXPECT_TRUE(MarkedFromPenDownAt('a'));
    EXPECT_EQ(Machine().GetSampleRangeEnd(), Samples());

    // Command 24 clears the mark and the samples.
    Window().ExecuteCommand(24, 0);
    EXPECT_FALSE(Machine().IsSampleRangeMarked());
    EXPECT_EQ(Samples(), 0);
}

TEST_F(InputWindowCommandsTest, TheKeyBitCommandClaimsTheCharactersKeyAndCollectsTheCharacter) {
    ZVOS& os = *GetOS();
    const int k = dbm->GetKeyKind('k');
    ASSERT_LT(k, 255);
    // A character of the code page that no key of this keyboard has.
    ASSERT_EQ(dbm->GetKeyKind(0xA4), 255);

    Window().ExecuteCommand(27, 'k');
    Window().ExecuteCommand(27, 0xA4);
    std::vector<int> claimed;
    for (int key = 0; key < ZVOS::kKeyFilterKeys; ++key) {
        if (os.IsFilteredKey(key)) {
            claimed.push_back(key);
        }
    }
    EXPECT_EQ(claimed, std::vector<int>{k});
    EXPECT_EQ(Utf8Of(os.GetCommandText()), "k\u00a4");
}

TEST_F(InputWindowCommandsTest, CollectedCharactersBecomeAUserWordAndAnEmptyWordAddsNothing) {
    ASSERT_TRUE(UserWords(L"zorv").empty());
    for (const wchar_t c : std::wstring(L"zorvo")) {
        Window().ExecuteCommand(26, c);
    }
    Window().ExecuteCommand(26, 0);
    EXPECT_EQ(UserWords(L"zorv"), std::vector<std::string>{"zorvo"});
    EXPECT_TRUE(Window().GetCollectedWord().IsEmpty());

    // Nothing collected: the empty word goes to the dictionary, which takes nothing.
    const std::vector<std::string> before = UserWords(L"");
    Window().ExecuteCommand(26, 0);
    EXPECT_EQ(UserWords(L""), before);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

}  // namespace
}  // namespace zorvo::test
