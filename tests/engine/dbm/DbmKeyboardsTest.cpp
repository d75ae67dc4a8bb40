#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/Geometry.h"
#include "runtime/KeyCodes.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StatsReporter.h"
#include "support/GeneratedData.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

std::string GeneratedFile(const std::string& name) {
    std::ifstream in(zorvo::test::GeneratedDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring W(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

bool HasAssertion(const char* expression, const char* message = "") {
    for (const FakeBridge::Assertion& a : FakeBridge::Assertions()) {
        if (a.expression == expression && a.message == message) {
            return true;
        }
    }
    return false;
}

class DbmKeyboardsTest : public EngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        StartEngine();
        BuildKeyCodeIndex();
    }

    // The generated screen description and the six Latin1 keyboards in the data folder.
    void WriteDataFolder() const {
        WriteDataFile("ZorvoScreen.ini", GeneratedFile("ZorvoScreen.ini"));
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(name));
            }
        }
    }
};

TEST_F(DbmKeyboardsTest, ReadsTheScreenDescriptionOfTheDataFolder) {
    WriteDataFolder();
    ZVDbm dbm;
    const ZVScreenValues& screen = dbm.GetScreenValues();
    EXPECT_EQ(W(screen.numberKeyboardNameLS), L"Number-LS");
    EXPECT_EQ(W(screen.editKeyboardNamePT), L"Edit-PT");
    EXPECT_EQ(screen.screenWidthLS, 854);
    EXPECT_EQ(screen.screenHeightPT, 320);
    FakeBridge::SetOrientation(ZVDbm::kPortrait);
    EXPECT_EQ(dbm.GetScreenWidth(), 480);
    EXPECT_EQ(W(dbm.GetScreenDimension()), L"_480x320");
    FakeBridge::SetOrientation(0);
    EXPECT_EQ(dbm.GetScreenHeight(), 240);
    EXPECT_EQ(W(dbm.GetScreenDimension()), L"_854x240");
    EXPECT_EQ(dbm.GetScreenWidthFor(ZVDbm::kPortrait), 480);
    EXPECT_EQ(dbm.GetScreenWidthFor(2), 854);

    // The width override replaces both widths, whatever the file says.
    dbm.ReadScreenIni(360);
    EXPECT_EQ(dbm.GetScreenValues().screenWidthLS, 360);
    EXPECT_EQ(dbm.GetScreenValues().screenWidthPT, 360);
    EXPECT_EQ(dbm.GetScreenValues().screenHeightLS, 240);

    dbm.SetScreenSize(800, 200);
    EXPECT_EQ(dbm.GetScreenWidth(), 800);
    EXPECT_EQ(dbm.GetScreenValues().screenWidthPT, 360);
}

TEST_F(DbmKeyboardsTest, ReportsBadScreenDescriptionLines) {
    WriteDataFile("ZorvoScreen.ini", "ScreenWidthLS\nScreenWideLS = 5\nScreenHeightLS = 240");
    ZVDbm dbm;
    EXPECT_TRUE(HasAssertion("numValues == 2"));
    EXPECT_TRUE(HasAssertion("UNREACHED", "Illegal screen ini file label."));
    EXPECT_EQ(dbm.GetScreenValues().screenHeightLS, 240);
}

TEST_F(DbmKeyboardsTest, ScreenSizesOutsideTheSaneRangeAreRefused) {
    WriteDataFile("ZorvoScreen.ini",
                  "ScreenWidthLS = 854\nScreenHeightLS = 240\nScreenWidthLS = 44444444\n"
                  "ScreenHeightPT = -320\nScreenBoarderXLS = 9000\n");
    ZVDbm dbm;
    EXPECT_EQ(dbm.GetScreenValues().screenWidthLS, 854);  // the value before stays
    EXPECT_EQ(dbm.GetScreenValues().screenHeightPT, 0);
    EXPECT_EQ(dbm.GetScreenValues().borderXLS, 0);
    EXPECT_TRUE(FakeBridge::LogContains("ScreenWidthLS refused: a size outside 0 to 8192 pixels"))
        << FakeBridge::LogText();
    EXPECT_TRUE(FakeBridge::LogContains("ScreenHeightPT refused"));

    // Sizes from the state machine and the host: refused the same way.
    dbm.ReadScreenIni(44444444);
    EXPECT_EQ(dbm.GetScreenValues().screenWidthLS, 854);
    dbm.SetScreenSize(44444444, 240);
    EXPECT_EQ(dbm.GetScreenWidth(), 854);
    EXPECT_TRUE(FakeBridge::LogContains("screen size 44444444 refused"));

    // A ratio of such a size is none: values pass unscaled instead of overflowing.
    const struct {
        int width, height;
        int x, scaledX;
        int y, scaledY;
    } cases[] = {
        {44444444, 480, 100, 100, 7, 21},
        {480, 2147483647, 100, 200, 7, 7},
        {-44444444, -1, 100, 100, 7, 7},
        {8192, 160, 240, 8192, 7, 7},  // the largest size: the grid's width onto it
    };
    for (const auto& c : cases) {
        dbm.SetScreenRatios(c.width, c.height);
        EXPECT_EQ(dbm.ScaleX(c.x), c.scaledX) << c.width;
        EXPECT_EQ(dbm.ScaleY(c.y), c.scaledY) << c.height;
    }
}

