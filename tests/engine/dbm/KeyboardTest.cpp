/*
 * Tests ZVDbm::Keyboard, which binds a keyboard image in memory and answers questions about key
 * geometry, characters, neighbours, key pairs and the key paths of words. Load copies the bytes
 * into the fixture and binds them; a refused image leaves the keyboard unbound, with a reason and
 * an offset. The refusal tests damage a good file in one place and then store a matching checksum,
 * unless the checksum or the length is the point. Sticky keys are static state that character
 * queries depend on, so tests set them through SetSticky and TearDown clears them.
 */
#include "dbm/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/KeyPairTable.h"
#include "dbm/KeyboardFormat.h"
#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "statemachine/StickyKeys.h"
#include "support/GeneratedData.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace KF = zorvo::qkb;

namespace {

// A file that cannot be opened gives an empty vector and no error, so the failure only shows when
// the bytes are loaded or their size is checked.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::vector<uint8_t> DataFile(const std::string& name) {
    return ReadBytes(zorvo::test::GeneratedDataDir() + "/" + name);
}

std::vector<uint8_t> Fixture(const std::string& name) {
    return ReadBytes(zorvo::test::GeneratedKeyboardsDir() + "/" + name);
}

// The lanes are written into the same buffer they are computed from. Call it after the last change
// to the bytes, since a later change would make the stored checksum wrong again.
void StoreChecksum(std::vector<uint8_t>& bytes) {
    KF::ComputeLanes(bytes.data(), bytes.size(), bytes.data());
}

// Sticky keys by bit: bit i turns key i on.
void SetSticky(unsigned keys) {
    // The whole array is passed on, so a key whose bit is clear is switched off and nothing is
    // left from an earlier call: SetSticky(1u << 9) leaves key 9 on and the others off.
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    for (int i = 0; i < ZVStickyKeys::kKeyCount; ++i) {
        states[i] = (keys >> i) & 1 ? ZVStickyKeys::kOn : ZVStickyKeys::kOff;
    }
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
}

std::string Chars(const ByteString& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetLength());
}

// Searches the whole record, because one action may report more than one assertion and their order
// is not what the tests are about.
bool HasAssertion(const char* expression) {
    for (const FakeBridge::Assertion& a : FakeBridge::Assertions()) {
        if (a.expression == expression) {
            return true;
        }
    }
    return false;
}

// Letter keys of the American English main keyboard (EnglishUS.kbd): rows q..p, a..l, z..m,
// then '.
enum EnglishKey {
    kQ = 0,
    kW = 1,
    kE = 2,
    // The index runs on from row to row: q to p take 0 to 9, a to l 10 to 18 and z to m 19 to 25,
    // so b, fifth in its row, is 19 + 4 = 23.
    kA = 10,
    kS = 11,
    kD = 12,
    kF = 13,
    kZ = 19,
    kX = 20,
    kB = 23,
    kApostrophe = 26,
    kShift = 27,
    kLayer1 = 29
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS(); }
    // The sticky states are static and would otherwise reach the next test.
    void TearDown() override { ZVStickyKeys::ClearAll(); }

    // Binds a copy of the bytes, kept alive by the fixture.
    bool Load(const std::vector<uint8_t>& bytes, int scaling = ZVDbm::Keyboard::kScaleLetters) {
        image = bytes;
        // Set on each load, so the kind chosen for one image does not carry over to the next;
        // without an argument it goes back to letters.
        keyboard.SetScalingKind(scaling);
        return keyboard.LoadImage(image.data(), image.size());
    }

    FakeBridgeScope scope;
    std::vector<uint8_t> image;
    ZVDbm::Keyboard keyboard;
};

