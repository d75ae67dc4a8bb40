/*
 * Drives a machine through its choice list, key alternatives, digit mapping and requests to the
 * host, and checks a few plain helpers for rectangles, bit lengths and key filtering. A typical
 * test starts the machine, sets hidden state through StateMachineAccess or the fake integration,
 * makes one call and reads the outcome from the choice controller, the choice manager or the
 * integration's call log. That log and the attributes outlive a table row, so the loops clear them
 * before the next one. Tests that depend on real keys first copy a generated keyboard into the
 * fake data directory and are skipped when none was generated.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Rect.h"
#include "runtime/Word.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/Utf8.h"
#include "support/engine/StateMachineFixture.h"

namespace zorvo::test {
namespace {

class StateMachineChoicesTest : public MachineTest {
protected:
    // The machine has to be built before it can start. The factory is returned because it holds
    // the fake choice list that the tests inspect.
    MachineFactory& Started() {
        MachineFactory& made = Build();
        Machine().Start();
        return made;
    }

    // Makes the generated keyboard fixture the current keyboard.
    static void UseKeyboard(const std::string& file, int scaling = ZVDbm::Keyboard::kScaleLetters) {
        const std::string name = file + "-LS-Latin1.qkb.le";
        // Binary mode and stream buffer iterators copy the bytes as they are. Text mode could
        // translate line ends, and formatted reading would skip whitespace bytes.
        std::ifstream in(GeneratedKeyboardsDir() + "/" + name, std::ios::binary);
        TempDir::WriteAt(
            FakeBridge::DataDir() + name,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ZVDbm& dbm = *GetDbm();
        dbm.GetKeyboard(0).SetScalingKind(scaling);
        // A failed ASSERT leaves only this helper, so the keyboard is then not made current, yet
        // the calling test goes on.
        ASSERT_TRUE(
            dbm.GetKeyboard(0).Open(Str(file.c_str()) + L"-PT", Str(file.c_str()) + L"-LS"));
        dbm.SetCurrentKeyboard(0);
    }

    // Picks out the UI requests by their prefix and then empties the whole log, other calls
    // included. A second call therefore returns only what was recorded since the first.
    std::vector<std::string> UiActions() {
        std::vector<std::string> actions;
        for (const std::string& call : Integration().calls) {
            if (call.rfind("RequestUiAction", 0) == 0) {
                actions.push_back(call);
            }
        }
        Integration().calls.clear();
        return actions;
    }
};

TEST_F(StateMachineChoicesTest, KeyAlternativesFillTwoToTenEntriesAPage) {
    // The entries on a page follow the number of letters, held between 2 and 10: one letter still
    // gives 2, three give 3 and twelve give 10. The space counts as a letter like the others.
    const struct {
        const char* name;
        const char* letters;
        int perPage;
    } rows[] = {{"one letter", "a", 2},
                {"twelve letters", "abcdefghijkl", 10},
                {"a space among them", "a b", 3}};
    MachineFactory& made = Started();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Integration().calls.clear();
        EXPECT_EQ(Machine().ShowKeyAlternatives(ByteString(row.letters)), 1);
        EXPECT_EQ(made.choices.GetMode(), 4);
        EXPECT_EQ(made.choices.GetPerPage(), row.perPage);
        EXPECT_TRUE(made.choices.IsPaging());
        EXPECT_TRUE(made.choices.HasCancelArea());
        // The count covers the whole list and not just a page: twelve letters give 12 alternatives
        // although a page holds 10.
        EXPECT_EQ(Machine().GetAlternateCount(), static_cast<int>(std::string(row.letters).size()));
        EXPECT_EQ(Machine().GetChoiceListKind(), 2);
        const ChoiceManager& choices = *GetChoiceManager();
        ASSERT_EQ(choices.GetCount(), static_cast<int>(std::string(row.letters).size()));
        EXPECT_EQ(choices.GetChoiceType(0), ChoiceManager::kChoiceAlternative);
        EXPECT_EQ(Utf8Of(*choices.GetChoice(0)), "a");
        // The list of a key asks the host for the key's UI action (no key: class 0).
        EXPECT_EQ(UiActions(), std::vector<std::string>{"RequestUiAction 3 0"});
    }
    // Shown made visible.
    EXPECT_EQ(Utf8Of(*GetChoiceManager()->GetChoice(1)), "_");
    // Landscape style whatever the orientation.
    FakeBridge::SetOrientation(1);
    EXPECT_FALSE(made.choices.IsPortrait());
    // An empty letter string is refused before the list is touched, so the three entries of the
    // last row, "a b", are still there.
    EXPECT_EQ(Machine().ShowKeyAlternatives(ByteString("")), 0);
    EXPECT_EQ(GetChoiceManager()->GetCount(), 3);
}

TEST_F(StateMachineChoicesTest, AHelpTextIsOneChoiceOfItsOwnMode) {
    MachineFactory& made = Started();
    Machine().ShowHelpText(Str(L"Trace a word"));
    EXPECT_EQ(made.choices.GetMode(), 9);
    // A help text stands alone on its page and does not page, unlike key alternatives, which page
    // even for a single letter.
    EXPECT_EQ(made.choices.GetPerPage(), 1);
    EXPECT_FALSE(made.choices.IsPaging());
    ASSERT_EQ(GetChoiceManager()->GetCount(), 1);
    EXPECT_EQ(GetChoiceManager()->GetChoiceType(0), ChoiceManager::kChoiceHelpText);
    EXPECT_EQ(Machine().GetChoiceListKind(), 5);
    EXPECT_EQ(Machine().GetReEditKind(), 0);
}

TEST_F(StateMachineChoicesTest, ATipIsShownOnItsSixthTwelfthAndEighteenthOccasion) {
    Started();
    int counter = 0;
    std::vector<int> shownAt;
    // The observer reads the counter at the moment the help is shown, so shownAt holds counter
    // values and not loop indexes.
    Machine().SetOperationObserver([&](const char* name, const ZVPoint&, int) {
        if (std::string(name) == "ShowHelpText") {
            shownAt.push_back(counter);
        }
    });
    // 'P' puts the choice-list help into the list.
    for (int i = 0; i < 25; ++i) {
        Machine().ShowTipAfterCount('P', counter, 1);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{6, 12, 18}));
    // The counter stops one past the last occasion, although 25 calls were made. It therefore
    // never reaches 24, and the tip does not come back.
    EXPECT_EQ(counter, 19);
}

TEST_F(StateMachineChoicesTest, ACandidateIsOfferedByItsKindAndScores) {
    // The rows marked true with 900 units fail every ordinary limit, so being the only candidate,
    // the tap burst or kind 4 alone lets them through. Kind 9 meets all the limits and is still
    // refused. In the other rows a candidate needs the field flag, a nonzero extra score and fewer
    // than 350 units.
    const struct {
        const char* name;
        int kind;
        int count;
        int tapsInBurst;
        bool fieldFlag;
        uint16_t lengthUnits;
        uint16_t extraScore;
        bool offerable;
    } rows[] = {
        {"a single candidate", 1, 1, 0, false, 900, 0, true},
        {"a special kind even alone", 3, 1, 0, false, 0, 1, false},
        {"kind 9 among others", 9, 2, 0, true, 10, 1, false},
        {"during a tap burst", 1, 2, 3, false, 900, 0, true},
        {"kind 4", 4, 2, 0, false, 900, 0, true},
        {"349 units in the field", 1, 2, 0, true, 349, 1, true},
        {"350 units in the field", 1, 2, 0, true, 350, 1, false},
        {"no extra score", 1, 2, 0, true, 100, 0, false},
        {"349 units without the field flag", 1, 2, 0, false, 349, 1, false},
    };
    Started();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both values live in the machine and not in the word, so every row sets them again to
        // keep the burst of one row out of the next.
        StateMachineAccess::SetTapsInBurst(static_cast<uint16_t>(row.tapsInBurst));
        StateMachineAccess::SetFieldAttributeFlag(row.fieldFlag);
        ZVWord word;
        word.kind = row.kind;
        // The units of the table go into keyDistance and the extra score into secondDistance;
        // these and the kind are the only word fields the row sets.
        word.keyDistance = row.lengthUnits;
        word.secondDistance = row.extraScore;
        EXPECT_EQ(Machine().IsCandidateOfferable(word, row.count), row.offerable);
    }
}

TEST_F(StateMachineChoicesTest, LatinDigitsInArabicFieldsThatAskForThem) {
    // Latin digits need the Arabic charset, layer 0 and a field attribute that asks for them.
    // Attribute 1 or 13 is enough by itself, while 3 counts here only together with 5.
    const struct {
        const char* name;
        int charset;
        int layer;
        std::vector<int> attributes;
        bool latin;
    } rows[] = {
        {"numeric field", kCharsetArabic, 0, {1}, true},
        {"attribute 13", kCharsetArabic, 0, {13}, true},
        {"attributes 3 and 5", kCharsetArabic, 0, {3, 5}, true},
        {"attribute 3 alone", kCharsetArabic, 0, {3}, false},
        {"plain field", kCharsetArabic, 0, {}, false},
        {"number layer", kCharsetArabic, 1, {1}, false},
        {"Latin keyboard", kCharsetLatin1, 0, {1}, false},
    };
    Started();
    // U+0663 is the Arabic-Indic digit three. The machine maps code page bytes, so the test needs
    // its byte in the Arabic charset, and 0 would mean there is none to test with.
    const uint8_t three = UnicodeToCodePageByte(0x0663, kCharsetArabic);
    ASSERT_NE(three, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared inside the loop so that the charset scope ends with its row.
        CurrentCharsetScope charset(row.charset);
        Machine().SetKeyboardLayer(row.layer);
        // Attributes left from the row before could turn Latin digits on in the plain field.
        Integration().attributes.clear();
        for (int attribute : row.attributes) {
            Integration().attributes[attribute] = 1;
        }
        EXPECT_EQ(Machine().UsesLatinDigits(), row.latin);
        // A digit becomes ASCII '3' only where Latin digits apply; otherwise the Arabic byte comes
        // back unchanged. A character that is no digit passes through in both cases.
        EXPECT_EQ(Machine().MapDigit(three), row.latin ? '3' : three);
        EXPECT_EQ(Machine().MapDigit('x'), 'x');
    }
}

TEST_F(StateMachineChoicesTest, KeyAlternativesDependOnTheLayer) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    Started();
    UseKeyboard("Layered", ZVDbm::Keyboard::kScaleNumber);
    // The first keys of the fixture: "a" alone, then "bc".
    const int single = 0;
    const int several = 1;
    // A key with one letter has nothing to choose from on any of the layers. The key with "bc"
    // offers alternatives on layers 0 and 1, but not on layer 2.
    const struct {
        int layer;
        bool single;
        bool several;
    } rows[] = {{0, false, true}, {1, false, true}, {2, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        Machine().SetKeyboardLayer(row.layer);
        EXPECT_EQ(Machine().HasKeyAlternatives(single), row.single);
        EXPECT_EQ(Machine().HasKeyAlternatives(several), row.several);
    }
}

TEST_F(StateMachineChoicesTest, KeysAskTheHostForTheUiActionOfTheirClass) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    Started();
    UseKeyboard("Tap");
    const ZVDbm& dbm = *GetDbm();
    // The keys are looked up by character, so the test does not depend on their numbers in the
    // generated layout. Character 8 is the backspace.
    const int letter = dbm.FindKeyForChar('q', false);
    const int space = dbm.FindKeyForChar(' ', false);
    const int backspace = dbm.FindKeyForChar(8, false);
    ASSERT_GE(backspace, 0);
    // In an expected action the first number is 3 for the first action and 2 for the second, and
    // the last number is the class of the key: 0 letter, 1 backspace, 2 space. Suppression stops
    // only the first action. The second one needs both the caller's request and the flag in the
    // host services.
    const struct {
        const char* name;
        int key;
        bool alsoSecond;
        bool suppressed;
        bool second;
        std::vector<std::string> actions;
    } rows[] = {
        {"a letter", letter, false, false, false, {"RequestUiAction 3 0"}},
        {"backspace", backspace, false, false, false, {"RequestUiAction 3 1"}},
        {"space", space, false, false, false, {"RequestUiAction 3 2"}},
        {"suppressed", space, false, true, false, {}},
        {"the second action",
         letter,
         true,
         false,
         true,
         {"RequestUiAction 3 0", "RequestUiAction 2 0"}},
        {"the second action only", letter, true, true, true, {"RequestUiAction 2 0"}},
        {"second asked, not set", letter, true, false, false, {"RequestUiAction 3 0"}},
        {"second set, not asked", letter, false, false, true, {"RequestUiAction 3 0"}},
    };
    ZVOS& os = *GetOS();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both flags are kept by the host services between calls, so each row sets them even when
        // they are false.
        os.SetKeyActionSuppressed(row.suppressed);
        os.SetSecondActionFlag(row.second);
        Integration().calls.clear();
        Machine().RequestKeyUiAction(row.key, row.alsoSecond);
        EXPECT_EQ(UiActions(), row.actions);
    }
}

TEST_F(StateMachineChoicesTest, AScreenLayoutKeepsTheDisplayAndTellsTheInputWindow) {
    Started();
    FakeBridge::ClearEvents();
    Machine().ApplyScreenLayout(2, -1);
    EXPECT_EQ(Machine().GetActiveDisplay(), 2);
    // Beside it the window may post its repaint requests (160).
    size_t layouts = 0;
    // Adding the comparison counts the layout events, since true adds 1. Exactly one is required,
    // while any number of repaint requests may come before or after it.
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        layouts += event.id == 162;
        EXPECT_TRUE(event.id == 162 || event.id == 160) << event.id;
    }
    EXPECT_EQ(layouts, 1u);
}

TEST_F(StateMachineChoicesTest, TheKeyFilterClaimsItsKeysWithItsCharacters) {
    Started();
    ZVOS& os = *GetOS();
    os.AddFilteredKey(3);
    os.AddFilteredKey(300);                 // past the set: ignored
    EXPECT_TRUE(os.IsKeyClaimed(3, L'x'));  // no characters: any character
    EXPECT_FALSE(os.IsKeyClaimed(4, L'x'));
    EXPECT_FALSE(os.IsKeyClaimed(300, L'x'));
    EXPECT_FALSE(os.IsKeyClaimed(-1, L'x'));
    // The first character added narrows the filter: key 3 took any character until now and from
    // here on takes only 'a'.
    os.AddFilteredChar(L'a');
    EXPECT_TRUE(os.IsKeyClaimed(3, L'a'));
    EXPECT_FALSE(os.IsKeyClaimed(3, L'x'));
    // Clearing empties the keys as well as the characters. Had only the characters gone, key 3
    // would again be claimed with any of them.
    os.ClearKeyFilter();
    EXPECT_FALSE(os.IsKeyClaimed(3, L'a'));

    // Command value 3 is reserved; indexes outside the array take nothing.
    for (int index : {0, 1, 3, 7, 8, -1}) {
        os.SetCommandValue(index, 40 + index);
    }
    // Each stored value is 40 plus its index, so a write that landed in the wrong place would
    // show. Index 3 was given 43 and index 8 was given 48, yet both read back as 0.
    EXPECT_EQ(os.GetCommandValue(1), 41);
    EXPECT_EQ(os.GetCommandValue(7), 47);
    EXPECT_EQ(os.GetCommandValue(3), 0);
    EXPECT_EQ(os.GetCommandValue(8), 0);
    EXPECT_EQ(os.GetCommandValue(-1), 0);
}

TEST(ZVRectTest, EdgesCountAsTheRulesSay) {
    const ZVRect square{0, 0, 10, 10};
    const ZVRect empty{};
    const ZVRect beside{10, 0, 20, 10};
    const ZVRect overlapping{5, 5, 15, 15};

    const ZVRect unionWithEmpty = empty.Union(square);
    EXPECT_EQ((std::vector<int>{unionWithEmpty.left, unionWithEmpty.top, unionWithEmpty.right,
                                unionWithEmpty.bottom}),
              (std::vector<int>{0, 0, 10, 10}));
    // The two squares meet at x = 10, and the union spans both, from 0 to 20.
    const ZVRect both = square.Union(beside);
    EXPECT_EQ((std::vector<int>{both.left, both.top, both.right, both.bottom}),
              (std::vector<int>{0, 0, 20, 10}));

    // The right and bottom edges belong to the rectangle for Contains, so x = 10 is inside and 11
    // is the first value outside.
    EXPECT_TRUE(square.Contains(10, 10));
    EXPECT_TRUE(square.Contains(0, 0));
    EXPECT_FALSE(square.Contains(11, 5));
    EXPECT_TRUE(square.Contains(ZVRect{0, 0, 10, 10}));
    EXPECT_FALSE(square.Contains(overlapping));

    // Intersects is stricter than Contains: a shared edge without any common area does not count.
    EXPECT_FALSE(square.Intersects(beside));
    EXPECT_TRUE(square.Intersects(overlapping));
    // The larger left and top and the smaller right and bottom are taken: 5, 5, 10, 10.
    const ZVRect common = square.Intersection(overlapping);
    EXPECT_EQ((std::vector<int>{common.left, common.top, common.right, common.bottom}),
              (std::vector<int>{5, 5, 10, 10}));
    // Without an overlap the result is all zeros and not the degenerate strip {10, 0, 10, 10} that
    // the same rule would give.
    const ZVRect none = square.Intersection(beside);
    EXPECT_EQ((std::vector<int>{none.left, none.top, none.right, none.bottom}),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST(SmallAccessorsTest, BitLengthCountsTheBitsOfAPositiveValue) {
    // The values 255 and 256 lie on either side of a power of two and need 8 and 9 bits. Zero and
    // negative values give 0, so -5 is not counted by its two's complement bits.
    const struct {
        int value;
        int bits;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {0x7FFFFFFF, 31}, {-5, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(BitLength(row.value), row.bits) << row.value;
    }
    // Called without arguments, the payload is a null pointer.
    EXPECT_EQ(MakeEventPayload(), nullptr);
}

}  // namespace
}  // namespace zorvo::test