TEST_F(DbmKeyboardsTest, KeyboardNamesThatAreNotPlainNamesAreRefused) {
    WriteDataFolder();
    // A keyboard file beside the data folder, where "../Outside-LS" would reach it.
    std::ofstream(FakeBridge::DataDir() + "../Outside-LS-Latin1.qkb.le", std::ios::binary)
        << GeneratedFile("Number-LS-Latin1.qkb.le");
    ZVDbm::Keyboard keyboard;
    keyboard.SetScalingKind(ZVDbm::Keyboard::kScaleNumber);
    for (const wchar_t* name : {L"../Outside-LS", L"sub/../Number-LS", L"/tmp/Number-LS", L""}) {
        EXPECT_FALSE(keyboard.Open(name, name)) << W(name);
        EXPECT_FALSE(keyboard.HasImage()) << W(name);
        EXPECT_STREQ(keyboard.GetLoadError(), "the keyboard name is not a plain name") << W(name);
    }
    EXPECT_TRUE(keyboard.Open(L"Number-PT", L"Number-LS"));

    // Names of the screen description: refused with the reason, the names before stay.
    WriteDataFile("ZorvoScreen.ini",
                  "NumberKeyboardNameLS = Number-LS\nNumberKeyboardNameLS = ../Outside-LS\n"
                  "EditKeyboardNamePT = sub/Edit-PT\n");
    ZVDbm dbm;
    EXPECT_EQ(W(dbm.GetScreenValues().numberKeyboardNameLS), L"Number-LS");
    EXPECT_TRUE(dbm.GetScreenValues().editKeyboardNamePT.IsEmpty());
    EXPECT_TRUE(
        FakeBridge::LogContains("NumberKeyboardNameLS refused: a keyboard name that is "
                                "not a plain name"))
        << FakeBridge::LogText();
    EXPECT_TRUE(FakeBridge::LogContains("EditKeyboardNamePT refused"));
}

TEST_F(DbmKeyboardsTest, WithoutTheFileTheValuesStay) {
    ZVDbm dbm;
    EXPECT_EQ(dbm.GetScreenValues().screenWidthLS, 0);
    EXPECT_TRUE(dbm.GetScreenValues().numberKeyboardNameLS.IsEmpty());
    EXPECT_FALSE(dbm.LoadKeyboards());  // no names: the number and edit keyboards cannot open
}

TEST_F(DbmKeyboardsTest, OrientationPicksTheFileWithTheCharacterSet) {
    // The test keyboard "Layered" has a landscape image of 240 x 160 and a portrait one of
    // 480 x 320.
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    for (const char* name : {"Layered-LS-Latin1.qkb.le", "Layered-PT-Latin1.qkb.le"}) {
        std::ifstream in(zorvo::test::GeneratedKeyboardsDir() + "/" + name, std::ios::binary);
        WriteDataFile(name, std::string(std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()));
    }
    ZVDbm::Keyboard keyboard;
    keyboard.SetScalingKind(ZVDbm::Keyboard::kScaleNumber);
    FakeBridge::SetOrientation(ZVDbm::kPortrait);
    ASSERT_TRUE(keyboard.Open(L"Layered-PT", L"Layered-LS"));
    EXPECT_EQ(keyboard.GetBoundsWidth(), 480);
    for (int orientation : {0, 2}) {
        FakeBridge::SetOrientation(orientation);
        ASSERT_TRUE(keyboard.Open(L"Layered-PT", L"Layered-LS")) << orientation;
        EXPECT_EQ(keyboard.GetBoundsWidth(), 240) << orientation;
    }
    // Another character set names another file, which the data folder does not have.
    zorvo::CurrentCharsetScope latin2(kCharsetLatin2);
    EXPECT_FALSE(keyboard.Open(L"Layered-PT", L"Layered-LS"));
    EXPECT_FALSE(keyboard.HasImage());
}