TEST_F(KeyboardTest, GeneratedKeyboardsHaveTheirDesignSize) {
    const struct {
        const char* file;
        int scaling;
        int width;
        int height;
        bool caseFlag;
    } cases[] = {
        {"EnglishUS-LS-Latin1.qkb.le", ZVDbm::Keyboard::kScaleLetters, 240, 160, true},
        {"EnglishUS-PT-Latin1.qkb.le", ZVDbm::Keyboard::kScaleLetters, 240, 160, true},
        {"Number-LS-Latin1.qkb.le", ZVDbm::Keyboard::kScaleNumber, 240, 160, false},
        {"Number-PT-Latin1.qkb.le", ZVDbm::Keyboard::kScaleNumber, 240, 160, false},
        {"Edit-LS-Latin1.qkb.le", ZVDbm::Keyboard::kScaleEdit, 240, 160, false},
        {"Edit-PT-Latin1.qkb.le", ZVDbm::Keyboard::kScaleEdit, 240, 160, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Load(DataFile(c.file), c.scaling)) << c.file << ": " << keyboard.GetLoadError();
        EXPECT_EQ(keyboard.GetDesignWidth(), c.width) << c.file;
        EXPECT_EQ(keyboard.GetDesignHeight(), c.height) << c.file;
        EXPECT_EQ(keyboard.GetCaseFlag(), c.caseFlag) << c.file;
    }
    ASSERT_TRUE(Load(DataFile("EnglishUS-PT-Latin1.qkb.le")));
    EXPECT_EQ(keyboard.GetKeyCount(), 34);
    // The 26 letters and the apostrophe. They hold the indexes 0 to 26, which makes kShift, 27,
    // the first key that is not a letter key.
    EXPECT_EQ(keyboard.GetLetterKeyCount(), 27);
    EXPECT_EQ(keyboard.GetRowCount(), 4);
    // Our keyboards' image units are the design grid itself, in both orientations.
    EXPECT_EQ(keyboard.GetBoundsWidth(), 240);
    EXPECT_EQ(keyboard.GetBoundsHeight(), 160);
    // The axes record "no change" differently: an unchanged width is multiplier 0, an unchanged
    // height is 1 over 1. Code that reads the ratios has to accept both forms.
    EXPECT_EQ(keyboard.GetLayoutRatioX().multiplier, 0);
    EXPECT_EQ(keyboard.GetLayoutRatioY().multiplier, 1);
    EXPECT_EQ(keyboard.GetLayoutRatioY().divisor, 1);
    EXPECT_EQ(std::wstring(keyboard.GetKeyboardName().GetBufferPointer()), L"EnglishUS");
    EXPECT_EQ(keyboard.GetKeyForChar('\''), kApostrophe);
    EXPECT_EQ(keyboard.GetKeyForChar(KF::kShiftMarkerChar), kShift);
    // Rows: the top edge of each row and the bottom of the last, in design units.
    const int16_t rows[] = {0, 40, 80, 120, 160};
    for (int r = 0; r <= 4; ++r) {
        EXPECT_EQ(keyboard.GetRowPosition(r), rows[r]) << r;
    }
}

TEST_F(KeyboardTest, LettersSpanningPartOfTheBoxWidenTheDesign) {
    // Letters over 200 of 220 image units, three rows.
    ASSERT_TRUE(Load(Fixture("Wide-LS-Latin1.qkb.le"))) << keyboard.GetLoadError();
    // The letters, not the box, are fitted to the 240 design units: 200 image units become 240, so
    // the box of 220 becomes 220 x 240 / 200 = 264. The height follows from three rows of 40.
    EXPECT_EQ(keyboard.GetDesignWidth(), 264);
    EXPECT_EQ(keyboard.GetDesignHeight(), 120);
    EXPECT_EQ(keyboard.GetLayoutRatioX().multiplier, 264);
    EXPECT_EQ(keyboard.GetLayoutRatioX().divisor, 220);
    EXPECT_EQ(keyboard.GetLayoutRatioY().multiplier,
              1);  // 120 image units onto 120
    EXPECT_EQ(keyboard.GetLayoutRatioY().divisor, 1);
}

