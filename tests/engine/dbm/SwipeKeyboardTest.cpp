// The swipe data folder's main keyboard (data-src/keyboards/Swipe360.kbd) against the frame of
// the recorded traces: 360 x 215 pixels with the letter key centres below.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/KeyboardFormat.h"
#include "runtime/Geometry.h"
#include "runtime/Str.h"
#include "support/GeneratedData.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

constexpr int kFrameWidth = 360;
constexpr int kFrameHeight = 215;

// The letter keys of the traces' frame: label and centre in frame pixels.
struct FrameKey {
    char letter;
    int cx;
    int cy;
};

constexpr FrameKey kFrameKeys[] = {
    {'q', 18, 57},   {'w', 54, 57},   {'e', 90, 57},   {'r', 126, 57},  {'t', 162, 57},
    {'y', 198, 57},  {'u', 234, 57},  {'i', 270, 57},  {'o', 306, 57},  {'p', 342, 57},
    {'a', 36, 104},  {'s', 72, 104},  {'d', 108, 104}, {'f', 144, 104}, {'g', 180, 104},
    {'h', 216, 104}, {'j', 252, 104}, {'k', 288, 104}, {'l', 324, 104}, {'z', 72, 151},
    {'x', 108, 151}, {'c', 144, 151}, {'v', 180, 151}, {'b', 216, 151}, {'n', 252, 151},
    {'m', 288, 151},
};

const char* const kOrientations[] = {"EnglishUS-LS-Latin1.qkb.le", "EnglishUS-PT-Latin1.qkb.le"};

std::vector<uint8_t> SwipeDataFile(const std::string& name) {
    std::ifstream in(zorvo::test::GeneratedSwipeDataDir() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

class SwipeKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ZORVO_SKIP_WITHOUT_GENERATED_SWIPE_DATA(); }

    // Binds the generated file, with the screen of the swipe folder.
    void Load(const char* name) {
        image = SwipeDataFile(name);
        keyboard.SetScalingKind(ZVDbm::Keyboard::kScaleLetters);
        ASSERT_TRUE(keyboard.LoadImage(image.data(), image.size()))
            << name << ": " << keyboard.GetLoadError();
        keyboard.SetScreenScale(kFrameWidth, kFrameHeight);
    }

    ZVPoint FrameToDesign(int x, int y) const {
        return ZVPoint(keyboard.ScreenToDesignX(x), keyboard.ScreenToDesignY(y));
    }

    FakeBridgeScope scope;
    std::vector<uint8_t> image;
    ZVDbm::Keyboard keyboard;
};

// A frame pixel is an image unit, so the frame's key centres hit their letters both in the image
// and, through the screen scale, in design units; each key's centre is the frame's.
TEST_F(SwipeKeyboardTest, FrameKeyCentresHitTheirLetters) {
    for (const char* name : kOrientations) {
        Load(name);
        EXPECT_EQ(keyboard.GetBoundsWidth(), kFrameWidth) << name;
        EXPECT_EQ(keyboard.GetBoundsHeight(), kFrameHeight) << name;
        EXPECT_EQ(keyboard.GetDesignWidth(), ZVDbm::Keyboard::kDesignWidth) << name;
        EXPECT_EQ(keyboard.GetDesignHeight(), ZVDbm::Keyboard::kDesignHeight) << name;
        for (const FrameKey& key : kFrameKeys) {
            const int letterKey = keyboard.GetKeyForChar(static_cast<uint8_t>(key.letter));
            ASSERT_LT(letterKey, keyboard.GetLetterKeyCount()) << name << " " << key.letter;
            EXPECT_EQ(keyboard.FindKeyAt(ZVPoint(key.cx, key.cy)), letterKey)
                << name << " " << key.letter;
            EXPECT_EQ(keyboard.FindNearestKey(FrameToDesign(key.cx, key.cy), false, true),
                      letterKey)
                << name << " " << key.letter;
            ZVPoint centre;
            keyboard.GetKeyCenter(letterKey, centre, false);
            EXPECT_LE(std::abs(centre.x - key.cx), 1) << name << " " << key.letter;
            EXPECT_LE(std::abs(centre.y - key.cy), 1) << name << " " << key.letter;
        }
    }
}

// What a phone keyboard has around the letters, at frame points between the drawn keys' places:
// the key's code, or for the apostrophe a letter key of its own.
TEST_F(SwipeKeyboardTest, KeysAroundTheLetters) {
    Load(kOrientations[0]);
    EXPECT_EQ(keyboard.GetLetterKeyCount(), 27);
    const struct {
        const char* what;
        int x, y;
        int code;
        uint8_t character;
    } cases[] = {
        {"shift", 27, 151, 16, zorvo::qkb::kShiftMarkerChar},
        {"backspace", 333, 151, 8, 0x08},
        {"number layer", 27, 195, 237, 0},
        {"space", 150, 195, 32, ' '},
        {"return", 333, 195, 13, 0x0D},
    };
    for (const auto& c : cases) {
        const int key = keyboard.FindKeyAt(ZVPoint(c.x, c.y));
        ASSERT_LT(key, keyboard.GetKeyCount()) << c.what;
        EXPECT_GE(key, keyboard.GetLetterKeyCount()) << c.what;
        EXPECT_EQ(keyboard.GetKeyChars(key, nullptr, false, true, false), c.code) << c.what;
        if (c.character != 0) {
            EXPECT_EQ(keyboard.GetKeyForChar(c.character), key) << c.what;
        }
    }
    const int apostrophe = keyboard.FindKeyAt(ZVPoint(252, 195));
    EXPECT_EQ(keyboard.GetKeyForChar('\''), apostrophe);
    EXPECT_LT(apostrophe, keyboard.GetLetterKeyCount());
    uint8_t keys[32];
    uint8_t counts[32];
    EXPECT_EQ(keyboard.ConvertToKeyPath(ByteString("don't"), keys, counts), 1);
}

// The keyboard's top edge is the frame's: the strip above the top row (y 0 to 33) holds no key
// but is nearest to the top-row key below, and a trace leaves the keyboard upwards (a design y
// below -14) only from a frame y of -21.
TEST_F(SwipeKeyboardTest, TopEdgeIsTheFramesTop) {
    Load(kOrientations[0]);
    EXPECT_EQ(keyboard.GetRowPosition(0), 25);
    const int q = keyboard.GetKeyForChar('q');
    const int t = keyboard.GetKeyForChar('t');
    EXPECT_EQ(keyboard.FindKeyAt(ZVPoint(18, 20)), 255);
    EXPECT_EQ(keyboard.FindKeyAt(ZVPoint(18, 34)), q);
    EXPECT_EQ(keyboard.FindNearestKey(FrameToDesign(18, 0), true, true), q);
    EXPECT_EQ(keyboard.FindNearestKey(FrameToDesign(162, 10), true, true), t);
    constexpr int kExitBelow = -14;  // the analysis' exit: more than 14 units above
    const struct {
        int frameY;
        int designY;
    } cases[] = {{34, 25}, {0, 0}, {-20, -14}, {-21, -15}};
    for (const auto& c : cases) {
        EXPECT_EQ(keyboard.ScreenToDesignY(c.frameY), c.designY) << c.frameY;
    }
    EXPECT_FALSE(keyboard.ScreenToDesignY(-20) < kExitBelow);
    EXPECT_TRUE(keyboard.ScreenToDesignY(-21) < kExitBelow);
}

}  // namespace