TEST_F(DbmKeyboardsTest, AKeyboardFileWithABadChecksumDoesNotOpen) {
    WriteDataFolder();
    std::string bytes = GeneratedFile("EnglishUS-LS-Latin1.qkb.le");
    bytes[300] = static_cast<char>(bytes[300] ^ 1);
    WriteDataFile("EnglishUS-LS-Latin1.qkb.le", bytes);
    ZVDbm::Keyboard keyboard;
    EXPECT_FALSE(keyboard.Open(L"EnglishUS-PT", L"EnglishUS-LS"));
    EXPECT_FALSE(keyboard.HasImage());
}

TEST_F(DbmKeyboardsTest, LoadKeyboardsSetsBoundsRepeatDistancesAndRatios) {
    WriteDataFolder();
    FakeBridge::SetScreenSize(854, 480);
    ZVDbm dbm;
    dbm.SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
    ASSERT_TRUE(dbm.LoadKeyboards());
    EXPECT_EQ(dbm.GetCurrentKeyboardIndex(), ZVDbm::kMainKeyboard);
    EXPECT_EQ(W(dbm.GetKeyboard(ZVDbm::kNumberKeyboard).GetKeyboardName()), L"Number");
    EXPECT_EQ(W(dbm.GetKeyboard(ZVDbm::kEditKeyboard).GetKeyboardName()), L"Edit");
    EXPECT_TRUE(dbm.GetKeyboardCaseFlag());
    EXPECT_FALSE(dbm.GetKeyboardShiftFlag());
    EXPECT_EQ(dbm.GetLetterKeyCount(), 27);
    EXPECT_EQ(dbm.GetRowCount(), 4);
    EXPECT_EQ(dbm.GetRowPosition(4), 160);

    // Image units are design units: keys 24 wide and 40 high in a 240 x 160 box, their size
    // kept in eighths, so that the key-size units are a whole and a half key.
    const ZVDbm::Keyboard& main = dbm.GetKeyboard(ZVDbm::kMainKeyboard);
    const KeyboardBounds& bounds = GetKeyboardBounds();
    EXPECT_EQ(bounds.keyWidth, main.ToDesignX(main.GetKeyWidth()));
    EXPECT_EQ(bounds.keyWidth, 192);
    EXPECT_EQ(bounds.keyHeight, 320);
    EXPECT_EQ(bounds.keyWidth8, 24);
    EXPECT_EQ(bounds.keyWidth16, 12);
    EXPECT_EQ(bounds.keyHeight8, 40);
    EXPECT_EQ(bounds.keyboardWidth, 240);
    EXPECT_EQ(bounds.keyboardHeight, 160);
    EXPECT_EQ(bounds.highRowLimit, 160);  // the keyboard's bottom
    EXPECT_EQ(bounds.lowRowLimit, 120);   // the bottom of the lowest letter row
    EXPECT_EQ(main.GetKeyWidth(), 192);
    EXPECT_EQ(main.GetRepeatDistance(), 48);  // a quarter of the width in eighths: two keys

    // Screen ratios of the landscape screen, 854 x 240.
    EXPECT_EQ(dbm.GetRatioX().divisor, 240);
    EXPECT_EQ(dbm.GetRatioX().multiplier, 854);
    EXPECT_EQ(dbm.GetRatioY().divisor, 160);
    EXPECT_EQ(dbm.GetRatioY().multiplier, 240);
    EXPECT_EQ(dbm.GetRatioZ().multiplier, 480);  // the smaller side of the OS screen
    EXPECT_EQ(dbm.ScaleKeyboardX(427), 120);
    ResetKeyboardBounds();

    // A keyboard missing for the current orientation fails the load.
    dbm.SetMainKeyboardNames(L"English-PT", L"Missing-LS");
    EXPECT_FALSE(dbm.LoadKeyboards());
}