TEST_F(KeyboardTest, RefusesBrokenFilesWithAReason) {
    const std::vector<uint8_t> good = DataFile("EnglishUS-LS-Latin1.qkb.le");
    // The changes below write to byte 200 and cut the file to 300 bytes, so a shorter file would
    // break the test itself.
    ASSERT_GT(good.size(), 400u);
    const uint16_t size = static_cast<uint16_t>(good.size());
    // Each row breaks one thing. The change is also given the file size, so that it can start a
    // table a few bytes before the end, where its records no longer fit. The reason only has to
    // occur somewhere in the message, and a null assertion means that none is looked for.
    const struct {
        const char* name;
        void (*change)(std::vector<uint8_t>&, uint16_t);
        bool restoreChecksum;
        const char* reason;
        const char* assertion;
    } cases[] = {
        {"version 4", [](std::vector<uint8_t>& b, uint16_t) { b[KF::kVersion] = 4; }, true,
         "format version", nullptr},
        {"big-endian marker", [](std::vector<uint8_t>& b, uint16_t) { b[KF::kEndian] = 0; }, true,
         "endian", nullptr},
        {"bad checksum", [](std::vector<uint8_t>& b, uint16_t) { b[200] ^= 0x5A; }, false,
         "checksum", nullptr},
        {"56 letter keys", [](std::vector<uint8_t>& b, uint16_t) { b[KF::kLetterKeyCount] = 56; },
         true, "55 letter keys", "letterKeyCnt() <= N_KEYS_MAX"},
        {"7 rows", [](std::vector<uint8_t>& b, uint16_t) { b[KF::kRowCount] = 7; }, true,
         "6 key rows", "rowCnt() <= KEY_ROWS_MAX"},
        {"key table outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kKeyTable], n - 8); }, true,
         "key table", nullptr},
        {"pair table outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kPairTable], n - 8); }, true,
         "pair table", nullptr},
        {"row table outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kRowTable], n - 2); }, true,
         "row table", nullptr},
        {"display records outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kDisplayTable], n - 8); },
         true, "display records", nullptr},
        {"listed keys outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kListedTable], n - 1); },
         true, "listed-key table", nullptr},
        {"name outside",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kLabelArea], n); }, true,
         "name", nullptr},
        {"key string without an end",
         [](std::vector<uint8_t>& b, uint16_t n) { KF::WriteU16(&b[KF::kNormalArea], n - 1); },
         true, "character string", nullptr},
        {"character on a missing key",
         [](std::vector<uint8_t>& b, uint16_t) { b[KF::kCharToKey + 'a'] = 200; }, true,
         "character-to-key", nullptr},
        {"chain into a loop",
         // Record 0 is key 0's label, whose name field (its key index, 0) reads
         // as a link to itself.
         [](std::vector<uint8_t>& b, uint16_t) {
             b[KF::ReadU16(&b[KF::kKeyTable]) + KF::kKeyChain] = 0;
         },
         true, "loop", nullptr},
        {"chain to a missing record",
         [](std::vector<uint8_t>& b, uint16_t) {
             // The byte is the same as in the row above, but now it is an index beyond the last
             // display record.
             b[KF::ReadU16(&b[KF::kKeyTable]) + KF::kKeyChain] = 250;
         },
         true, "does not exist", nullptr},
        {"no letter key", [](std::vector<uint8_t>& b, uint16_t) { b[KF::kLetterKeyCount] = 0; },
         true, "no letter key with a width", nullptr},
        {"shorter than the header", [](std::vector<uint8_t>& b, uint16_t) { b.resize(300); }, false,
         "shorter", nullptr},
    };
    for (const auto& c : cases) {
        FakeBridgeScope caseScope;
        std::vector<uint8_t> bytes = good;
        c.change(bytes, size);
        // Without a fresh checksum the file could be refused for that, and the fault under test
        // would never be reached.
        if (c.restoreChecksum) {
            StoreChecksum(bytes);
        }
        // A good image is bound first, so that the missing image afterwards shows that a failed
        // load drops the previous binding too.
        ASSERT_TRUE(Load(good)) << c.name;
        EXPECT_FALSE(Load(bytes)) << c.name;
        EXPECT_FALSE(keyboard.HasImage()) << c.name;
        ASSERT_NE(keyboard.GetLoadError(), nullptr) << c.name;
        // Compared as a part of the message, so its wording can grow around the reason.
        EXPECT_NE(std::string(keyboard.GetLoadError()).find(c.reason), std::string::npos)
            << c.name << ": " << keyboard.GetLoadError();
        if (c.assertion != nullptr) {
            EXPECT_TRUE(HasAssertion(c.assertion)) << c.name;
        }
        // Unbound: every query answers its none value.
        EXPECT_EQ(keyboard.GetKeyCount(), 0) << c.name;
        EXPECT_EQ(keyboard.FindKeyAt(ZVPoint(10, 10)), 255) << c.name;
        EXPECT_EQ(keyboard.GetKeyChars(0, nullptr, false, false, false), 0) << c.name;
    }
}

// Where a refusal says the fault lies: the header field holding the bad value or locating the
// table, the record field of a key or display record, or the size of a file too short.
TEST_F(KeyboardTest, RefusalNamesTheOffsetOfTheFault) {
    const std::vector<uint8_t> good = DataFile("EnglishUS-LS-Latin1.qkb.le");
    ASSERT_GT(good.size(), 400u);
    using Corrupt = size_t (*)(std::vector<uint8_t>&);
    // The corrupting function both damages the file and answers the expected offset, because some
    // offsets have to be read from the file's own header.
    const struct {
        const char* name;
        Corrupt corrupt;  // answers the offset the refusal must name
        bool restoreChecksum;
    } cases[] = {
        {"version 4",
         [](std::vector<uint8_t>& b) {
             b[KF::kVersion] = 4;
             return size_t{KF::kVersion};
         },
         true},
        {"big-endian marker",
         [](std::vector<uint8_t>& b) {
             b[KF::kEndian] = 0;
             return size_t{KF::kEndian};
         },
         true},
        {"bad checksum",
         [](std::vector<uint8_t>& b) {
             b[200] ^= 0x5A;
             return size_t{KF::kChecksum};
         },
         false},
        {"56 letter keys",
         [](std::vector<uint8_t>& b) {
             b[KF::kLetterKeyCount] = 56;
             return size_t{KF::kLetterKeyCount};
         },
         true},
        {"key table outside",
         [](std::vector<uint8_t>& b) {
             KF::WriteU16(&b[KF::kKeyTable], static_cast<uint16_t>(b.size() - 8));
             return size_t{KF::kKeyTable};
         },
         true},
        {"character on a missing key",
         [](std::vector<uint8_t>& b) {
             b[KF::kCharToKey + 'a'] = 200;
             // The offset is that of the single entry, the start of the table plus 97 for 'a', and
             // not that of the table.
             return KF::kCharToKey + size_t{'a'};
         },
         true},
        {"key 1's chain to a missing record",
         [](std::vector<uint8_t>& b) {
             // Key 1 and not key 0, so that the expected offset includes one whole key record and
             // a refusal that named only the start of the table would fail.
             const size_t key1 = KF::ReadU16(&b[KF::kKeyTable]) + KF::kKeyRecordSize;
             b[key1 + KF::kKeyChain] = 250;
             return key1 + KF::kKeyChain;
         },
         true},
        {"chain into a loop: the link that closes it",
         [](std::vector<uint8_t>& b) {
             // The link written here is valid in itself, since record 0 exists. The loop is closed
             // by that record's name field, whose 0 leads back to record 0, so the refusal has to
             // name that field and not the byte changed here.
             b[KF::ReadU16(&b[KF::kKeyTable]) + KF::kKeyChain] = 0;  // record 0 names key 0
             return KF::ReadU16(&b[KF::kDisplayTable]) + KF::kShowName;
         },
         true},
        {"no letter key",
         [](std::vector<uint8_t>& b) {
             b[KF::kLetterKeyCount] = 0;
             // The changed field is the letter key count, but the refusal names the header field
             // that locates the key table.
             return size_t{KF::kKeyTable};
         },
         true},
        {"shorter than the header: its size",
         [](std::vector<uint8_t>& b) {
             b.resize(300);
             // There is no field to point at, so the offset is the size that was found.
             return size_t{300};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridgeScope caseScope;
        std::vector<uint8_t> bytes = good;
        const size_t offset = c.corrupt(bytes);
        if (c.restoreChecksum) {
            StoreChecksum(bytes);
        }
        EXPECT_FALSE(Load(bytes));
        const zorvo::Refusal& refusal = keyboard.GetLoadRefusal();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal.offset, offset) << refusal.what;
        EXPECT_STREQ(keyboard.GetLoadError(), refusal.what);
        // The log has to carry the same reason and offset as the refusal, so that a rejected file
        // can be diagnosed from the log alone.
        EXPECT_TRUE(FakeBridge::LogContains("keyboard image refused: " + std::string(refusal.what) +
                                            " at offset " + std::to_string(offset)))
            << FakeBridge::LogText();
    }
    ASSERT_TRUE(Load(good));
    EXPECT_FALSE(keyboard.GetLoadRefusal()) << "a sound file clears the last refusal";
}

TEST_F(KeyboardTest, HitTestingAtKeyEdges) {
    // Image units: q is [0, 24] x [0, 40], w starts at 24, a spans [12, 36] in row 1.
    ASSERT_TRUE(Load(DataFile("EnglishUS-PT-Latin1.qkb.le")));
    const struct {
        int x, y;
        int at;       // FindKeyAt: edges inside, the lower index wins
        int nearest;  // FindNearestKey allowing the nearest key: right and bottom
                      // edges out
        int inside;   // FindNearestKey without the nearest key
    } cases[] = {
        {0, 0, kQ, kQ, kQ},           {24, 20, kQ, kW, kW},  // the edge between q and w
        {12, 40, kQ, kA, kA},                                // the edge between q and a below it
        {240, 20, 9, 9, 255},          // p's right edge: inside for FindKeyAt only
        {-10, -10, 255, 255, 255},     // diagonally outside every key
        {12, 200, 255, kLayer1, 255},  // straight below the keyboard: the
                                       // bottom-row key
    };
    for (const auto& c : cases) {
        const ZVPoint p(c.x, c.y);
        // The two searches settle a shared edge differently. At x = 24, q's right edge and w's
        // left, FindKeyAt takes the lower index, q, while FindNearestKey leaves right edges out
        // and answers w. They are not interchangeable for points on an edge.
        EXPECT_EQ(keyboard.FindKeyAt(p), c.at) << c.x << "," << c.y;
        EXPECT_EQ(keyboard.FindNearestKey(p, true, false), c.nearest) << c.x << "," << c.y;
        EXPECT_EQ(keyboard.FindNearestKey(p, false, false), c.inside) << c.x << "," << c.y;
    }
    // In design units q is [0, 24] x [0, 40].
    EXPECT_EQ(keyboard.FindNearestKey(ZVPoint(24, 20), false, true), kW);
    // One unit inside the right and bottom edges, the last whole point that still belongs to q.
    EXPECT_EQ(keyboard.FindNearestKey(ZVPoint(23, 39), false, true), kQ);
    ZVPoint topLeft;
    ZVPoint bottomRight;
    keyboard.GetKeyRect(kW, topLeft, bottomRight, false, true);
    EXPECT_EQ(topLeft, ZVPoint(24, 0));
    EXPECT_EQ(bottomRight, ZVPoint(48, 40));
    // The points still hold w's rectangle, so the zeros show that a key out of range overwrites
    // them and does not leave them alone.
    keyboard.GetKeyRect(200, topLeft, bottomRight, false, false);
    EXPECT_EQ(topLeft, ZVPoint(0, 0));
    EXPECT_EQ(bottomRight, ZVPoint(0, 0));
    ZVPoint centre;
    keyboard.GetKeyCenter(kW, centre, false);
    // The middle of w's rectangle: (24 + 48) / 2 = 36 and (0 + 40) / 2 = 20.
    EXPECT_EQ(centre, ZVPoint(36, 20));
    keyboard.GetKeyCenter(200, centre, false);  // out of range: key 0's centre
    EXPECT_EQ(centre, ZVPoint(12, 20));
}

TEST_F(KeyboardTest, LayeredRectanglesFollowTheShiftDisplayState) {
    ASSERT_TRUE(Load(Fixture("Layered-LS-Latin1.qkb.le"), ZVDbm::Keyboard::kScaleNumber))
        << keyboard.GetLoadError();
    // The shift display state is served by the state machine, so that has to be running before the
    // loop sets states.
    FakeBridge::SetOSPresent(true);
    FakeBridge::StartStateMachine();
    const struct {
        int state;
        ZVPoint topLeft;
        ZVPoint bottomRight;
    } cases[] = {
        {0, {0, 0}, {40, 80}},
        {1, {0, 0}, {50, 80}},
        {2, {0, 0}, {60, 80}},
        {3, {10, 10}, {40, 40}},
        {4, {10, 10}, {40, 40}},  // 2,4 and then 3,4: the last wins
        // States past the mask's eight bits match no record: the key keeps its own rectangle.
        {8, {0, 0}, {40, 80}},
        {40, {0, 0}, {40, 80}},
        {-1, {0, 0}, {40, 80}},
    };
    for (const auto& c : cases) {
        FakeBridge::SetShiftDisplayState(c.state);
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard.GetKeyRect(0, topLeft, bottomRight, true, true);
        EXPECT_EQ(topLeft, c.topLeft) << c.state;
        EXPECT_EQ(bottomRight, c.bottomRight) << c.state;
        // With the fourth argument false, the same state must have no effect, and the key answers
        // its own rectangle.
        keyboard.GetKeyRect(0, topLeft, bottomRight, false, true);
        EXPECT_EQ(bottomRight, ZVPoint(40, 80)) << c.state;
    }
    // Without a state machine the key keeps its own rectangle.
    FakeBridge::StopStateMachine();
    ZVPoint topLeft;
    ZVPoint bottomRight;
    keyboard.GetKeyRect(0, topLeft, bottomRight, true, false);
    EXPECT_EQ(bottomRight, ZVPoint(40, 80));
}

TEST_F(KeyboardTest, KeyCharsByKeyCodeModeAndStickyState) {
    ASSERT_TRUE(Load(Fixture("Layered-LS-Latin1.qkb.le"), ZVDbm::Keyboard::kScaleNumber));
    // Keys: 1 mode 0, 2 mode 1, 3 mode 2 (codes 33 34 35 36, extras x y), 4 a
    // plain key whose first extra is its letter, 5 the layer-0 key (236 in every state).
    enum : unsigned { kShiftKey = 1u << 0, kAltKey = 1u << 2, kInProgress = 1u << 6 };
    // For keys 1 to 3 the code can be read as an index of two bits: shift or layer adds one, alt
    // adds two, giving 33, 34, 35 and 36. Alt with layer is thus 36. Key 3 departs from this only
    // when shift and layer come together: it then answers an extra as its code, x, or y with alt.
    const struct {
        int key;
        unsigned sticky;
        bool shifted, explicitShift, layer;
        int code;
        const char* chars;
    } cases[] = {
        {1, 0, false, false, false, 33, "bc"},
        {1, kShiftKey, false, false, false, 34, "bc"},
        {1, 0, true, true, false, 34, "BC"},
        {1, 0, false, false, true, 34, "xbc"},  // layer: extra 1 first, all codes set: S
        {1, kInProgress, false, false, false, 34, "xbc"},
        {1, kAltKey, false, false, false, 35, "xbc"},
        {1, kAltKey | kShiftKey, false, false, false, 36, "ybc"},
        {2, 0, false, false, false, 33, "de"},
        {2, 0, false, false, true, 34, "xde"},
        {2, kAltKey, false, false, false, 35, "xde"},
        {2, kAltKey, false, false, true, 36, "xde"},
        {3, 0, false, false, false, 33, "fg"},
        {3, kAltKey, false, false, false, 35, "fg"},
        {3, 0, false, false, true, 34, "fg"},
        {3, kShiftKey, false, false, true, 'x', "fg"},  // mode 2 codes its extras
        {3, kAltKey, false, false, true, 36, "fg"},
        {3, kAltKey | kShiftKey, false, false, true, 'y', "fg"},
        {4, 0, false, false, false, 0, "h"},
        {4, 0, false, false, true, 0, "zH"},  // extra 1 is its letter: extra 2 and shifted
        {5, 0, false, false, false, 236, ""},
        {5, 0, false, false, true, 236, ""},
    };
    for (const auto& c : cases) {
        SetSticky(c.sticky);
        // A new string for each row, so that only the characters of this call are compared.
        ByteString chars;
        const int code = keyboard.GetKeyChars(c.key, &chars, c.shifted, c.explicitShift, c.layer);
        const std::string where =
            "key " + std::to_string(c.key) + " code " + std::to_string(c.code) + " " + c.chars;
        EXPECT_EQ(code, c.code) << where;
        EXPECT_EQ(Chars(chars), c.chars) << where;
    }
    SetSticky(0);
    EXPECT_TRUE(keyboard.IsKeyChar(5, 236));
    EXPECT_FALSE(keyboard.IsKeyChar(4, 236));
    EXPECT_EQ(keyboard.FindKeyForChar(236, false), 5);
    EXPECT_EQ(keyboard.FindKeyForChar(34, false), 255);  // only as a shifted code
    EXPECT_EQ(keyboard.FindKeyForChar(34, true), 1);
    SetSticky(kShiftKey);
    EXPECT_EQ(keyboard.FindKeyForChar(33, false),
              255);  // with shift only shifted codes
    // A code changes sides with the sticky shift: 34 needed the second argument true while shift
    // was off, and 33 needs it now that shift is on.
    EXPECT_EQ(keyboard.FindKeyForChar(33, true), 1);
    EXPECT_EQ(keyboard.GetKeyChars(255, nullptr, false, false, false), 0);
}

TEST_F(KeyboardTest, LabelsFollowCapsLockForLetters) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-LS-Latin1.qkb.le")));
    const unsigned kCapsLock = 1u << 9;
    ByteString chars;
    EXPECT_EQ(keyboard.GetKeyLabel(kQ, &chars, false, false), 0);
    EXPECT_EQ(Chars(chars), "q");
    SetSticky(kCapsLock);
    // The string still holds "q". The expected "Q", and not "qQ", shows that the call replaces
    // what was there.
    keyboard.GetKeyLabel(kQ, &chars, false, false);
    EXPECT_EQ(Chars(chars), "Q");
    keyboard.GetKeyLabel(kApostrophe, &chars, false, false);
    // Caps lock is still on, but it only changes letters.
    EXPECT_EQ(Chars(chars), "'");
    EXPECT_EQ(keyboard.CountKeyLetters(kE), 5);
    EXPECT_EQ(keyboard.CountKeyLetters(kShift),
              0);  // its marker is a control character
}