TEST_F(DbmKeyboardsTest, ScaleRatioExamples) {
    ZVDbm dbm;
    const struct {
        int width, height;
        int x, scaledX;
        int y, scaledY;
    } cases[] = {
        {480, 480, 100, 200, 7, 21},  // D 240 M 480; D 160 M 480
        {480, 160, -3, -5, 7, 7},     // negative values truncate toward zero; height 160: 1 : 1
        {120, 80, 101, 51, 7, 4},     // D 2 M 1 both ways
        {240, 0, 77, 77, 9, 9},       // no ratio: values pass unchanged
        {960, 320, 1, 1, 1, 1},       // the value 1 passes every scaling
    };
    for (const auto& c : cases) {
        dbm.SetScreenRatios(c.width, c.height);
        EXPECT_EQ(dbm.ScaleX(c.x), c.scaledX) << c.width;
        EXPECT_EQ(dbm.ScaleY(c.y), c.scaledY) << c.height;
    }
    dbm.SetScreenRatios(480, 480);
    EXPECT_EQ(dbm.GetRatioX().divisor, 240);
    EXPECT_EQ(dbm.GetRatioX().multiplier, 480);
    dbm.SetScreenRatios(120, 80);
    EXPECT_EQ(dbm.GetRatioY().divisor, 2);
    EXPECT_EQ(dbm.GetRatioY().multiplier, 1);
    // The OS screen is 0 x 0 here: no third ratio.
    EXPECT_EQ(dbm.ScaleZ(50), 50);
}

TEST_F(DbmKeyboardsTest, ThirdRatioFollowsTheSmallerScreenSide) {
    ZVDbm dbm;
    const struct {
        int width, height;
        int divisor, multiplier;
    } cases[] = {{480, 800, 240, 480}, {800, 120, 2, 1}, {240, 300, 0, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        FakeBridge::SetScreenSize(c.width, c.height);
        dbm.SetScreenRatios(100, 100);
        EXPECT_EQ(dbm.GetRatioZ().divisor, c.divisor) << c.width << "x" << c.height;
        EXPECT_EQ(dbm.GetRatioZ().multiplier, c.multiplier) << c.width << "x" << c.height;
    }
}

TEST_F(DbmKeyboardsTest, KeyTextsOfTheCurrentKeyboard) {
    WriteDataFolder();
    ZVDbm dbm;
    dbm.SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
    ASSERT_TRUE(dbm.LoadKeyboards());
    const int kQ = 0;
    const int kE = 2;
    const int kShift = 27;
    EXPECT_EQ(W(dbm.GetKeyLabelText(ZVDbm::kMainKeyboard, kQ, false)), L"q");
    // A special key shows the label code of its key code's position (shift: position 4).
    EXPECT_EQ(W(dbm.GetKeyLabelText(ZVDbm::kMainKeyboard, kShift, true)), L"BG");
    EXPECT_TRUE(dbm.GetKeyLabelText(ZVDbm::kMainKeyboard, 255, false).IsEmpty());
    EXPECT_TRUE(dbm.GetKeyLabelText(ZVDbm::kMainKeyboard, 200, false).IsEmpty());
    ByteString chars;
    dbm.CollectKeyChars(ZVDbm::kMainKeyboard, kE, chars);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars.GetData()), chars.GetLength()),
              "e\xe8\xe9\xea\xeb"
              "E\xc8\xc9\xca\xcb");
    EXPECT_EQ(dbm.GetKeyKind('e'), kE);
    EXPECT_EQ(dbm.GetKeyKind('1'), 255);
    // The keyboard's own name and the language element on the space key.
    EXPECT_EQ(W(dbm.GetKeyboard(ZVDbm::kMainKeyboard).GetKeyboardName()), L"EnglishUS");
    EXPECT_TRUE(dbm.GetLabelString(ZVDbm::kMainKeyboard, 0xFFFF).IsEmpty());
    dbm.SetCurrentKeyboard(ZVDbm::kNumberKeyboard);
    EXPECT_FALSE(dbm.GetKeyboardCaseFlag());
    EXPECT_EQ(dbm.GetLetterKeyCount(), 0);
}

TEST_F(DbmKeyboardsTest, KeyCodesPassThroughTheApplicationIntegration) {
    EXPECT_EQ(ZVDbm::TranslateKeyIndex(KeyCodeTable[40]), KeyCodeTable[40]);  // none yet
    StopEngine();
    auto* factory = new TestFactory();
    factory->makeIntegration = [] { return new ZVApplicationIntegration(); };
    StartEngine(factory);
    EXPECT_EQ(ZVDbm::TranslateKeyIndex(KeyCodeTable[40]), 0);  // position 40 becomes 0
    EXPECT_EQ(ZVDbm::TranslateKeyIndex(236), 236);
    EXPECT_EQ(ZVDbm::TranslateKeyIndex('a'), 0);  // not a key code
}

}  // namespace