TEST_F(KeyboardTest, CharacterClassesOfAKey) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-LS-Latin1.qkb.le")));
    const uint8_t eAcute = 0xE9;
    EXPECT_EQ(keyboard.GetKeyCharClass(kE, 'e'), 1);
    EXPECT_EQ(keyboard.GetKeyCharClass(kE, 'E'), 1);
    EXPECT_EQ(keyboard.GetKeyCharClass(kE, eAcute), 2);
    EXPECT_EQ(keyboard.GetKeyCharClass(kApostrophe, '\''), 3);
    EXPECT_EQ(keyboard.GetKeyCharClass(kApostrophe, ','), 7);
    // Class and match are separate numberings. 'E' has the class of 'e', 1, but match 3, and the
    // comma on the apostrophe key is class 7 but match 4, so one must not be used for the other.
    EXPECT_EQ(keyboard.GetKeyCharMatch(kE, 'e'), 1);
    EXPECT_EQ(keyboard.GetKeyCharMatch(kE, 'E'), 3);
    EXPECT_EQ(keyboard.GetKeyCharMatch(kApostrophe, ','), 4);
    EXPECT_EQ(keyboard.GetKeyChar(kE, 2, false),
              0xE8);  // the first accented letter
    EXPECT_EQ(keyboard.GetKeyChar(kE, 0, true), 'E');
    EXPECT_EQ(keyboard.GetKeyLabelIndex(kE), 'e');
    EXPECT_EQ(keyboard.GetKeyLabelIndex(255), 0);
}

TEST_F(KeyboardTest, NeighboursFollowTheDocumentedRule) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-LS-Latin1.qkb.le")));
    // s: near a, d, z, w, e, x by distance; then the far f and q.
    uint8_t list[10];
    // Goes in as the room in the list and comes back as the number of entries filled.
    int count = 10;
    uint8_t nearCount = 0;
    keyboard.GetKeyNeighbours(kS, list, &count, &nearCount);
    const uint8_t expected[] = {kS, kA, kD, kZ, kW, kE, kX, kF, kQ, 255};
    // The key itself comes first, then six near and two far keys: 1 + 6 + 2 = 9. The near count
    // leaves the key itself out, and the tenth place is padded with 255.
    ASSERT_EQ(count, 9);
    EXPECT_EQ(nearCount, 6);
    EXPECT_EQ(std::vector<uint8_t>(list, list + 10), std::vector<uint8_t>(expected, expected + 10));
    // Has to be set again, because the call above replaced the room of 10 by its result, 9.
    count = 4;
    keyboard.GetKeyNeighbours(kShift, list, &count, &nearCount);  // no list: padding only
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list[0], 255);
}

TEST_F(KeyboardTest, PairTables) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-LS-Latin1.qkb.le")));
    EXPECT_EQ(keyboard.GetKeyPairDistance(kA, kA, true), 0);
    ZVVector v;
    keyboard.GetKeyPairVector(kA, kA, v, true);
    // A key paired with itself has no direction, which the octant marks with a value of its own.
    EXPECT_EQ(v.octant, KF::kNoOctant);
    // a to s: one key width to the right, in design units (24) and in image units.
    EXPECT_EQ(keyboard.GetKeyPairDistance(kA, kS, true), 24);
    keyboard.GetKeyPairVector(kA, kS, v, true);
    EXPECT_EQ(v.octant, 0);
    // The vector holds a normalised direction and keeps the distance separately as its length, so
    // x is not the 24 units between the keys.
    EXPECT_EQ(v.x, 115);
    EXPECT_EQ(v.y, 0);
    ZVPoint a;
    ZVPoint s;
    keyboard.GetKeyCenter(kA, a, false);
    keyboard.GetKeyCenter(kS, s, false);
    // The table stores half the distance in a byte, and reading doubles it, so an odd distance
    // comes back one lower: 25 is stored as 12 and read as 24.
    EXPECT_EQ(keyboard.GetKeyPairDistance(kA, kS, false), 2 * (a.Distance(s) >> 1));
    // Not letter keys: reported, and no table is read outside itself.
    EXPECT_EQ(keyboard.GetKeyPairDistance(kShift, kA, true), 0);
    // Index 27 is the first one past the letter keys, the tightest case for the bound.
    EXPECT_TRUE(HasAssertion("key1 < letterKeyCnt()"));
    keyboard.GetKeyPairVector(kA, 200, v, false);
    EXPECT_TRUE(HasAssertion("key2 < letterKeyCnt()"));
    // The vector still held the direction from a to s, so a length of 0 shows that the refusal
    // resets it.
    EXPECT_EQ(v.length, 0);
}

// Every entry of both pair tables of every generated keyboard, against the key centres: the
// direction, and the whole distance (its half must fit the entry's byte).
TEST_F(KeyboardTest, PairTablesOfGeneratedKeyboardsHoldTheirKeysDistances) {
    int keyboards = 0;
    for (const std::string& folder :
         {zorvo::test::GeneratedDataDir(), zorvo::test::GeneratedKeyboardsDir(),
          zorvo::test::GeneratedSwipeDataDir()}) {
        if (!zorvo::test::IsFolder(folder)) {
            continue;  // the swipe folder is optional here
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The extension is only the last part, .le, which databases have as well, so the name
            // is also searched for the part that marks a keyboard.
            if (entry.path().extension() != ".le" || name.find(".qkb.") == std::string::npos) {
                continue;
            }
            // Byte 8 is the description's scaling, which our generator writes for the dump.
            const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
            // Byte 8 is read on the next line, so the file has to be longer than eight bytes.
            ASSERT_GT(bytes.size(), 8u) << name;
            ASSERT_TRUE(Load(bytes, bytes[8])) << name << ": " << keyboard.GetLoadError();
            ++keyboards;
            const int letters = keyboard.GetLetterKeyCount();
            for (bool design : {false, true}) {
                int wrong = 0;
                std::string first;
                for (int j = 0; j < letters; ++j) {
                    for (int k = 0; k < letters; ++k) {
                        // No direction can be worked out from a point to itself; the PairTables
                        // test covers that entry.
                        if (j == k) {
                            continue;
                        }
                        ZVPoint a;
                        ZVPoint b;
                        keyboard.GetKeyCenter(j, a, design);
                        keyboard.GetKeyCenter(k, b, design);
                        // Runs from j to k. The opposite pair is an entry of its own with the
                        // opposite direction, so both orders are checked.
                        ZVVector expected = b - a;
                        // The octant and the distance are taken before Normalize changes the
                        // components they come from.
                        expected.ComputeOctant();
                        const int distance = a.Distance(b);
                        expected.Normalize();
                        ZVVector stored;
                        keyboard.GetKeyPairVector(j, k, stored, design);
                        // The stored length has lost the lowest bit of the distance, so the
                        // expected one is rounded down to an even number in the same way.
                        if (stored.length != 2 * (distance >> 1) ||
                            stored.octant != expected.octant ||
                            stored.x != static_cast<int8_t>(expected.x) ||
                            stored.y != static_cast<int8_t>(expected.y)) {
                            // Mismatches are counted and only the first is described. A keyboard
                            // with 27 letter keys has 27 x 26 = 702 pairs per table, and a failure
                            // for each would bury the cause.
                            if (wrong++ == 0) {
                                first = std::to_string(j) + " to " + std::to_string(k) + ": " +
                                        std::to_string(stored.length) + " for " +
                                        std::to_string(distance);
                            }
                        }
                    }
                }
                EXPECT_EQ(wrong, 0)
                    << name << (design ? " design" : " stored") << " table: " << wrong << " of "
                    << letters * (letters - 1) << " pairs wrong, first " << first;
            }
        }
    }
    // Without a lower limit, a folder with no keyboards would let the test pass without having
    // checked anything.
    EXPECT_GE(keyboards, 9);
}

TEST_F(KeyboardTest, KeyPathsOfWords) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-LS-Latin1.qkb.le")));
    keyboard.SetRepeatDistance(7);
    ZVDbm::CentralSearchVariables v;
    uint8_t keys[32];
    uint8_t counts[32];
    // Starts at a value that no path has, so a sum that is not written shows up.
    int16_t sum = -1;
    // Repeated letters fold into one entry, and the count holds the repeats after the first: "aab"
    // becomes a with 1 and b with 0, so two entries. The sum is one repeat at 7 plus the distance
    // from a to b.
    ASSERT_EQ(keyboard.BuildKeyPath(ByteString("aab"), keys, counts, &sum, v, false), 2);
    EXPECT_EQ(keys[0], kA);
    EXPECT_EQ(keys[1], kB);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(sum, 7 + keyboard.GetKeyPairDistance(kA, kB, true));
    EXPECT_EQ(v.sharedPrefix, 0);

    // The previous path shares both entries; a prefix limit of 1 in section 0 skips it.
    std::memcpy(v.lastKeyPath, keys, 2);
    // The test fills in the previous path by hand; BuildKeyPath measures the shared prefix against
    // these fields.
    std::memcpy(v.lastKeyCounts, counts, 2);
    v.lastPathLength = 2;
    v.pathLimit = 1;
    // The sum is optional, and null leaves it out. The shared prefix of 2 exceeds the limit of 1,
    // so the answer is 0 although the word itself is valid.
    EXPECT_EQ(keyboard.BuildKeyPath(ByteString("aab"), keys, counts, nullptr, v, false), 0);
    EXPECT_EQ(v.sharedPrefix, 2);
    EXPECT_EQ(v.pathLimit, 1);
    v.pathLimit = -1;  // threshold 0: the limit is cleared and the path taken
    EXPECT_EQ(keyboard.BuildKeyPath(ByteString("aab"), keys, counts, nullptr, v, false), 2);
    EXPECT_EQ(v.pathLimit, 0);

    EXPECT_EQ(keyboard.BuildKeyPath(ByteString(""), keys, counts, &sum, v, false), 0);
    // The sum of the first path was still there, so an empty word has to write 0 and not merely
    // return early.
    EXPECT_EQ(sum, 0);
    // One character without a letter key voids the whole word; the path of the "a" before it is
    // not answered.
    EXPECT_EQ(keyboard.BuildKeyPath(ByteString("a1"), keys, counts, &sum, v, false), 0);
    ByteString longWord("abcdefghijabcdefghijabcdefghijabc");  // 33 letters
    // One letter more than the 32 entries of keys and counts, so the word is refused whole and not
    // cut to fit.
    EXPECT_EQ(keyboard.BuildKeyPath(longWord, keys, counts, &sum, v, false), 0);
    EXPECT_TRUE(HasAssertion("limit <= (CPOS)DEFAULT_WORD_SIZE"));

    // Unlike BuildKeyPath, this answers 1 or 0 for success and not a length, and it keeps repeated
    // letters apart: the second a is an entry of its own with count 0. An empty word succeeds
    // here, where BuildKeyPath answers 0.
    EXPECT_EQ(keyboard.ConvertToKeyPath(ByteString("aab"), keys, counts), 1);
    EXPECT_EQ(keys[1], kA);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(keyboard.ConvertToKeyPath(ByteString(""), keys, counts), 1);
    EXPECT_EQ(keyboard.ConvertToKeyPath(ByteString("a1"), keys, counts), 0);
}

TEST_F(KeyboardTest, ScreenScaleMapsPixelsOntoTheDesign) {
    ASSERT_TRUE(Load(DataFile("EnglishUS-PT-Latin1.qkb.le")));
    // The screen is twice the design of 240 x 160 in both directions, so coordinates are halved.
    keyboard.SetScreenScale(480, 320);
    EXPECT_EQ(keyboard.ScreenToDesignX(240), 120);
    EXPECT_EQ(keyboard.ScreenToDesignY(81),
              41);  // (81 x 160 + 160) / 320, truncated
    // Halves round up: (1 x 240 + 240) / 480 = 1, where plain truncation would give 0.
    EXPECT_EQ(keyboard.ScreenToDesignX(1), 1);
    keyboard.SetScreenScale(240, 160);
    EXPECT_EQ(keyboard.GetScreenRatioX().multiplier, 0);  // same width: no ratio
    EXPECT_EQ(keyboard.GetScreenRatioY().multiplier, 1);  // same height: 1 : 1
    // With no ratio set the coordinate passes through unchanged, negative values included.
    EXPECT_EQ(keyboard.ScreenToDesignX(-7), -7);
}

}  // namespace
